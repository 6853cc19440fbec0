#!/usr/bin/env bash
# Start-up in fresh processes: the two cases of startup_bench, the saver's
# load steps to its first frame and the bare decoder reading the 97 picture
# files, each run once in each of RUNS new processes, so that what a
# process pays only the first time (fontconfig's set-up, the first font,
# memory never touched before) counts as it does when the saver starts.
# Prints the median wall time of each case and their ratio.
#
#   bench/startup_cold.sh build/bench/startup_bench [RUNS]
set -euo pipefail
BENCH=$1
RUNS=${2:-15}

# once CASE: the wall time in ms of one run of CASE in a new process.
once() {
  "$BENCH" --benchmark_filter="^$1\$" --benchmark_min_time=0.000001 --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="\"$1\"" '$1 == name { print $3 }'
}

. "$(dirname "$0")/lib.sh"

frames=()
decodes=()
for ((i = 0; i < RUNS; i++)); do
  frames+=("$(once BM_SaverToFirstFrame)")
  decodes+=("$(once BM_BareDecoder)")
done
frame=$(printf '%s\n' "${frames[@]}" | median)
decode=$(printf '%s\n' "${decodes[@]}" | median)
printf 'first frame, fresh process: %.2f ms (median of %d)\n' "$frame" "$RUNS"
printf 'bare decoder, fresh process: %.2f ms (median of %d)\n' "$decode" "$RUNS"
awk -v f="$frame" -v d="$decode" 'BEGIN { printf "ratio: %.2f\n", f / d }'
