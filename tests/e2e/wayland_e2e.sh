#!/usr/bin/env bash
# The program on a Wayland display with no X server at all: sway's headless
# back end with two outputs of different sizes and XWayland off. The saver
# covers both outputs, Q keeps it and another key ends it with 0, so do a
# mouse button and the tenth move; the settings dialog and a message box
# show natively; the preview and the hack modes, which draw into an X
# window, end with a line that says so.
#
# sway refuses to run as root: run as root, the test runs it as an ordinary
# user (made if need be) with a fresh home. Keys come from wtype, the mouse
# from POINTER (gw_wl_pointer, a virtual pointer), screenshots from grim.
# Skipped (77) when these are missing or no such user can be had.
set -u
GW=$1
SHOTS=${2:-}
POINTER=${3:-}
. "$(dirname "$0")/lib.sh"
# In the sanitizer build the Wayland runs look for memory errors and
# undefined behaviour, not leaks: SDL 2.26's Wayland driver keeps what it
# learnt of the outputs and the seat past SDL_Quit, in libraries it loads
# that keep no frame pointers, so no suppression can name it, and the full
# stacks that would let one (fast_unwind_on_malloc=0) slow GTK past the
# test's waits. The X11 runs keep leak detection.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0
unset DISPLAY GRAVEWALTZ_MESSAGE_BOX
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"
for tool in sway swaymsg grim wtype jq setpriv; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

# sway's own folder, which its user must reach.
WL=$(mktemp -d /tmp/gw-wayland-XXXXXX)
WL_USER=
SWAY_PID=
wl_cleanup() {
  [ -n "$SWAY_PID" ] && kill "$SWAY_PID" 2>/dev/null && wait "$SWAY_PID" 2>/dev/null
  rm -rf "$WL"
  gw_cleanup
}
trap wl_cleanup EXIT

# As root, sway runs as an ordinary user (the one xscreensaver_e2e uses
# too), with a fresh home of its own.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  WL_USER=gravewaltz-e2e
  id "$WL_USER" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$WL_USER" 2>/dev/null ||
    { echo "skipped: no user can be made for sway"; exit 77; }
  run_as=(setpriv --reuid "$WL_USER" --regid "$(id -g "$WL_USER")" --clear-groups)
fi
mkdir -p "$WL/home" "$WL/runtime"
chmod 755 "$WL"
chmod 700 "$WL/runtime"
cat >"$WL/config" <<'EOF'
xwayland disable
output HEADLESS-1 resolution 1280x720 position 0,0
output HEADLESS-2 resolution 800x600 position 1280,0
EOF
[ -n "$WL_USER" ] && chown -R "$WL_USER" "$WL/home" "$WL/runtime"

"${run_as[@]}" env -i HOME="$WL/home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$WL/runtime" \
  WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$WL/config" >"$GW_TMP/sway.log" 2>&1 &
