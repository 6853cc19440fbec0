#!/usr/bin/env bash
# The setup program Gravewaltz-Setup-<version>.exe under Wine, in a fresh
# prefix of its own and on a virtual X display of its own:
#   - a silent install puts the saver into the system folder and the pack
#     into C:\Corvantis\Gravewaltz\, and registers the uninstaller;
#   - the installed saver shows the scene ("/s") and the dialog ("/c");
#   - a second silent install, while the saver runs, closes it and leaves
#     one copy of everything;
#   - a silent uninstall takes every file and the entry away and keeps the
#     user's settings; with /REMOVESETTINGS they go too.
# Screenshots go to the artifacts folder.
#
# installer_e2e.sh <setup.exe> <Gravewaltz.scr> <wine_probe.exe> <pack folder> <version> <artifacts>
set -uo pipefail

setup=$1 scr=$2 probe=$3 pack=$4 version=$5 artifacts=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wait.sh"
mkdir -p "$artifacts"

for tool in wine wineboot wineserver Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
if [ ! -f "$setup" ]; then
  echo "SKIP: no setup program at $setup (makensis and the asset pack are needed to build it)"
  exit 77
fi

# Run the rest on a display of our own.
if [ -z "${GW_INSTALLER_E2E_ON_DISPLAY:-}" ]; then
  export GW_INSTALLER_E2E_ON_DISPLAY=1
  exec "$here/../../tools/with-display.sh" "$here/$(basename "$0")" "$@"
fi

# A fresh prefix, whatever WINEPREFIX the caller set.
work=$(mktemp -d "${TMPDIR:-/tmp}/gw-installer-XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
export GRAVEWALTZ_MESSAGE_BOX=stderr
log="$artifacts/installer_e2e.log"
: >"$log"
trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

drive_c="$WINEPREFIX/drive_c"
assets="$drive_c/Corvantis/Gravewaltz"
system64="$drive_c/windows/system32"
uninstaller="Uninstall Gravewaltz.exe"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Gravewaltz'
settings_key='HKCU\Software\VB and VBA Program Settings\Spookreel\Settings'
title="Gravewaltz - a Halloween screen saver by the Gravewaltz developers"

# Runs a Windows program and waits for every program of the prefix to end
# (an uninstaller goes on in a copy of itself after its first process ends).
wine_wait() {
  local status=0
  wine "$@" >>"$log" 2>&1 || status=$?
  timeout 120 wineserver -w
  return $status
}
# reg_value KEY NAME: the value's data, or nothing when it is not there.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v k="$2" 'tolower($1) == tolower(k) && $2 ~ /^REG_/ { $1 = ""; $2 = ""; sub(/^  /, ""); print; exit }'
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
key_missing() { ! key_exists "$1"; }
# Waits up to $2 seconds for a visible window named $1; 0 when it is there.
window_within() {
  local name=$1 limit=$2 waited=0
  until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do
    sleep 0.2; waited=$((waited + 1))
    [ $waited -ge $((limit * 5)) ] && return 1
  done
  return 0
}
screen_mean() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }

# The files a good installation holds: the pack, the uninstaller, the saver
# and nothing else (no staging folder, no leftover of an older saver).
installed_as_built() {
  local good=0
  [ -d "$assets" ] || { echo "  no folder C:\\Corvantis\\Gravewaltz"; return 1; }
  diff -rq -x "$uninstaller" "$pack" "$assets" >&2 || { echo "  the installed pack differs from the built one"; good=1; }
  [ -f "$assets/$uninstaller" ] || { echo "  no uninstaller in C:\\Corvantis\\Gravewaltz"; good=1; }
  local others
  others=$(cd "$drive_c/Corvantis" && ls -A | grep -vx Gravewaltz)
  [ -z "$others" ] || { echo "  also in C:\\Corvantis: $others"; good=1; }
  cmp -s "$scr" "$system64/Gravewaltz.scr" || { echo "  system32\\Gravewaltz.scr is not the built saver"; good=1; }
  others=$(cd "$system64" && ls -A | grep -i '^gravewaltz' | grep -vx Gravewaltz.scr)
  [ -z "$others" ] || { echo "  also in system32: $others"; good=1; }
  return $good
}
nothing_installed() {
  local good=0
  [ ! -e "$drive_c/Corvantis" ] || { echo "  left behind: $(cd "$drive_c" && find Corvantis | head -5 | tr '\n' ' ')"; good=1; }
  [ -z "$(cd "$system64" && ls -A | grep -i '^gravewaltz')" ] || { echo "  left behind in system32: $(cd "$system64" && ls -A | grep -i '^gravewaltz')"; good=1; }
  ! key_exists "$uninstall_key" || { echo "  the uninstall entry is still there"; good=1; }
  return $good
}
# The entry in "Apps and features": name, version, publisher, icon, size,
# and the uninstaller's command lines.
entry_complete() {
  local good=0 name want got
  for pair in "DisplayName=Gravewaltz" "DisplayVersion=$version" "Publisher=Gravewaltz developers" \
              'DisplayIcon=C:\windows\System32\Gravewaltz.scr,0' \
              "UninstallString=\"C:\\Corvantis\\Gravewaltz\\$uninstaller\"" \
              "QuietUninstallString=\"C:\\Corvantis\\Gravewaltz\\$uninstaller\" /S"; do
    name=${pair%%=*} want=${pair#*=}
    got=$(reg_value "$uninstall_key" "$name")
    [ "${got,,}" = "${want,,}" ] || { echo "  $name is '$got', not '$want'"; good=1; }
  done
  # EstimatedSize in KiB: the pack and the saver, about what they take.
  local size=$(( $(reg_value "$uninstall_key" EstimatedSize) ))
  local built=$(( ($(du -sb "$pack" | cut -f1) + $(stat -c %s "$scr")) / 1024 ))
  [ $size -ge $((built * 9 / 10)) ] && [ $size -le $((built * 11 / 10)) ] ||
    { echo "  EstimatedSize is $size KiB, the files take $built KiB"; good=1; }
  return $good
}
entries_named_gravewaltz() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | tr -d '\r' | grep -ci 'gravewaltz'
}

