#!/usr/bin/env bash
# Gravewaltz under xscreensaver, from the tree unpacked from the package
# (package_e2e leaves it in BUILD/package/root): the settings page opens in
# xscreensaver-settings; the daemon, run as an ordinary user with a fresh
# home on a display of two screens, shows the scene on both, one of the two
# hacks plays music, and all of them end when it deactivates.
set -u
BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
ARTIFACTS=$(cd "$2" && pwd)
. "$(dirname "$0")/lib.sh"
ROOT=$BUILD/package/root
GW=$ROOT/usr/bin/gravewaltz
skip() { echo "skipped: $*"; exit 77; }
[ -x "$GW" ] || skip "no unpacked package (package_e2e makes it)"
for tool in xscreensaver xscreensaver-command xscreensaver-settings sox; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
mkdir -p "$ARTIFACTS"

# xscreensaver runs no hack as root: an ordinary user, made here if need be.
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  user=gravewaltz-e2e
  id "$user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null ||
    skip "cannot make an ordinary user"
fi
# The user reaches the unpacked tree and a fresh home of its own.
chmod 755 "$GW_TMP"
home=$GW_TMP/home
mkdir -m 700 "$home"
[ "$(id -u)" -eq 0 ] && chown "$user" "$home"
for dir in "$ROOT" "$ROOT/usr" "$ROOT/usr/bin"; do
  runuser -u "$user" -- test -x "$dir" 2>/dev/null || [ "$(id -u)" -ne 0 ] || skip "$user cannot reach $dir"
done
as_user() {
  local run=(env)
  [ "$(id -u)" -eq 0 ] && run=(runuser -u "$user" -- env)
  "${run[@]}" -u XDG_RUNTIME_DIR -u XDG_CONFIG_HOME HOME="$home" USER="$user" LOGNAME="$user" \
    PATH="$ROOT/usr/bin:/usr/bin:/bin" DISPLAY="$DISPLAY" GRAVEWALTZ_MESSAGE_BOX=stderr SDL_AUDIODRIVER=dummy "$@"
}

