#!/usr/bin/env bash
# Start-up as a user sees it: the saver (music off) and xscreensaver's
# pacman hack (Debian's xscreensaver-data-extra), each from its exec until
# the screen first changes (build/bench/first_change reads the screen every
# couple of milliseconds), on a fresh Xvfb each time. Each round runs both,
# one right after the other, the order swapped every round; prints each
# round, the medians and the median of the rounds' paired ratios.
#
#   bench/startup_screen.sh build/gravewaltz [ROUNDS] [WxHxD]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
GW=$(realpath "$1")
ROUNDS=${2:-9}
SIZE=${3:-1024x768x24}
WATCH=$(dirname "$GW")/bench/first_change
[ -x "$WATCH" ] || { echo "no $WATCH: build the target first_change" >&2; exit 1; }
HACK=${HACK:-/usr/libexec/xscreensaver/pacman}
[ -x "$HACK" ] || { echo "no $HACK: install xscreensaver-data-extra (tools/install-deps.sh)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
. "$here/lib.sh"

export XDG_CONFIG_HOME=$tmp/config GRAVEWALTZ_MESSAGE_BOX=stderr SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# once WHAT: milliseconds from WHAT's exec (gravewaltz or hack) to the
# screen's first change, on a fresh Xvfb.
once() {
  local number
  start_xvfb number -screen 0 "$SIZE" -br
  local cmd=("$GW" /s --no-sound)
  [ "$1" = hack ] && cmd=("$HACK" -root)
  DISPLAY=:$number "$WATCH" 10 -- "${cmd[@]}" 2>>"$tmp/errors" || echo 0
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
}

# A first run writes the first-run values and warms the file cache.
once gravewaltz >/dev/null
once hack >/dev/null
echo "$SIZE, exec until the screen first changes, $ROUNDS rounds"
: >"$tmp/gw"; : >"$tmp/hack"; : >"$tmp/ratios"
for ((r = 1; r <= ROUNDS; r++)); do
  if ((r % 2)); then g=$(once gravewaltz); h=$(once hack); else h=$(once hack); g=$(once gravewaltz); fi
  echo "$g" >>"$tmp/gw"; echo "$h" >>"$tmp/hack"
  awk -v g="$g" -v h="$h" 'BEGIN { print (h > 0 ? g / h : 0) }' >>"$tmp/ratios"
  printf 'round %d: gravewaltz %6.1f ms   pacman %6.1f ms   ratio %4.2f\n' "$r" "$g" "$h" "$(tail -n 1 "$tmp/ratios")"
done
printf 'median: gravewaltz %s ms, pacman %s ms, paired ratio %s x pacman\n' \
  "$(median <"$tmp/gw")" "$(median <"$tmp/hack")" "$(median <"$tmp/ratios" | awk '{printf "%.2f", $1}')"
[ -s "$tmp/errors" ] && sed 's/^/note: /' "$tmp/errors" | sort -u >&2
exit 0
