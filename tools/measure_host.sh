#!/usr/bin/env bash
# Measures the real host under Xvfb and prints the numbers (not a test: the
# figures depend on the machine).
#
#   tools/measure_host.sh [GAME_DIR]      (default: build/game)
#
#   start-up   time from exec to the first frame of the logo (window mapped)
#   idle CPU   share of one core the title uses over 10 s (utime+stime)
#   memory     VmRSS on the title, and during the first story scene with its
#              music playing (FluidSynth with dynamic sample loading)
set -euo pipefail
cd "$(dirname "$0")/.."
GAME_DIR=$(realpath "${1:-build/game}")
source tests/window/common.bash "$GAME_DIR"
TEST_NAME=measure

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_display 1024x768
HZ=$(getconf CLK_TCK)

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
c0=$(cpu_ticks "$pid")
s0=$(now_ms)
sleep 10
c1=$(cpu_ticks "$pid")
s1=$(now_ms)
awk -v c=$((c1 - c0)) -v hz="$HZ" -v ms=$((s1 - s0)) \
  'BEGIN { printf "idle CPU on the title over %.1f s: %.2f%% of one core\n", ms / 1000, 100 * c / hz / (ms / 1000) }'
echo "VmRSS on the title: $(($(rss_kb "$pid") / 1024)) MB"

# --- a story scene with music: "開始" starts a new game
click_client 322 251
max=0
for i in $(seq 16); do
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "the game ended in the story scene"
  r=$(rss_kb "$pid")
  [ "$r" -gt "$max" ] && max=$r
done
echo "VmRSS in the first story scene (music playing): $((max / 1024)) MB (peak over 8 s)"
kill -TERM "$pid"
wait_exit "$pid" 10
