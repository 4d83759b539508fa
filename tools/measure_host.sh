#!/usr/bin/env bash
# Measures the real host under Xvfb and prints the numbers (not a test: the
# figures depend on the machine).
#
#   tools/measure_host.sh [GAME_DIR [BENCH_DIR]]   (default: build/game, build/bench)
#
#   start-up   time from exec to the first frame of the logo (window mapped)
#   idle CPU   share of one core (utime+stime over 10 s) on the title at rest,
#              on the first story page waiting for its click (music on), and
#              in the first battle's first turn waiting for input (music on);
#              the audio thread's share of each beside it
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

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
thread_ticks() {  # the ticks of the process's threads named $2
  local t sum=0
  for t in /proc/"$1"/task/*; do
    [ "$(cat "$t/comm" 2>/dev/null)" = "$2" ] && sum=$((sum + $(awk '{print $14 + $15}' "$t/stat")))
  done
  echo "$sum"
}
hwm_mb() { awk '/^VmHWM/ {printf "%.1f\n", $2 / 1024}' "/proc/$1/status"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_display 1024x768
HZ=$(getconf CLK_TCK)

# Idle CPU of the game over $2 seconds, as "<what>: X% of one core (audio Y%)".
idle() {
  local what=$1 secs=$2 c0 a0 s0 c1 a1 s1
  c0=$(cpu_ticks "$pid")
  a0=$(thread_ticks "$pid" SDLAudioP2)
  s0=$(now_ms)
  sleep "$secs"
  c1=$(cpu_ticks "$pid")
  a1=$(thread_ticks "$pid" SDLAudioP2)
  s1=$(now_ms)
  awk -v c=$((c1 - c0)) -v a=$((a1 - a0)) -v hz="$HZ" -v ms=$((s1 - s0)) -v what="$what" \
    'BEGIN { s = ms / 1000; printf "idle CPU %s over %.1f s: %.2f%% of one core (audio thread %.2f%%)\n", what, s, 100 * c / hz / s, 100 * a / hz / s }'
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
idle "on the title" 10
echo "VmHWM on the title: $(hwm_mb "$pid") MB"

# --- the first story page with its music: "開始" starts a new game
click_client 322 251
sleep 8  # the opening fades and the first page, then its click wait
kill -0 "$pid" 2>/dev/null || fail "the game ended in the story scene"
move_client 380 420
idle "on a story page (music on)" 10
# The right button held races through the scene to its save screen.
xdotool mousedown 3
sleep 30
xdotool mouseup 3
echo "VmHWM over the first scene (music on): $(hwm_mb "$pid") MB"

# --- the first battle's first turn: "はい" on the save screen
move_client 30 210
sleep 0.5
click_client 30 210
sleep 12  # the battle's set-up, its banner and the party's turn
kill -0 "$pid" 2>/dev/null || fail "the game ended on the way into the battle"
move_client 600 460  # at rest on the panel
sleep 1
idle "in a battle turn (music on)" 10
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
