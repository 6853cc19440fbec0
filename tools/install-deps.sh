#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Safe to run again: when everything is present it does nothing.
set -euo pipefail

packages=(
  # build and tests
  cmake ninja-build ccache g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the benchmarks' copy of the X server's scaler
  libpixman-1-dev
  # Linux back end: window, drawing, text, pictures
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libfontconfig-dev libxrandr-dev libxcb-shm0-dev libxcb-render0-dev fonts-liberation
  # music
  libfluidsynth-dev fluid-soundfont-gm
  # each tune's own soundfont, made at build time (tools/fontsubset)
  libinstpatch-dev
  # the tunes' loudness test: an EBU R128 meter
  libebur128-dev
  # settings store and dialog
  libglib2.0-dev libgtk-3-dev
  # the locales the calendar test makes (localedef reads their sources)
  locales
  # artwork generator and preview picture
  libcairo2-dev libjpeg-dev libpng-dev
  # running headless and looking at it
  xvfb xdotool x11-utils imagemagick sox
  # fuzzing the readers with libFuzzer
  clang-16 libclang-rt-16-dev
  # the style checks (tools/check-style.sh)
  clang-format-16 clang-tidy-16
  # the Debian package, its checks, and the hack under xscreensaver
  dpkg-dev lintian libxml2-utils xscreensaver xscreensaver-data
  # the CPU share benchmark's peer hack (pacman)
  xscreensaver-data-extra
  # several monitors for the tests: Xorg with the dummy video driver, and xrandr
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  # the hack under MATE's screen saver; Wayland without X: sway headless, screenshots,
  # keys, and the virtual pointer of the tests (wayland-scanner, wayland-client)
  mate-screensaver sway grim wtype jq libwayland-dev
)
if [ "${GRAVEWALTZ_WINDOWS:-1}" = 1 ]; then
  # cross build, Wine, and NSIS for the setup program
  packages+=(g++-mingw-w64-x86-64 wine nsis)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
