#!/usr/bin/env bash
# CPU share of one core of the running saver (music off) under Xvfb against
# xscreensaver's pacman hack (Debian's xscreensaver-data-extra) at the same
# size: program plus X server, in nanoseconds of CPU time from
# /proc/PID/task/*/schedstat. Each round runs both, one right after the
# other, the order swapped every round, so that the load of a shared machine
# falls alike on the pair; the figure of a size is the median of the
# rounds' paired ratios. Also the peak memory of each run, and once at the
# first size the saver with its music on.
#
#   bench/cpu_share.sh build/gravewaltz [ROUNDS] [SECONDS] [SIZE...]
#
# A SIZE is WxHxD for one screen, or NxWxHxD for N screens of that size with
# one program on each (two monitors, one hack each: 2x1024x768x24). The
# default sizes are 1024x768x24 1920x1080x24 3840x2160x24. A SIZE of the
# form mWxH+WxH... is one X screen with monitors of those sizes side by side
# (Xorg's dummy driver, tools/with-monitors.sh; needs root): one Gravewaltz
# covers them all, and one hack runs in a window on each.
#
# AGAINST=other/gravewaltz measures that build in the hack's place (the
# same way as the first: paired rounds of two builds of the saver).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
GW=$1
ROUNDS=${2:-3}
SECONDS_RUN=${3:-15}
shift $(( $# < 3 ? $# : 3 ))
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1024x768x24 1920x1080x24 3840x2160x24)
HACK=${HACK:-/usr/libexec/xscreensaver/pacman}
AGAINST=${AGAINST:-}
PEER=pacman
[ -z "$AGAINST" ] || PEER=against
[ -n "$AGAINST" ] || [ -x "$HACK" ] || { echo "no $HACK: install xscreensaver-data-extra (tools/install-deps.sh)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT

. "$here/lib.sh"

export XDG_CONFIG_HOME=$tmp/config GRAVEWALTZ_MESSAGE_BOX=stderr SDL_AUDIODRIVER=dummy
settings=$XDG_CONFIG_HOME/Spookreel/settings.ini

# run SIZE WHAT: runs WHAT (gravewaltz or hack) on a fresh Xvfb, one on each
# screen; prints "share peakMB" (program and X server, share of one core, over
# SECONDS_RUN seconds after a 3 s warm-up; the largest peak of the programs).
run() {
  if [[ $1 == m* ]]; then run_monitors "$@"; return; fi
  local size=$1 what=$2 screens=1 geometry=$1
  if [[ $size =~ ^([0-9]+)x([0-9]+x[0-9]+x[0-9]+)$ ]]; then screens=${BASH_REMATCH[1]}; geometry=${BASH_REMATCH[2]}; fi
  local args=() s
  for ((s = 0; s < screens; s++)); do args+=(-screen "$s" "$geometry"); done
  mkfifo "$tmp/fd"
  Xvfb -displayfd 3 "${args[@]}" -nolisten tcp -noreset 3>"$tmp/fd" >/dev/null 2>&1 &
  local xvfb=$!
  local number; read -r number <"$tmp/fd"; rm -f "$tmp/fd"
  local progs=()
  for ((s = 0; s < screens; s++)); do
    mkdir -p "$tmp/run$s" && chmod 700 "$tmp/run$s"
    if [ "$what" = hack ] && [ -n "$AGAINST" ]; then
      DISPLAY=:$number.$s XDG_RUNTIME_DIR=$tmp/run$s "$AGAINST" /s >/dev/null 2>&1 &
    elif [ "$what" = hack ]; then
      DISPLAY=:$number.$s "$HACK" -root >/dev/null 2>&1 &
    else
      DISPLAY=:$number.$s XDG_RUNTIME_DIR=$tmp/run$s "$GW" /s >/dev/null 2>&1 &
    fi
    progs+=($!)
  done
  sleep 3
  measure "$xvfb" "${progs[@]}"
  kill "${progs[@]}" "$xvfb" 2>/dev/null || true
  wait "${progs[@]}" "$xvfb" 2>/dev/null || true
}

# measure XSERVER PROGRAM...: prints "share peakMB programShare xShare" over
# SECONDS_RUN seconds (the largest peak of the programs).
measure() {
  local xserver=$1; shift
  local p0=0 p1=0 x0 x1 p
  local t0 t1
  t0=$(date +%s%N)
  for p in "$@"; do p0=$((p0 + $(cpu_ns "$p"))); done
  x0=$(cpu_ns "$xserver")
  sleep "$SECONDS_RUN"
  for p in "$@"; do p1=$((p1 + $(cpu_ns "$p"))); done
  x1=$(cpu_ns "$xserver")
  t1=$(date +%s%N)
  local peak=0 m
  for p in "$@"; do
    m=$(awk '/VmHWM/ {print $2}' "/proc/$p/status"); [ "$m" -gt "$peak" ] && peak=$m
  done
  # Shares of the wall time that passed between the readings.
  awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v m="$peak" \
    'BEGIN { printf "%.3f %.1f %.3f %.3f\n", 100*(p+x)/t, m/1024, 100*p/t, 100*x/t }'
}

# run_monitors mWxH+WxH... WHAT: the same as run on Xorg with those monitors.
run_monitors() {
  local sizes=${1#m} what=$2
  sizes=${sizes//+/ }
  : >"$tmp/pids"
  mkdir -p "$tmp/run0" && chmod 700 "$tmp/run0"
  # shellcheck disable=SC2016  # expanded by the inner shell
  XDG_RUNTIME_DIR=$tmp/run0 "$here/../tools/with-monitors.sh" "$sizes" bash -c '
    what=$1 gw=$2 hack=$3 pids=$4; shift 4; x=0
    if [ "$what" = hack ]; then
      for s in "$@"; do "$hack" -window -geometry "$s+$x+0" >/dev/null 2>&1 & echo $! >>"$pids"; x=$((x + ${s%x*})); done
    else
      "$gw" /s >/dev/null 2>&1 & echo $! >>"$pids"
    fi
    wait' _ "$what" "$GW" "$HACK" "$tmp/pids" $sizes >/dev/null 2>&1 &
  local wrapper=$!
  sleep 4
  local xorg progs=()
  xorg=$(pgrep -P "$wrapper" -x Xorg || true)
  mapfile -t progs <"$tmp/pids"
  if [ -z "$xorg" ] || [ ${#progs[@]} -eq 0 ]; then
    echo "cannot start Xorg with the monitors $sizes (tools/with-monitors.sh)" >&2
    kill "$wrapper" 2>/dev/null || true; wait "$wrapper" 2>/dev/null || true
    echo "0 0 0 0"; return
  fi
  measure "$xorg" "${progs[@]}"
  kill "${progs[@]}" 2>/dev/null || true
  wait "$wrapper" 2>/dev/null || true
}

# A first run writes the first-run values; then the music is switched off.
mkdir -p "$tmp/run0" && chmod 700 "$tmp/run0"
echo "first run, music on, ${SIZES[0]}: $(run "${SIZES[0]}" gravewaltz | awk '{printf "together %s %%, peak memory %s MB", $1, $2}')"
sed -i 's/^Sound=.*/Sound=0/' "$settings"
grep -q '^Sound=0$' "$settings" || { echo "cannot switch the music off" >&2; exit 1; }

echo "$ROUNDS rounds of ${SECONDS_RUN} s each, program + X server, share of one core"
for size in "${SIZES[@]}"; do
  : >"$tmp/ratios"; : >"$tmp/gw"; : >"$tmp/hack"
  for ((r = 1; r <= ROUNDS; r++)); do
    if ((r % 2)); then
      read -r g gm gp gx < <(run "$size" gravewaltz)
      read -r h hm hp hx < <(run "$size" hack)
    else
      read -r h hm hp hx < <(run "$size" hack)
      read -r g gm gp gx < <(run "$size" gravewaltz)
    fi
    echo "$g" >>"$tmp/gw"; echo "$h" >>"$tmp/hack"
    awk -v g="$g" -v h="$h" 'BEGIN { print (h > 0 ? g / h : 0) }' >>"$tmp/ratios"
    printf '%-16s round %d: gravewaltz %5.2f %% (program %5.2f, X %5.2f, peak %5.1f MB)   %s %5.2f %% (program %5.2f, X %5.2f, peak %5.1f MB)   ratio %4.2f\n' \
      "$size" "$r" "$g" "$gp" "$gx" "$gm" "$PEER" "$h" "$hp" "$hx" "$hm" "$(tail -n 1 "$tmp/ratios")"
  done
  printf '%-16s median: gravewaltz %s %%, %s %s %%, paired ratio %s x %s\n' "$size" "$(median <"$tmp/gw")" "$PEER" \
    "$(median <"$tmp/hack")" "$(median <"$tmp/ratios" | awk '{printf "%.2f", $1}')" "$PEER"
done