started=$(date +%s)
wineboot -i >>"$log" 2>&1
wineserver -w
echo "fresh Wine prefix: $(( $(date +%s) - started )) s"

# ---- a silent install ---------------------------------------------------------------
wine_wait "$setup" /S
status=$?
check "the silent install ended with 0 (it ended with $status)" [ $status -eq 0 ]
pictures=$(find "$assets" -maxdepth 1 -name '*.bmp' 2>/dev/null | wc -l)
tunes=$(find "$assets" -maxdepth 1 -name '*.mid' 2>/dev/null | wc -l)
check "C:\\Corvantis\\Gravewaltz holds 97 pictures and 7 tunes ($pictures and $tunes)" [ "$pictures" -eq 97 -a "$tunes" -eq 7 ]
check "the saver, the pack and the uninstaller are in place, as built" installed_as_built
check "the entry in Apps and features is complete" entry_complete

# ---- the installed saver ------------------------------------------------------------
wine 'C:\windows\system32\Gravewaltz.scr' /s >>"$log" 2>&1 &
saver=$!
if window_within '^Preview$' 30; then
  # The scene is drawn once the pictures are read: wait for colour.
  mean=0
  for _ in $(seq 40); do
    sleep 0.5
    import -window root "$artifacts/installer_scene.png"
    mean=$(screen_mean "$artifacts/installer_scene.png")
    awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' && break
  done
  check "the installed saver shows the scene (mean $mean, installer_scene.png)" awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }'
else
  fail "the installed saver's window did not show"
fi
check "the installed saver runs" kill -0 "$saver"

# A second install while the saver runs closes it, and replaces everything.
wine_wait "$setup" /S
status=$?
check "a silent install over it, while the saver ran, ended with 0 (it ended with $status)" [ $status -eq 0 ]
check "the install closed the running saver" ended_within "$saver" 10
kill "$saver" 2>/dev/null
check "installing twice leaves one copy of everything" installed_as_built
entries=$(entries_named_gravewaltz)
check "installing twice leaves one uninstall entry ($entries)" [ "$entries" -eq 1 ]

# ---- the installed dialog ----------------------------------------------------------------
# (A settings value of the user's first: the uninstall below keeps it.)
wine reg add "$settings_key" /v Message /d "Kept across an uninstall" /f >>"$log" 2>&1
wine 'C:\windows\system32\Gravewaltz.scr' /c >>"$log" 2>&1 &
dialog=$!
if window_within "^$title\$" 30; then
  sleep 1
  import -window root "$artifacts/installer_dialog_full.png"
  convert "$artifacts/installer_dialog_full.png" -trim +repage "$artifacts/installer_dialog.png" 2>/dev/null
  read -r ox oy < <(wine "$probe" center "$title" "&OK" 2>>"$log" | tr -d '\r')
  check "the installed saver shows its dialog (installer_dialog.png)" [ -n "${ox:-}" ]
else
  fail "the installed saver's dialog did not show"
fi

# ---- silent uninstalls ------------------------------------------------------------------------
# The first one while the dialog is open: it closes the dialog first.
wine_wait "C:\\Corvantis\\Gravewaltz\\$uninstaller" /S
status=$?
check "the uninstall closed the open dialog" ended_within "$dialog" 1
kill "$dialog" 2>/dev/null
check "the silent uninstall ended with 0 (it ended with $status)" [ $status -eq 0 ]
check "the uninstall took every file and the entry away" nothing_installed
kept=$(reg_value "$settings_key" Message)
check "the uninstall kept the settings (Message is '$kept')" [ "$kept" = "Kept across an uninstall" ]

wine_wait "$setup" /S
wine_wait "C:\\Corvantis\\Gravewaltz\\$uninstaller" /S /REMOVESETTINGS
status=$?
check "a silent uninstall with /REMOVESETTINGS ended with 0 (it ended with $status)" [ $status -eq 0 ]
check "it took every file and the entry away" nothing_installed
check "it removed the settings" key_missing 'HKCU\Software\VB and VBA Program Settings\Spookreel'

echo "Installer run: $(( $(date +%s) - started )) s, screenshots in $artifacts"
[ $failures -eq 0 ] || { echo "$failures check(s) failed; Wine's output is in $log"; exit 1; }
