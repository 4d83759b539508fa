#!/usr/bin/env bash
# Seed corpora of the fuzz targets, from the built game's own content and
# the shared test files (BMP suite, MIDI collection).
#
#   tests/fuzz/seeds.sh GAME_DIR SHARED_DIR OUT_DIR
#
# Makes OUT_DIR/<target>/ for every target; files too large to mutate
# quickly are left out.
set -euo pipefail
game=$1 shared=$2 out=$3
mkdir -p "$out"
seed() {  # target, files...
  local t=$1
  shift
  mkdir -p "$out/$t"
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    [ "$(stat -c %s "$f")" -le 65536 ] || continue
    cp "$f" "$out/$t/$(basename "$(dirname "$f")")_$(basename "$f")"
  done
}
hex() {  # target, name, hex bytes
  mkdir -p "$out/$1"
  printf "$(printf '%s' "$3" | sed 's/../\\x&/g')" >"$out/$1/$2"
}

seed script "$game"/sx/*.sx
seed map "$game"/data/*.aik
seed terrain "$game"/data/*.drm
seed deploy "$game"/data/*.hzk
seed bmp "$shared"/testdata/bmpsuite/{g,q,b}/*.bmp "$game"/lc/*.lc
seed media "$shared"/testdata/midi/*.mid "$game"/mus/*.mid "$game"/snd/*.wav

# Settings: the defaults, every field at its other value, short and empty files.
hex config defaults 00020101
hex config others 01010000
hex config gm 00010101
hex config short 01
: >"$out/config/empty"
# Saves: a scene and a battle to follow, a short file, an empty one.
member=1e0214020a0208010201 # HpMax..DefenceGrowth, SkillCount, Level
party=$(for i in 0 1 2 3 4 5 6 7; do printf '%s00' "$member"; done)
hex save scene "02000100$party"
hex save battle "01010201$party"
hex save short "020001"
: >"$out/save/empty"
