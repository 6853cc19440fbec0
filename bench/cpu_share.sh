#!/usr/bin/env bash
# CPU share of one core of the running saver under Xvfb, side by side with an
# xscreensaver hack at the same size (Debian's xscreensaver-data-extra).
#
#   bench/cpu_share.sh build/gravewaltz [seconds] [WxHxD]
#
# With MONITORS="WxH WxH ..." the X server is instead Xorg with monitors of
# those sizes side by side (tools/with-monitors.sh; needs root), so that the
# share on one monitor and on several can be compared.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
GW=$1
SECONDS_RUN=${2:-20}
SCREEN=${3:-1024x768x24}
HACK=${HACK:-/usr/libexec/xscreensaver/pacman}
TICKS=$(getconf CLK_TCK)
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure NAME COMMAND...: runs the command on a fresh Xvfb, prints its share
# and the X server's over SECONDS_RUN seconds after a 3 s warm-up.
measure() {
  local name=$1; shift
  if [ -n "${MONITORS:-}" ]; then measure_on_monitors "$name" "$@"; return; fi
  mkfifo "$tmp/fd"
  Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp -noreset 3>"$tmp/fd" >/dev/null 2>&1 &
  local xvfb=$!
  local number; read -r number <"$tmp/fd"; rm -f "$tmp/fd"
  DISPLAY=:$number "$@" >/dev/null 2>&1 &
  local prog=$!
  sleep 3
  local p0 x0 p1 x1
  p0=$(cpu_ticks "$prog"); x0=$(cpu_ticks "$xvfb")
  sleep "$SECONDS_RUN"
  p1=$(cpu_ticks "$prog"); x1=$(cpu_ticks "$xvfb")
  local peak; peak=$(awk '/VmHWM/ {print $2}' "/proc/$prog/status")
  kill "$prog" "$xvfb" 2>/dev/null || true
  wait "$prog" "$xvfb" 2>/dev/null || true
  awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t="$TICKS" -v s="$SECONDS_RUN" \
    -v m="$peak" 'BEGIN { printf "%-28s program %5.1f %%   X server %5.1f %%   together %5.1f %%   peak memory %5.1f MB\n", n, 100*p/t/s, 100*x/t/s, 100*(p+x)/t/s, m/1024 }'
}

# measure_on_monitors NAME COMMAND...: the same on Xorg with MONITORS.
measure_on_monitors() {
  local name=$1; shift
  "$here/../tools/with-monitors.sh" "$MONITORS" bash -c 'exec "$@" >/dev/null 2>&1' _ "$@" &
  local wrapper=$!
  sleep 4
  local prog xorg
  xorg=$(pgrep -P "$wrapper" -x Xorg || true)
  prog=$(pgrep -P "$wrapper" | grep -vx "${xorg:-none}" | head -1 || true)
  [ -n "$prog" ] && [ -n "$xorg" ] || { echo "$name: did not start"; kill "$wrapper" 2>/dev/null; return; }
  local p0 x0 p1 x1
  p0=$(cpu_ticks "$prog"); x0=$(cpu_ticks "$xorg")
  sleep "$SECONDS_RUN"
  p1=$(cpu_ticks "$prog"); x1=$(cpu_ticks "$xorg")
  local peak; peak=$(awk '/VmHWM/ {print $2}' "/proc/$prog/status")
  kill "$prog" 2>/dev/null || true
  wait "$wrapper" 2>/dev/null || true
  awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t="$TICKS" -v s="$SECONDS_RUN" \
    -v m="$peak" 'BEGIN { printf "%-28s program %5.1f %%   X server %5.1f %%   together %5.1f %%   peak memory %5.1f MB\n", n, 100*p/t/s, 100*x/t/s, 100*(p+x)/t/s, m/1024 }'
}

export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run GRAVEWALTZ_MESSAGE_BOX=stderr SDL_AUDIODRIVER=dummy
mkdir -p "$XDG_RUNTIME_DIR/a" "$XDG_RUNTIME_DIR/b"
if [ -n "${MONITORS:-}" ]; then echo "monitors $MONITORS, ${SECONDS_RUN} s"; else echo "screen $SCREEN, ${SECONDS_RUN} s"; fi
XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR/a measure "gravewaltz, music on" "$GW" /s
# The first run wrote the first-run values; the second runs without music.
sed -i 's/^Sound=.*/Sound=0/' "$XDG_CONFIG_HOME/Spookreel/settings.ini"
grep -q '^Sound=0$' "$XDG_CONFIG_HOME/Spookreel/settings.ini" || { echo "cannot switch the music off" >&2; exit 1; }
XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR/b measure "gravewaltz, music off" "$GW" /s
if [ -x "$HACK" ]; then
  measure "$(basename "$HACK") (xscreensaver)" "$HACK" -root
else
  echo "no $HACK: install xscreensaver-data-extra to compare"
fi
