#!/usr/bin/env bash
# What the running saver costs when little or nothing moves: share of one
# core of the program plus the X server under Xvfb, music off, with every
# element off ("idle") and with the normal scene ("scene"), ROUNDS rounds of
# each in turns, and the median of each. With strace on the PATH, one more
# run of each counts the program's system calls per second (strace -c -f),
# the busiest ones named.
#
#   bench/idle_share.sh build/gravewaltz [ROUNDS] [SECONDS] [WxHxD]
set -euo pipefail
GW=$1
ROUNDS=${2:-3}
SECONDS_RUN=${3:-10}
SIZE=${4:-1024x768x24}
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT

export XDG_CONFIG_HOME=$tmp/config GRAVEWALTZ_MESSAGE_BOX=stderr SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

IDLE=(--no-sound --no-title --no-calendar --no-message --no-skeleton1 --no-skeleton2 --no-skeleton3
      --no-dancing-witch --no-scarecrow --no-ghost --no-flying-witch)
SCENE=(--no-sound)

. "$(dirname "$0")/lib.sh"

# run MODE [strace]: the saver with MODE's options on a fresh Xvfb; prints
# "together program X" (shares of one core over SECONDS_RUN seconds after a
# 3 s warm-up), or with strace the calls per second and the busiest calls.
run() {
  local -n opts=$1
  mkfifo "$tmp/fd"
  Xvfb -displayfd 3 -screen 0 "$SIZE" -nolisten tcp -noreset 3>"$tmp/fd" >/dev/null 2>&1 &
  local xvfb=$!
  local number; read -r number <"$tmp/fd"; rm -f "$tmp/fd"
  DISPLAY=:$number "$GW" /s "${opts[@]}" >/dev/null 2>&1 &
  local prog=$!
  sleep 3
  if [ "${2:-}" = strace ]; then
    timeout -s INT "$SECONDS_RUN" strace -c -f -p "$prog" -o "$tmp/strace" >/dev/null 2>&1 || true
    # strace -c: % time, seconds, usecs/call, calls, [errors,] syscall; the
    # five busiest calls named.
    sort -k4,4nr "$tmp/strace" | awk -v s="$SECONDS_RUN" '
      function rate(n) { return sprintf("%.0f/s", n / s) }
      $1 !~ /^[0-9.]+$/ || (NF != 5 && NF != 6) { next }
      { failed = (NF == 6) ? " (" rate($5) " failed)" : "" }
      $NF == "total" { total = rate($4) " calls" failed; next }
      n++ < 5 { busiest = busiest sprintf("%s %s %s%s", n > 1 ? "," : "", $NF, rate($4), failed) }
      END { print total ":" busiest }'
  else
    local p0 x0 p1 x1
    p0=$(cpu_ns "$prog"); x0=$(cpu_ns "$xvfb")
    sleep "$SECONDS_RUN"
    p1=$(cpu_ns "$prog"); x1=$(cpu_ns "$xvfb")
    awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v s="$SECONDS_RUN" \
      'BEGIN { printf "%.3f %.3f %.3f\n", 1e-7*(p+x)/s, 1e-7*p/s, 1e-7*x/s }'
  fi
  kill "$prog" "$xvfb" 2>/dev/null || true
  wait "$prog" "$xvfb" 2>/dev/null || true
}

echo "$SIZE, music off, $ROUNDS rounds of $SECONDS_RUN s each, program + X server, share of one core"
: >"$tmp/idle"; : >"$tmp/scene"
for ((r = 1; r <= ROUNDS; r++)); do
  read -r i ip ix < <(run IDLE)
  read -r s sp sx < <(run SCENE)
  echo "$i" >>"$tmp/idle"; echo "$s" >>"$tmp/scene"
  printf 'round %d: every element off %6.3f %% (program %6.3f, X %6.3f)   normal scene %6.3f %% (program %6.3f, X %6.3f)\n' \
    "$r" "$i" "$ip" "$ix" "$s" "$sp" "$sx"
done
printf 'median: every element off %s %%, normal scene %s %%\n' "$(median <"$tmp/idle")" "$(median <"$tmp/scene")"
if command -v strace >/dev/null; then
  echo "system calls of the program, every element off: $(run IDLE strace)"
  echo "system calls of the program, normal scene:      $(run SCENE strace)"
fi
