#!/usr/bin/env bash
# Renders every music track of both sets with FluidR3 GM and compares them.
#
#   tools/render-music.sh [--check] [GAME_DIR [OUT_DIR]]   (defaults: build/game, a temporary folder)
#
# Each file is rendered played twice back to back, the way the game loops it
# (one synth, no reset between the passes but the file's own). Per track it
# prints the loop length, the RMS loudness of each set (the first pass, mono),
# the correlation of the two sets' renders (samples, and band envelopes), the
# loudest part of a render (peak), and the loop seam: the level step where the
# file's end meets its start beside the median step at the track's bar lines.
# Then the loudness as the game plays it, in stereo: the integrated loudness
# (LUFS, EBU R128) of each set's first pass, its distance from the median of
# its set, the left/right correlation and its lowest value over the track's
# sustained 3 s windows (a part out of phase between the channels cancels on
# a mono speaker and sounds wide and loud in stereo), and the loudness of its
# first 3 s. With --check it exits 1 when a track is more than 1.5 dB from
# its set's median, a sustained window's correlation is below 0, or a battle
# track (11 and up) starts more than 5 dB under itself: the game restarts
# the file at its end, so a quiet intro drops the fight at every loop.
# Needs fluidsynth, sox and a C++ compiler (tools/deps.sh --test).
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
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
src=$here/../src
if ! [ "$measure" -nt "$here/music-measure.cpp" ] || ! [ "$measure" -nt "$src/platform/Midi.cpp" ] ||
  ! [ "$measure" -nt "$src/platform/Midi.h" ]; then
  c++ -std=c++20 -O2 -I"$src" -o "$measure" "$here/music-measure.cpp" "$src/platform/Midi.cpp"
fi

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
heard=$out/heard.txt
: >"$heard"
for gm in "$game"/mus/vl_*gm.mid; do
  n=$(basename "$gm" gm.mid); n=${n#vl_}
  read -r loop rgs rgm corr env sgs sgm bars gap < <("$measure" "$out/gs_$n.wav" "$out/gm_$n.wav" "$game/mus/vl_$n.mid" "$gm")
  printf '%-5s %6s %8s %8s %6s %6s %7s %7s %8s %8s %6s\n' "$n" "$loop" "$rgs" "$rgm" "$corr" "$env" \
    "$(peak "$out/gs_$n.wav")" "$(peak "$out/gm_$n.wav")" "$sgs" "$sgm" "$bars"
  all+=("$rgs" "$rgm")
  for set in gs gm; do
    echo "$set $n $("$measure" --stereo "$out/${set}_$n.wav" "$loop")" >>"$heard"
  done
  [ "${gap%.*}" -gt 20 ] 2>/dev/null && echo "  (the second pass of $n starts $gap ms late)"
done
printf '%s\n' "${all[@]}" | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "mono RMS spread over both sets: %.1f dB (%s to %s dB)\n", hi - lo, lo, hi}'

# Stereo, as heard: every render of a set against the set's median.
echo
awk -v check="$check" '
  { set[NR] = $1; track[NR] = $2; lufs[NR] = $3; corr[NR] = $4; cmin[NR] = $5; start[NR] = $7; v[$1] = v[$1] " " $3 }
  END {
    for (s in v) {
      k = split(substr(v[s], 2), x, " ")
      for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (x[j] + 0 < x[i] + 0) { t = x[i]; x[i] = x[j]; x[j] = t }
      med[s] = k % 2 ? x[(k + 1) / 2] : (x[k / 2] + x[k / 2 + 1]) / 2
    }
    printf "%-5s %-4s %7s %7s %7s %8s %7s\n", "track", "set", "lufs", "from_med", "lr_corr", "corr_min", "start"
    bad = 0
    for (i = 1; i <= NR; i++) {
      d = lufs[i] - med[set[i]]
      flag = ""
      if (d > 1.5 || d < -1.5) { flag = flag " LOUDNESS"; bad = 1 }
      if (cmin[i] < 0) { flag = flag " CANCELS"; bad = 1 }
      if (track[i] + 0 >= 11 && start[i] < lufs[i] - 5) { flag = flag " QUIET_START"; bad = 1 }
      printf "%-5s %-4s %7.1f %+8.1f %7.2f %8.2f %7.1f%s\n", track[i], set[i] == "gs" ? "88" : "gm", lufs[i], d, corr[i], cmin[i], start[i], flag
    }
    for (s in med) {
      lo = 1e9; hi = -1e9
      for (i = 1; i <= NR; i++) if (set[i] == s) { d = lufs[i] - med[s]; if (d < lo) lo = d; if (hi < d) hi = d }
      printf "%s set: median %.1f LUFS, every track from %+.1f to %+.1f dB of it\n", s == "gs" ? "88Pro" : "GM", med[s], lo, hi
    }
    exit check && bad
  }' "$heard"
echo "renders in $out"
