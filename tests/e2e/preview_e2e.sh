#!/usr/bin/env bash
# The preview under a virtual display: it draws into a host window at the
# host's size and ends when the host window is destroyed.
set -u
GW=$1
SHOTS=${2:-}
. "$(dirname "$0")/lib.sh"
gw_display 800x600x24

# A host window of the size of the system's preview area.
xmessage -geometry 200x150+10+10 -title "Host" " " &
host_pid=$!
for _ in $(seq 50); do host=$(xdotool search --name '^Host$' 2>/dev/null | head -n 1); [ -n "$host" ] && break; sleep 0.1; done
gw_check "the host window exists" test -n "$host"

"$GW" /p "$host" &
preview=$!
sleep 1.5
gw_check "the preview runs while its host is there" gw_alive "$preview"
gw_check "the preview maps no GTK, Pango nor SDL_image" gw_maps_lean "$preview"
child=$(xwininfo -children -id "$host" | awk '/"Preview"/ {print $1; exit}')
gw_check "a child window titled Preview sits in the host" test -n "$child"
if [ -n "$child" ]; then
  size=$(xwininfo -id "$child" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  host_size=$(xwininfo -id "$host" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  gw_check "it takes the host's client size ($host_size)" test "$size" = "$host_size"
  import -window "$child" "$GW_TMP/preview.png"
  # The picture is drawn at the top-left corner: its middle is not black.
  colour=$(convert "$GW_TMP/preview.png" -crop 153x115+0+0 -resize 1x1\! -format '%[fx:int(255*(r+g+b)/3)]' info:)
  gw_check "the picture is drawn (mean brightness $colour)" test "$colour" -gt 10
  [ -n "$SHOTS" ] && mkdir -p "$SHOTS" && cp "$GW_TMP/preview.png" "$SHOTS/preview.png"
fi
# Over two seconds of waiting, after its start-up.
share=$(gw_cpu_percent "$preview" 2)
gw_check "waiting costs no CPU (${share:-?} %)" test "${share:-100}" -lt 5

kill "$host_pid"
gw_check "the preview ends with its host" gw_wait_end "$preview" 5

# With no host the preview has nothing to draw into and ends.
timeout 5 "$GW" /p 2>/dev/null; status=$?
gw_check "a preview without a host ends" test "$status" -ne 124

gw_finish
