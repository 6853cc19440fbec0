#!/usr/bin/env bash
# The setup program Gravewaltz-Setup-<version>.exe under Wine, in a fresh
# prefix of its own and on a virtual X display of its own:
#   - a silent install puts the saver into the system folder and the pack
#     into C:\Corvantis\Gravewaltz\, and registers the uninstaller;
#   - the installed saver shows the scene ("/s") and the dialog ("/c");
#   - a second silent install, while the saver runs, closes it and leaves
#     one copy of everything;
#   - a silent uninstall takes every file and the entry away and keeps the
#     user's settings; with /REMOVESETTINGS they go too;
#   - the setup program, the saver and the uninstaller carry the full icon
#     and the one publisher's name;
#   - the user's screen saver: an update keeps Gravewaltz chosen, an
#     uninstall (with its pages or silent) forgets it, and keeps another
#     one chosen;
#   - with the pages: the welcome and finish pages, whose box makes
#     Gravewaltz the screen saver, and the uninstaller's pages.
# Screenshots go to the artifacts folder.
#
# installer_e2e.sh <setup.exe> <Gravewaltz.scr> <wine_probe.exe> <pack folder> <version> <publisher> <artifacts>
set -uo pipefail

setup=$1 scr=$2 probe=$3 pack=$4 version=$5 publisher=$6 artifacts=$7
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

# The pack the installer takes from the built drive C: its pictures and
# tunes (the Linux player's own files beside them stay out).
pack_files() { (cd "$pack" && ls -A | grep -E '\.(bmp|mid)$' | LC_ALL=C sort); }

