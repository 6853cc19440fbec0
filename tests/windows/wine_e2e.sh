#!/usr/bin/env bash
# The real Gravewaltz.scr under Wine, on a virtual X display of its own:
#   - a first "/s" writes the first-run values and shows a moving scene;
#   - a second "/s" ends at once while the first runs; a key ends the first;
#   - "/c" shows the dialog; a click on a check box stores its new state at
#     once, and OK ends it; Enter presses only the button that has the focus;
#     at 120 and 144 pixels per inch it grows with them;
#   - "/p" puts its picture window into a host window and ends with it;
#   - on a 256-colour desktop "/s" refuses to run, with its message.
# Screenshots go to the artifacts folder.
#
# wine_e2e.sh <Gravewaltz.scr> <wine_probe.exe> <drive_c of the asset pack> <wine prefix> <artifacts>
set -uo pipefail

scr=$1 probe=$2 pack=$3 prefix=$4 artifacts=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wait.sh"
wine_run="$here/../../cmake/wine-run.sh"
mkdir -p "$artifacts"

for tool in wine Xvfb xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
if [ ! -d "$pack/Corvantis/Gravewaltz" ]; then
  echo "SKIP: no asset pack at $pack (configure with GW_NATIVE_BUILD_DIR)"
  exit 77
fi

# The prefix named, whatever the caller set: each test has its own, so
# that its wineserver -k ends only its own programs.
export WINEPREFIX=$prefix
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
export GRAVEWALTZ_MESSAGE_BOX=stderr

# Run the rest on a display of our own.
if [ -z "${GW_WINE_E2E_ON_DISPLAY:-}" ]; then
  export GW_WINE_E2E_ON_DISPLAY=1
  exec "$here/../../tools/with-display.sh" "$here/$(basename "$0")" "$@"
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Wine's server follows the display of its first program: start afresh, at
# 96 pixels per inch (a run cut short may have left another setting).
"$wine_run" "$prefix" cmd /c exit >/dev/null 2>&1
"$wine_run" "$prefix" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
wineserver -k 2>/dev/null; wineserver -w 2>/dev/null

trap 'wineserver -k 2>/dev/null' EXIT

wine_bg() { "$wine_run" "$prefix" "$@" >>"$artifacts/wine_e2e.log" 2>&1 & }
# reg_value KEY: the stored text of a setting. A `reg` that Wine could not
# start on a busy machine prints nothing: an empty answer is asked again
# (a value that is really missing stays empty).
reg_value() {
  local try value
  for try in 1 2 3; do
    value=$("$wine_run" "$prefix" reg query 'HKCU\Software\VB and VBA Program Settings\Spookreel\Settings' /v "$1" \
      2>/dev/null | tr -d '\r' | awk -v k="$1" '$1 == k && $2 == "REG_SZ" { $1 = ""; $2 = ""; sub(/^  /, ""); print; exit }')
    [ -n "$value" ] && break
  done
  printf '%s\n' "$value"
}
: >"$artifacts/wine_e2e.log"

# The asset pack on drive C.
mkdir -p "$WINEPREFIX/drive_c"
if [ ! -e "$WINEPREFIX/drive_c/Corvantis" ] || [ -L "$WINEPREFIX/drive_c/Corvantis" ]; then
  ln -sfn "$pack/Corvantis" "$WINEPREFIX/drive_c/Corvantis"
fi
# A first start: nothing stored yet.
"$wine_run" "$prefix" reg delete 'HKCU\Software\VB and VBA Program Settings\Spookreel' /f >/dev/null 2>&1

# ---- the full-screen saver ------------------------------------------------------
started=$(date +%s)
wine_bg "$scr" /s
saver=$!
sleep 6
import -window root "$artifacts/wine_scene_1.png"
sleep 1.5
import -window root "$artifacts/wine_scene_2.png"
mean=$(convert "$artifacts/wine_scene_1.png" -colorspace gray -format '%[fx:mean]' info:)
changed=$(compare -metric AE "$artifacts/wine_scene_1.png" "$artifacts/wine_scene_2.png" null: 2>&1 | cut -d' ' -f1)
if awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }'; then pass "the scene is not black (mean $mean)"
else fail "the scene is black (mean $mean)"; fi
if [ "${changed%.*}" -gt 2000 ] 2>/dev/null; then pass "the scene moves ($changed pixels changed in 1.5 s)"
else fail "the scene does not move ($changed pixels changed)"; fi

