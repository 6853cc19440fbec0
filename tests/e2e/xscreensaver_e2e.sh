#!/usr/bin/env bash
# Gravewaltz under xscreensaver, from the tree unpacked from the package
# (package_e2e leaves it in BUILD/package/root): the README's steps, from a
# fresh account, list it in xscreensaver-settings, whose preview runs it and
# whose Settings page opens; the daemon, run as an ordinary user with a
# fresh home on a display of two screens, shows the scene on both, one of
# the two hacks plays music, a window laid over a screen and taken away
# leaves nothing behind, and all of them end when it deactivates.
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
  # The README's steps, from a fresh account. 1: a setting changed and
  # changed back in xscreensaver-settings writes ~/.xscreensaver.
  "${settings[@]}" >"$GW_TMP/settings-first.log" 2>&1 &
  settings_pid=$!
  for i in $(seq 150); do xdotool search --onlyvisible --name '^XScreenSaver' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1
  gw_check "a fresh account has no ~/.xscreensaver with xscreensaver-settings open" test ! -e "$home/.xscreensaver"
  # + and then - beside "Blank After".
  xdotool mousemove 269 504 click 1
  for i in $(seq 50); do [ -s "$home/.xscreensaver" ] && break; sleep 0.1; done
  xdotool mousemove 234 504 click 1
  sleep 0.5
  gw_check "+ and - beside Blank After write ~/.xscreensaver" test -s "$home/.xscreensaver"
  gw_check "with Blank After as it was" grep -q '^timeout:[[:space:]]*0:10:00' "$home/.xscreensaver"
  # Closed by its Close button, as a user does: a second xscreensaver-settings
  # would only wake the first.
  xdotool mousemove 969 633 click 1
  for i in $(seq 50); do gw_alive "$settings_pid" || break; sleep 0.1; done
  gw_check "xscreensaver-settings closes" gw_wait_end "$settings_pid" 5
  kill "$settings_pid" 2>/dev/null; wait "$settings_pid" 2>/dev/null
  # 2: the README's own command puts Gravewaltz in the list.
  add=$(sed -n "s/^ *\(sed -i '\/^programs:\/a.*\)$/\1/p" "$(dirname "$0")/../../README.md")
  gw_check "the README gives the command that adds Gravewaltz" test -n "$add"
  as_user bash -c "$add"
  second=$(grep -A1 '^programs:' "$home/.xscreensaver" | sed -n 2p)
  gw_check "it adds Gravewaltz at the top of the programs ($second)" test "$(echo $second)" = 'gravewaltz --root \n\'
  # 3: xscreensaver-settings opened again lists it, and a click on it
  # shows its preview.
  "${settings[@]}" >"$GW_TMP/settings.log" 2>&1 &
  settings_pid=$!
  for i in $(seq 150); do xdotool search --onlyvisible --name '^XScreenSaver' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1
  # Gravewaltz picked in the list (a click on a row, then its name typed).
  xdotool mousemove 120 298 click 1
  sleep 0.3
  xdotool type --delay 50 Gravewaltz
  for i in $(seq 100); do grep -q 'forked .*(gravewaltz)' "$GW_TMP/settings.log" && break; sleep 0.1; done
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
    # Laid over the preview (on the right of the main window), then closed:
    # the preview shows nothing of it after.
    xdotool windowmove "$page" 300 100 windowraise "$page"
    sleep 1.5
    import -window "$page" "$ARTIFACTS/xscreensaver-settings-page.png"
    eval "$(xwininfo -id "$page" | awk '/Width:/ {print "pw=" $2} /Height:/ {print "ph=" $2}')"
    page_colour=$(convert "$ARTIFACTS/xscreensaver-settings-page.png" -format "%[hex:p{$((pw - 3)),$((ph - 3))}]" info:)
    xdotool windowfocus --sync "$page" key Escape 2>/dev/null
    for i in $(seq 50); do shown | grep -qxF "$page" || break; sleep 0.1; done
    left=""
    for i in $(seq 15); do
      import -window root "$GW_TMP/closed.png"
      left=$(convert "$GW_TMP/closed.png" -crop 560x320+420+120 +repage txt:- | grep -ciE "#${page_colour:0:6}( |$)")
      [ "$left" -le 50 ] && break; sleep 0.2
    done
    cp "$GW_TMP/closed.png" "$ARTIFACTS/xscreensaver-settings-page-closed.png"
    gw_check "the closed page leaves nothing in the preview within 3 s ($left pixels of #$page_colour)" \
      test "${left:-99999}" -le 50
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
# A window laid over the saver on screen 0 for 1.5 s and taken away leaves
# nothing of itself behind, nor the black that the server fills what it
# uncovers of xscreensaver's window with (the scene there has no black).
magenta() {  # magenta FILE: pixels of either colour where the window lay
  convert "$1" -crop 200x150+100+100 +repage txt:- | grep -ciE '#(ff00ff|000000)( |$)'
}
if [ -x "$BUILD/tests/gw_x11_host" ]; then
  rm -f "$GW_TMP/over.in"; mkfifo "$GW_TMP/over.in"
  DISPLAY=$DISPLAY.0 "$BUILD/tests/gw_x11_host" 200x150+100+100 ff00ff over <"$GW_TMP/over.in" >"$GW_TMP/over.out" &
  over=$!
  exec {over_fd}>"$GW_TMP/over.in"
  for i in $(seq 50); do [ -s "$GW_TMP/over.out" ] && break; sleep 0.1; done
  sleep 1.5
  import -display "$DISPLAY.0" -window root "$GW_TMP/over.png"
  covered=$(magenta "$GW_TMP/over.png")
  exec {over_fd}>&-
  wait "$over"
  for i in $(seq 15); do
    import -display "$DISPLAY.0" -window root "$GW_TMP/uncovered.png"
    left=$(magenta "$GW_TMP/uncovered.png")
    [ "$left" -eq 0 ] && break; sleep 0.2
  done
  cp "$GW_TMP/uncovered.png" "$ARTIFACTS/xscreensaver-uncovered.png"
  gw_check "a window laid over the saver shows ($covered of 30000 pixels)" test "$covered" -gt 0
  gw_check "taken away, it leaves nothing behind within 3 s ($left pixels)" test "$left" -eq 0
fi
loud=0
for wav in "${wavs[@]}"; do
  level=$(sox "$wav" -n trim 1 4 stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  echo "$(basename "$wav"): peak $level"
  gw_loud "$level" && loud=$((loud + 1))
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
