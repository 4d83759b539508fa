#!/usr/bin/env bash
# Fails when a committed C++ file is not as clang-format writes it (the style
# is .clang-format at the root). `clang-format -i FILE` mends a file.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || {
  echo "check-format: clang-format is not installed (tools/deps.sh --test installs it)" >&2
  exit 1
}
mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || {
  echo "check-format: no C++ files found by git ls-files" >&2
  exit 1
}
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check-format: the files above are not formatted (clang-format -i FILE)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
