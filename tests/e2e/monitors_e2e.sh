#!/usr/bin/env bash
# The real saver on an X server with two and three monitors of different
# sizes (one of them portrait): every monitor shows the scene letterboxed to
# its own size, moves of the mouse over another monitor count, a key pressed
# in another monitor's window ends it, there is one tune however many
# monitors, and monitors that come and go while it runs are covered.
set -u
GW=$1
SHOTS=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
monitors="$here/../../tools/with-monitors.sh"
if [ -z "${GW_MONITORS_ON_DISPLAY:-}" ]; then
  export GW_MONITORS_ON_DISPLAY=1
  exec "$monitors" "1280x1024" bash "$here/$(basename "$0")" "$@"
fi
. "$here/lib.sh"
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"
command -v sox >/dev/null || { echo "sox is missing"; exit 77; }

# mean X Y W H FILE: the mean brightness (0 ... 255) of a part of a picture.
mean() { convert "$5" -crop "$3x$4+$1+$2" +repage -colorspace Gray -format '%[fx:int(255*mean)]' info:; }
# changed X Y W H A B: how many pixels of that part differ between two pictures.
changed() {
  convert "$5" -crop "$3x$4+$1+$2" +repage "$GW_TMP/part-a.png"
  convert "$6" -crop "$3x$4+$1+$2" +repage "$GW_TMP/part-b.png"
  compare -metric AE "$GW_TMP/part-a.png" "$GW_TMP/part-b.png" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1
}
rms() { sox "$1" -n trim "$2" "$3" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }

# check_monitor NAME X W H A B: the monitor at X (top 0) of size W x H shows
# the 1024 x 768 scene letterboxed, with black bars (in the later picture B),
# and it moves from A to B.
check_monitor() {
  local name=$1 x=$2 w=$3 h=$4 a=$5 b=$6 fw fh
  if [ $((w * 768)) -gt $((h * 1024)) ]; then  # bars left and right
    fh=$h; fw=$((h * 1024 / 768))
    local bar=$(((w - fw) / 2))
    gw_check "$name: the left bar is black" test "$(mean "$x" 0 $((bar - 10)) "$h" "$b")" -le 1
    gw_check "$name: the right bar is black" test "$(mean $((x + bar + fw + 10)) 0 $((bar - 10)) "$h" "$b")" -le 1
    gw_check "$name: the scene fills the middle" test "$(mean $((x + bar + 10)) 0 $((fw - 20)) "$h" "$b")" -ge 20
  else  # bars above and below
    fw=$w; fh=$((w * 768 / 1024))
    local bar=$(((h - fh) / 2))
    gw_check "$name: the top bar is black" test "$(mean "$x" 0 "$w" $((bar - 2)) "$b")" -le 1
    gw_check "$name: the bottom bar is black" test "$(mean "$x" $((bar + fh + 2)) "$w" $((bar - 2)) "$b")" -le 1
    gw_check "$name: the scene fills the middle" test "$(mean "$x" $((bar + 2)) "$w" $((fh - 4)) "$b")" -ge 20
  fi
  local n; n=$(changed "$x" 0 "$w" "$h" "$a" "$b")
  gw_check "$name: the scene moves ($n pixels changed in a second)" test "${n:-0}" -gt 1000
}

# start [WAV]: starts the saver (recording its music into WAV) and waits
# until its window is on the screen; sets saver.
start() {
  GRAVEWALTZ_AUDIO_FILE=${1:-$GW_TMP/music.wav} "$GW" /s >>"$GW_TMP/saver.log" 2>&1 &
  saver=$!
  gw_wait_ready "$saver"
}
# The saver's visible windows on the other monitors (its own is "Preview").
other_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$saver" --name '^Gravewaltz$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Gravewaltz ] && echo "$w"
  done
  return 0
}
shots() {  # shots NAME: two screenshots a second apart, a.png and b.png
  sleep 1.5
  gw_two_shots "$GW_TMP/a.png" "$GW_TMP/b.png"
  [ -n "$SHOTS" ] && cp "$GW_TMP/b.png" "$SHOTS/monitors-$1.png"
  return 0
}

# ---- one monitor: the music as one player plays it ---------------------------------
xdotool mousemove 600 500
start "$GW_TMP/one.wav"
sleep 7
xdotool key x
gw_check "one monitor: a key ends the saver" gw_wait_end "$saver" 5