# The first-run values.
for pair in SetReg=2 ShowMsg=0 "Message=Happy Halloween" FontSize=16 Sound=1 SoundOff=0 MIDI1=1 MIDI7=1 \
            Calendar=1 MouseSen=10 ShowText=1 ShowSkel1=1 ShowGhost1=1 ShowGhost2=1 ShowWitchFly=1 ShowCrow=1; do
  key=${pair%%=*} want=${pair#*=}
  got=$(reg_value "$key")
  [ "$got" = "$want" ] || { fail "first-run value $key is '$got', not '$want'"; wrong=1; }
done
if [ -z "${wrong:-}" ]; then pass "the first start wrote the first-run values"; fi

# A second saver ends at once while the first one runs.
t0=$(date +%s%N)
timeout 20 "$wine_run" "$prefix" "$scr" /s >>"$artifacts/wine_e2e.log" 2>&1
t1=$(date +%s%N)
second_ms=$(( (t1 - t0) / 1000000 ))
if [ $second_ms -lt 5000 ] && kill -0 "$saver" 2>/dev/null; then pass "a second /s ended in $second_ms ms"
else fail "a second /s took $second_ms ms, or the first saver is gone"; fi

# Any key but Q and S ends the saver.
xdotool mousemove 512 384 2>/dev/null
xdotool key x
if ended_within "$saver" 6; then pass "a key ended the saver"
else fail "the saver did not end on a key"; kill "$saver" 2>/dev/null; fi

# Ten moves of the mouse within ten seconds end it too (the first-run
# sensitivity); the window's own appearance under the pointer is no move.
wine_bg "$scr" /s
saver=$!
sleep 4
if ! kill -0 "$saver" 2>/dev/null; then fail "the saver ended before the mouse moved"; fi
for i in 1 2 3 4 5 6 7 8 9; do xdotool mousemove $((100 + i * 40)) $((200 + i * 20)); sleep 0.1; done
sleep 1
kill -0 "$saver" 2>/dev/null || fail "nine mouse moves ended the saver"
xdotool mousemove 700 600
if ended_within "$saver" 6; then pass "nine mouse moves left the saver running, the tenth ended it"
else fail "ten mouse moves did not end the saver"; kill "$saver" 2>/dev/null; fi

# ---- the settings dialog -------------------------------------------------------------
title="Gravewaltz - a Halloween screen saver by the Gravewaltz developers"
wine_bg "$scr" /c
dialog=$!
sleep 4
import -window root "$artifacts/wine_dialog_full.png"
convert "$artifacts/wine_dialog_full.png" -trim +repage "$artifacts/wine_dialog.png" 2>/dev/null
before=$(reg_value ShowGhost1)
read -r gx gy < <("$wine_run" "$prefix" "$probe" center "$title" "Show Ghost" 2>>"$artifacts/wine_e2e.log" | tr -d '\r')
if [ -n "${gx:-}" ]; then
  xdotool mousemove "$gx" "$gy" click 1
  sleep 1
  after=$(reg_value ShowGhost1)
  if [ "$before" = 1 ] && [ "$after" = 0 ]; then pass "a click on Show Ghost stored ShowGhost1=0 at once"
  else fail "ShowGhost1 went from '$before' to '$after' on a click"; fi
  xdotool click 1
  sleep 1
  again=$(reg_value ShowGhost1)
  [ "$again" = 1 ] && pass "a second click stored ShowGhost1=1" || fail "a second click left ShowGhost1='$again'"
else
  fail "the dialog's Show Ghost box was not found"
fi
read -r ox oy < <("$wine_run" "$prefix" "$probe" center "$title" "&OK" 2>>"$artifacts/wine_e2e.log" | tr -d '\r')
if [ -n "${ox:-}" ]; then
  xdotool mousemove "$ox" "$oy" click 1
  if ended_within "$dialog" 6; then pass "OK closed the dialog and ended the program"
  else fail "the dialog did not end on OK"; fi
else
  fail "the dialog's OK button was not found"
fi
kill "$dialog" 2>/dev/null

# The dialog has no default button: Enter in the message box or on a check
# box does nothing, and on a button it presses that button.
wine_bg "$scr" /c
dialog=$!
read -r mx my < <("$wine_run" "$prefix" "$probe" center "$title" "Happy Halloween" 2>>"$artifacts/wine_e2e.log" | tr -d '\r')
if [ -n "${mx:-}" ]; then
  show_before=$(reg_value ShowMsg)
  xdotool mousemove "$mx" "$my" click 1
  # On a busy machine the click may take a moment to move the focus.
  "$wine_run" "$prefix" "$probe" focus "$title" "Happy Halloween" 2>>"$artifacts/wine_e2e.log" ||
    fail "the click did not focus the message box"
  xdotool key Return
  sleep 1
  kill -0 "$dialog" 2>/dev/null && pass "Enter in the message box left the dialog open" ||
    fail "Enter in the message box ended the dialog"
  # Back from the message box to the Show Message box.
  xdotool key shift+Tab
  "$wine_run" "$prefix" "$probe" focus "$title" "Show Message" 2>>"$artifacts/wine_e2e.log" ||
    fail "Shift+Tab did not move the focus to the Show Message box"
  xdotool key Return
  sleep 1
  if kill -0 "$dialog" 2>/dev/null && [ "$(reg_value ShowMsg)" = "$show_before" ]; then
    pass "Enter on a check box left the dialog open and the box as it was"
  else
    fail "Enter on a check box ended the dialog or changed ShowMsg"
  fi
  # On to About: the message box, the font size, the two picture boxes.
  xdotool key Tab Tab Tab Tab Tab
  sleep 0.3
  xdotool key Return
  if read -r ax ay < <("$wine_run" "$prefix" "$probe" center "Gravewaltz" "OK" 2>/dev/null | tr -d '\r') && [ -n "${ax:-}" ]; then
    pass "Enter on About showed the About box"
    import -window root "$artifacts/wine_about.png"
    xdotool key Return
    # Until the box is gone and the focus is back on About.
    for _ in $(seq 50); do xdotool search --onlyvisible --name '^Gravewaltz$' >/dev/null 2>&1 || break; sleep 0.1; done
    sleep 0.3
  else
    fail "Enter on About did not show the About box"
  fi
  if kill -0 "$dialog" 2>/dev/null; then
    xdotool key Tab
    sleep 0.3
    xdotool key Return
    if ended_within "$dialog" 6; then pass "Enter on OK closed the dialog"
    else fail "Enter on OK left the dialog open"; fi
  else
    fail "the dialog ended on Enter on About"
  fi
else
  fail "the dialog's message box was not found"
fi
kill "$dialog" 2>/dev/null

# ---- the preview ---------------------------------------------------------------------------
"$wine_run" "$prefix" "$probe" host "$(winepath -w "$scr" 2>/dev/null)" 4 >"$artifacts/wine_preview.txt" 2>&1 &
host=$!
# Wine shows nothing that a child window draws for a host of another
# process: the check is the preview's place in its host, its picture and
# its end.
if wait "$host"; then pass "/p placed its window in the host and ended with it: $(tr -d '\r' <"$artifacts/wine_preview.txt" | tr '\n' ' ')"
else fail "the preview: $(tr -d '\r' <"$artifacts/wine_preview.txt" | tr '\n' ' ')"; fi
if grep -q "preview picture cannot be decoded" "$artifacts/wine_e2e.log" "$artifacts/wine_preview.txt"; then
  fail "the preview picture could not be decoded"
fi

# ---- a settings key the user may not write to --------------------------------------------
# The dialog tells it once, in a box that names the key and the system's
# reason, and its changes after that bring no second box; the key keeps
# its values.
if "$wine_run" "$prefix" "$probe" settings-key read-only >>"$artifacts/wine_e2e.log" 2>&1; then
  lines_before=$(wc -l <"$artifacts/wine_e2e.log")
  ghost_before=$(reg_value ShowGhost1)
  wine_bg "$scr" /c
  dialog=$!
  box=
  for _ in $(seq 100); do
    box=$("$wine_run" "$prefix" "$probe" texts Gravewaltz 2>/dev/null | tr -d '\r' | grep 'cannot write the setting' || true)
    [ -n "$box" ] && break
    sleep 0.2
  done
  case $box in
    *'HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Spookreel\Settings: '?*)
      pass "a read-only settings key is told in a box: $box" ;;
    *) fail "no box told of the read-only settings key ('$box')" ;;
  esac
  read -r bx by < <("$wine_run" "$prefix" "$probe" center Gravewaltz OK 2>>"$artifacts/wine_e2e.log" | tr -d '\r')
  [ -n "${bx:-}" ] && xdotool mousemove "$bx" "$by" click 1
  read -r gx gy < <("$wine_run" "$prefix" "$probe" center "$title" "Show Ghost" 2>>"$artifacts/wine_e2e.log" | tr -d '\r')
  if [ -n "${gx:-}" ]; then
    xdotool mousemove "$gx" "$gy" click 1
    sleep 1
    xdotool click 1
    sleep 1
    again=$("$wine_run" "$prefix" "$probe" texts Gravewaltz 2>/dev/null | tr -d '\r' | grep -c 'cannot write' || true)
    [ "$again" = 0 ] && pass "later changes bring no second box" || fail "a second box came after a change"
    [ "$(reg_value ShowGhost1)" = "$ghost_before" ] && pass "the key kept ShowGhost1" ||
      fail "ShowGhost1 changed in a read-only key"
  else
    fail "the dialog did not open after the box"
  fi
  kill "$dialog" 2>/dev/null
  wait "$dialog" 2>/dev/null
  told=$(tail -n +"$((lines_before + 1))" "$artifacts/wine_e2e.log" | grep -c 'cannot write the setting' || true)
  [ "$told" = 1 ] && pass "standard error told it once" || fail "standard error told it $told times"
  "$wine_run" "$prefix" "$probe" settings-key writable >>"$artifacts/wine_e2e.log" 2>&1 ||
    fail "the settings key could not be made writable again"
