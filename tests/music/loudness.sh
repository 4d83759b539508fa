#!/usr/bin/env bash
# The music's loudness as it is heard: the measure of tools/music-measure.cpp
# on waves of a known loudness and phase, the check of tools/render-music.sh
# on small game folders that break each of its rules, and then the shipped
# music: every render of both sets within 1.5 dB of its set's median in
# stereo, and no sustained passage whose channels cancel.
#
#   tests/music/loudness.sh GAME_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "loudness: $*" >&2; exit 1; }
for tool in fluidsynth sox c++; do command -v "$tool" >/dev/null || fail "$tool is missing (tools/deps.sh --test)"; done

measure=$work/music-measure
c++ -std=c++20 -O2 -I"$root/src" -o "$measure" "$root/tools/music-measure.cpp" "$root/src/platform/Midi.cpp"

# 1. The measure. A 1 kHz sine at -23 dBFS in both channels is -23 LUFS, in
# one channel alone 3 dB less (the standard's own reference points);
# a channel's opposite phase turns the correlation to -1 and leaves the
# loudness as it is; silence in one half of a file does not pull it down.
sox -n -r 44100 -b 16 -c 1 "$work/mono.wav" synth 10 sine 1000 gain -23
sox -M "$work/mono.wav" "$work/mono.wav" "$work/both.wav"
sox -M "$work/mono.wav" "|sox $work/mono.wav -p vol -1" "$work/anti.wav"
sox -n -r 44100 -b 16 -c 1 "$work/none.wav" trim 0 10
sox -M "$work/mono.wav" "$work/none.wav" "$work/left.wav"
sox "$work/both.wav" "$work/gap.wav" pad 0 10
while read -r file want_lufs want_corr; do
  read -r lufs corr _ < <("$measure" --stereo "$work/$file" 0)
  awk -v a="$lufs" -v b="$want_lufs" -v c="$corr" -v d="$want_corr" \
    'BEGIN { exit !((a - b) ^ 2 <= 0.0225 && (c - d) ^ 2 <= 0.0001) }' ||
    fail "$file measures $lufs LUFS, correlation $corr; expected $want_lufs and $want_corr"
done <<'CASES'
both.wav -23.0 1.00
anti.wav -23.0 -1.00
left.wav -26.0 0.00
gap.wav -23.0 1.00
CASES

# 2. The check, on game folders of two tracks (one note held for 8 s):
# alike they pass; an instrument whose stereo samples are out of phase, or
# one track 12 dB softer, fails; so does a battle track whose note comes
# only after 4 s of silence (a loop that falls back into a quiet start),
# while a scene track may start as softly as it likes.
smf() {  # FILE PROGRAM VELOCITY [late] (hex bytes; late: the note from 4 s to 8 s)
  local head="MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0MTrk" setup='\x00\xc0\x'"$2"'\x00\xb0\x07\x64\x00\xb0\x0a\x40'
  if [ "${4:-}" = late ]; then
    printf "$head"'\x00\x00\x00\x19'"$setup"'\x9e\x00\x90\x3c\x'"$3"'\x9e\x00\x80\x3c\x00\x00\xff\x2f\x00' >"$1"
  else
    printf "$head"'\x00\x00\x00\x18'"$setup"'\x00\x90\x3c\x'"$3"'\xbc\x00\x80\x3c\x00\x00\xff\x2f\x00' >"$1"
  fi
}
folder() {  # NAME FIRST SECOND PROGRAM2 VELOCITY2 [late]: the first track the church organ at full velocity
  mkdir -p "$work/$1/mus"
  for set in "" gm; do
    smf "$work/$1/mus/vl_$2$set.mid" 13 7f
    smf "$work/$1/mus/vl_$3$set.mid" "$4" "$5" "${6:-}"
  done
}
folder alike 01 02 13 7f
folder cancels 01 02 32 7f
folder softer 01 02 13 20
folder scenestart 01 02 13 7f late
folder battlestart 11 12 13 7f late
for case in alike:0 cancels:1 softer:1 scenestart:0 battlestart:1; do
  name=${case%:*} want=${case#*:}
  got=0
  "$root/tools/render-music.sh" --check "$work/$name" "$work/$name-renders" >"$work/$name.txt" 2>&1 || got=$?
  [ "$got" = "$want" ] || { cat "$work/$name.txt" >&2; fail "the check of the '$name' folder exits $got, not $want"; }
done
grep -q CANCELS "$work/cancels.txt" || fail "the out-of-phase track is not named"
grep -q LOUDNESS "$work/softer.txt" || fail "the softer track is not named"
grep -q QUIET_START "$work/battlestart.txt" || fail "the battle track's quiet start is not named"

# 3. The shipped music, every track of both sets.
"$root/tools/render-music.sh" --check "$game" "$work/shipped" || fail "the shipped music breaks a rule (above)"
