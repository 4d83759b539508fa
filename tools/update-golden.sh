#!/usr/bin/env bash
# Rewrites the golden frames (tests/golden/*.png) from what the game draws
# now, after an intended change to the drawing, the content or the screens
# the frames are taken on:
#
#   tools/update-golden.sh                  (build folder: build)
#   VELMORA_GOLDEN_BUILD=build-x tools/update-golden.sh
#
# Builds the tests and the game folder, runs the GoldenFrames tests with
# VELMORA_UPDATE_GOLDEN=1 (a frame that differs from its PNG, or has none,
# is written; an unchanged one is left as it is), removes the PNGs of tests
# that no longer exist, then runs the tests twice through ctest to show the
# new frames come out the same run after run. Exits non-zero when a test
# cannot reach its screen or a frame does not reproduce; review the changed
# PNGs (listed at the end) and commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${VELMORA_GOLDEN_BUILD:-build}
JOBS=${VELMORA_JOBS:-6}
GOLDEN=tests/golden
FILTER='GoldenFrames.*'

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
# The tests write into the source folder the build was configured from.
configured=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$BUILD/CMakeCache.txt")
if [ "$(cd "$configured" && pwd -P)" != "$(pwd -P)" ]; then
  echo "$BUILD was configured from $configured, not $ROOT" >&2
  exit 1
fi
cmake --build "$BUILD" -j"$JOBS" --target velmora_tests >/dev/null
TESTS="$BUILD/tests/velmora_tests"

mapfile -t names < <("$TESTS" --gtest_list_tests --gtest_filter="$FILTER" | sed -n 's/^  \([A-Za-z0-9_]*\).*/\1/p')
if [ ${#names[@]} -eq 0 ]; then
  echo "no golden frame tests in $TESTS" >&2
  exit 1
fi

mkdir -p "$GOLDEN"
echo "== writing the frames that changed"
VELMORA_UPDATE_GOLDEN=1 "$TESTS" --gtest_filter="$FILTER" --gtest_brief=1

# One PNG per test: every test has written its frame (none was skipped), and
# no frame is left over from a test that is gone.
for n in "${names[@]}"; do
  [ -f "$GOLDEN/$n.png" ] || { echo "GoldenFrames.$n wrote no $GOLDEN/$n.png (skipped? built without libpng?)" >&2; exit 1; }
done
for f in "$GOLDEN"/*.png; do
  n=$(basename "$f" .png)
  printf '%s\n' "${names[@]}" | grep -qx "$n" || { echo "removing $f (no such test)"; rm -f "$f"; }
done

for run in 1 2; do
  echo "== checking the frames reproduce (run $run of 2)"
  if ! ctest --test-dir "$BUILD" -R '^GoldenFrames\.' -j"$JOBS" --output-on-failure >/dev/null; then
    ctest --test-dir "$BUILD" -R '^GoldenFrames\.' --output-on-failure | tail -40 >&2
    echo "the frames do not come out the same on a second run" >&2
    exit 1
  fi
done

echo "== golden frames up to date; changed files:"
git status --short -- "$GOLDEN" || true
du -ch "$GOLDEN"/*.png | tail -1
