#!/usr/bin/env bash
# Renders every music track of both sets with FluidR3 GM and compares them.
#
#   tools/render-music.sh [GAME_DIR [OUT_DIR]]     (defaults: build/game, a temporary folder)
#
# Each file is rendered played twice back to back, the way the game loops it
# (one synth, no reset between the passes but the file's own). Per track it
# prints the loop length, the RMS loudness of each set (the first pass, mono),
# the correlation of the two sets' renders (samples, and band envelopes), the
# loudest part of a render (peak), and the loop seam: the level step where the
# file's end meets its start beside the median step at the track's bar lines.
# Needs fluidsynth, sox and a C++ compiler (tools/deps.sh --test).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
game=${1:-$here/../build/game}
out=${2:-$(mktemp -d)}
sf2=${VELMORA_SOUNDFONT:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
mkdir -p "$out"
for tool in fluidsynth sox c++; do
  command -v "$tool" >/dev/null || { echo "render-music: $tool is missing" >&2; exit 1; }
done
[ -f "$sf2" ] || { echo "render-music: no soundfont at $sf2" >&2; exit 1; }
ls "$game"/mus/vl_*gm.mid >/dev/null 2>&1 || { echo "render-music: no music in $game/mus" >&2; exit 1; }

measure=$out/music-measure
[ "$measure" -nt "$here/music-measure.cpp" ] || c++ -std=c++20 -O2 -o "$measure" "$here/music-measure.cpp"

render() {  # MID WAV: the file twice, at the game's gain
  fluidsynth -ni -q -g 0.5 -r 44100 -o player.reset-synth=0 -F "$2" "$sf2" "$1" "$1" >/dev/null 2>&1
}

# Render in parallel (two jobs per track), then measure in order.
pids=()
for gm in "$game"/mus/vl_*gm.mid; do
  n=$(basename "$gm" gm.mid); n=${n#vl_}
  render "$game/mus/vl_$n.mid" "$out/gs_$n.wav" & pids+=($!)
  render "$gm" "$out/gm_$n.wav" & pids+=($!)
  while [ "$(jobs -rp | wc -l)" -ge 6 ]; do sleep 0.2; done
done
for p in "${pids[@]}"; do wait "$p"; done

peak() { sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}'; }
printf '%-5s %6s %8s %8s %6s %6s %7s %7s %8s %8s %6s\n' track loop_s rms_gs rms_gm corr env_cor pk_gs pk_gm seam_gs seam_gm bars
all=()
for gm in "$game"/mus/vl_*gm.mid; do
  n=$(basename "$gm" gm.mid); n=${n#vl_}
  read -r loop rgs rgm corr env sgs sgm bars gap < <("$measure" "$out/gs_$n.wav" "$out/gm_$n.wav" "$game/mus/vl_$n.mid" "$gm")
  printf '%-5s %6s %8s %8s %6s %6s %7s %7s %8s %8s %6s\n' "$n" "$loop" "$rgs" "$rgm" "$corr" "$env" \
    "$(peak "$out/gs_$n.wav")" "$(peak "$out/gm_$n.wav")" "$sgs" "$sgm" "$bars"
  all+=("$rgs" "$rgm")
  [ "${gap%.*}" -gt 20 ] 2>/dev/null && echo "  (the second pass of $n starts $gap ms late)"
done
printf '%s\n' "${all[@]}" | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "loudness spread over both sets: %.1f dB (%s to %s dB)\n", hi - lo, lo, hi}'
echo "renders in $out"
