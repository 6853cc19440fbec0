#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a plain build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer, the readers' fuzz targets
# for a few seconds each, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # A virtual display for the tests that open windows.
  tools/with-display.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

export GRAVEWALTZ_MESSAGE_BOX=stderr
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGW_WERROR=ON
# Leaks inside the system's libraries (fontconfig, GTK, SDL) are not ours
# to mend; memory errors and undefined behaviour are.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGW_SANITIZE=ON -DGW_BUILD_BENCH=OFF -DGW_WERROR=ON
# The readers (pictures, tunes, settings file, command line) under clang's
# libFuzzer, each for a few seconds from its seeds in tests/fuzz/seeds/.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGW_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
cmake --build build-fuzz -j "$jobs" --target gw_fuzz
ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$jobs"
# The Windows screen saver, cross-built and tested under Wine; its pictures
# and tunes come from the plain build above.
GW_NATIVE_BUILD_DIR=build tools/test-windows.sh
