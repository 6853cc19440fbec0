#!/usr/bin/env bash
# Cross-builds the Windows screen saver build-win/Gravewaltz.scr with
# mingw-w64 and its setup program build-win/Gravewaltz-Setup-<version>.exe
# with NSIS, puts the Windows pack together in build-win/pack, and runs the
# Windows tests under Wine and a virtual display: the portable unit tests,
# the back end's own tests and the real program.
#
# The generators do not run in a cross build: the icon, the banner, the
# preview picture, the pictures and the tunes come from the native build
# (GW_NATIVE_BUILD_DIR, by default build/), whose asset targets are built
# first, unless GW_NATIVE_BUILT says that they are (tools/test.sh, whose
# other stages use that build meanwhile).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
native=${GW_NATIVE_BUILD_DIR:-build}
case $native in /*) ;; *) native="$PWD/$native" ;; esac

started=$(date +%s)
if [ -z "${GW_NATIVE_BUILT:-}" ]; then
  cmake -S . -B "$native" -G Ninja >/dev/null
  cmake --build "$native" -j "$jobs" --target gw_assets gw_preview_jpeg
fi

cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DGW_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release -DGW_NATIVE_BUILD_DIR="$native" >/dev/null
cmake --build build-win -j "$jobs"
cmake --install build-win --prefix build-win/pack >/dev/null
echo "Windows pack: build-win/pack ($(find build-win/pack/Corvantis -name '*.bmp' | wc -l) pictures," \
     "$(find build-win/pack/Corvantis -name '*.mid' | wc -l) tunes)"
setup=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
setup="build-win/Gravewaltz-Setup-$setup.exe"
if [ -f "$setup" ]; then echo "Setup program: $setup ($(stat -c %s "$setup") bytes)"
else echo "No setup program was built ($setup)" >&2; exit 1; fi

# Every Wine program under a virtual display of its own (the test of the
# real program starts another).
export WINEPREFIX="$PWD/build-win/wineprefix"
export WINEDLLOVERRIDES="mscoree,mshtml="
export GRAVEWALTZ_MESSAGE_BOX=stderr
status=0
tools/with-display.sh ctest --test-dir build-win --output-on-failure -j "$jobs" --timeout 300 || status=$?
wineserver -k 2>/dev/null || true
echo "Windows build and tests: $(( $(date +%s) - started )) s"
exit $status
