#!/usr/bin/env bash
# Sets up, builds and runs the saver. With a display it starts full screen
# (pass other arguments, such as /c, to choose another mode). With none it
# starts a virtual display, runs the saver there for a few seconds, saves a
# screenshot and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${GW_RUN_ON_VIRTUAL_DISPLAY:-}" ]; then
  GRAVEWALTZ_WINDOWS=${GRAVEWALTZ_WINDOWS:-0} tools/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec build/gravewaltz "${@:-/s}"
  fi
  GW_RUN_ON_VIRTUAL_DISPLAY=1 exec tools/with-display.sh "$PWD/tools/run.sh" "$@"
fi

# On the virtual display.
mkdir -p build/artifacts
trap 'rm -rf "${runtime:-}"' EXIT
# The virtual display's saver is not the session's: it keeps its own
# instance lock, so that a saver running on the real screen does not stop it.
runtime=$(mktemp -d)
export GRAVEWALTZ_MESSAGE_BOX=stderr XDG_RUNTIME_DIR=$runtime
build/gravewaltz "${@:-/s}" &
saver=$!
sleep "${GRAVEWALTZ_RUN_SECONDS:-5}"
shot=build/artifacts/screenshot.png
import -window root "$shot"
kill "$saver" 2>/dev/null || true
wait "$saver" 2>/dev/null || true
echo "Screenshot: $(pwd)/$shot"
