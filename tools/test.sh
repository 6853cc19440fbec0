#!/usr/bin/env bash
# Sets up, builds and runs every test:
#   plain      a release build with debug information: the unit tests, and
#              the Debian package with the hack under xscreensaver;
#   sanitize   AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer:
#              the unit tests and every other end-to-end test;
#   fuzz       the readers' fuzz targets for a few seconds each;
#   windows    the Windows build under Wine (its pictures and tunes come
#              from the plain build);
#   style      the layout of every source file and clang-tidy on the core.
# The stages run side by side, each writing its output to test-logs/<stage>.log,
# which is printed when the stage ends; the last lines give each stage's time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
logs=test-logs
rm -rf "$logs"; mkdir -p "$logs"
started=$(date +%s)
export GRAVEWALTZ_MESSAGE_BOX=stderr

configure() { cmake -S . -B "$@" -G Ninja >/dev/null; }
# A virtual display for the tests that open windows.
run_ctest() { tools/with-display.sh ctest --test-dir "$@" --output-on-failure -j "$jobs" --timeout 600; }

plain_build() {
  configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGW_WERROR=ON
  cmake --build build -j "$jobs"
}
plain_tests() { run_ctest build -LE e2e && run_ctest build -L package; }

sanitize() {
  # Leaks are reported, in the generators that run during the build too;
  # those inside the system's libraries are named, each with its reason, in
  # tests/sanitizer/leaks.supp.
  export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/leaks.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  configure build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGW_SANITIZE=ON -DGW_BUILD_BENCH=OFF -DGW_WERROR=ON
  cmake --build build-sanitize -j "$jobs"
  run_ctest build-sanitize -LE package
}

# The readers (pictures, tunes, settings file, command line) under clang's
# libFuzzer, each for a few seconds from its seeds in tests/fuzz/seeds/.
fuzz() {
  configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGW_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16
  cmake --build build-fuzz -j "$jobs" --target gw_fuzz
  ctest --test-dir build-fuzz -L fuzz --output-on-failure -j "$jobs"
}

# The Windows screen saver, cross-built and tested under Wine.
windows() { GW_NATIVE_BUILD_DIR=build GW_NATIVE_BUILT=1 tools/test-windows.sh; }

style() { tools/check-style.sh build; }

# stage NAME: runs the function NAME in the background, with -e in force.
declare -A pid
stage() { ( "$1" ) >"$logs/$1.log" 2>&1 & pid[$1]=$!; }
failed=()
summary=()
# finish NAME: waits for the stage and prints its output and time.
finish() {
  local status=0
  wait "${pid[$1]}" || status=$?
  echo "==== $1 ===="
  cat "$logs/$1.log"
  summary+=("$1: $(( $(date +%s) - started )) s after the start, status $status")
  [ $status -eq 0 ] || failed+=("$1")
}

stage sanitize
stage fuzz
stage plain_build
finish plain_build
if [ ${#failed[@]} -eq 0 ]; then
  stage plain_tests
  stage windows
  stage style
  finish plain_tests
fi
finish fuzz
finish sanitize
if [ -n "${pid[windows]:-}" ]; then finish windows; finish style; fi

printf '%s\n' "${summary[@]}"
echo "all stages: $(( $(date +%s) - started )) s on $jobs cores"
if [ ${#failed[@]} -ne 0 ]; then
  echo "failed: ${failed[*]} (logs in $logs/)" >&2
  exit 1
fi
