#!/usr/bin/env bash
# One music player for all screens: two hacks side by side, only one plays;
# the playing one killed, the other takes over within a poll. A preview in
# a window smaller than its screen is silent and keeps no saver away.
set -u
GW=$1
. "$(dirname "$0")/lib.sh"
gw_display 1024x768x24
command -v sox >/dev/null || { echo "sox is missing"; exit 77; }


# takeover [STOP]: two hacks on one display, as xscreensaver starts one per
# screen; exactly one plays, and when it is killed the other takes over
# within a poll. With STOP both are stopped for 2.5 s right after their
# start, as a busy machine may stop a process.
takeover() {
  local how=${1:-} a b pa pb playing="" silent="" silent_wav="" killed_at before after
  GRAVEWALTZ_AUDIO_FILE=$GW_TMP/a.wav "$GW" -root >"$GW_TMP/a.log" 2>&1 &
  a=$!
  GRAVEWALTZ_AUDIO_FILE=$GW_TMP/b.wav "$GW" --root >"$GW_TMP/b.log" 2>&1 &
  b=$!
  if [ "$how" = stop ]; then
    sleep 0.3; kill -STOP "$a" "$b"; sleep 2.5; kill -CONT "$a" "$b"
  fi
  gw_wait_wav "$GW_TMP/a.wav" 5.5 && gw_wait_wav "$GW_TMP/b.wav" 5.5
  pa=$(gw_peak "$GW_TMP/a.wav" 1.5 4); pb=$(gw_peak "$GW_TMP/b.wav" 1.5 4)
  if gw_loud "$pa" && gw_quiet "$pb"; then playing=$a; silent=$b; silent_wav=$GW_TMP/b.wav; fi
  if gw_loud "$pb" && gw_quiet "$pa"; then playing=$b; silent=$a; silent_wav=$GW_TMP/a.wav; fi
  gw_check "$how exactly one of two hacks plays (peaks $pa and $pb)" test -n "$playing"

  if [ -n "$playing" ]; then
    # Where the kill falls in the silent one's file: nothing before it may
    # sound, and the takeover must sound soon after it.
    killed_at=$(gw_wav_seconds "$silent_wav")
    kill -KILL "$playing"
    gw_wait_wav "$silent_wav" "$(gw_plus "$killed_at" 4.5)"
    gw_check "$how the silent one still runs" gw_alive "$silent"
    before=$(gw_peak "$silent_wav" 1.5 "$(gw_plus "$killed_at" -2)")
    after=$(gw_peak "$silent_wav" "$(gw_plus "$killed_at" 1.5)" 3)
    gw_check "$how it was silent while the other played (peak $before)" gw_quiet "$before"
    gw_check "$how it plays within a poll of the player's end (peak $after)" gw_loud "$after"
  fi
  kill "$a" "$b" 2>/dev/null; wait "$a" "$b" 2>/dev/null
  rm -f "$GW_TMP/a.wav" "$GW_TMP/b.wav"
}

takeover
takeover stop

# One display named two ways (":N" and "unix:N") is still one display:
# of two hacks only one plays.
number=${DISPLAY#:}
DISPLAY=:$number GRAVEWALTZ_AUDIO_FILE=$GW_TMP/c.wav "$GW" -root >"$GW_TMP/c.log" 2>&1 &
c=$!
DISPLAY=unix:$number GRAVEWALTZ_AUDIO_FILE=$GW_TMP/d.wav "$GW" -root >"$GW_TMP/d.log" 2>&1 &
d=$!
gw_wait_wav "$GW_TMP/c.wav" 5; gw_wait_wav "$GW_TMP/d.wav" 5
pc=$(gw_peak "$GW_TMP/c.wav" 1.5 3.5); pd=$(gw_peak "$GW_TMP/d.wav" 1.5 3.5)
gw_check "of :$number and unix:$number only one plays (peaks $pc and $pd)" \
  bash -c "$(declare -f gw_loud gw_quiet); (gw_loud $pc && gw_quiet $pd) || (gw_loud $pd && gw_quiet $pc)"
kill "$c" "$d" 2>/dev/null; wait "$c" "$d" 2>/dev/null

# A preview pane: a window smaller than its screen.
xmessage -geometry 320x240+10+10 -title gwhost "preview host" &
host=$!
for i in $(seq 50); do
  id=$(xdotool search --name '^gwhost$' 2>/dev/null | head -1)
  [ -n "$id" ] && break; sleep 0.1
done
GRAVEWALTZ_AUDIO_FILE=$GW_TMP/p.wav "$GW" --window-id "$id" >"$GW_TMP/p.log" 2>&1 &
preview=$!
sleep 4
gw_check "the preview pane keeps its title" test "$(xdotool getwindowname "$id")" = gwhost
"$GW" /s >"$GW_TMP/s.log" 2>&1 &
saver=$!
gw_wait_ready "$saver"
gw_check "a saver starts beside the preview" gw_alive "$saver"
sleep 3
kill "$saver" 2>/dev/null; wait "$saver" 2>/dev/null
level=$(gw_peak "$GW_TMP/p.wav" 0 6)
gw_check "the preview is silent (peak $level)" gw_quiet "$level"
gw_check "the preview still runs" gw_alive "$preview"
kill "$preview" "$host" 2>/dev/null; wait "$preview" "$host" 2>/dev/null

gw_finish