# ---- two monitors of different sizes ------------------------------------------------
"$monitors" --layout "1280x1024 1920x1080"
# The pointer waits on the second monitor, where it will move.
xdotool mousemove 2200 500
start "$GW_TMP/two.wav"
shots two
gw_check "two monitors: the saver runs" gw_alive "$saver"
check_monitor "two monitors, 1280x1024" 0 1280 1024 "$GW_TMP/a.png" "$GW_TMP/b.png"
check_monitor "two monitors, 1920x1080" 1280 1920 1080 "$GW_TMP/a.png" "$GW_TMP/b.png"
sleep 3.5
# Nine moves of the mouse over the second monitor leave it running, the
# tenth ends it (the first-run sensitivity of ten moves in ten seconds).
for i in 1 2 3 4 5 6 7 8 9; do xdotool mousemove $((1500 + i * 40)) $((200 + i * 30)); sleep 0.1; done
sleep 0.5
gw_check "two monitors: nine moves over the second monitor leave it running" gw_alive "$saver"
xdotool mousemove 2500 900
gw_check "two monitors: the tenth move ends it" gw_wait_end "$saver" 5
one=$(rms "$GW_TMP/one.wav" 2 4); two=$(rms "$GW_TMP/two.wav" 2 4)
gw_check "two monitors: music plays (RMS $two)" awk -v r="$two" 'BEGIN { exit !(r > 0.005) }'
gw_check "two monitors: one tune, as loud as with one monitor (RMS $two against $one)" \
  awk -v a="$one" -v b="$two" 'BEGIN { exit !(a > 0 && b / a > 0.7 && b / a < 1.4) }'

# ---- three monitors, one of them portrait ----------------------------------------------
"$monitors" --layout "1280x1024 1920x1080 768x1024"
xdotool mousemove 600 500
start
shots three
gw_check "three monitors: the saver runs" gw_alive "$saver"
check_monitor "three monitors, 1280x1024" 0 1280 1024 "$GW_TMP/a.png" "$GW_TMP/b.png"
check_monitor "three monitors, 1920x1080" 1280 1920 1080 "$GW_TMP/a.png" "$GW_TMP/b.png"
check_monitor "three monitors, 768x1024 (portrait)" 3200 768 1024 "$GW_TMP/a.png" "$GW_TMP/b.png"
# The keyboard moves to the window on another monitor: no lost focus, and
# the first key there ends the saver.
other=$(other_windows | head -1)
windows=$(other_windows | wc -l)
gw_check "three monitors: each other monitor has a window of the saver ($windows)" test "$windows" -eq 2
[ -n "$other" ] && xdotool windowfocus "$other"
sleep 0.5
gw_check "three monitors: the keyboard on another monitor's window keeps it running" gw_alive "$saver"
xdotool key x
gw_check "three monitors: a key there ends it" gw_wait_end "$saver" 5

# ---- monitors that come and go -------------------------------------------------------------
"$monitors" --layout "1280x1024 1920x1080"
start
sleep 1
"$monitors" --layout "1280x1024 1920x1080 768x1024"
shots added
gw_check "a monitor added while it runs: it runs on" gw_alive "$saver"
check_monitor "the added 768x1024 monitor" 3200 768 1024 "$GW_TMP/a.png" "$GW_TMP/b.png"
"$monitors" --layout "1280x1024"
# The windows follow the monitors where SDL hears of the change; where it
# does not (as for monitors that go, with some SDL versions), the saver ends
# as when its window is closed.
if gw_wait_end "$saver" 5; then
  wait "$saver"; status=$?
  gw_check "two monitors removed while it runs: it ends cleanly (status $status)" test "$status" -eq 0
  gw_check "and says why" grep -q "monitors changed" "$GW_TMP/saver.log"
else
  shots removed
  check_monitor "the one monitor left" 0 1280 1024 "$GW_TMP/a.png" "$GW_TMP/b.png"
  windows=$(other_windows | wc -l)
  gw_check "two monitors removed while it runs: their windows are gone ($windows)" test "$windows" -eq 0
  xdotool key x
  gw_check "and a key ends it" gw_wait_end "$saver" 5
fi
grep -q "cannot" "$GW_TMP/saver.log" && { echo "the saver reported:"; cat "$GW_TMP/saver.log"; }

gw_finish
