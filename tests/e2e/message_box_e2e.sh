#!/usr/bin/env bash
# The program's message box on the screen at 8, 16 and 24 bits a pixel: the
# display check's refusal on a 256-colour display, and a damaged setting's
# run-time error on the others. Each box must be readable (light, with dark
# text), carry the red critical icon, and end the program on Enter.
set -u
GW=$1
SHOTS=${2:-}
. "$(dirname "$0")/lib.sh"
unset GRAVEWALTZ_MESSAGE_BOX   # the boxes themselves, not their lines on stderr
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"

# count FILE FX: how many pixels of a picture the expression holds for.
count() { convert "$1" -fx "$2" -format '%[fx:int(mean*w*h+0.5)]' info:; }

# check_box DEPTH TITLE: finds the box by its title, looks at it, closes it.
check_box() {
  local depth=$1 title=$2 box="" i
  for i in $(seq 100); do
    box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  gw_check "$depth bits: a box titled \"$title\" appears" test -n "$box"
  [ -n "$box" ] || return
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$box")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$GW_TMP/box.png"
  [ -n "$SHOTS" ] && cp "$GW_TMP/box.png" "$SHOTS/message-box-$depth.png"
  local light dark red
  light=$(convert "$GW_TMP/box.png" -colorspace Gray -format '%[fx:int(255*mean)]' info:)
  dark=$(count "$GW_TMP/box.png" 'intensity<0.25')
  red=$(count "$GW_TMP/box.png" 'r>0.6&&g<0.35&&b<0.35')
  gw_check "$depth bits: the box is light (mean $light)" test "$light" -ge 180
  gw_check "$depth bits: the box has dark text ($dark pixels)" test "$dark" -ge 200
  gw_check "$depth bits: the box has the red critical icon ($red pixels)" test "$red" -ge 300
  xdotool key Return
  gw_check "$depth bits: Enter closes the box and ends the program" gw_wait_end "$SAVER" 5
}

gw_display 1024x768x8
"$GW" /s >"$GW_TMP/saver.log" 2>&1 &
SAVER=$!
check_box 8 "Error opening Direct Draw!"
gw_check "8 bits: the refusal is also on stderr" grep -q "neither 16-bit, 24-bit or 32-bit" "$GW_TMP/saver.log"

for depth in 16 24; do
  gw_display "1024x768x$depth"
  mkdir -p "$(dirname "$(gw_settings_file)")"
  printf '[Settings]\nSetReg=2\nMouseSen=abc\n' >"$(gw_settings_file)"
  "$GW" /s >"$GW_TMP/saver.log" 2>&1 &
  SAVER=$!
  check_box "$depth" Gravewaltz
done

# The box lies in a module of its own: the program alone, without it, still
# tells the damaged setting's error on stderr, says in one line why no box
# shows, and ends.
mkdir -p "$GW_TMP/alone"
cp "$GW" "$GW_TMP/alone/gravewaltz"
"$GW_TMP/alone/gravewaltz" /s >"$GW_TMP/alone.log" 2>&1 &
SAVER=$!
gw_check "without its module: the program ends" gw_wait_end "$SAVER" 10
gw_check "with the error on stderr" grep -q 'The stored value of MouseSen ("abc") is not a number' "$GW_TMP/alone.log"
gw_check "and why no box shows" grep -q "the message box cannot be shown: its module gravewaltz-message-box.so is not installed" "$GW_TMP/alone.log"

gw_finish
