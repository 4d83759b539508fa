#!/usr/bin/env bash
# Re-records the bot's play-throughs in tests/replays/ after an intended
# change of the stages, the story or the rules, then checks them.
#
#   tools/update-replays.sh [BUILD_DIR]     # default: build
#
# Builds the game and the replay program, says how the present recordings
# fare with it (where the change made them differ), lets the sharing bot play the
# whole game on the CI test's clock (bot-sharing.vrp) and the last battle
# again from its save (bot-last-battle.vrp), replays each new file twice
# (both replays must reproduce every state check), and only then moves them
# into tests/replays/ and lists the files that changed, to review and commit.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j8 --target velmora_replay content >/dev/null
TOOL="$BUILD/tests/velmora_replay"
GAME="$BUILD/game"
OUT=$(mktemp -d "${TMPDIR:-/tmp}/velmora-replays.XXXXXX")
trap 'rm -rf "$OUT"' EXIT

# How the recordings now in the tree fare with this game (what the change did to them).
for f in tests/replays/*.vrp; do
  [ -e "$f" ] || continue
  "$TOOL" play "$f" "$GAME" 2>&1 | sed 's/^/  before: /' || true
done
"$TOOL" record-bot "$GAME" "$OUT/bot-sharing.vrp" "$OUT/bot-last-battle.vrp"
for f in "$OUT"/*.vrp; do
  for round in 1 2; do
    "$TOOL" play "$f" "$GAME" >/dev/null || {
      echo "update-replays: the new recording $(basename "$f") does not replay (round $round): nothing was changed" >&2
      exit 1
    }
  done
done
mkdir -p tests/replays
changed=()
for f in "$OUT"/*.vrp; do
  name=$(basename "$f")
  # gzip stamps no time (the files are written with gzopen), so equal plays give equal bytes.
  if ! cmp -s "$f" "tests/replays/$name"; then
    cp "$f" "tests/replays/$name"
    changed+=("tests/replays/$name")
  fi
done
if [ ${#changed[@]} -eq 0 ]; then
  echo "update-replays: the recordings are unchanged"
else
  echo "update-replays: changed (review, then commit; a new file needs cmake to be run again):"
  for f in "${changed[@]}"; do echo "  $f ($(stat -c %s "$f") bytes)"; done
fi
