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
seed music_host "$shared"/testdata/midi/*.mid "$game"/mus/*.mid
seed wave_host "$game"/snd/*.wav
# Waves whose few bytes claim gigabytes: WAVE at the very start with no RIFF
# header (72 bytes, once 2.8 GB mapped by the real host), a RIFF of a huge
# length, a RIFF form that is not WAVE; each a PCM fmt chunk, then a data
# chunk claiming 2756461651 bytes.
wfmt=666d742010000000010001002256000044ac0000020010006461746153444ca4
wpad=000000000000000000000000000000000000000000000000000000000000000000000000
for t in wave_host media; do
  hex $t claims-gigabytes-no-riff 57415645$wfmt$wpad
  hex $t claims-gigabytes-riff-huge 52494646ffffffff57415645$wfmt$wpad
  hex $t claims-gigabytes-not-wave 52494646ffffffff41564920$wfmt$wpad
done

# Recordings: the bot's (one short, gzip), a hand-made plain one.
seed replay "$(dirname "$0")"/../replays/bot-last-battle.vrp
mkdir -p "$out/replay" "$out/options" "$out/folders"
printf 'velmora-replay 1\nclock 0\ntick 0\nfile save -\nbegin\nt5\nm10,20\nk0 battle 00000000000000ff\nend\n' >"$out/replay/plain"
# Options: what the game writes, with comments, spaces and bad values.
printf '# Velmora options\nWindowScale=2\nRewind=1\nEndTurn=2\nMusicVolume=40\nLanguage=en\n' >"$out/options/written"
printf '  TextSpeed = 9 \r\n;x\nClassic=1\nAutoSpeed=-1\nLanguage=fr\n' >"$out/options/odd"
# Folder facts: own, another's, open to all; homes set and unset.
hex folders own 030000000000c0410000000d2f686f6d652f706c617965720000
hex folders other 03e9030000ff41000001042f746d7000050f2f686f6d652f700a2f72756e2f757365722f30
hex folders none 0000000000000000000000000000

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
# Waves small enough to mutate: 16-bit mono at 8 kHz, 8-bit stereo at
# 22 kHz, and IEEE float stereo at 44.1 kHz (the shipped ones are larger).
riff() {  # fmt body (hex), data (hex)
  local fmt=$1 dat=$2
  le32() { printf '%02x%02x%02x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
  printf '52494646%s57415645666d7420%s%s64617461%s%s' "$(le32 $((4 + 8 + ${#fmt} / 2 + 8 + ${#dat} / 2)))" \
    "$(le32 $((${#fmt} / 2)))" "$fmt" "$(le32 $((${#dat} / 2)))" "$dat"
}
hex wave_host mono16 "$(riff 01000100401f0000803e000002001000 00010002ff7f0080)"
hex wave_host stereo8 "$(riff 010002002256000044ac000002000800 80ff007f8080ff00)"
hex wave_host float32 "$(riff 0300020044ac000020620500080020000000 0000803f000080bf0000000000000000)"
