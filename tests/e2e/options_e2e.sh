#!/usr/bin/env bash
# The real program's command line: --help, --version, a wrong option, an
# option that changes a setting for one run only, and no display.
set -u
GW=$1
. "$(dirname "$0")/lib.sh"
gw_display 1024x768x24

# run_case ARGS...: runs the program, keeping stdout, stderr and the status.
run_case() {
  timeout 20 "$GW" "$@" >"$GW_TMP/out" 2>"$GW_TMP/err"; STATUS=$?
}
lines() { wc -l <"$1"; }

# What each command prints where, and its status.
#   arguments | status | stdout (pattern or -) | stderr first line (pattern or -)
while IFS='|' read -r args status out err; do
  [ -z "$args" ] && continue
  eval "set -- $args"
  run_case "$@"
  gw_check "[$args] exits with $status" test "$STATUS" -eq "$status"
  if [ "$out" = "-" ]; then
    gw_check "[$args] prints nothing on stdout" test ! -s "$GW_TMP/out"
  else
    gw_check "[$args] prints '$out' on stdout" grep -q -- "$out" "$GW_TMP/out"
  fi
  if [ "$err" = "-" ]; then
    gw_check "[$args] prints nothing on stderr" test ! -s "$GW_TMP/err"
  else
    gw_check "[$args] begins stderr with '$err'" grep -q -- "$err" <(head -1 "$GW_TMP/err")
    gw_check "[$args] repeats the usage on stderr" grep -q '^Usage: gravewaltz' "$GW_TMP/err"
  fi
done <<'TABLE'
--help|0|^Usage: gravewaltz|-
-help|0|--\[no-\]sound|-
--version|0|^gravewaltz [0-9]|-
-version /s|0|^gravewaltz [0-9]|-
--bogus|1|-|^gravewaltz: unknown option '--bogus'$
/s --no-such-figure|1|-|^gravewaltz: unknown option '--no-such-figure'$
-s|1|-|^gravewaltz: unknown option '-s'$
--message|1|-|^gravewaltz: option '--message' needs a value
--mouse-sensitivity abc|1|-|^gravewaltz: option '--mouse-sensitivity' takes a whole number
--sound=0|1|-|^gravewaltz: option '--sound' takes no value
TABLE
gw_check "no wrong option made a settings file" test ! -e "$(gw_settings_file)"

# An option stands in for the stored setting for this run only: the saver
# with --mouse-sensitivity 1 ends at the first move, the store keeps 10.
"$GW" /s >/dev/null 2>&1 &
saver=$!
gw_wait_ready "$saver"
xdotool key x
gw_wait_end "$saver" 5
before=$(md5sum <"$(gw_settings_file)")
"$GW" --mouse-sensitivity 1 -no-sound --message "Boo to you" /s >"$GW_TMP/saver.log" 2>&1 &
saver=$!
gw_wait_ready "$saver"
sleep 0.5
xdotool mousemove 100 100; sleep 0.2; xdotool mousemove 300 300
gw_check "--mouse-sensitivity 1: one move ends the saver" gw_wait_end "$saver" 5
gw_check "the options wrote nothing to the store" test "$before" = "$(md5sum <"$(gw_settings_file)")"
gw_check "the store keeps its own MouseSen" grep -q '^MouseSen=10$' "$(gw_settings_file)"

# No display, no run: each case ends at once with status 1, one line on
# stderr, and no lock taken (the runtime folder stays empty).
live=$DISPLAY
dead=":$(( ${live#:} + 4000 ))"
# The preview and the dialog draw without SDL, so only the saver's modes
# can meet SDL's fallback.
while IFS='|' read -r what display driver modes; do
  [ -z "$what" ] && continue
  IFS=, read -r -a modes <<<"$modes"
  for args in "${modes[@]}"; do
    rm -rf "$XDG_RUNTIME_DIR"; mkdir -m 700 "$XDG_RUNTIME_DIR"
    start=$(date +%s%N)
    if [ "$display" = unset ]; then
      env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="${driver/:/,}" timeout 20 "$GW" $args >"$GW_TMP/out" 2>"$GW_TMP/err"; status=$?
    elif [ "${display#wayland:}" != "$display" ]; then
      env -u DISPLAY WAYLAND_DISPLAY="${display#wayland:}" SDL_VIDEODRIVER="${driver/:/,}" timeout 20 "$GW" $args >"$GW_TMP/out" 2>"$GW_TMP/err"; status=$?
    else
      DISPLAY=$display SDL_VIDEODRIVER="${driver/:/,}" timeout 20 "$GW" $args >"$GW_TMP/out" 2>"$GW_TMP/err"; status=$?
    fi
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    gw_check "$what, [$args]: status 1 (after $ms ms)" test "$status" -eq 1
    gw_check "$what, [$args]: one line on stderr" test "$(lines "$GW_TMP/err")" -eq 1
    gw_check "$what, [$args]: it names the display" grep -q '^gravewaltz: cannot open display' "$GW_TMP/err"
    gw_check "$what, [$args]: no lock taken" test -z "$(ls -A "$XDG_RUNTIME_DIR")"
  done
done <<TABLE
no DISPLAY|unset||/s,,-root,/p 1234,/c
a Wayland display that does not answer, and no X|wayland:gw-no-such-wayland||/s,,-window,/p 1234,/c
a dead server|$dead||/s,,-root,/p 1234,/c
SDL falling back to its offscreen driver|$live|wayland:offscreen|/s,,-root
TABLE

gw_finish
