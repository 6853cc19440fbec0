#!/usr/bin/env bash
# The music of the real saver, recorded into a WAV file under a virtual
# display: it plays, every MIDI flag at 0 keeps it silent, Q silences it and
# S brings the next tune.
set -u
GW=$1
. "$(dirname "$0")/lib.sh"
gw_display 1024x768x24
command -v sox >/dev/null || { echo "sox is missing"; exit 77; }

# peak FILE FROM SECONDS: the peak level (0 ... 1) of a stretch of the file.
peak() { sox "$1" -n trim "$2" "$3" stat 2>&1 | awk '/Maximum amplitude/ {print $3}'; }
loud() { awk -v p="$1" 'BEGIN {exit !(p > 0.05)}'; }
quiet() { awk -v p="$1" 'BEGIN {exit !(p < 0.01)}'; }

# run_saver WAV SECONDS [KEYS_AT...]: runs the saver recording into WAV;
# KEYS_AT are "second:key" pairs; ends it with a key.
run_saver() {
  local wav=$1 seconds=$2; shift 2
  GRAVEWALTZ_AUDIO_FILE=$wav "$GW" /s >"$GW_TMP/saver.log" 2>&1 &
  local saver=$! elapsed=0
  sleep 0.5
  xdotool mousemove 512 384
  for event in "$@" "$seconds:x"; do
    local at=${event%%:*} key=${event#*:}
    sleep $(awk -v a="$at" -v e="$elapsed" 'BEGIN {print (a > e ? a - e : 0)}')
    elapsed=$at
    xdotool key "$key"
  done
  gw_wait_end "$saver" 5
}

wav=$GW_TMP/music.wav
run_saver "$wav" 10
gw_check "ten seconds of saver leave a WAV file" test -s "$wav"
level=$(peak "$wav" 2 8)
gw_check "with music in it (peak $level)" loud "$level"

mkdir -p "$XDG_CONFIG_HOME/Spookreel"
sed -i 's/^MIDI\([1-7]\)=1$/MIDI\1=0/' "$(gw_settings_file)"
run_saver "$wav" 6
level=$(peak "$wav" 0 6)
gw_check "every MIDI flag at 0 keeps it silent (peak $level)" quiet "$level"

sed -i 's/^MIDI\([1-7]\)=0$/MIDI\1=1/' "$(gw_settings_file)"
run_saver "$wav" 11 4:q 7:s
before=$(peak "$wav" 2 2); gap=$(peak "$wav" 5 2.4); after=$(peak "$wav" 9.5 1.5)
gw_check "music before Q (peak $before)" loud "$before"
gw_check "Q silences it (peak $gap)" quiet "$gap"
gw_check "S brings music back (peak $after)" loud "$after"

gw_finish
