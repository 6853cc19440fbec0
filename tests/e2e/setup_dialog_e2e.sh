#!/usr/bin/env bash
# Drives the settings dialog of `gravewaltz /c` on a virtual X display:
# ticks a box off, picks a sound-off time from the list, types a message,
# moves the sensitivity bar, closes with OK, and checks what the settings
# file then holds. Keeps a screenshot of the dialog.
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

"$program" /c >"$work/out.txt" 2>&1 &
app_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --name '^Gravewaltz - ' 2>/dev/null | head -n 1 || true)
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
# 620 x 460 pixels, centred on the 1024 x 768 screen.
if [ "$WIDTH" != 620 ] || [ "$HEIGHT" != 460 ] || [ "$X" != 202 ] || [ "$Y" != 154 ]; then
  echo "FAIL: the dialog is ${WIDTH}x${HEIGHT} at $X,$Y; expected 620x460 at 202,154"
  exit 1
fi
click() {  # x y, in pixels of the client area
  xdotool mousemove "$((X + $1))" "$((Y + $2))" click 1
  sleep 0.3
}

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

for _ in $(seq 50); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  echo "FAIL: the dialog did not close on OK"
  exit 1
fi
wait "$app_pid" || { echo "FAIL: the program ended with an error"; cat "$work/out.txt"; exit 1; }
app_pid=

if [ ! -f "$settings" ]; then
  echo "FAIL: no settings file at $settings"
  exit 1
fi

value() {  # the value of a key in the [Settings] group
  awk -v key="$1" '
    /^\[/ { group = $0; next }
    group == "[Settings]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
  ' "$settings"
}

status=0
expect() {  # key expected-value
  local got
  got=$(value "$1")
  if [ "$got" != "$2" ]; then
    echo "FAIL: $1 is \"$got\", expected \"$2\""
    status=1
  fi
}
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
    echo "FAIL: $key was written"
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "--- $settings"
  cat "$settings"
fi
exit $status