else
  fail "the settings key could not be made read-only"
fi

# ---- the dialog at 120 and 144 pixels per inch ----------------------------------------------
# The dialog grows with the pixels per inch (its captions are checked in the
# back end's tests); the screenshots are in the artifacts.
desktop_key='HKCU\Control Panel\Desktop'
for dpi in 120 144; do
  "$wine_run" "$prefix" reg add "$desktop_key" /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1
  wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
  wine_bg "$scr" /c
  dialog=$!
  if "$wine_run" "$prefix" "$probe" center "$title" "&OK" >/dev/null 2>>"$artifacts/wine_e2e.log"; then
    sleep 1
    import -window root "$artifacts/wine_dialog_${dpi}dpi_full.png"
    convert "$artifacts/wine_dialog_${dpi}dpi_full.png" -trim +repage "$artifacts/wine_dialog_${dpi}dpi.png" 2>/dev/null
    size=$(identify -format '%wx%h' "$artifacts/wine_dialog_${dpi}dpi.png")
    want="$((9300 * dpi / 1440))x$((6900 * dpi / 1440))"
    [ "$size" = "$want" ] && pass "at $dpi dpi the dialog is $size" || fail "at $dpi dpi the dialog is $size, not $want"
  else
    fail "no dialog at $dpi dpi"
  fi
  kill "$dialog" 2>/dev/null
