#!/usr/bin/env bash
# The Debian package: CPack builds it, lintian finds no error, it holds every
# file the program uses, and the program unpacked from it (dpkg -x) runs
# from wherever it lies with the build tree out of reach. It is dated by the
# sources and made again it is the same, byte for byte. Leaves the package
# and the unpacked tree in BUILD/package/ for xscreensaver_e2e.
#   package_e2e.sh BUILD [SOURCES]
set -u
BUILD=$(cd "$1" && pwd)
SOURCES=${2:-}
. "$(dirname "$0")/lib.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
OUT=$BUILD/package
rm -rf "$OUT"; mkdir -p "$OUT"

version=$("$BUILD/gravewaltz" --version | awk '{print $2}')
(cd "$BUILD" && cpack -G DEB -B "$OUT" >"$OUT/cpack.log" 2>&1)
deb=$OUT/gravewaltz_${version}_amd64.deb
gw_check "CPack makes $(basename "$deb")" test -s "$deb"
echo "package size: $(stat -c %s "$deb") bytes"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
gw_check "it depends on a General MIDI soundfont" grep -qF 'fluid-soundfont-gm | sf2-soundfont-gm' <<<"$depends"
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libfluidsynth3 libgtk-3-0 libc6; do
  gw_check "and on $lib, from the shared libraries" grep -qE "(^|, )$lib( |,|$)" <<<"$depends"
done
lintian "$deb" >"$OUT/lintian.txt" 2>&1; status=$?
sed 's/^/lintian: /' "$OUT/lintian.txt"
gw_check "lintian finds no error (status $status)" test "$status" -eq 0 -a -z "$(grep '^E:' "$OUT/lintian.txt")"
# (The settings dialog's module lies where no linker cache is to know it.)
gw_check "nor of ldconfig" test -z "$(grep ldconfig "$OUT/lintian.txt")"
dpkg-deb -e "$deb" "$OUT/control"
gw_check "and the package runs no ldconfig" test -z "$(grep -rl ldconfig "$OUT/control")"

# Made again, the package is the same; its change log is dated by the
# sources (SOURCE_DATE_EPOCH, else the last commit), not by the day.
(cd "$BUILD" && cpack -G DEB -B "$OUT/again" >"$OUT/cpack-again.log" 2>&1)
gw_check "made again, the package is the same byte for byte" cmp -s "$deb" "$OUT/again/$(basename "$deb")"
rm -rf "$OUT/again"
if grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja' "$BUILD/CMakeCache.txt"; then
  cmake "$BUILD" >"$OUT/configure-again.log" 2>&1
  again=$(cd "$BUILD" && ninja -n dist/changelog.gz 2>&1)
  gw_check "configured and built again with nothing changed, the change log is not written again ($again)" \
    grep -q 'no work to do' <<<"$again"
fi

root=$OUT/root
dpkg -x "$deb" "$root"
for file in usr/bin/gravewaltz \
            usr/share/gravewaltz/drive_c/Corvantis/Gravewaltz/midi7.mid \
            usr/share/gravewaltz/drive_c/Corvantis/Gravewaltz/1-SkelDance-05.bmp \
            usr/share/gravewaltz/art/banner.png usr/share/gravewaltz/art/icon.png \
            usr/share/xscreensaver/config/gravewaltz.xml usr/share/man/man6/gravewaltz.6.gz \
            usr/share/applications/gravewaltz-settings.desktop \
            usr/share/doc/gravewaltz/copyright usr/libexec/gravewaltz/gravewaltz-setup.so \
            usr/libexec/gravewaltz/gravewaltz-music.so usr/libexec/gravewaltz/gravewaltz-message-box.so; do
  gw_check "the package holds /$file" test -s "$root/$file"
done
gw_check "and no shared library folder of its own" test ! -e "$root/usr/lib/gravewaltz"
# Each tune's own soundfont comes with its map and key, and holds no
# samples: the player reads them from the system's soundfont (one tune's
# samples are megabytes).
assets=$root/usr/share/gravewaltz/drive_c/Corvantis/Gravewaltz
for n in 1 2 3 4 5 6 7; do
  font=$assets/midi$n.sf2
  if [ -e "$BUILD/drive_c/Corvantis/Gravewaltz/midi$n.sf2" ]; then
    gw_check "the package holds midi$n.sf2 with its map and key, and no samples ($(stat -c %s "$font" 2>/dev/null) bytes)" \
      test -s "$font.map" -a -s "$font.key" -a "$(stat -c %s "$font" 2>/dev/null || echo 0)" -gt 0 -a "$(stat -c %s "$font" 2>/dev/null || echo 999999)" -lt 65536
  fi
done
gw_check "its copyright file names the General MIDI soundfont's" grep -qF 'Frank Wen' "$root/usr/share/doc/gravewaltz/copyright"
# Every size of the icon theme, each a PNG picture of its size.
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/gravewaltz.png
  gw_check "the package holds the ${size}x${size} icon" test "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}"
done
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then source_date=$SOURCE_DATE_EPOCH
elif [ -n "$SOURCES" ] && command -v git >/dev/null && git -C "$SOURCES" rev-parse HEAD >/dev/null 2>&1; then
  source_date=$(git -C "$SOURCES" log -1 --format=%ct)
