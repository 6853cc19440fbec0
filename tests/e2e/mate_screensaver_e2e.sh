#!/usr/bin/env bash
# Gravewaltz under MATE's screen saver, from the tree unpacked from the
# package (package_e2e leaves it in BUILD/package/root): the daemon finds
# the package's entry in its list of themes and runs the hack full screen in
# its own window; the preferences' preview runs it in the small preview
# window; both end it again.
#
# mate-screensaver runs hacks only from its own folder and xscreensaver's
# (/usr/libexec/xscreensaver), where the package puts a link to the
# program: unless the package is installed, a mount namespace puts a link
# to the unpacked program there (root only; skipped otherwise).
set -u
BUILD=$(cd "$1" && pwd)
mkdir -p "$2"
ARTIFACTS=$(cd "$2" && pwd)
. "$(dirname "$0")/lib.sh"
ROOT=$BUILD/package/root
skip() { echo "skipped: $*"; exit 77; }
[ -x "$ROOT/usr/bin/gravewaltz" ] || skip "no unpacked package (package_e2e makes it)"
for tool in mate-screensaver mate-screensaver-command mate-screensaver-preferences dbus-run-session gsettings \
            xwininfo; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
hacks=/usr/libexec/xscreensaver
in_place=()
if [ ! -e "$hacks/gravewaltz" ]; then
  [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null || skip "no mount namespace, and the package is not installed"
  mkdir "$GW_TMP/hacks"
  ln -s "$ROOT/usr/bin/gravewaltz" "$GW_TMP/hacks/gravewaltz"
  in_place=(unshare -m sh -c 'mount --bind "$0" '"$hacks"' && exec "$@"' "$GW_TMP/hacks")
fi

gw_display 1024x768x24
# A MATE session's environment; its settings in a key file of the test's.
export XDG_CURRENT_DESKTOP=MATE HOME=$GW_TMP/home GSETTINGS_BACKEND=keyfile
export XDG_DATA_DIRS=$ROOT/usr/share:/usr/share PATH=$ROOT/usr/bin:/usr/bin:/bin
mkdir -p "$HOME"
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-gravewaltz']"
gsettings set org.mate.screensaver lock-enabled false

# The daemon on a session bus of its own, which the commands then use.
"${in_place[@]}" dbus-run-session -- sh -c \
  'echo "$DBUS_SESSION_BUS_ADDRESS" >"$0/bus"; echo $$ >"$0/daemon.pid"; exec mate-screensaver --no-daemon --debug' \
  "$GW_TMP" >"$GW_TMP/daemon.log" 2>&1 &
session=$!
for i in $(seq 100); do [ -s "$GW_TMP/daemon.pid" ] && [ -s "$GW_TMP/bus" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(cat "$GW_TMP/bus")
export DBUS_SESSION_BUS_ADDRESS
daemon=$(cat "$GW_TMP/daemon.pid")
for i in $(seq 100); do mate-screensaver-command --query >/dev/null 2>&1 && break; sleep 0.1; done

# hack_of PID: the hack that the process runs, once it runs one.
hack_of() { pgrep -P "$1" -x gravewaltz | head -n 1; }
wait_hack() {
  local i
  for i in $(seq 150); do HACK=$(hack_of "$1"); [ -n "$HACK" ] && return 0; sleep 0.1; done
  return 1
}
night() { convert "$1" -crop "$2" +repage -fx 'b>g+0.1' -format '%[fx:int(100*mean)]' info:; }
window_of() { tr '\0' '\n' <"/proc/$1/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p'; }

# ---- the daemon ------------------------------------------------------------------
mate-screensaver-command --activate >/dev/null 2>&1
gw_check "the daemon runs a hack" wait_hack "$daemon"
gw_check "it found the package's entry among its themes" grep -q "Setting command for job: 'gravewaltz --root'" "$GW_TMP/daemon.log"
if [ -n "$HACK" ]; then
  gw_check "the hack is the package's program" test "$(readlink -f "/proc/$HACK/exe")" = "$ROOT/usr/bin/gravewaltz"
  gw_check "in the window the daemon gives it (XSCREENSAVER_WINDOW $(window_of "$HACK"))" test -n "$(window_of "$HACK")"
  scene() { import -window root "$GW_TMP/daemon.png" && [ "$(night "$GW_TMP/daemon.png" 1024x768+0+0)" -ge 30 ]; }
  for i in $(seq 100); do scene && break; sleep 0.1; done
  cp "$GW_TMP/daemon.png" "$ARTIFACTS/mate-screensaver.png"
  gw_check "the screen shows the scene ($(night "$GW_TMP/daemon.png" 1024x768+0+0)% night sky)" \
    test "$(night "$GW_TMP/daemon.png" 1024x768+0+0)" -ge 30
  mate-screensaver-command --deactivate >/dev/null 2>&1
  gw_check "deactivating ends the hack" gw_wait_end "$HACK" 10
fi

# ---- the preferences' list and preview -------------------------------------------
rm -f "$XDG_RUNTIME_DIR"/gravewaltz-music-*  # the full-screen hack's
"${in_place[@]}" mate-screensaver-preferences >"$GW_TMP/preferences.log" 2>&1 &
preferences=$!
preview=
for i in $(seq 150); do preview=$(hack_of "$preferences"); [ -n "$preview" ] && break; sleep 0.1; done
gw_check "the preferences preview the theme chosen from their list" test -n "$preview"
if [ -n "$preview" ]; then
  pane=$(window_of "$preview")
  size=$(xwininfo -id "$pane" 2>/dev/null | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}')
  gw_check "in the preview window, smaller than the screen ($size)" test -n "$size" -a "${size%x*}" -lt 1024
  eval "$(xwininfo -id "$pane" | awk '/Absolute upper-left X/ {print "px=" $4} /Absolute upper-left Y/ {print "py=" $4}')"
  pane_scene() { import -window root "$GW_TMP/preferences.png" && [ "$(night "$GW_TMP/preferences.png" "$size+$px+$py")" -ge 30 ]; }
  for i in $(seq 100); do pane_scene && break; sleep 0.1; done
  cp "$GW_TMP/preferences.png" "$ARTIFACTS/mate-screensaver-preferences.png"
  gw_check "the preview shows the scene ($(night "$GW_TMP/preferences.png" "$size+$px+$py")% night sky)" \
    test "$(night "$GW_TMP/preferences.png" "$size+$px+$py")" -ge 30
  gw_check "the preview plays no music (no music lock)" \
    test -z "$(ls "$XDG_RUNTIME_DIR" | grep '^gravewaltz-music-')"
fi
# Closed as a user closes them (Escape): they stop the preview's hack.
prefs_window=
for i in $(seq 100); do
  prefs_window=$(xdotool search --onlyvisible --pid "$preferences" --name 'Screensaver Preferences' 2>/dev/null | head -n 1)
  [ -n "$prefs_window" ] && break; sleep 0.1
done
[ -n "$prefs_window" ] && xdotool windowfocus --sync "$prefs_window" key Escape
gw_check "Escape closes the preferences" gw_wait_end "$preferences" 10
kill "$preferences" 2>/dev/null
wait "$preferences" 2>/dev/null
if [ -n "$preview" ]; then
  gw_check "closing the preferences ends the preview" gw_wait_end "$preview" 10
  kill "$preview" 2>/dev/null
fi

mate-screensaver-command --exit >/dev/null 2>&1
gw_wait_end "$daemon" 5 || kill "$daemon" 2>/dev/null
wait "$session" 2>/dev/null
gw_finish
