#!/usr/bin/env bash
# What a large settings file costs: the time until the settings dialog
# (/c) or the saver (/s, music off) shows its window, and the program's
# peak memory (VmHWM) once it is shown, under Xvfb. Cases: the first-run
# values alone, a 1 MB and a 10 MB Message, and a 50 MB settings.ini (the
# first-run values among 50 MB of other keys). Prints the median of RUNS
# runs of each, and the peak above the small file's.
#
#   bench/settings_size.sh build/gravewaltz [RUNS]
set -euo pipefail
GW=$1
RUNS=${2:-3}
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
xvfb=
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run GRAVEWALTZ_MESSAGE_BOX=stderr SDL_AUDIODRIVER=dummy
mkdir -p "$XDG_CONFIG_HOME/Spookreel" "$tmp/run" && chmod 700 "$tmp/run"
settings=$XDG_CONFIG_HOME/Spookreel/settings.ini

mkfifo "$tmp/fd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/fd" >/dev/null 2>&1 &
xvfb=$!
read -r number <"$tmp/fd"
export DISPLAY=:$number

first_run() {
  printf '[Settings]\nCalendar=1\nFontSize=16\nMIDI1=1\nMIDI2=1\nMIDI3=1\nMIDI4=1\nMIDI5=1\nMIDI6=1\nMIDI7=1\n'
  printf 'MouseSen=10\nShowCrow=1\nShowGhost1=1\nShowGhost2=1\nShowMsg=0\nShowSkel1=1\nShowSkel2=1\nShowSkel3=1\n'
  printf 'ShowText=1\nShowWitchDance=1\nShowWitchFly=1\nSound=0\nSoundOff=0\nSetReg=2\n'
}
# make KIND: writes the settings file of a case into $tmp/KIND.ini
make() {
  case $1 in
    small) { first_run; echo "Message=Happy Halloween"; } ;;
    message1) { first_run; printf 'Message='; head -c 1000000 /dev/zero | tr '\0' m; echo; } ;;
    message10) { first_run; printf 'Message='; head -c 10000000 /dev/zero | tr '\0' m; echo; } ;;
    file50) { first_run; echo "Message=Happy Halloween";
              awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "Other%07d=%040d\n", i, i }'; } ;;
  esac >"$tmp/$1.ini"
}

# one MODE KIND: prints "milliseconds peak-kB" of one run
one() {
  cp "$tmp/$2.ini" "$settings"
  local start end pattern pid window=
  [ "$1" = /c ] && pattern='^Gravewaltz - ' || pattern='^Preview$'
  start=$(date +%s%N)
  "$GW" "$1" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 3000); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name "$pattern" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.01
  done
  end=$(date +%s%N)
  sleep 1.5  # the dialog draws itself fully
  local peak
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$window" ] || { echo "no window for $1 $2" >&2; exit 1; }
  echo "$(( (end - start) / 1000000 )) $peak"
}

for kind in small message1 message10 file50; do make "$kind"; done
for mode in /c /s; do
  base=
  for kind in small message1 message10 file50; do
    [ "$mode" = /s ] && [ "$kind" != small ] && [ "$kind" != file50 ] && continue
    : >"$tmp/runs"
    for _ in $(seq "$RUNS"); do one "$mode" "$kind" >>"$tmp/runs"; done
    ms=$(cut -d' ' -f1 "$tmp/runs" | median)
    kb=$(cut -d' ' -f2 "$tmp/runs" | median)
    [ -n "$base" ] || base=$kb
    size=$(stat -c %s "$tmp/$kind.ini")
    awk -v mode="$mode" -v kind="$kind" -v ms="$ms" -v kb="$kb" -v base="$base" -v size="$size" 'BEGIN {
      printf "%s %-9s file %6.1f MB  window after %6d ms  peak %6.1f MB (%+6.1f MB, %4.1f x the file)\n",
             mode, kind, size / 1e6, ms, kb / 1024, (kb - base) / 1024, (size > 1e5) ? (kb - base) * 1024 / size : 0 }'
  done
done
