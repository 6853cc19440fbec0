#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: wine-run.sh <prefix> <program> [args...]
# The prefix (made once, on first use) is the one named, unless WINEPREFIX
# is set already. No add-on (Mono, Gecko) is sought, and Wine keeps quiet.
set -euo pipefail
prefix=$1; shift
export WINEPREFIX=${WINEPREFIX:-$prefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export WINEDEBUG=${WINEDEBUG:--all}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
