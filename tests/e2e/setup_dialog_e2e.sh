#!/usr/bin/env bash
# Drives the settings dialog of `gravewaltz /c` on a virtual X display:
# ticks a box off, picks a sound-off time from the list, types a message,
# moves the sensitivity bar, closes with OK, and checks what the settings
# file then holds; then clicks all over the message box, steps the
# sensitivity bar with the keys, edits the message with the keys, the
# clipboard, the primary selection and the input method, looks for the
# frame's tooltip, opens the dialog on texts longer than GTK's own entries
# hold and edits one, and destroys its window from outside. Keeps a
# screenshot of the dialog.
#
#   setup_dialog_e2e.sh <gravewaltz program> <artifacts folder>
#
# Exits 77 (skipped) when the tools for a virtual display are missing.
set -euo pipefail

program=$1
artifacts=$2

for tool in Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

# Run the rest on a display of our own.
if [ -z "${GW_E2E_ON_DISPLAY:-}" ]; then
  export GW_E2E_ON_DISPLAY=1
  exec "$(dirname "$0")/../../tools/with-display.sh" "$0" "$@"
fi

work=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME" "$artifacts"
settings=$XDG_CONFIG_HOME/Spookreel/settings.ini

status=0
fail() { echo "FAIL: $*"; status=1; }