SWAY_PID=$!
for i in $(seq 100); do
  socket=$(ls "$WL/runtime" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -n 1)
  ipc=$(ls "$WL/runtime" 2>/dev/null | grep -E '^sway-ipc\..*\.sock$' | head -n 1)
  [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$WL/runtime/$ipc swaymsg -t get_version >/dev/null 2>&1 && break
  gw_alive "$SWAY_PID" || break
  sleep 0.1
done
if [ -z "${socket:-}" ] || ! gw_alive "$SWAY_PID"; then
  echo "skipped: sway did not start"; cat "$GW_TMP/sway.log"; exit 77
fi
# The program and the tools reach sway through the full path of its socket.
export WAYLAND_DISPLAY=$WL/runtime/$socket SWAYSOCK=$WL/runtime/$ipc

# views PID: one line "x y w h fullscreen title" for each window of the process.
views() {
  swaymsg -r -t get_tree | jq -r --argjson pid "$1" '.. | objects | select(.pid? == $pid)
    | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height) \(.fullscreen_mode) \(.name)"'
}
# wait_views PID COUNT: waits until the process has COUNT windows.
wait_views() {
  local i
  for i in $(seq 200); do
    gw_alive "$1" || return 1
    [ "$(views "$1" | wc -l)" -eq "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# shot FILE [X Y W H]: the outputs, or a part of them.
shot() { if [ $# -gt 1 ]; then grim -g "$2,$3 $4x$5" "$1"; else grim "$1"; fi; }
count() { convert "$1" -fx "$2" -format '%[fx:int(mean*w*h+0.5)]' info:; }
# wtype's first key reaches a client as a press only after a pause.
key() { wtype -s 1000 "$@"; }
# within SECONDS COMMAND...: waits until the command succeeds.
within() {
  local i n=$(( $1 * 10 )); shift
  for i in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
# ends WHAT PID: checks that the process ends, and sets STATUS to its
# status (a process that does not end is killed: STATUS "none").
ends() {
  STATUS=none
  if gw_wait_end "$2" 10; then
    wait "$2"; STATUS=$?
    gw_check "$1" true
  else
    kill -9 "$2" 2>/dev/null
    gw_check "$1" false
  fi
}
music_role() { ls "$XDG_RUNTIME_DIR" | grep -q '^gravewaltz-music-wayland-wayland-[0-9]*\.lock$'; }

# ---- the full-screen saver on both outputs
"$GW" /s >"$GW_TMP/saver.log" 2>&1 &
saver=$!
gw_check "the saver shows one window on each output" wait_views "$saver" 2
views "$saver" | sort -n >"$GW_TMP/views"
gw_check "the first output is covered, full screen" grep -q '^0 0 1280 720 1 ' "$GW_TMP/views"
gw_check "the second output is covered, full screen" grep -q '^1280 0 800 600 1 ' "$GW_TMP/views"
gw_check "one process, one player: it takes the music role" within 10 music_role
gw_check "the saver maps no GTK" gw_maps_lean "$saver"
# The scene is drawn on each output: its night sky is blue and purple, where
# sway's own background is grey (blue and green alike).
night() { convert "$1" -crop "$2" +repage -fx 'b>g+0.1' -format '%[fx:int(100*mean)]' info:; }
scene_shown() {
  shot "$GW_TMP/scene.png"
  [ "$(night "$GW_TMP/scene.png" 960x720+160+0)" -ge 30 ] && [ "$(night "$GW_TMP/scene.png" 800x600+1280+0)" -ge 30 ]
}
within 10 scene_shown
[ -n "$SHOTS" ] && cp "$GW_TMP/scene.png" "$SHOTS/wayland-saver.png"
gw_check "the first output shows the scene ($(night "$GW_TMP/scene.png" 960x720+160+0)% night sky)" \
  test "$(night "$GW_TMP/scene.png" 960x720+160+0)" -ge 30
gw_check "the second output shows the scene ($(night "$GW_TMP/scene.png" 800x600+1280+0)% night sky)" \
  test "$(night "$GW_TMP/scene.png" 800x600+1280+0)" -ge 30
gw_check "the first output's letterbox bars are black" test "$(gw_mean 0 0 150 720 "$GW_TMP/scene.png")" -le 2
key q
sleep 0.5  # time for the key to be read: Q must not end it
gw_check "Q keeps the saver" gw_alive "$saver"
key x
ends "another key ends the saver" "$saver"
gw_check "with status 0 (got $STATUS)" test "$STATUS" = 0

# ---- the mouse: a button ends the saver, and so does the tenth move
# (MouseSen's first-run value) within ten seconds, the ninth not yet.
if [ -x "$POINTER" ]; then
  "$GW" /s >"$GW_TMP/saver.log" 2>&1 &
  saver=$!
  wait_views "$saver" 2
  "$POINTER" click
  ends "a mouse button ends the saver" "$saver"
  gw_check "with status 0 (got $STATUS)" test "$STATUS" = 0
  "$GW" /s >"$GW_TMP/saver.log" 2>&1 &
  saver=$!
  wait_views "$saver" 2
  "$POINTER" move 7 5 9
  sleep 0.5  # time for the moves to be read: nine must not end it
  gw_check "nine mouse moves keep the saver" gw_alive "$saver"
  "$POINTER" move 7 5 1
  ends "the tenth move ends it" "$saver"
  gw_check "with status 0 (got $STATUS)" test "$STATUS" = 0
else
  echo "skipped: the mouse (no virtual pointer tool given)"
fi

# ---- the settings dialog, GTK on Wayland
"$GW" /c >"$GW_TMP/dialog.log" 2>&1 &
dialog=$!
gw_check "the settings dialog shows" wait_views "$dialog" 1
read -r x y w h _ title < <(views "$dialog")
gw_check "its title is the product's ($title)" test "${title%% - *}" = Gravewaltz
shot "$GW_TMP/dialog.png" "$x" "$y" "$w" "$h"
[ -n "$SHOTS" ] && cp "$GW_TMP/dialog.png" "$SHOTS/wayland-dialog.png"
gw_check "it is drawn: black with orange ($(count "$GW_TMP/dialog.png" 'r>0.8&&g>0.35&&g<0.75&&b<0.3') orange pixels)" \
  test "$(count "$GW_TMP/dialog.png" 'r>0.8&&g>0.35&&g<0.75&&b<0.3')" -ge 2000
# Closed as by its close box: the compositor asks it to close.
swaymsg -q "[pid=$dialog] kill"
ends "closing it ends the program" "$dialog"
gw_check "with status 0 (got $STATUS)" test "$STATUS" = 0

# ---- a message box: a damaged setting's run-time error
mkdir -p "$(dirname "$(gw_settings_file)")"
cp "$(gw_settings_file)" "$GW_TMP/settings.ini"
printf '[Settings]\nSetReg=2\nMouseSen=abc\n' >"$(gw_settings_file)"
"$GW" /s >"$GW_TMP/box.log" 2>&1 &
box=$!
gw_check "a message box shows" wait_views "$box" 1
read -r x y w h _ title < <(views "$box")
gw_check "titled Gravewaltz ($title)" test "$title" = Gravewaltz
shot "$GW_TMP/box.png" "$x" "$y" "$w" "$h"
[ -n "$SHOTS" ] && cp "$GW_TMP/box.png" "$SHOTS/wayland-message-box.png"
light=$(convert "$GW_TMP/box.png" -colorspace Gray -format '%[fx:int(255*mean)]' info:)
gw_check "the box is light (mean $light)" test "$light" -ge 180
gw_check "the box has dark text" test "$(count "$GW_TMP/box.png" 'intensity<0.25')" -ge 200
gw_check "the box has the red critical icon" test "$(count "$GW_TMP/box.png" 'r>0.6&&g<0.35&&b<0.35')" -ge 300
key -k Return
ends "Enter closes the box and ends the program" "$box"
gw_check "with the run-time error's status 2 (got $STATUS)" test "$STATUS" = 2
cp "$GW_TMP/settings.ini" "$(gw_settings_file)"

# ---- what needs an X window ends at once and says so
for args in "/p 1234" "--root" "--window-id 1234"; do
  timeout 20 "$GW" $args >"$GW_TMP/out" 2>"$GW_TMP/err"; status=$?
  gw_check "[$args]: status 1" test "$status" -eq 1
  gw_check "[$args]: it says that it needs an X window" \
    grep -q '^gravewaltz: cannot open display .*draw.* into an X window, and DISPLAY is not set' "$GW_TMP/err"
done

# ---- an output that comes while the saver runs is covered too
"$GW" /s >"$GW_TMP/saver.log" 2>&1 &
saver=$!
wait_views "$saver" 2
swaymsg -q create_output
added=$(swaymsg -r -t get_outputs | jq -r '.[] | select(.name != "HEADLESS-1" and .name != "HEADLESS-2")
  | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"' | head -n 1)
gw_check "a third output comes (${added:-none})" test -n "$added"
covered() { views "$saver" | grep -q "^$added 1 "; }
gw_check "the saver covers it too, full screen" within 10 covered
key x
ends "and a key still ends the saver" "$saver"
gw_check "with status 0 (got $STATUS)" test "$STATUS" = 0

gw_finish
