#!/usr/bin/env bash
# Where the running saver's memory goes, at 1024 x 768 under Xvfb: its peak
# (VmHWM) and when it was reached, the anonymous memory (heap, stacks), and
# the libraries it maps at the end (resident pages of every shared object,
# how many there are, the largest ones). Four runs: music off; music off
# without pictures (an empty drive C, so the difference is what the
# pictures hold); music on (the difference to music off is the
# synthesizer, the soundfont's instruments and the samples of the tunes
# heard); and music on with midi6 alone, the tune with the most samples
# (some 28 MB of them with FluidR3), whose peak is the playlist's.
#
#   bench/memory_breakdown.sh build/gravewaltz [SECONDS] [MUSIC_SECONDS]
#
# MUSIC_SECONDS (SECONDS when not given) is how long the run with music
# lasts: 85 s take it past the first change of tune (midi1 lasts 79 s),
# where the engine lets one tune's instruments go and reads the next's.
# The run with midi6 alone lasts SECONDS and 6 s more: the playlist skips
# the five switched-off tunes before it at its own pace.
set -euo pipefail
GW=$1
SECONDS_RUN=${2:-10}
MUSIC_SECONDS=${3:-$SECONDS_RUN}
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config GRAVEWALTZ_MESSAGE_BOX=stderr SDL_AUDIODRIVER=dummy
settings=$XDG_CONFIG_HOME/Spookreel/settings.ini
mkdir -p "$tmp/run" "$tmp/empty" && chmod 700 "$tmp/run"

# measure LABEL SECONDS [ENV...]: one run; prints one line of figures.
measure() {
  local label=$1 seconds=$2; shift 2
  mkfifo "$tmp/fd"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/fd" >/dev/null 2>&1 &
  local xvfb=$!
  local number; read -r number <"$tmp/fd"; rm -f "$tmp/fd"
  env "$@" DISPLAY=:$number XDG_RUNTIME_DIR=$tmp/run "$GW" /s >/dev/null 2>&1 &
  local gw=$!
  # The peak is read every 0.1 s: when it was reached (within 0.1 MB of the
  # last reading) tells what raised it, the start or what came after.
  local start now peak=0 samples=""
  start=$(date +%s.%N)
  while now=$(date +%s.%N); awk -v a="$now" -v b="$start" -v s="$seconds" 'BEGIN { exit !(a - b < s) }'; do
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$gw/status" 2>/dev/null || echo "$peak")
    samples+="$(awk -v a="$now" -v b="$start" 'BEGIN { printf "%.1f", a - b }') $peak"$'\n'
    sleep 0.1
  done
  local anon reached
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$gw/status")
  reached=$(awk -v peak="$peak" '$2 >= peak - 102 { print $1; exit }' <<<"$samples")
  anon=$(awk '/^Anonymous:/ {print $2}' "/proc/$gw/smaps_rollup")
  # Resident kB per shared object, over all its mappings.
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 ~ /\.so/) ? $6 : "" }
       /^Rss:/ && name != "" { rss[name] += $2 }
       END { for (n in rss) print rss[n], n }' "/proc/$gw/smaps" | sort -rn >"$tmp/libs"
  kill "$gw" "$xvfb" 2>/dev/null || true
  wait "$gw" "$xvfb" 2>/dev/null || true
  awk -v label="$label" -v peak="$peak" -v anon="$anon" -v reached="$reached" '
    { total += $1; count++; if (count <= 5) { split($2, p, "/"); top = top sprintf(" %s %.1f", p[length(p)], $1 / 1024) } }
    END { printf "%-22s peak %5.1f MB (at %s s)  anonymous %5.1f MB  libraries %5.1f MB in %d (largest:%s)\n",
                 label, peak / 1024, reached, anon / 1024, total / 1024, count, top }' "$tmp/libs"
}

# A first run writes the first-run values (music on).
measure "music on" "$MUSIC_SECONDS"
sed -i 's/^MIDI\([1-57]\)=1$/MIDI\1=0/' "$settings"
[ "$(grep -c '^MIDI[1-7]=0$' "$settings")" = 6 ] || { echo "cannot leave midi6 alone" >&2; exit 1; }
measure "music on, midi6 alone" $((SECONDS_RUN + 6))
sed -i 's/^MIDI\([1-7]\)=0$/MIDI\1=1/' "$settings"
sed -i 's/^Sound=.*/Sound=0/' "$settings"
grep -q '^Sound=0$' "$settings" || { echo "cannot switch the music off" >&2; exit 1; }
measure "music off" "$SECONDS_RUN"
measure "music off, no pictures" "$SECONDS_RUN" GRAVEWALTZ_DRIVE_C="$tmp/empty"
