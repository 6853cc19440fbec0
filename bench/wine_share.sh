#!/usr/bin/env bash
# What the Windows screen saver costs under Wine: share of one core of the
# saver's process, the Wine server and the X server (Xvfb), music off, with
# the normal scene ("scene") and with every element off ("idle"), ROUNDS
# rounds of each in turns, and the median of each.
#
#   bench/wine_share.sh build-win/Gravewaltz.scr build-win/pack [ROUNDS] [SECONDS] [WxHxD]
#
# The pack is the installed Windows pack (cmake --install build-win --prefix
# build-win/pack, as tools/test-windows.sh makes it); its pictures go on a
# drive C of a Wine prefix of the script's own.
set -euo pipefail
SCR=$(realpath "$1")
PACK=$(realpath "$2")
ROUNDS=${3:-3}
SECONDS_RUN=${4:-10}
SIZE=${5:-1024x768x24}
TICKS=$(getconf CLK_TCK)
tmp=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT

export WINEPREFIX=$tmp/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all GRAVEWALTZ_MESSAGE_BOX=stderr
KEY='HKCU\Software\VB and VBA Program Settings\Spookreel\Settings'
ELEMENTS=(Calendar ShowCrow ShowGhost1 ShowGhost2 ShowMsg ShowSkel1 ShowSkel2 ShowSkel3 ShowText ShowWitchDance
          ShowWitchFly)

. "$(dirname "$0")/lib.sh"

# On a fresh Xvfb (its number in DISPLAY): the saver's pack on drive C and
# the settings for MODE.
mkfifo "$tmp/fd"
Xvfb -displayfd 3 -screen 0 "$SIZE" -nolisten tcp -noreset 3>"$tmp/fd" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$tmp/fd"
export DISPLAY=:$number
wineboot -i >/dev/null 2>&1
wineserver -w
mkdir -p "$WINEPREFIX/drive_c"
ln -sfn "$PACK/Corvantis" "$WINEPREFIX/drive_c/Corvantis"
# A first run writes the first-run values.
wine "$SCR" /s >/dev/null 2>&1 &
first=$!
sleep 5
wineserver -k 2>/dev/null || true
wait "$first" 2>/dev/null || true
wine reg add "$KEY" /v Sound /t REG_SZ /d 0 /f >/dev/null 2>&1

settings() {
  local value=1 k
  [ "$1" = idle ] && value=0
  for k in "${ELEMENTS[@]}"; do wine reg add "$KEY" /v "$k" /t REG_SZ /d "$value" /f >/dev/null 2>&1; done
  wineserver -w
}

# run MODE: prints "together saver wineserver X" over SECONDS_RUN seconds
# after a 5 s warm-up.
run() {
  settings "$1"
  wine "$SCR" /s >/dev/null 2>&1 &
  local launched=$!
  sleep 5
  local saver server
  saver=$(pgrep -f '^.*Gravewaltz\.scr /s' | head -n 1)
  server=$(pgrep wineserver | head -n 1)
  if [ -z "$saver" ] || [ -z "$server" ]; then
    echo "the saver did not start under Wine" >&2
    exit 1
  fi
  local s0 w0 x0 s1 w1 x1
  s0=$(cpu_ticks "$saver"); w0=$(cpu_ticks "$server"); x0=$(cpu_ticks "$xvfb")
  sleep "$SECONDS_RUN"
  s1=$(cpu_ticks "$saver"); w1=$(cpu_ticks "$server"); x1=$(cpu_ticks "$xvfb")
  wineserver -k 2>/dev/null || true
  wait "$launched" 2>/dev/null || true
  awk -v s=$((s1 - s0)) -v w=$((w1 - w0)) -v x=$((x1 - x0)) -v t="$TICKS" -v n="$SECONDS_RUN" \
    'BEGIN { f = 100 / t / n; printf "%.2f %.2f %.2f %.2f\n", (s + w + x) * f, s * f, w * f, x * f }'
}

echo "$ROUNDS rounds of ${SECONDS_RUN} s each at $SIZE, music off, saver + Wine server + X server, share of one core"
: >"$tmp/scene"; : >"$tmp/idle"
for ((r = 1; r <= ROUNDS; r++)); do
  for mode in scene idle; do
    read -r all s w x < <(run "$mode")
    echo "$all" >>"$tmp/$mode"
    printf '%-5s round %d: %5.2f %% (saver %5.2f, Wine server %5.2f, X %5.2f)\n' "$mode" "$r" "$all" "$s" "$w" "$x"
  done
done
echo "median: scene $(median <"$tmp/scene") %, idle $(median <"$tmp/idle") %"
