#!/usr/bin/env bash
# with-monitors.sh "WxH WxH ..." COMMAND...: runs COMMAND under an X server
# of its own whose RandR reports one monitor of each size, side by side from
# the left, the first one primary. It is Xorg with the dummy video driver:
# unlike monitors added to an Xvfb screen, SDL sees its outputs as displays.
# The server picks a free display number and never resets. Xorg needs root
# (or a wrapper that lets a user start it); where it cannot start, the exit
# status is 77.
#
# with-monitors.sh --layout "WxH ..." lays the monitors of the server in
# DISPLAY out anew: the sizes given, the other outputs switched off. A
# size may be any the server lacks (a mode is made for it).
set -euo pipefail

# layout "WxH ...": one output for each size, from x = 0 rightwards.
layout() {
  local sizes=($1) x=0 i=0 size
  for size in "${sizes[@]}"; do
    local out=DUMMY$i w=${size%x*} h=${size#*x}
    if ! xrandr --addmode "$out" "$size" 2>/dev/null; then
      # A mode of the size asked for, under the size's own name.
      xrandr --newmode "$size" $(gtf "$w" "$h" 60 | awk '/Modeline/ { $1 = ""; $2 = ""; print }') 2>/dev/null || true
      xrandr --addmode "$out" "$size" || return 1
    fi
    xrandr --output "$out" --mode "$size" --pos "${x}x0" || return 1
    [ $i -eq 0 ] && xrandr --output "$out" --primary
    x=$((x + w)); i=$((i + 1))
  done
  local out
  for out in $(xrandr | awk '/^DUMMY[0-9]+ connected/ { print $1 }'); do
    [ "${out#DUMMY}" -ge $i ] && xrandr --output "$out" --off
  done
  return 0
}

if [ "${1:-}" = "--layout" ]; then layout "$2" || exit 1; exit 0; fi
[ $# -ge 2 ] || { echo "usage: $0 \"WxH ...\" command... | $0 --layout \"WxH ...\"" >&2; exit 2; }
sizes=$1; shift
for tool in Xorg xrandr gtf; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 77; }
done
[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] || { echo "$0: no dummy video driver" >&2; exit 77; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/gw-monitors-XXXXXX")
mkdir "$dir/conf.d"
# Room for a row of large monitors; the outputs get their modes below.
cat >"$dir/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 512000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 8192 2400
  EndSubSection
EndSection
CONF
mkfifo "$dir/displayfd"
# -sharevts -novtswitch: the server stays off the machine's consoles.
Xorg -config "$dir/xorg.conf" -configdir "$dir/conf.d" -displayfd 3 -noreset -nolisten tcp \
  -sharevts -novtswitch -logfile "$dir/Xorg.log" 3>"$dir/displayfd" >"$dir/Xorg.out" 2>&1 &
xorg=$!
trap 'kill "$xorg" 2>/dev/null || true; wait "$xorg" 2>/dev/null || true; rm -rf "$dir"' EXIT
number=""
read -r number <"$dir/displayfd" || true
if [ -z "$number" ]; then
  echo "$0: Xorg with the dummy driver did not start:" >&2
  tail -5 "$dir/Xorg.out" "$dir/Xorg.log" >&2 2>/dev/null || true
  exit 77
fi
export DISPLAY=:$number
if ! layout "$sizes"; then
  echo "$0: the server's outputs cannot be given the monitors $sizes" >&2
  exit 77
fi
status=0
"$@" || status=$?
exit $status
