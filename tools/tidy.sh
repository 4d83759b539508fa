#!/usr/bin/env bash
# clang-tidy with the committed .clang-tidy over every committed .cpp file.
# Fails on a bugprone or performance finding, a function over 80 lines or
# one over cognitive complexity 40.
#
#   tools/tidy.sh [FILE...]          (default: git ls-files '*.cpp')
#   tools/tidy.sh --sizes [FILE...]  (default: the .cpp files under src/ and tests/)
#
# --sizes runs only the two size checks (readability-function-size and
# readability-function-cognitive-complexity, limits from .clang-tidy) and
# fails on any finding: the quick gate that keeps every function short.
# TIDY_JOBS sets how many clang-tidy processes run at once (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-tidy >/dev/null || {
  echo "tidy: clang-tidy is not installed (apt-get install clang-tidy)" >&2
  exit 1
}
sizes=0
if [ "${1:-}" = --sizes ]; then
  sizes=1
  shift
fi
BUILD=build-tidy
cmake -S . -B "$BUILD" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The committed files this configuration compiles (the fuzz targets need
# -DVELMORA_FUZZ=ON and clang: tools/tidy.sh FILE with such a build folder).
if [ $# -gt 0 ]; then
  files=("$@")
else
  patterns=('*.cpp')
  [ "$sizes" = 1 ] && patterns=('src/*.cpp' 'tests/*.cpp')
  mapfile -t files < <(git ls-files "${patterns[@]}" | while read -r f; do
    grep -qF "\"file\": \"$PWD/$f\"" "$BUILD/compile_commands.json" && echo "$f"
  done)
fi
# The build may pass g++-only warning options; clang must not stop on them.
args=(-p "$BUILD" --quiet --extra-arg=-Wno-unknown-warning-option)
if [ "$sizes" = 1 ]; then
  size_checks=readability-function-size,readability-function-cognitive-complexity
  args+=(--checks="-*,$size_checks" --warnings-as-errors="$size_checks")
fi
printf '%s\n' "${files[@]}" | xargs -P"${TIDY_JOBS:-$(nproc)}" -n4 clang-tidy "${args[@]}"
