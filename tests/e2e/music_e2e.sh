#!/usr/bin/env bash
# The music of the real saver, recorded into a WAV file under a virtual
# display: it plays, every MIDI flag at 0 keeps it silent, Q silences it and
# S brings the next tune, and the next tune follows the last sound of the
# one before within one poll of the playlist.
set -u
GW=$1
DRIVE_C=$2
. "$(dirname "$0")/lib.sh"
gw_display 1024x768x24
command -v sox >/dev/null || { echo "sox is missing"; exit 77; }


# silences FILE [MIN]: "start length" of every stretch of over MIN seconds
# (0.3 unless given) below -60 dB between the first and the last sound of
# the file, in seconds.
silences() {
  sox "$1" -t dat - 2>/dev/null | awk -v min="${2:-0.3}" '
    /^;/ {next}
    { a = $2 < 0 ? -$2 : $2; b = $3 < 0 ? -$3 : $3 }
    a > 0.001 || b > 0.001 {
      if (heard && $1 - last > min) printf "%.3f %.3f\n", last, $1 - last
      heard = 1; last = $1 }'
}

# onset FILE: the time of the first sound above -60 dB, in seconds.
onset() {
  sox "$1" -t dat - 2>/dev/null | awk '
    /^;/ {next}
    $2 > 0.001 || $2 < -0.001 || $3 > 0.001 || $3 < -0.001 {printf "%.3f\n", $1; exit}'
}

# smf FILE BYTES...: a MIDI file of format 0 at 480 ticks a quarter (120
# beats a minute: 960 ticks a second), one track of the given bytes (hex,
# at most 255).
smf() {
  local file=$1 body="" byte; shift
  for byte in "$@"; do body+="\x$byte"; done
  printf "MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk\x00\x00\x00\x$(printf %02x $#)$body" >"$file"
}


# run_saver WAV SECONDS [KEYS_AT...]: runs the saver recording into WAV;
# KEYS_AT are "second:key" pairs, a second of the recording each; ends it
# with a key. Where in the recording each key came is in marks; what the
# saver mapped right before its end is in $GW_TMP/maps.
run_saver() {
  local wav=$1 seconds=$2; shift 2
  rm -f "$wav"
  GRAVEWALTZ_AUDIO_FILE=$wav "$GW" /s >"$GW_TMP/saver.log" 2>&1 &
  local saver=$!
  marks=()
  gw_wait_ready "$saver"
  xdotool mousemove 512 384
  for event in "$@" "$seconds:x"; do
    local at=${event%%:*} key=${event#*:}
    gw_wait_wav "$wav" "$at"
    [ "$event" = "$seconds:x" ] && cp "/proc/$saver/maps" "$GW_TMP/maps"
    xdotool key "$key"
    marks+=("$(gw_wav_seconds "$wav")")
  done
  gw_wait_end "$saver" 5
}

wav=$GW_TMP/music.wav
run_saver "$wav" 10
gw_check "ten seconds of saver leave a WAV file" test -s "$wav"
level=$(gw_peak "$wav" 2 8)
gw_check "with music in it (peak $level)" gw_loud "$level"
gw_check "played by FluidSynth from the music module" grep -q '/libfluidsynth\.so' "$GW_TMP/maps"

# With the music off the saver never loads the music module: it maps none
# of FluidSynth's libraries, and records silence.
sed -i 's/^Sound=1$/Sound=0/' "$(gw_settings_file)"
run_saver "$wav" 4
level=$(gw_peak "$wav" 0 4)
gw_check "the music off keeps it silent (peak $level)" gw_quiet "$level"
gw_check "and maps no FluidSynth" test "$(grep -cE '/(libfluidsynth|gravewaltz-music)\.so' "$GW_TMP/maps")" -eq 0
sed -i 's/^Sound=0$/Sound=1/' "$(gw_settings_file)"

mkdir -p "$XDG_CONFIG_HOME/Spookreel"
sed -i 's/^MIDI\([1-7]\)=1$/MIDI\1=0/' "$(gw_settings_file)"
run_saver "$wav" 6
level=$(gw_peak "$wav" 0 6)
gw_check "every MIDI flag at 0 keeps it silent (peak $level)" gw_quiet "$level"

sed -i 's/^MIDI\([1-7]\)=0$/MIDI\1=1/' "$(gw_settings_file)"
run_saver "$wav" 11 4:q 7:s
q=${marks[0]} s=${marks[1]}
before=$(gw_peak "$wav" "$(gw_plus "$q" -2)" 2)
gap=$(gw_peak "$wav" "$(gw_plus "$q" 1)" "$(awk -v q="$q" -v s="$s" 'BEGIN {print s - q - 0.6}')")
after=$(gw_peak "$wav" "$(gw_plus "$s" 2.5)" 1.5)
gw_check "music before Q (peak $before)" gw_loud "$before"
gw_check "Q silences it (peak $gap)" gw_quiet "$gap"
gw_check "S brings music back (peak $after)" gw_loud "$after"

# Two short tunes in a pack of their own: a piano chord held for 1.5 s,
# then another. The poll that starts the second comes up to 1.2 s after the
# first has died away; the player adds nothing to that. (The chord's length
# puts its end about half way between two polls, so a busy machine's late
# tick still finds the second tune within the limit.)
cp -r "$DRIVE_C" "$GW_TMP/drive_c"
pack=$GW_TMP/drive_c/Corvantis/Gravewaltz
smf "$pack/midi1.mid" 00 C0 00 00 90 3C 64 00 90 40 64 8B 20 80 3C 00 00 80 40 00 00 FF 2F 00
smf "$pack/midi2.mid" 00 C0 00 00 90 43 64 00 90 47 64 8B 20 80 43 00 00 80 47 00 00 FF 2F 00
GRAVEWALTZ_DRIVE_C=$GW_TMP/drive_c run_saver "$wav" 7
# Where the poll falls just after the first tune has died away, the silence
# is only a few milliseconds long: every stretch counts.
gaps=$(silences "$wav" 0.005)
echo "silences (start, length): ${gaps:-none}"
first=$(echo "$gaps" | head -n 1)
start=${first% *} length=${first#* }
gw_check "the first tune is heard to its end ($(onset "$wav") s to $start s)" \
  awk -v a="$(onset "$wav")" -v s="$start" 'BEGIN {exit !(s != "" && s - a >= 1.5)}'
gw_check "the silence after it lasts at most 1.3 s (${length:-?} s)" awk -v g="$length" 'BEGIN {exit !(g != "" && g <= 1.3)}'
gw_check "and the second tune is heard after it" gw_loud "$(gw_peak "$wav" "$(awk -v s="$start" -v g="$length" 'BEGIN {print s + g}')" 1)"

gw_finish
