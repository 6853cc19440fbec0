#!/usr/bin/env bash
# check-style.sh [BUILD_DIR]: the layout of every C++ file against the
# project's .clang-format, and clang-tidy (.clang-tidy) on the portable
# core with the compile commands of BUILD_DIR (by default build/). Prints
# what differs and fails if anything does.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0
git ls-files '*.cpp' '*.h' | xargs clang-format-16 --dry-run -Werror || status=1
core=$(git ls-files startup scene music settings components contract | grep '\.cpp$')
[ -f "$build/compile_commands.json" ] || { echo "$0: no $build/compile_commands.json: build first" >&2; exit 1; }
printf '%s\n' $core | xargs -P "$(nproc)" -n 1 clang-tidy-16 -p "$build" --quiet >"$build/clang-tidy.log" 2>&1 ||
  { grep -E ': (warning|error):' "$build/clang-tidy.log" || true; status=1; }
[ $status -eq 0 ] && echo "style: clang-format and clang-tidy are clean"
exit $status
