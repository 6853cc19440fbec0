#!/usr/bin/env bash
# with-display.sh [-s WIDTHxHEIGHTxDEPTH] COMMAND...: runs COMMAND under a
# virtual X display of its own and stops the display afterwards. The X
# server picks a free display number and reports it, so runs side by side
# on one machine never take the same one. It never resets: an X server that
# resets when its last client leaves refuses whoever connects meanwhile,
# and a test's program would then find no display.
set -euo pipefail
screen=1024x768x24
if [ "${1:-}" = "-s" ]; then screen=$2; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [-s WxHxD] command..." >&2; exit 2; }

fifo=$(mktemp -u "${TMPDIR:-/tmp}/gw-displayfd-XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
number=""
read -r number <"$fifo" || true
[ -n "$number" ] || { echo "$0: the virtual X display did not start" >&2; exit 1; }
export DISPLAY=:$number
status=0
"$@" || status=$?
exit $status
