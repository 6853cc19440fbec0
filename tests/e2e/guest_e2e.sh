#!/usr/bin/env bash
# The saver as a guest in other programs' windows, and in its own: what
# another window laid over it uncovers is painted again, in every mode and
# also while the scene is still; it ends with the window it was given;
# SIGTERM and SIGINT end it with status 0; a key already held when it
# appears does not end it.
set -u
GW=$1
HOST=$2
SHOTS=${3:-}
. "$(dirname "$0")/lib.sh"
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"
gw_display 1024x768x24
export GRAVEWALTZ_AUDIO_FILE=/dev/null

# Every element that can be switched off, off: the scene stands still and
# its frames rest.
STILL="--no-message --no-title --no-calendar --no-skeleton1 --no-skeleton2 --no-skeleton3 --no-dancing-witch
       --no-scarecrow --no-ghost --no-flying-witch"
GREEN=00ff00 MAGENTA=ff00ff

# host NAME GEOMETRY COLOUR: a plain window of another program, its id in
# ${NAME}_id; it lives while its stdin (the fd in ${NAME}_fd) stays open, and
# "destroy" on it destroys the window.
host() {
  local fifo=$GW_TMP/$1.in out=$GW_TMP/$1.out fd i id=""
  rm -f "$fifo" "$out"; mkfifo "$fifo"
  "$HOST" "$2" "$3" "$1" <"$fifo" >"$out" &
  eval "${1}_pid=$!"
  exec {fd}>"$fifo"
  eval "${1}_fd=$fd"
  for i in $(seq 100); do id=$(head -1 "$out" 2>/dev/null); [ -n "$id" ] && break; sleep 0.1; done
  eval "${1}_id=$id"
}
unhost() {  # unhost NAME: the window goes with its program
  local fd pid
  eval "fd=\${${1}_fd} pid=\${${1}_pid}"
  exec {fd}>&-
  wait "$pid" 2>/dev/null
}

# leftover X Y W H: pixels of that part of the screen that show the colour
# of the window laid over it, or of the host's or the root's background.
leftover() {
  import -window root "$GW_TMP/screen.png" 2>/dev/null
  convert "$GW_TMP/screen.png" -crop "$3x$4+$1+$2" +repage txt:- | grep -ciE "#($GREEN|$MAGENTA)( |$)"
}
# clean_within SECONDS X Y W H: waits until no such pixel is left; prints
# how many there were at the last look.
clean_within() {
  local seconds=$1 count i; shift
  for i in $(seq $(( seconds * 5 ))); do
    count=$(leftover "$@")
    [ "$count" -eq 0 ] && break
    sleep 0.2
  done
  echo "$count"
}

