#!/usr/bin/env bash
# The real Gravewaltz.scr under Wine on an X server with two monitors of
# different sizes (Xorg's dummy driver, tools/with-monitors.sh): Wine lists
# both, the saver puts a window of each monitor's physical size over each,
# with the scene letterboxed in it; mouse moves over the second monitor
# count; a monitor added and two removed while it runs are followed; a
# monitor left of the primary one has negative coordinates; a key ends it.
#
# wine_monitors_e2e.sh <Gravewaltz.scr> <wine_probe.exe> <drive_c of the asset pack> <wine prefix> <artifacts>
set -uo pipefail
scr=$1 probe=$2 pack=$3 prefix=$4 artifacts=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wait.sh"
wine_run="$here/../../cmake/wine-run.sh"
monitors="$here/../../tools/with-monitors.sh"
mkdir -p "$artifacts"
for tool in wine xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -d "$pack/Corvantis/Gravewaltz" ] || { echo "SKIP: no asset pack at $pack"; exit 77; }
if [ -z "${GW_WINE_MONITORS_ON_DISPLAY:-}" ]; then
  export GW_WINE_MONITORS_ON_DISPLAY=1
  exec "$monitors" "1280x1024 1920x1080" bash "$here/$(basename "$0")" "$@"
fi
# The prefix named, whatever the caller set: each test has its own, so
# that its wineserver -k ends only its own programs.
export WINEPREFIX=$prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all GRAVEWALTZ_MESSAGE_BOX=stderr
log=$artifacts/wine_monitors_e2e.log
: >"$log"
failures=0
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
mean() { convert "$5" -crop "$3x$4+$1+$2" +repage -colorspace Gray -format '%[fx:int(255*mean)]' info:; }
probe_monitors() { "$wine_run" "$prefix" "$probe" monitors 2>>"$log" | tr -d '\r'; }

# Wine's server follows the display of its first program: start afresh.
wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
trap 'wineserver -k 2>/dev/null' EXIT
mkdir -p "$WINEPREFIX/drive_c"
if [ ! -e "$WINEPREFIX/drive_c/Corvantis" ] || [ -L "$WINEPREFIX/drive_c/Corvantis" ]; then
  ln -sfn "$pack/Corvantis" "$WINEPREFIX/drive_c/Corvantis"
fi

listed=$(probe_monitors)
echo "$listed"
check "Wine lists both monitors" test "$(grep -c '^monitor ' <<<"$listed")" -eq 2

xdotool mousemove 2200 500
"$wine_run" "$prefix" "$scr" /s >>"$log" 2>&1 &
saver=$!
windows=""
for i in $(seq 50); do
  windows=$(probe_monitors | grep '^saver ')
  [ "$(grep -c . <<<"$windows")" -ge 2 ] && break
  sleep 0.3
done
echo "$windows"
check "a window of the saver over the 1280x1024 monitor, client 1280x1024" grep -q '^saver 0 0 1280 1024 client 1280 1024$' <<<"$windows"
check "a window of the saver over the 1920x1080 monitor, client 1920x1080" grep -q '^saver 1280 0 1920 1080 client 1920 1080$' <<<"$windows"
sleep 3
import -window root "$artifacts/wine_monitors.png"
shot=$artifacts/wine_monitors.png
check "1280x1024: bars above and below are black" test "$(mean 0 0 1280 30 "$shot")" -le 1 -a "$(mean 0 994 1280 30 "$shot")" -le 1
check "1280x1024: the scene fills the middle" test "$(mean 0 40 1280 940 "$shot")" -ge 20
check "1920x1080: bars beside it are black" test "$(mean 1280 0 230 1080 "$shot")" -le 1 -a "$(mean 2970 0 230 1080 "$shot")" -le 1
check "1920x1080: the scene fills the middle" test "$(mean 1530 0 1420 1080 "$shot")" -ge 20

# Ten moves of the mouse over the second monitor end it.
for i in 1 2 3 4 5 6 7 8 9; do xdotool mousemove $((1500 + i * 40)) $((200 + i * 30)); sleep 0.1; done
sleep 0.5
check "nine moves over the second monitor leave it running" kill -0 "$saver"
xdotool mousemove 2500 900
check "the tenth ends it" ended_within "$saver" 6
kill "$saver" 2>/dev/null


# A monitor added while it runs.
"$wine_run" "$prefix" "$scr" /s >>"$log" 2>&1 &
saver=$!
sleep 5
"$monitors" --layout "1280x1024 1920x1080 1024x768"
sleep 3
listed=$(probe_monitors)
echo "$listed"
windows=$(grep '^saver ' <<<"$listed")
check "the added monitor gets a window of its size" grep -q '^saver 3200 0 1024 768 client 1024 768$' <<<"$windows"
import -window root "$artifacts/wine_monitors_added.png"
check "the added monitor shows the scene" test "$(mean 3200 0 1024 768 "$artifacts/wine_monitors_added.png")" -ge 20
check "a monitor added: the saver runs on" kill -0 "$saver"
"$monitors" --layout "1280x1024"
sleep 3
windows=$(probe_monitors | grep '^saver ')
echo "$windows"
check "two monitors removed: one window is left, over the first" test "$windows" = "saver 0 0 1280 1024 client 1280 1024"
check "two monitors removed: the saver runs on" kill -0 "$saver"

xdotool key x
check "a key ends it" ended_within "$saver" 6
kill "$saver" 2>/dev/null

# The primary monitor on the right: Windows puts the one left of it at
# negative coordinates.
"$monitors" --layout "1280x1024 1920x1080"
xrandr --output DUMMY1 --primary
"$wine_run" "$prefix" "$scr" /s >>"$log" 2>&1 &
saver=$!
for i in $(seq 50); do
  listed=$(probe_monitors)
  [ "$(grep -c '^saver ' <<<"$listed")" -ge 2 ] && break
  sleep 0.3
done
echo "$listed"
check "a monitor left of the primary is at negative coordinates" grep -q '^monitor -1280 0 1280 1024$' <<<"$listed"
check "and gets a window of its size there" grep -q '^saver -1280 0 1280 1024 client 1280 1024$' <<<"$listed"
check "the primary gets the saver's own" grep -q '^saver 0 0 1920 1080 client 1920 1080$' <<<"$listed"
sleep 2
xdotool key x
check "a key ends it" ended_within "$saver" 6
kill "$saver" 2>/dev/null

[ $failures -eq 0 ] || { echo "$failures check(s) failed; the program's output is in $log"; exit 1; }
echo "all checks passed"
