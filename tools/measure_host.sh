#!/usr/bin/env bash
# Measures the real host under Xvfb and prints the numbers (not a test: the
# figures depend on the machine).
#
#   tools/measure_host.sh [GAME_DIR [BENCH_DIR]]   (default: build/game, build/bench)
#
#   start-up   time from exec to the first frame of the logo (window mapped)
#   idle CPU   share of one core (each thread's time on a processor from
#              /proc/PID/task/TID/schedstat, in ns, over 20 s) on the title at
#              rest, on the first story page waiting for its click (music on),
#              and in the first battle's first turn waiting for input (music
#              on); the audio thread's share and the rest, and each thread's
#   memory     peak resident memory (VmHWM) on the title, over the first
#              scene, and into the first battle (music on: the dummy audio
#              driver renders as a sound card would)
#   latency    a picture's time from its repaint request to the display in
#              the game (logo, title, the first fades; the host's present log)
#   present    bench_host_present on the same display, when it is built
set -euo pipefail
cd "$(dirname "$0")/.."
GAME_DIR=$(realpath "${1:-build/game}")
BENCH_DIR=$(realpath -m "${2:-$(dirname "$GAME_DIR")/bench}")
source tests/window/common.bash "$GAME_DIR"
TEST_NAME=measure

# "tid name ns" of every thread of process $1: its time on a processor so
# far, in nanoseconds (schedstat), not in clock ticks.
thread_ns() {
  local t
  for t in /proc/"$1"/task/*; do
    echo "${t##*/} $(tr -c 'A-Za-z0-9\n' _ <"$t/comm" 2>/dev/null) $(awk '{print $1}' "$t/schedstat" 2>/dev/null)"
  done
}
hwm_mb() { awk '/^VmHWM/ {printf "%.1f\n", $2 / 1024}' "/proc/$1/status"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_display 1024x768

# The synth alone beside the game: FluidSynth's own program playing track
# $1 of the game's set with the game's settings (the soundfont, 1024 frames
# a period on SDL's dummy driver, gain 0.5, linear interpolation), paced as
# a sound card would. idle then gives its audio thread's share in the same
# seconds. Without the program (package fluidsynth) no reference is given.
SYNTH_PID=
start_synth() {
  stop_synth
  command -v fluidsynth >/dev/null || return 0
  printf 'interp 1\n' >"$WORK/synth.cfg"
  SDL_AUDIODRIVER=dummy fluidsynth -ni -a sdl2 -z 1024 -r 44100 -g 0.5 -f "$WORK/synth.cfg" \
    /usr/share/sounds/sf2/FluidR3_GM.sf2 "$GAME/mus/vl_$1.mid" >"$WORK/synth.log" 2>&1 &
  SYNTH_PID=$!
  ALL_PIDS+=("$SYNTH_PID")
}
stop_synth() {
  [ -n "$SYNTH_PID" ] && kill "$SYNTH_PID" 2>/dev/null || true
  SYNTH_PID=
}

# Idle CPU of the game over $2 seconds, as "idle CPU <what> over S s: X% of
# one core (audio thread Y%, outside it Z%)", then one line per thread, and
# the paced synth's audio thread when one runs beside it.
idle() {
  local what=$1 secs=$2 s0 s1
  thread_ns "$pid" >"$WORK/ns0"
  [ -n "$SYNTH_PID" ] && thread_ns "$SYNTH_PID" >"$WORK/synth0"
  s0=$(date +%s%N)
  sleep "$secs"
  thread_ns "$pid" >"$WORK/ns1"
  [ -n "$SYNTH_PID" ] && thread_ns "$SYNTH_PID" >"$WORK/synth1"
  s1=$(date +%s%N)
  if [ -n "$SYNTH_PID" ]; then
    awk -v wall=$((s1 - s0)) -v what="$what" '
      NR == FNR { before[$1] = $3; next }
      $2 == "SDLAudioP2" { audio += $3 - before[$1] }
      END { printf "paced synth of the same track beside the game %s: audio thread %.3f%%\n", what, 100 * audio / wall }' \
      "$WORK/synth0" "$WORK/synth1"
  fi
  awk -v wall=$((s1 - s0)) -v what="$what" '
    NR == FNR { before[$1] = $3; next }
    { d = $3 - before[$1]; total += d; t[$2] += d; if ($2 == "SDLAudioP2") audio += d }
    END {
      printf "idle CPU %s over %.1f s: %.3f%% of one core (audio thread %.3f%%, outside it %.3f%%)\n",
        what, wall / 1e9, 100 * total / wall, 100 * audio / wall, 100 * (total - audio) / wall
      for (n in t) printf "  thread %s: %.3f%%\n", n, 100 * t[n] / wall
    }' "$WORK/ns0" "$WORK/ns1"
}

# --- start-up to the first logo frame (the window is shown by the first frame)
t0=$(now_ms)
start_game
pid=$GAME_PID
until xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1; do
  kill -0 "$pid" 2>/dev/null || fail "the game ended during start-up"
  [ $(($(now_ms) - t0)) -lt 20000 ] || fail "no window after 20 s"
  sleep 0.005
done
t1=$(now_ms)
echo "start-up to the first logo frame: $((t1 - t0)) ms"
wait_window 5

# --- the title, idle, pointer resting on the picture
move_client 100 100
sleep 5  # logo (about 3 s) and the first title frames
idle "on the title" 20
echo "VmHWM on the title: $(hwm_mb "$pid") MB"

# --- the first story page with its music: "開始" starts a new game
click_client 322 251
sleep 5         # the fade and the chapter card, then the scene starts its track
start_synth 01  # the same track from about the same moment
sleep 3         # the opening fades and the first page, then its click wait
kill -0 "$pid" 2>/dev/null || fail "the game ended in the story scene"
move_client 380 420
idle "on a story page (music on)" 20
stop_synth
# The right button held races through the scene to its save screen.
xdotool mousedown 3
sleep 30
xdotool mouseup 3
echo "VmHWM over the first scene (music on): $(hwm_mb "$pid") MB"

# --- the first battle's first turn: "はい" on the save screen
move_client 30 210
sleep 0.5
click_client 30 210
start_synth 11  # the first battle's track, from the moment the battle starts its own
sleep 12        # the battle's set-up, its banner and the party's turn
kill -0 "$pid" 2>/dev/null || fail "the game ended on the way into the battle"
move_client 600 460  # at rest on the panel
sleep 1
idle "in a battle turn (music on)" 20
stop_synth
echo "VmHWM into the first battle (music on): $(hwm_mb "$pid") MB"
kill -TERM "$pid"
wait_exit "$pid" 10

# --- a picture from its repaint request to the display, in the game: the
# logo's steps, title frames and the first fades of a new game, from the
# host's present log ("P <on the display> <its request>": the window's own
# surface sent and the server's copy done)
plog=$WORK/present.log
VELMORA_PRESENT_LOG=$plog start_game
pid=$GAME_PID
wait_window 20
sleep 4.5  # the logo, then the title
move_client 322 251
sleep 0.5
click_client 322 251
sleep 3  # the fades of a new game
kill -TERM "$pid"
wait_exit "$pid" 10
awk '$1 == "P" { print $2 - $3 }' "$plog" | sort -n |
  awk '{ v[NR] = $1 } END { if (NR) printf "picture from repaint request to the display, in the game: %.1f us median, %.1f us p90 (%d pictures)\n",
    v[int((NR + 1) / 2)], v[int(NR * 0.9)], NR }'

# --- the real host's repaint on this display
if [ -x "$BENCH_DIR/bench_host_present" ]; then
  "$BENCH_DIR/bench_host_present" --benchmark_min_time=0.3 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '$1 ~ /_median$/ {
      n = $1; sub(/\/real_time/, "", n); sub(/_median$/, "", n); t = $2; u = $3
      if (u == "ns") t /= 1000; else if (u == "ms") t *= 1000; else if (u == "s") t *= 1000000
      printf "present %s: %.1f us (median of 5)\n", n, t }'
fi
