#!/usr/bin/env bash
# Peak memory over long play in the real host (music on, dummy audio driver)
# under Xvfb: CYCLES times the title, the settings screen and back, a new
# game, the first scene raced to its save screen, "はい", the first battle's
# first turn, and back to the title from the battle menu. Prints VmHWM and
# VmRSS after each cycle (a measure, not a test: run by hand or by
# tools/bench.sh with VELMORA_BENCH_CYCLES).
#
#   bench/host_cycles.sh [CYCLES [GAME_DIR]]     (default: 25, build/game)
#
# SHOTS=dir keeps a screenshot of each step of the first cycle there;
# TRACE=file writes VmRSS and VmHWM there every 0.1 s, with each step's name.
set -euo pipefail
cd "$(dirname "$0")/.."
CYCLES=${1:-25}
GAME_DIR=$(realpath "${2:-build/game}")
source tests/window/common.bash "$GAME_DIR"
TEST_NAME=cycles

kb() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/status"; }
mb() { awk -v v="$1" 'BEGIN { printf "%.1f", v / 1024 }'; }
key() {
  xdotool key "$@"
  sleep 0.4
}
shot() {
  [ -z "${TRACE:-}" ] || echo "step $cycle $1" >>"$TRACE"
  [ -z "${SHOTS:-}" ] || [ "$cycle" != 1 ] || shot_client "$SHOTS/$1.png"
}

start_display 1024x768
[ -z "${SHOTS:-}" ] || mkdir -p "$SHOTS"
start_game
pid=$GAME_PID
wait_window 20
move_client 600 20 # the focus follows the pointer (no window manager)
sleep 4.5          # the logo, then the title
if [ -n "${TRACE:-}" ]; then
  : >"$TRACE"
  while kill -0 "$pid" 2>/dev/null; do
    echo "$(kb "$pid" VmRSS) $(kb "$pid" VmHWM)" >>"$TRACE" 2>/dev/null || true
    sleep 0.1
  done &
fi
echo "title before the first cycle: VmHWM $(mb "$(kb "$pid" VmHWM)") MB, VmRSS $(mb "$(kb "$pid" VmRSS)") MB"
peak10=0
for cycle in $(seq "$CYCLES"); do
  kill -0 "$pid" 2>/dev/null || fail "the game ended in cycle $cycle"
  # The settings screen and back: its last item (RETURN) is above its first.
  key Down Down Down
  key Return
  sleep 1
  shot settings
  key Up
  key Return
  sleep 1.5
  # A new game: the first scene raced to its save screen.
  key Down
  key Return
  sleep 6
  shot page
  xdotool keydown Control_L
  sleep 30
  xdotool keyup Control_L
  sleep 1
  shot save
  key Down
  key Return
  sleep 12 # the battle's set-up, its banner and the party's turn
  shot battle
  # Back to the title: the battle menu's last item, then "はい".
  key Escape
  sleep 0.5
  shot menu
  key Up
  key Return
  sleep 0.5
  shot question
  key Down
  key Return
  sleep 4
  shot title
  hwm=$(kb "$pid" VmHWM)
  [ "$cycle" != 10 ] || peak10=$hwm
  echo "cycle $cycle: VmHWM $(mb "$hwm") MB, VmRSS $(mb "$(kb "$pid" VmRSS)") MB"
done
echo "VmHWM over $CYCLES cycles (music on): $(mb "$(kb "$pid" VmHWM)") MB"
[ "$peak10" = 0 ] || echo "VmHWM by cycle 10: $(mb "$peak10") MB"
kill -TERM "$pid"
wait_exit "$pid" 10
