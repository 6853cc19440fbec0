# Helpers for the tests that run the real program under a virtual display.
# Source it; it sets up a private Xvfb, settings folder and runtime folder.

GW_TMP=$(mktemp -d /tmp/gw-e2e-XXXXXX)
export XDG_CONFIG_HOME=$GW_TMP/config XDG_RUNTIME_DIR=$GW_TMP/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export GRAVEWALTZ_MESSAGE_BOX=stderr SDL_AUDIODRIVER=dummy
GW_XVFB_PID=
GW_FAILURES=0

# GW_KEEP=1 keeps the temp folder of a run, to look at its logs.
gw_cleanup() {
  [ -n "$GW_XVFB_PID" ] && kill "$GW_XVFB_PID" 2>/dev/null
  pkill -P $$ 2>/dev/null
  [ -n "${GW_KEEP:-}" ] || rm -rf "$GW_TMP"
}
trap gw_cleanup EXIT

# gw_display WIDTHxHEIGHTxDEPTH...: a fresh Xvfb with one screen per
# argument; sets DISPLAY.
gw_display() {
  [ -n "$GW_XVFB_PID" ] && kill "$GW_XVFB_PID" 2>/dev/null && wait "$GW_XVFB_PID" 2>/dev/null
  local fifo=$GW_TMP/displayfd screens=() n=0 size
  for size in "$@"; do screens+=(-screen "$n" "$size"); n=$((n + 1)); done
  rm -f "$fifo"; mkfifo "$fifo"
  Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  GW_XVFB_PID=$!
  local number
  read -r number <"$fifo"
  export DISPLAY=:$number
}

gw_settings_file() { echo "$XDG_CONFIG_HOME/Spookreel/settings.ini"; }

# gw_alive PID: whether the process still runs. A process that has ended but
# waits to be reaped (a zombie, as the hacks of a daemon that went before
# them become until the system's first process reaps them) has ended.
gw_alive() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# gw_cpu_percent PID SECONDS: the share of one core (whole percent) the
# process used over the next SECONDS, from its clock ticks, so that its
# start-up does not count.
gw_cpu_percent() {
  local tck before after
  tck=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null) || return 1
  sleep "$2"
  after=$(awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null) || return 1
  echo $(( (after - before) * 100 / (tck * $2) ))
}

# gw_wait_end PID SECONDS: waits up to SECONDS for the process to end; 0 if it did.
gw_wait_end() {
  local i
  for i in $(seq $(( $2 * 10 ))); do
    gw_alive "$1" || return 0
    sleep 0.1
  done
  return 1
}

# gw_wait_ready PID [SECONDS]: waits until the saver's window is on the
# screen (start-up gives it the caption "Preview" and then shows it): from
# then on the window gets the keys and the pointer's moves, which it reads
# once its load steps are over. 1 if it ended or took longer.
gw_wait_ready() {
  local i
  for i in $(seq $(( ${2:-30} * 10 ))); do
    gw_alive "$1" || return 1
    xdotool search --onlyvisible --pid "$1" --name '^Preview$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# gw_two_shots A B: screenshots of the display into A and then B, a second
# apart, and again (up to five times) while they are alike: a process that
# a busy machine stopped for a while draws on once it runs again. B is the
# later picture, of a running scene wherever it moves.
gw_two_shots() {
  local i
  import -window root "$1"
  for i in 1 2 3 4 5; do
    sleep 1
    import -window root "$2"
    [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1)" -gt 1000 ] 2>/dev/null && return 0
    cp "$2" "$1"
  done
  return 0
}

# Recordings of the music (GRAVEWALTZ_AUDIO_FILE). Their time is their own:
# a recording begins when the player is made and skips a stall of the
# process, and its writer keeps the header up to date, so keys are timed
# and stretches read in seconds of the recording, never of the wall clock.
# gw_peak FILE FROM SECONDS: the peak level (0 ... 1) of a stretch of the file.
gw_peak() { sox "$1" -n trim "$2" "$3" stat 2>&1 | awk '/Maximum amplitude/ {print $3}'; }
# gw_loud PEAK, gw_quiet PEAK: music heard, silence (silence reads 0).
gw_loud() { awk -v p="${1:-0}" 'BEGIN {exit !(p > 0.02)}'; }
gw_quiet() { awk -v p="${1:-1}" 'BEGIN {exit !(p < 0.01)}'; }
# gw_wav_seconds FILE: how many seconds the recording holds so far.
gw_wav_seconds() { soxi -D "$1" 2>/dev/null || echo 0; }
# gw_wait_wav FILE SECONDS: waits (up to 30 s) until the recording holds SECONDS.
gw_wait_wav() {
  local i
  for i in $(seq 300); do
    awk -v l="$(gw_wav_seconds "$1")" -v s="$2" 'BEGIN {exit !(l >= s)}' && return 0
    sleep 0.1
  done
  return 1
}
gw_plus() { awk -v a="$1" -v b="$2" 'BEGIN {print a + b}'; }

# gw_mean X Y W H FILE: the mean grey level (0 ... 255) of a part of a picture.
gw_mean() { convert "$5" -crop "$3x$4+$1+$2" +repage -colorspace Gray -format '%[fx:int(255*mean)]' info:; }

# gw_maps_lean PID: the running program maps none of the libraries that
# only the settings dialog (GTK), only a message box (Pango, cairo) or only
# the tools (SDL_image) need.
gw_maps_lean() { ! grep -qE '/lib(gtk-3|gdk-3|gdk_pixbuf|atk-1|SDL2_image|pango|cairo)[^/]*\.so' "/proc/$1/maps"; }

gw_check() {  # gw_check "what" command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; GW_FAILURES=$((GW_FAILURES + 1)); fi
}

gw_finish() {
  if [ "$GW_FAILURES" -ne 0 ]; then echo "$GW_FAILURES check(s) failed"; exit 1; fi
  echo "all checks passed"
}