# ---- uncovered parts are painted again ------------------------------------
#   case | arguments (HOST: the host window's id) | host window geometry (none: no host) | part to be drawn X Y W H
while IFS='|' read -r what args geometry ready; do
  [ -z "$what" ] && continue
  xsetroot -solid "#$GREEN"
  host_id=""
  if [ -n "$geometry" ]; then host gwhost "$geometry" "$GREEN"; host_id=$gwhost_id; fi
  # shellcheck disable=SC2086
  "$GW" ${args//HOST/$host_id} >"$GW_TMP/guest.log" 2>&1 &
  guest=$!
  # Drawn once the part that will be covered shows neither background.
  before=$(clean_within 30 $ready)
  gw_check "$what: the scene is drawn ($before pixels of the background left)" test "$before" -eq 0
  host gwover 200x150+100+100 "$MAGENTA"
  sleep 1.5
  unhost gwover
  after=$(clean_within 3 100 100 200 150)
  gw_check "$what: the uncovered part is painted again within 3 s ($after of 30000 pixels left)" test "$after" -eq 0
  [ -n "$SHOTS" ] && cp "$GW_TMP/screen.png" "$SHOTS/guest-uncovered-$(echo "$what" | tr -c 'a-z0-9\n' -).png"
  kill "$guest" 2>/dev/null; wait "$guest" 2>/dev/null
  [ -n "$host_id" ] && unhost gwhost
done <<TABLE
window-id|--window-id HOST --no-sound|1024x768+0+0|100 100 200 150
window-id, still|--window-id HOST --no-sound $(echo $STILL)|1024x768+0+0|100 100 200 150
window-id preview pane|--window-id HOST|640x480+0+0|100 100 200 150
root|--root --no-sound||100 100 200 150
root, still|--root --no-sound $(echo $STILL)||100 100 200 150
full screen|/s --no-sound||100 100 200 150
full screen, still|/s --no-sound $(echo $STILL)||100 100 200 150
preview /p|/p HOST|400x300+0+0|0 0 153 115
TABLE
xsetroot -solid black

# ---- the saver ends with the window it was given --------------------------
#   case | arguments (HOST: the window's id) | environment
while IFS='|' read -r what args environment; do
  [ -z "$what" ] && continue
  host gwhost 1024x768+0+0 "$GREEN"
  # shellcheck disable=SC2086
  env ${environment//HOST/$gwhost_id} "$GW" ${args//HOST/$gwhost_id} >"$GW_TMP/guest.log" 2>&1 &
  guest=$!
  clean_within 30 100 100 200 150 >/dev/null
  # The music role comes with the player's first poll.
  held() { [ -n "$lock" ] && ! flock -n "$lock" true; }
  for i in $(seq 100); do
    lock=$(ls "$XDG_RUNTIME_DIR"/gravewaltz-music-*.lock 2>/dev/null | head -1)
    held && break; sleep 0.1
  done
  gw_check "$what: it holds the music lock" held
  start=$(date +%s%N)
  echo destroy >&"$gwhost_fd"
  ended=no
  for i in $(seq 100); do gw_alive "$guest" || { ended=yes; break; }; sleep 0.01; done
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  gw_check "$what: it ends when the host destroys the window (after $ms ms)" test "$ended" = yes
  [ "$ended" = yes ] || kill -KILL "$guest"
  wait "$guest"; status=$?
  gw_check "$what: with status 0 (status $status)" test "$status" -eq 0
  gw_check "$what: without an X error" test -z "$(grep -i 'X Error\|BadWindow' "$GW_TMP/guest.log")"
  [ -n "$lock" ] && gw_check "$what: the music lock is free" flock -n "$lock" true
  unhost gwhost
done <<'TABLE'
window-id|--window-id HOST|
root in XSCREENSAVER_WINDOW|--root|XSCREENSAVER_WINDOW=HOST
TABLE

# A window id that names no window: a clear line and status 1, no X error.
timeout 20 "$GW" --window-id 0x3fffff1 >"$GW_TMP/guest.log" 2>&1; status=$?
gw_check "no such window: status 1 (status $status)" test "$status" -eq 1
gw_check "no such window: it says so" grep -q '^gravewaltz: there is no window 0x3fffff1 on the display$' "$GW_TMP/guest.log"
gw_check "no such window: without an X error" test -z "$(grep -i 'X Error\|BadWindow' "$GW_TMP/guest.log")"

# ---- SIGTERM and SIGINT end every mode with status 0 ---------------------------
# wait_shown PATTERN: until a window of that title shows.
wait_shown() {
  local i
  for i in $(seq 300); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
#   case | arguments (HOST: a host window's id) | host window geometry | how it is seen to run
while IFS='|' read -r what args geometry ready; do
  [ -z "$what" ] && continue
  for signal in TERM INT; do
    host_id=""
    if [ -n "$geometry" ]; then host gwhost "$geometry" "$GREEN"; host_id=$gwhost_id; fi
    # A background job of a script starts with SIGINT ignored, and keeps it
    # so: here it starts as from a terminal.
    # shellcheck disable=SC2086
    env --default-signal=INT "$GW" ${args//HOST/$host_id} >"$GW_TMP/guest.log" 2>&1 &
    guest=$!
    eval "$ready" >/dev/null
    kill -s "$signal" "$guest"
    gw_wait_end "$guest" 5 || kill -KILL "$guest"
    wait "$guest"; status=$?
    gw_check "$what: SIG$signal ends it with status 0 (status $status)" test "$status" -eq 0
    [ -n "$host_id" ] && unhost gwhost
  done
done <<'TABLE'
full screen|/s --no-sound|| gw_wait_ready $guest
a window of its own|-window --no-sound|| gw_wait_ready $guest
window-id|--window-id HOST --no-sound|1024x768+0+0|clean_within 30 100 100 200 150
root|--root --no-sound||clean_within 30 100 100 200 150
preview /p|/p HOST|400x300+0+0|clean_within 30 0 0 153 115
settings /c|/c||wait_shown '^Gravewaltz - '
TABLE

# ---- a key held before the saver shows does not end it -------------------------
# Without autorepeat a held key sends nothing more, so the case does not
# hang on repeat timing. Once let go, the key ends the saver as any other.
xset r off
for key in Shift_L Control_L Alt_L a; do
  xdotool keydown "$key"
  "$GW" /s --no-sound >"$GW_TMP/guest.log" 2>&1 &
  guest=$!
  gw_wait_ready "$guest"
  # The window has the keyboard, and frames ran, before it is looked at.
  for i in $(seq 50); do [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(xdotool search --pid "$guest" 2>/dev/null | head -1)" ] && break; sleep 0.1; done
  sleep 1
  gw_check "$key held as it shows: the saver keeps running" gw_alive "$guest"
  xdotool keyup "$key"
  sleep 0.5
  gw_check "$key let go: it keeps running" gw_alive "$guest"
  xdotool key "$key"
  gw_check "$key pressed while it shows: it ends" gw_wait_end "$guest" 5
  kill "$guest" 2>/dev/null; wait "$guest" 2>/dev/null
done
xset r on

gw_finish