done
"$wine_run" "$prefix" reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1

# ---- a 256-colour desktop -------------------------------------------------------------------
# Wine's desktop takes the depth of its X display: on a palette display the
# drawing session does not open, and the saver explains why in its box.
palette_desktop() {
  unset GRAVEWALTZ_MESSAGE_BOX
  local refusal="Error opening Direct Draw!"
  "$wine_run" "$prefix" "$scr" /s >"$artifacts/wine_palette.log" 2>&1 &
  local saver=$! bx by
  read -r bx by < <("$wine_run" "$prefix" "$probe" center "$refusal" "OK" 2>>"$artifacts/wine_palette.log" | tr -d '\r')
  # The box is on the screen once the black screen shows anything.
  local waited=0
  while [ -n "${bx:-}" ] && [ $waited -lt 50 ]; do
    import -window root "$artifacts/wine_palette.png"
    convert "$artifacts/wine_palette.png" -colorspace gray -format '%[fx:mean]' info: |
      awk '{ exit !($1 > 0.005) }' && break
    sleep 0.2; waited=$((waited + 1))
  done
  # Where it stands now: a box is placed after it is made.
  [ -n "${bx:-}" ] && read -r bx by < <("$wine_run" "$prefix" "$probe" center "$refusal" "OK" 2>/dev/null | tr -d '\r')
  if grep -q "^$refusal: Your color setting is neither 16-bit, 24-bit or 32-bit which is required" \
       "$artifacts/wine_palette.log" && [ -n "${bx:-}" ]; then
    pass "on a 256-colour desktop the saver shows why it cannot run"
    xdotool mousemove "$bx" "$by" click 1
  else
    fail "on a 256-colour desktop the saver shows no refusal: $(grep -v '^ALSA' "$artifacts/wine_palette.log" | tr '\n' ' ')"
  fi
  if ended_within "$saver" 10; then pass "the saver ended after the refusal"
  else fail "the saver still runs on a 256-colour desktop"; kill "$saver" 2>/dev/null; fi
}
wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
export -f palette_desktop pass fail ended_within
export scr probe prefix artifacts wine_run
palette_out=$("$here/../../tools/with-display.sh" -s 1024x768x8 bash -c palette_desktop 2>&1)
echo "$palette_out"
failures=$((failures + $(grep -c '^FAIL' <<<"$palette_out")))
grep -q '^ok: the saver ended' <<<"$palette_out" || grep -q '^FAIL' <<<"$palette_out" ||
  fail "the 256-colour run did not finish"
wineserver -k 2>/dev/null; wineserver -w 2>/dev/null

echo "Wine run: $(( $(date +%s) - started )) s, screenshots in $artifacts"
[ $failures -eq 0 ] || { echo "$failures check(s) failed; the program's output is in $artifacts/wine_e2e.log"; exit 1; }
