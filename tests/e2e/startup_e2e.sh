#!/usr/bin/env bash
# The real program under a virtual display: which arguments start the saver,
# the rule against a second saver, the first-run values, a damaged setting,
# and the input that ends the saver or keeps it running.
set -u
GW=$1
. "$(dirname "$0")/lib.sh"
gw_display 1024x768x24

start_saver() {  # start_saver ARGS...: starts the saver in the background, sets SAVER
  "$GW" "$@" >"$GW_TMP/saver.log" 2>&1 &
  SAVER=$!
  gw_wait_ready "$SAVER"
  sleep 0.5
}

# An unknown mode starts nothing; "-s" is an unknown option (see options_e2e).
"$GW" /x; status=$?
gw_check "'/x' starts nothing" test "$status" -eq 0 -a ! -e "$(gw_settings_file)"
"$GW" -s 2>/dev/null; status=$?
gw_check "'-s' starts nothing" test "$status" -eq 1 -a ! -e "$(gw_settings_file)"

for args in "/S" "  /s  " ""; do
  rm -rf "$XDG_CONFIG_HOME/Spookreel"
  start_saver "$args"
  gw_check "'$args' runs the saver" gw_alive "$SAVER"
  gw_check "'$args' writes the first-run values" grep -q '^SetReg=2$' "$(gw_settings_file)"
  xdotool mousemove 512 384
  sleep 0.3
  xdotool key q; sleep 0.3; xdotool key s; sleep 0.3
  gw_check "Q and S keep it running" gw_alive "$SAVER"
  xdotool key a
  gw_check "any other key ends it" gw_wait_end "$SAVER" 5
done

# Two savers at once: the second ends at once, unless the display dialog is open.
start_saver /s
"$GW" /s; status=$?
gw_check "a second /s ends at once" test "$status" -eq 0
gw_check "the first one runs on" gw_alive "$SAVER"
xmessage -title "Display Properties" "display dialog" &
dialog=$!
sleep 1
"$GW" /s >/dev/null 2>&1 &
second=$!
gw_wait_ready "$second"
gw_check "with Display Properties open a second saver runs" gw_alive "$second"
kill "$second" "$dialog" 2>/dev/null
wait "$second" 2>/dev/null
xdotool click 1
gw_check "a click ends the first" gw_wait_end "$SAVER" 5

# Mouse moves: nine within ten seconds do not end it, the tenth does.
start_saver /s
gw_check "the saver starts again" gw_alive "$SAVER"
for i in $(seq 9); do xdotool mousemove $((100 + i * 20)) 200; sleep 0.1; done
sleep 0.5
gw_check "nine moves keep it running" gw_alive "$SAVER"
xdotool mousemove 400 400
gw_check "the tenth move ends it" gw_wait_end "$SAVER" 5

# A mouse button ends it, also one that comes a moment after the window
# has gained the focus.
start_saver /s
xdotool click 1
gw_check "a mouse button ends it" gw_wait_end "$SAVER" 5
start_saver /s
saver_window=$(xdotool search --onlyvisible --pid "$SAVER" --name '^Preview$' | head -n 1)
root_window=$(xwininfo -root | awk '/Window id:/ { print $4 }')
xdotool windowfocus "$root_window" sleep 0.3 windowfocus "$saver_window" click 1
gw_check "a click just as the window gains the focus ends it" gw_wait_end "$SAVER" 5
gw_alive "$SAVER" && kill "$SAVER" && wait "$SAVER"

# A damaged setting ends the saver with a message and leaves the file alone.
for bad in abc 40000; do
  sed -i "s/^MouseSen=.*/MouseSen=$bad/" "$(gw_settings_file)"
  before=$(md5sum <"$(gw_settings_file)")
  "$GW" /s 2>"$GW_TMP/err.log"; status=$?
  gw_check "MouseSen=$bad ends the saver with a failing status" test "$status" -ne 0
  gw_check "MouseSen=$bad names the key" grep -q MouseSen "$GW_TMP/err.log"
  gw_check "MouseSen=$bad leaves the file as it was" test "$before" = "$(md5sum <"$(gw_settings_file)")"
done

# The settings dialog refuses a damaged setting the same way.
before=$(md5sum <"$(gw_settings_file)")
timeout 20 "$GW" /c 2>"$GW_TMP/err.log"; status=$?
gw_check "/c with a damaged setting fails with a message" test "$status" -ne 0 -a "$status" -ne 124
gw_check "/c names the key" grep -q MouseSen "$GW_TMP/err.log"
gw_check "/c leaves the file as it was" test "$before" = "$(md5sum <"$(gw_settings_file)")"

# A handle out of range.
"$GW" "/p 99999999999" 2>"$GW_TMP/err.log"; status=$?
gw_check "an out-of-range handle fails with a message" test "$status" -ne 0 -a -s "$GW_TMP/err.log"

gw_finish