else source_date=""; fi
if [ -n "$source_date" ]; then
  dated=$(zcat "$root/usr/share/doc/gravewaltz/changelog.gz" | sed -n 's/^ -- .*>  //p')
  gw_check "the change log is dated by the sources ($dated)" \
    test "$(date -u -d "$dated" +%s)" = "$source_date"
fi
# The manual page names the version.
th=$(zcat "$root/usr/share/man/man6/gravewaltz.6.gz" | grep '^\.TH')
gw_check "the manual page's footer names the version ($th)" grep -qF "\"Gravewaltz $version\"" <<<"$th"
gw_check "the hack is a link to the program" \
  test -L "$root/usr/libexec/xscreensaver/gravewaltz" -a "$(readlink -f "$root/usr/libexec/xscreensaver/gravewaltz")" = "$root/usr/bin/gravewaltz"
gw_check "the settings page is well-formed XML" xmllint --noout "$root/usr/share/xscreensaver/config/gravewaltz.xml"
gw_check "the desktop entry opens the settings" grep -qx 'Exec=gravewaltz /c' "$root/usr/share/applications/gravewaltz-settings.desktop"
saver_entry=$root/usr/share/applications/screensavers/gravewaltz.desktop
gw_check "MATE's screen saver finds the hack's entry" grep -qx 'Categories=Screensaver;' "$saver_entry"
gw_check "the hack's entry runs the hack in the window it is given" grep -qx 'Exec=gravewaltz --root' "$saver_entry"
if command -v desktop-file-validate >/dev/null; then
  gw_check "both desktop entries are valid" desktop-file-validate "$saver_entry" "$root/usr/share/applications/gravewaltz-settings.desktop"
fi
for data in "$BUILD/drive_c" "$BUILD/art"; do
  gw_check "the installed program holds no path of the build tree's $(basename "$data")" \
    test "$(grep -cF "$data" "$root/usr/bin/gravewaltz")" -eq 0
done

# Unpacked anywhere else, with no GRAVEWALTZ_DRIVE_C, and (where a mount
# namespace can be had) the build tree covered by an empty folder.
elsewhere=$GW_TMP/unpacked/somewhere
mkdir -p "$elsewhere"; cp -a "$root/." "$elsewhere/"
hide=()
if unshare -m true 2>/dev/null; then
  hide=(unshare -m sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$BUILD")
  echo "the build tree is hidden in a mount namespace"
fi
gw_display 1024x768x24
env -u GRAVEWALTZ_DRIVE_C GRAVEWALTZ_AUDIO_FILE="$GW_TMP/unpacked.wav" "${hide[@]}" "$elsewhere/usr/bin/gravewaltz" /s \
  >"$GW_TMP/saver.log" 2>&1 &
saver=$!
gw_wait_ready "$saver"
sleep 1.5
gw_check "the unpacked program runs" gw_alive "$saver"
# The music module comes from the unpacked package's own folder.
gw_wait_wav "$GW_TMP/unpacked.wav" 4
level=$(gw_peak "$GW_TMP/unpacked.wav" 2 2)
gw_check "and plays its music (peak $level)" gw_loud "$level"
gw_check "with the unpacked music module" grep -qF "$elsewhere/usr/libexec/gravewaltz/gravewaltz-music.so" "/proc/$saver/maps"
gw_check "and maps no GTK, Pango nor SDL_image" gw_maps_lean "$saver"
import -window root "$GW_TMP/scene.png"
gw_check "and draws the scene" test "$(gw_mean 0 0 1024 768 "$GW_TMP/scene.png")" -ge 20
gw_check "with every picture found" test -z "$(grep 'cannot load picture' "$GW_TMP/saver.log")"
gw_check "and no tune's own soundfont found damaged" test -z "$(grep "tune's own" "$GW_TMP/saver.log")"
xdotool key Escape
gw_check "and ends on a key" gw_wait_end "$saver" 5
cp "$GW_TMP/scene.png" "$OUT/unpacked-scene.png"
# The unpacked settings dialog finds its module.
env -u GRAVEWALTZ_DRIVE_C "${hide[@]}" "$elsewhere/usr/bin/gravewaltz" /c >"$GW_TMP/setup.log" 2>&1 &
setup=$!
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Gravewaltz - ' 2>/dev/null | head -n 1)
gw_check "the unpacked settings dialog opens" test -n "$dialog"
# The desktop entry knows the dialog's window by its class.
wm_class=$(grep '^StartupWMClass=' "$root/usr/share/applications/gravewaltz-settings.desktop" | cut -d= -f2)
classes=$([ -n "$dialog" ] && xprop -id "$dialog" WM_CLASS)
gw_check "the desktop entry's StartupWMClass '$wm_class' is the dialog's ($classes)" \
  grep -qF "\"${wm_class:-none}\"" <<<"$classes"
[ -n "$dialog" ] && xdotool windowclose "$dialog"
gw_check "and closes" gw_wait_end "$setup" 10
gw_check "the link in the hack folder runs it too" \
  test "$("${hide[@]}" "$elsewhere/usr/libexec/xscreensaver/gravewaltz" --version)" = "gravewaltz $version"

gw_finish
