#!/usr/bin/env bash
# The header of the shipped Gravewaltz.scr: a 64-bit Windows program for
# Windows Vista (6.0) and later, and, in a release build, without symbols
# or debug sections.
#
# pe_check.sh <objdump> <Gravewaltz.scr> <release: 1 or 0>
set -uo pipefail
objdump=$1 scr=$2 release=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

header=$("$objdump" -p "$scr") || { echo "FAIL: $objdump cannot read $scr"; exit 1; }
field() { awk -v k="$1" '$1 == k { print $2; exit }' <<<"$header"; }

[ "$(field Magic)" = 020b ] || fail "not a 64-bit (PE32+) program: magic $(field Magic)"
for pair in MajorSubsystemVersion=6 MinorSubsystemVersion=0 MajorOSystemVersion=6 MinorOSystemVersion=0; do
  name=${pair%=*} want=${pair#*=}
  [ "$(field "$name")" = "$want" ] || fail "$name is $(field "$name"), not $want"
done
if [ "$release" = 1 ]; then
  debug=$("$objdump" -h "$scr" | awk '$2 ~ /^\.debug/ { print $2 }' | tr '\n' ' ')
  [ -z "$debug" ] || fail "debug sections in a release build: $debug"
  symbols=$("$objdump" -t "$scr" 2>/dev/null | grep -c '^\[')
  [ "$symbols" -eq 0 ] || fail "$symbols symbols in a release build"
fi
echo "$(basename "$scr"): $(stat -c %s "$scr") bytes, subsystem $(field MajorSubsystemVersion).$(field MinorSubsystemVersion)"
[ $failures -eq 0 ]
