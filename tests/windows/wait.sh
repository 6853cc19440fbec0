# Shared by the Wine tests: waiting for a Windows program to end.

# ended_within PID SECONDS: waits up to SECONDS for process PID to end; 0
# when it did.
ended_within() {
  local pid=$1 limit=$2 waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.2; waited=$((waited + 1))
    [ $waited -ge $((limit * 5)) ] && return 1
  done
  return 0
}
