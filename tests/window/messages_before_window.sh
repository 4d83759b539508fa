# Failures that come before the game's window, said in the window itself on
# a display without the X server's core fonts (where the system's own box
# cannot be drawn): the window is shown for the game's own box.
#   - a lock file of another user: the box names the file, the game ends
#     with exit code 1 once it is answered
#   - the whole picture folder missing: the box names the picture, and the
#     game ends with exit code 1, not as if it had been played
source "$(dirname "$0")/common.bash" "$@"

PARCHMENT='#E9DDBB'
box_on() { gt "$(colour_fraction "$1" 220 200 200 20 "$PARCHMENT")" 0.5; }

# Waits for the window and the box in it, answers it with Enter and checks
# the exit code and the stderr line ($1: what the line names).
expect_box_then_exit() {
  local i shown=
  wait_window 20
  for i in $(seq 60); do
    shot_client "$WORK/box.png"
    if box_on "$WORK/box.png"; then
      shown=1
      break
    fi
    sleep 0.25
  done
  [ -n "$shown" ] || fail "no box in the window for: $1"
  move_client 600 20
  sleep 0.2
  xdotool key Return
  wait_exit "$GAME_PID" 10
  [ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE after: $1"
  grep -q "$1" "$WORK/game.err" || fail "stderr does not name $1: $(cat "$WORK/game.err")"
}

start_display 1024x768
cp -r "$GAME" "$WORK/pristine"

# ---- a lock file that is not the player's (only root can make one here)
if [ "$(id -u)" = 0 ]; then
  : >"$VELMORA_LOCK_DIR/zt_kelpi.lock"
  chown 60602:60602 "$VELMORA_LOCK_DIR/zt_kelpi.lock"
  : >"$WORK/game.err"
  start_game
  expect_box_then_exit "zt_kelpi.lock"
  rm -f "$VELMORA_LOCK_DIR/zt_kelpi.lock"
  note "lock of another user: said in the window"
else
  note "skipped the lock case: making another user's file needs root"
fi

# ---- no picture folder at all
rm -rf "$GAME"
cp -r "$WORK/pristine" "$GAME"
rm -rf "$GAME/lc"
: >"$WORK/game.err"
start_game
expect_box_then_exit "lc"
note "missing picture folder: said in the window"
