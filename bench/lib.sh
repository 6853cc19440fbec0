# Helpers of the benchmark scripts; source it.

# cpu_ticks PID: the process's CPU time (user and system) in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# cpu_ns PID: the CPU time of a process in nanoseconds, its threads
# together: much finer than the clock ticks of /proc/PID/stat (a tick is
# 0.1 % of a core over 10 s).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%d\n", t }'; }

# median: the median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# start_xvfb VAR SCREEN-ARGS...: starts Xvfb with those arguments; sets VAR
# to its display number and XVFB_PID to its process.
start_xvfb() {
  local -n number_=$1; shift
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 "$@" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r number_ <"$fifo"
  rm -f "$fifo"
}