value() {  # the value of a key in the [Settings] group
  awk -v key="$1" '
    /^\[/ { group = $0; next }
    group == "[Settings]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$settings"
}

expect() {  # key expected-value
  local got
  got=$(value "$1")
  [ "$got" = "$2" ] || fail "$1 is \"$got\", expected \"$2\""
}

# Starts the dialog and finds its window; sets window, X, Y, WIDTH, HEIGHT.
open_dialog() {
  "$program" /c >"$work/out.txt" 2>&1 &
  app_pid=$!
  window=
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Gravewaltz - ' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    if ! kill -0 "$app_pid" 2>/dev/null; then
      echo "FAIL: the program ended before its settings dialog appeared"
      cat "$work/out.txt"
      exit 1
    fi
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "FAIL: no settings dialog appeared"
    exit 1
  fi
  sleep 0.5
  # The dialog's client area: controls are found at their place in it.
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

click() {  # x y, in pixels of the client area
  xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1
  sleep 0.3
}

# Waits for the program to end; fails unless it ends, and with status 0.
wait_end() {  # what ended it
  for _ in $(seq 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "the dialog did not end on $1"
    kill "$app_pid"
  elif ! wait "$app_pid"; then
    fail "the program ended with an error after $1"
    cat "$work/out.txt"
  fi
  app_pid=
}

# Polls for a condition for up to ten seconds (a busy machine may stop the
# program for a few seconds).
within() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# --- The controls and what they store -------------------------------------
open_dialog
# The first GTK program on a display does not make the dialog load GL (Mesa
# and LLVM, some 50 MB) only to choose its visuals: it draws with cairo.
if grep -qE '/libLLVM[^/]*\.so|_dri\.so' "/proc/$app_pid/maps"; then
  fail "the dialog maps GL's drivers: $(grep -oE '[^/]*(libLLVM[^/]*\.so|_dri\.so)' "/proc/$app_pid/maps" | sort -u | tr '\n' ' ')"
fi
# 620 x 460 pixels, centred on the 1024 x 768 screen.
if [ "$WIDTH" != 620 ] || [ "$HEIGHT" != 460 ] || [ "$X" != 202 ] || [ "$Y" != 154 ]; then
  echo "FAIL: the dialog is ${WIDTH}x${HEIGHT} at $X,$Y; expected 620x460 at 202,154"
  exit 1
fi

click 18 102                       # Show Message: ticked by loading, now cleared
click 211 299                      # MIDI # 3: cleared
click 590 133                      # the sound-off list opens...
sleep 0.4
xdotool key --delay 60 Home Down Down Down Down Down Down Down Return   # ...and "15" is chosen
sleep 0.3
click 160 150                      # the message box
xdotool key ctrl+a
xdotool type --delay 40 "Boo to you"
click 550 284                      # the right arrow of the sensitivity bar, twice
click 550 284
sleep 0.3
import -window root "$artifacts/setup_dialog.png"
click 583 439                      # OK
wait_end OK

if [ ! -f "$settings" ]; then
  echo "FAIL: no settings file at $settings"
  exit 1
fi
expect ShowMsg 0
expect MIDI3 0
expect MIDI2 1
expect SoundOff 15
expect Message "Boo to you"
expect MouseSen 3
expect FontSize 1
expect Sound 1
expect ShowCrow 1
for key in SetReg ShowGhost2; do   # the dialog has no control for these
  if grep -q "^$key=" "$settings"; then
    fail "$key was written"
  fi
done
if [ $status -ne 0 ]; then
  echo "--- $settings"
  cat "$settings"
fi

# --- A click anywhere in the message box focuses it and places the caret --
# The box is 293 x 51 pixels at 17,134; its line of text is at the top. A
# click at any height puts the caret where a click on the line at the same
# X puts it: the index at which a typed X lands. The text is shorter than
# the box, so that it never scrolls.
sed -i 's/^Message=.*/Message=oooooooooooooooooooooooooooooo/' "$settings"
open_dialog
has_marker() { case "$(value Message)" in *X*) return 0;; esac; return 1; }
caret_after_click() {  # x y within the box: prints the caret's index, or "none"
  click 260 100                    # the font-size box takes the focus first
  click "$((17 + $1))" "$((134 + $2))"
  xdotool type X
  if ! within has_marker; then
    echo none
    if [ "$(value FontSize)" != 1 ]; then xdotool key BackSpace; fi
    return
  fi
  local text
  text=$(value Message)
  text=${text%%X*}
  echo "${#text}"
  xdotool key BackSpace
  within eval '! has_marker' || true
}
for x in 0 150 292; do             # the left border, the middle, the right border
  on_line=$(caret_after_click "$x" 8)
  [ "$on_line" != none ] || fail "a click on the line at x=$x does not reach the message box"
  for y in 0 25 50; do             # the top border, the middle, the bottom border
    got=$(caret_after_click "$x" "$y")
    [ "$got" = "$on_line" ] ||
      fail "a click in the message box at $x,$y puts the caret at $got, on the line at $on_line"
  done
done
expect FontSize 1
click 583 439
wait_end OK

# --- The text boxes' keys, clipboard, primary selection and input method -
# Each step's keys, then the message (or font size) the dialog stores.
sed -i 's/^Message=.*/Message=Boo to you/' "$settings"
open_dialog
stores() {  # key value: waits until the dialog has stored it
  stored_key=$1
  stored=$2
  within eval '[ "$(value "$stored_key")" = "$stored" ]' ||
    fail "$1 is \"$(value "$1")\", expected \"$2\" after: $step"
}
click 160 150                      # the message box: the caret at the end
for step in "End ctrl+BackSpace|Boo to " \
            "Home ctrl+Right shift+ctrl+Right|Boo to " \
            "BackSpace|Boo " \
            "Left shift+Left Delete|Bo " \
            "ctrl+Left shift+End|Bo " \
            "ctrl+x|" \
            "ctrl+v ctrl+v|Bo Bo " \
            "Home shift+ctrl+Right ctrl+c End ctrl+v|Bo Bo Bo"; do
  # shellcheck disable=SC2086
  xdotool key --delay 80 ${step%%|*}
  stores Message "${step#*|}"
done
# The input method composes "é" from its code (its preedit shown meanwhile).
xdotool key --delay 80 ctrl+shift+u e 9 space
stores Message "Bo Bo Boé"
# The keyboard's focus selects the whole text, and typing replaces it.
click 260 100                      # the font-size box
xdotool key shift+Tab
xdotool type --delay 40 "Grüße"
step="shift+Tab and typing" stores Message "Grüße"
# A double click selects the word and offers it as the primary selection;
# the middle button pastes it where it clicks.
xdotool mousemove "$((X + 30))" "$((Y + 141))" click --repeat 2 --delay 80 1
sleep 0.3
xdotool mousemove "$((X + 276))" "$((Y + 100))" click 2   # the end of the font-size box
step="a double click and the middle button" stores FontSize "1Grüße"
# A triple click selects it all.
xdotool mousemove "$((X + 160))" "$((Y + 150))" click --repeat 3 --delay 80 1
sleep 0.3
xdotool type --delay 40 "Boo"
step="a triple click and typing" stores Message "Boo"
click 583 439
wait_end OK

# --- The frame's tooltip belongs to the frame -----------------------------
sed -i 's/^MouseSen=.*/MouseSen=10/' "$settings"
open_dialog
visible_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | wc -l; }
tooltip_shown() { [ "$(visible_windows)" -gt 1 ]; }
xdotool mousemove "$((X + 460))" "$((Y + 303))"      # the frame between its two labels
# GTK starts a tooltip's wait on the pointer's motion; a dialog that a busy
# machine stopped while the pointer came may have let it pass, and a user
# then moves the mouse again.
within tooltip_shown || { xdotool mousemove "$((X + 461))" "$((Y + 303))"; within tooltip_shown; } ||
  fail "the Mouse Sensitivity frame shows no tooltip"
for spot in "450 284 the sensitivity bar" "581 284 the number box"; do
  set -- $spot
  xdotool mousemove "$((X + 460))" "$((Y + 303))"
  within tooltip_shown || true
  xdotool mousemove "$((X + $1))" "$((Y + $2))"
  shift 2
  if ! within eval '! tooltip_shown' || { sleep 1; tooltip_shown; }; then
    fail "the frame's tooltip shows over $*"
  fi
done

# --- The sensitivity bar's keys -------------------------------------------
# From the number box, Shift+Tab gives the bar the focus; each key's change
# is stored at once. Right at the upper end keeps the focus on the bar, so
# Left after it still steps.
click 581 284                      # the number box
xdotool key shift+Tab
sleep 0.3
for step in Left:9 Right:10 Up:9 Down:10 Page_Up:8 Page_Down:10 Home:0 Left:0 End:20 Right:20 Left:19; do
  key=${step%%:*}
  want=${step#*:}
  xdotool key "$key"
  within eval '[ "$(value MouseSen)" = "$want" ]' || fail "$key on the bar stores MouseSen=$(value MouseSen), expected $want"
done

click 583 439
wait_end OK

# --- Texts longer than GTK's own entries hold -----------------------------
# Opening the dialog writes every text box back; nothing may be cut.
long_message="Grüße $(head -c 999994 /dev/zero | tr '\0' x)"
long_font_size=$(head -c 70000 /dev/zero | tr '\0' 7)
sed -i '/^Message=/d; /^FontSize=/d' "$settings"
printf 'Message=%s\nFontSize=%s\n' "$long_message" "$long_font_size" >>"$settings"
open_dialog
click 583 439
wait_end OK
[ "$(value Message)" = "$long_message" ] ||
  fail "a message of 1,000,000 characters comes back as $(value Message | wc -m) bytes and characters"
[ "$(value FontSize)" = "$long_font_size" ] ||
  fail "a font size of 70,000 characters comes back as $(value FontSize | wc -c) bytes"
# Typed at its end, and replaced whole.
open_dialog
click 160 150
xdotool key End
xdotool type --delay 40 "!"
within eval '[ "$(value Message | tail -c 3)" = "x!" ]' || fail "a character typed at the end of a long message is not stored"
[ "$(value Message)" = "$long_message!" ] || fail "typing at the end of a long message changes the rest of it"
xdotool key ctrl+a
xdotool type --delay 40 "Boo"
within eval '[ "$(value Message)" = Boo ]' || fail "select all and typing leaves $(value Message | wc -m) characters of a long message"
click 583 439
wait_end OK

# --- A window destroyed from outside ends the program ---------------------
open_dialog
xdotool windowclose "$window"
wait_end "its window destroyed from outside"

# --- Without its module the dialog says so ----------------------------------
# The program alone, without gravewaltz-setup.so beside it.
mkdir -p "$work/alone"
cp "$program" "$work/alone/gravewaltz"
alone_status=0
GRAVEWALTZ_MESSAGE_BOX=stderr timeout 20 "$work/alone/gravewaltz" /c >"$work/alone.log" 2>&1 || alone_status=$?
[ "$alone_status" -ne 0 ] && [ "$alone_status" -ne 124 ] || fail "without its module /c ends with status $alone_status"
grep -q "settings dialog cannot be shown: its module gravewaltz-setup.so is not installed (looked for .*/lib.*/gravewaltz/gravewaltz-setup.so and $work/alone/gravewaltz-setup.so)" "$work/alone.log" ||
  fail "without its module /c says: $(cat "$work/alone.log")"

exit $status
