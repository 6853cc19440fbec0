#!/usr/bin/env bash
# The scene of the real saver under a virtual display: it fills the screen
# (letterboxed on a wide one), it moves, it runs at 16 bits per pixel, and a
# pack with a damaged and a missing picture still runs.
set -u
GW=$1
DRIVE_C=$2
SHOTS=${3:-}
. "$(dirname "$0")/lib.sh"
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"

# mean X Y W H FILE: the mean brightness (0 ... 255) of a part of a picture.
mean() { gw_mean "$@"; }

for screen in 1024x768x24 1920x1080x24 1024x768x16; do
  gw_display "$screen"
  "$GW" /s >"$GW_TMP/saver.log" 2>&1 &
  saver=$!
  gw_wait_ready "$saver"
  sleep 1.5
  gw_check "$screen: the saver maps no GTK, Pango nor SDL_image" gw_maps_lean "$saver"
  gw_two_shots "$GW_TMP/a.png" "$GW_TMP/b.png"
  gw_check "$screen: the saver runs" gw_alive "$saver"
  w=${screen%%x*}; rest=${screen#*x}; h=${rest%%x*}
  if [ "$w" = 1920 ]; then
    # 1024 x 768 scaled to 1440 x 1080: bars of 240 pixels at either side.
    gw_check "$screen: the left bar is black" test "$(mean 0 0 230 1080 "$GW_TMP/b.png")" -le 1
    gw_check "$screen: the right bar is black" test "$(mean 1690 0 230 1080 "$GW_TMP/b.png")" -le 1
    gw_check "$screen: the scene fills the middle" test "$(mean 250 0 1420 1080 "$GW_TMP/b.png")" -ge 20
  else
    gw_check "$screen: the scene fills the screen" test "$(mean 0 0 "$w" "$h" "$GW_TMP/b.png")" -ge 20
  fi
  changed=$(compare -metric AE "$GW_TMP/a.png" "$GW_TMP/b.png" null: 2>&1 | cut -d' ' -f1)
  gw_check "$screen: the scene moves ($changed pixels changed in a second)" test "${changed%.*}" -gt 1000
  [ -n "$SHOTS" ] && cp "$GW_TMP/a.png" "$SHOTS/scene-$screen.png"
  xdotool key Escape
  gw_wait_end "$saver" 5 || kill "$saver"
done

# A pack with a truncated and a missing picture.
gw_display 1024x768x24
cp -r "$DRIVE_C" "$GW_TMP/drive_c"
pack=$GW_TMP/drive_c/Corvantis/Gravewaltz
head -c 100 "$pack/1-SkelDance-05.bmp" >"$GW_TMP/cut" && mv "$GW_TMP/cut" "$pack/1-SkelDance-05.bmp"
rm "$pack/GhostFly3.bmp"
GRAVEWALTZ_DRIVE_C=$GW_TMP/drive_c "$GW" /s >"$GW_TMP/saver.log" 2>&1 &
saver=$!
gw_wait_ready "$saver"
sleep 1
gw_check "a damaged pack still runs" gw_alive "$saver"
gw_check "the damaged picture is named" grep -q "1-SkelDance-05.bmp" "$GW_TMP/saver.log"
gw_check "the missing picture is named" grep -q "GhostFly3.bmp" "$GW_TMP/saver.log"
import -window root "$GW_TMP/c.png"
gw_check "and draws the rest" test "$(mean 0 0 1024 768 "$GW_TMP/c.png")" -ge 20
xdotool key Escape
gw_check "and ends on a key" gw_wait_end "$saver" 5

gw_finish
