#!/usr/bin/env bash
# The real program with settings folders it cannot write to: a settings.ini
# that is a FIFO or a link to one (the saver and the dialog run on the read
# defaults, never wait on it, keep the node and let the instance lock go),
# and a full disk (the dialog tells it once in a box, however many changes
# follow). The full disk needs a tmpfs of its own (root); without one that
# part is skipped.
set -u
GW=$1
. "$(dirname "$0")/lib.sh"
gw_display 1024x768x24
folder=$XDG_CONFIG_HOME/Spookreel
file=$folder/settings.ini

# The dialog's own box (its title is the product's name alone), or none.
store_box() { xdotool search --onlyvisible --name '^Gravewaltz$' 2>/dev/null | head -n 1; }
dialog() { xdotool search --onlyvisible --name '^Gravewaltz - ' 2>/dev/null | head -n 1; }
wait_for() {  # wait_for SECONDS COMMAND...: until the command prints something
  local i
  for i in $(seq $(( $1 * 10 ))); do
    [ -n "$("${@:2}")" ] && return 0
    sleep 0.1
  done
  return 1
}
count() { grep -c "$1" "$2" || true; }
press_ok() {  # presses the OK button at the foot of the box
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$(store_box)")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 16)) click 1
}
trap 'umount "$folder" 2>/dev/null; gw_cleanup' EXIT

for kind in fifo link; do
  rm -rf "$folder" "$GW_TMP/pipe"
  mkdir -p "$folder"
  if [ "$kind" = fifo ]; then mkfifo "$file"; else mkfifo "$GW_TMP/pipe"; ln -s "$GW_TMP/pipe" "$file"; fi

  "$GW" /s >"$GW_TMP/saver.log" 2>&1 &
  saver=$!
  gw_check "$kind: /s shows its window" gw_wait_ready "$saver" 30
  gw_check "$kind: /s says once why nothing is saved" \
    test "$(count 'is not a file; the settings are not saved' "$GW_TMP/saver.log")" -eq 1
  xdotool mousemove 512 384; sleep 0.3; xdotool key a
  gw_check "$kind: /s ends on a key" gw_wait_end "$saver" 10
  "$GW" /s >"$GW_TMP/saver2.log" 2>&1 &
  saver=$!
  gw_check "$kind: the next /s is not kept out by a lock left behind" gw_wait_ready "$saver" 30
  xdotool mousemove 512 384; sleep 0.3; xdotool key a
  gw_wait_end "$saver" 10 || kill "$saver"

  "$GW" /c >"$GW_TMP/dialog.log" 2>&1 &
  setup=$!
  gw_check "$kind: /c tells in a box that the settings cannot be saved" wait_for 30 store_box
  press_ok
  gw_check "$kind: then the dialog opens" wait_for 30 dialog
  gw_check "$kind: /c says it once on standard error" test "$(count 'cannot write' "$GW_TMP/dialog.log")" -eq 1
  kill "$setup" 2>/dev/null; wait "$setup" 2>/dev/null
  if [ "$kind" = fifo ]; then
    gw_check "$kind: the FIFO is kept" test -p "$file"
  else
    gw_check "$kind: the link and its FIFO are kept" test -L "$file" -a -p "$GW_TMP/pipe"
  fi
done

# A full disk: the dialog tells it once, with the system's reason, while
# the user types on.
rm -rf "$folder"; mkdir -p "$folder"
if mount -t tmpfs -o size=64k tmpfs "$folder" 2>/dev/null; then
  printf '[Settings]\nSetReg=2\nMessage=%s\n' "$(head -c 60000 /dev/zero | tr '\0' x)" >"$file"
  "$GW" /c >"$GW_TMP/full.log" 2>&1 &
  setup=$!
  gw_check "full disk: the box names the reason" wait_for 30 store_box
  press_ok
  gw_check "full disk: then the dialog opens" wait_for 30 dialog
  eval "$(xdotool getwindowgeometry --shell "$(dialog)")"
  xdotool mousemove $((X + 18)) $((Y + 102)) click 1; sleep 0.3
  xdotool mousemove $((X + 18)) $((Y + 102)) click 1; sleep 0.3
  gw_check "full disk: no second box" test -z "$(store_box)"
  gw_check "full disk: the reason once on standard error" \
    test "$(count 'No space left on device' "$GW_TMP/full.log")" -eq 1
  kill "$setup" 2>/dev/null; wait "$setup" 2>/dev/null
  gw_check "full disk: the file is as it was" grep -q '^Message=xxx' "$file"
  umount "$folder"
else
  echo "skipped: full disk (no tmpfs can be mounted here)"
fi

gw_finish