# ---- the settings page --------------------------------------------------------
# xscreensaver-settings reads the pages from its own folder only; a mount
# namespace puts the package's page beside the others there.
gw_display 1024x768x24
printf 'mode: one\nselected: 0\nprograms: gravewaltz --root \\n\n' >"$home/.xscreensaver"
[ "$(id -u)" -eq 0 ] && chown "$user" "$home/.xscreensaver"
config=$GW_TMP/config-pages
mkdir -p "$config"; cp /usr/share/xscreensaver/config/*.xml "$config/" 2>/dev/null
cp "$ROOT/usr/share/xscreensaver/config/gravewaltz.xml" "$config/"
chmod -R a+rX "$config"
settings=()
if [ -e /usr/share/xscreensaver/config/gravewaltz.xml ]; then
  settings=(as_user xscreensaver-settings --debug)
elif [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  settings=(unshare -m sh -c 'mount --bind "$0" /usr/share/xscreensaver/config && exec "$@"' "$config"
            bash -c "$(declare -f as_user); $(declare -p ROOT home user); as_user xscreensaver-settings --debug")
fi
# With the daemon up, xscreensaver-settings asks nothing before it shows
# the page.
start_daemon() {
  as_user xscreensaver --no-splash >>"$GW_TMP/xscreensaver.log" 2>&1 &
  daemon=$!
  for i in $(seq 100); do as_user xscreensaver-command -time >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
stop_daemon() {
  as_user xscreensaver-command -exit >/dev/null 2>&1
  gw_wait_end "$daemon" 5 || kill "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
}
if [ ${#settings[@]} -gt 0 ]; then
  start_daemon
  "${settings[@]}" >"$GW_TMP/settings.log" 2>&1 &
  settings_pid=$!
  for i in $(seq 100); do grep -q 'reading .*gravewaltz.xml' "$GW_TMP/settings.log" && break; sleep 0.1; done
  gw_check "xscreensaver-settings reads the page" grep -q 'reading .*gravewaltz.xml' "$GW_TMP/settings.log"
  sleep 2
  import -window root "$ARTIFACTS/xscreensaver-settings.png"
  gw_check "it runs the installed hack in its preview" grep -q 'forked .*(gravewaltz)' "$GW_TMP/settings.log"
  # "Settings..." opens the page of the selected hack, in a window of its
  # own beside the main one (which carries the same title).
  shown() { xdotool search --onlyvisible --name '^XScreenSaver: Gravewaltz Settings$' 2>/dev/null; }
  before=$(shown)
  # On a busy machine the main window may not take the first click yet:
  # click again until the page shows.
  page=""
  for try in 1 2 3 4 5; do
    xdotool mousemove 813 540; sleep 0.3; xdotool click 1
    for i in $(seq 50); do
      page=$(shown | grep -vxF "$before" | head -1)
      [ -n "$page" ] && break; sleep 0.1
    done
    [ -n "$page" ] && break
  done
  gw_check "the Settings page opens" test -n "$page"
  if [ -n "$page" ]; then
    xdotool windowmove "$page" 0 0 windowraise "$page"
    sleep 1.5
    import -window "$page" "$ARTIFACTS/xscreensaver-settings-page.png"
  fi
  gw_check "with no complaint about the page" \
    test -z "$(grep -iE 'gravewaltz.*(error|unknown|unrecogni|unparsable|warning)|(error|unknown|unrecogni|warning).*gravewaltz' "$GW_TMP/settings.log")"
  kill "$settings_pid" 2>/dev/null; wait "$settings_pid" 2>/dev/null
  stop_daemon
else
  echo "skipped: the settings page (no mount namespace, and the page is not installed)"
fi

# ---- the daemon on two screens --------------------------------------------------
gw_display 1024x768x24 800x600x24
cat >"$home/.xscreensaver" <<'XS'
mode: one
selected: 0
fade: False
unfade: False
lock: False
splash: False
timeout: 0:30:00
programs: GRAVEWALTZ_AUDIO_FILE=$HOME/audio-$$.wav gravewaltz --root \n
XS
[ "$(id -u)" -eq 0 ] && chown "$user" "$home/.xscreensaver"
start_daemon
as_user xscreensaver-command -activate >/dev/null 2>&1
for i in $(seq 100); do [ "$(ls "$home"/audio-*.wav 2>/dev/null | wc -l)" -ge 2 ] && break; sleep 0.1; done
sleep 6
wavs=("$home"/audio-*.wav)
gw_check "one hack per screen (${#wavs[@]} recordings)" test "${#wavs[@]}" -eq 2
for screen in 0 1; do
  import -display "$DISPLAY.$screen" -window root "$ARTIFACTS/xscreensaver-screen$screen.png"
  level=$(gw_mean 0 0 800 600 "$ARTIFACTS/xscreensaver-screen$screen.png")
  gw_check "screen $screen shows the scene (mean $level)" test "$level" -ge 20
done
loud=0
for wav in "${wavs[@]}"; do
  level=$(sox "$wav" -n trim 1 4 stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  echo "$(basename "$wav"): peak $level"
  awk -v p="${level:-0}" 'BEGIN {exit !(p > 0.02)}' && loud=$((loud + 1))
done
gw_check "exactly one of them plays music ($loud)" test "$loud" -eq 1
pids=()
for wav in "${wavs[@]}"; do pid=${wav##*/audio-}; pids+=("${pid%.wav}"); done
as_user xscreensaver-command -deactivate >/dev/null 2>&1
ended=1
for i in $(seq 20); do
  ended=0
  for pid in "${pids[@]}"; do gw_alive "$pid" && ended=1; done
  [ "$ended" -eq 0 ] && break; sleep 0.1
done
gw_check "every hack ended within 2 s of the deactivation" test "$ended" -eq 0
stop_daemon

gw_finish
