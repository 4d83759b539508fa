#!/usr/bin/env bash
# clang-tidy with the committed .clang-tidy over every committed .cpp file.
# Fails on a bugprone or performance finding; long functions are reported
# without failing.
#
#   tools/tidy.sh [FILE...]      (default: git ls-files '*.cpp')
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-tidy >/dev/null || {
  echo "tidy: clang-tidy is not installed (apt-get install clang-tidy)" >&2
  exit 1
}
BUILD=build-tidy
cmake -S . -B "$BUILD" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
# The committed files this configuration compiles (the fuzz targets need
# -DVELMORA_FUZZ=ON and clang: tools/tidy.sh FILE with such a build folder).
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' | while read -r f; do
    grep -qF "\"file\": \"$PWD/$f\"" "$BUILD/compile_commands.json" && echo "$f"
  done)
fi
printf '%s\n' "${files[@]}" | xargs -P"$(nproc)" -n4 clang-tidy -p "$BUILD" --quiet