# The files a good installation holds: the pack, the uninstaller, the saver
# and nothing else (no staging folder, no leftover of an older saver).
installed_as_built() {
  local good=0
  [ -d "$assets" ] || { echo "  no folder C:\\Corvantis\\Gravewaltz"; return 1; }
  local name
  [ "$(cd "$assets" && ls -A | grep -vx "$uninstaller" | LC_ALL=C sort)" = "$(pack_files)" ] ||
    { echo "  the installed pack holds other files than the built one"; good=1; }
  for name in $(pack_files); do
    cmp -s "$pack/$name" "$assets/$name" || { echo "  $name differs from the built one"; good=1; }
  done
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
  for pair in "DisplayName=Gravewaltz" "DisplayVersion=$version" "Publisher=$publisher" \
              'DisplayIcon=C:\windows\System32\Gravewaltz.scr,0' \
              "UninstallString=\"C:\\Corvantis\\Gravewaltz\\$uninstaller\"" \
              "QuietUninstallString=\"C:\\Corvantis\\Gravewaltz\\$uninstaller\" /S"; do
    name=${pair%%=*} want=${pair#*=}
    got=$(reg_value "$uninstall_key" "$name")
    [ "${got,,}" = "${want,,}" ] || { echo "  $name is '$got', not '$want'"; good=1; }
  done
  # EstimatedSize in KiB: the pack and the saver, about what they take.
  local size=$(( $(reg_value "$uninstall_key" EstimatedSize) ))
  local built
  built=$({ pack_files | sed "s|^|$pack/|"; echo "$scr"; } | xargs -d '\n' stat -c %s | awk '{ n += $1 } END { print int(n / 1024) }')
  [ $size -ge $((built * 9 / 10)) ] && [ $size -le $((built * 11 / 10)) ] ||
    { echo "  EstimatedSize is $size KiB, the files take $built KiB"; good=1; }
  return $good
}
# The images of a program's icon, as Windows finds them, one "SIZE BITS
# png|bitmap" a line, sorted.
icon_images() { wine "$probe" icons "$1" 2>>"$log" | tr -d '\r' | sed -n 's/^icon //p' | sort -n; }
full_icon="$(printf '%s\n' '16 32 bitmap' '24 32 bitmap' '32 32 bitmap' '48 32 bitmap' '64 32 bitmap' '64 8 bitmap' '256 32 png')"
has_full_icon() {
  local got
  got=$(icon_images "$1")
  [ "$got" = "$full_icon" ] || { echo "  its icon holds: $(echo $got | tr '\n' ' ')"; return 1; }
}
version_field() { wine "$probe" version "$1" "$2" 2>>"$log" | tr -d '\r'; }
desktop_key='HKCU\Control Panel\Desktop'
screen_saver() { reg_value "$desktop_key" SCRNSAVE.EXE; }
choose_screen_saver() { wine reg add "$desktop_key" /v SCRNSAVE.EXE /d "$1" /f >>"$log" 2>&1; }
# Waits up to 30 s for a control with the text $2 in the window titled $1
# and presses it; 0 when it was there.
press() {
  local x y
  read -r x y < <(wine "$probe" center "$1" "$2" 2>>"$log" | tr -d '\r') || true
  for _ in 1 2; do
    [ -n "${x:-}" ] && break
    read -r x y < <(wine "$probe" center "$1" "$2" 2>>"$log" | tr -d '\r') || true
  done
  [ -n "${x:-}" ] || { echo "  no button '$2' in '$1'"; return 1; }
  xdotool mousemove "$x" "$y" click 1
}
# A screenshot of the one window on the screen, cut to it, as $1 in the artifacts.
shoot_window() {
  import -window root "$artifacts/$1.full.png"
  convert "$artifacts/$1.full.png" -trim +repage "$artifacts/$1" 2>/dev/null
  rm -f "$artifacts/$1.full.png"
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
for program in "$setup" "$system64/Gravewaltz.scr" "$assets/$uninstaller"; do
  check "$(basename "$program") carries the icon in 16, 24, 32, 48, 64 and 256 (PNG) pixels" has_full_icon "$program"
done
for program in "$setup" "$system64/Gravewaltz.scr"; do
  company=$(version_field "$program" CompanyName)
  check "$(basename "$program")'s version resource names the publisher ('$company')" [ "$company" = "$publisher" ]
done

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

# A second install while the saver runs closes it, and replaces everything;
# Gravewaltz stays the user's screen saver (as Windows may write its name).
ours='C:\WINDOWS\system32\GRAVEWALTZ.SCR'
choose_screen_saver "$ours"
wine_wait "$setup" /S
status=$?
check "a silent install over it, while the saver ran, ended with 0 (it ended with $status)" [ $status -eq 0 ]
check "the install closed the running saver" ended_within "$saver" 10
kill "$saver" 2>/dev/null
check "installing twice leaves one copy of everything" installed_as_built
entries=$(entries_named_gravewaltz)
check "installing twice leaves one uninstall entry ($entries)" [ "$entries" -eq 1 ]
chosen=$(screen_saver)
check "an update keeps Gravewaltz the screen saver (SCRNSAVE.EXE is '$chosen')" [ "$chosen" = "$ours" ]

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
chosen=$(screen_saver)
check "the uninstall forgot Gravewaltz as the screen saver (SCRNSAVE.EXE is '$chosen')" [ -z "$chosen" ]

wine_wait "$setup" /S
other='C:\windows\system32\scrnsave.scr'
choose_screen_saver "$other"
wine_wait "C:\\Corvantis\\Gravewaltz\\$uninstaller" /S /REMOVESETTINGS
status=$?
check "a silent uninstall with /REMOVESETTINGS ended with 0 (it ended with $status)" [ $status -eq 0 ]
check "it took every file and the entry away" nothing_installed
check "it removed the settings" key_missing 'HKCU\Software\VB and VBA Program Settings\Spookreel'
chosen=$(screen_saver)
check "it kept another screen saver chosen (SCRNSAVE.EXE is '$chosen')" [ "$chosen" = "$other" ]

# ---- with the pages ----------------------------------------------------------------------------
# Welcome, license, files, finish: its box (ticked) makes Gravewaltz the
# screen saver. Then the uninstaller's pages take it away again.
# (A page's title is the setup's name and the page's caption; the probe
# finds it by its beginning. Once a page's button is there, the page is
# drawn a moment later.)
pages_done=0
wine "$setup" >>"$log" 2>&1 &
if wine "$probe" center "Gravewaltz Setup*" "&Next >" >/dev/null 2>>"$log"; then
  sleep 1
  shoot_window installer_welcome.png
  if press "Gravewaltz Setup*" "&Next >" && press "Gravewaltz Setup*" "I &Agree" &&
     wine "$probe" center "Gravewaltz Setup*" "&Finish" >/dev/null 2>>"$log"; then
    sleep 1
    shoot_window installer_finish.png
    press "Gravewaltz Setup*" "&Finish" && pages_done=1
  fi
fi
# (A setup that stopped on a page is ended, not waited for.)
[ $pages_done -eq 1 ] || { fail "the setup's pages did not come to their end"; wineserver -k; }
timeout 120 wineserver -w
check "the install with its pages put everything in place" installed_as_built
chosen=$(screen_saver)
check "its finish page made Gravewaltz the screen saver (SCRNSAVE.EXE is '$chosen')" \
  [ "${chosen,,}" = 'c:\windows\system32\gravewaltz.scr' ]
pages_done=0
wine "C:\\Corvantis\\Gravewaltz\\$uninstaller" >>"$log" 2>&1 &
if wine "$probe" center "Gravewaltz Uninstall*" "&Uninstall" >/dev/null 2>>"$log"; then
  sleep 1
  shoot_window uninstaller_page.png
  press "Gravewaltz Uninstall*" "&Uninstall" && press "Gravewaltz Uninstall*" "&Close" && pages_done=1
fi
[ $pages_done -eq 1 ] || { fail "the uninstaller's pages did not come to their end"; wineserver -k; }
timeout 120 wineserver -w
check "the uninstall with its pages took every file and the entry away" nothing_installed
chosen=$(screen_saver)
check "and forgot Gravewaltz as the screen saver (SCRNSAVE.EXE is '$chosen')" [ -z "$chosen" ]

echo "Installer run: $(( $(date +%s) - started )) s, screenshots in $artifacts"
[ $failures -eq 0 ] || { echo "$failures check(s) failed; Wine's output is in $log"; exit 1; }
