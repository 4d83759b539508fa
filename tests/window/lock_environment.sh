# One copy per user, however it was started: a copy started with
# XDG_RUNTIME_DIR and one started without it meet the same lock, and
# exactly one of them runs (both orders). This test alone uses the game's
# real per-user lock, not a test folder of its own; runs of it on the same
# machine take turns.
source "$(dirname "$0")/common.bash" "$@"

exec 9>"/tmp/velmora-lock-environment-$(id -u).guard"
flock -w 240 9 || fail "another run of this test held the machine's lock for 4 minutes"
unset VELMORA_LOCK_DIR
start_display 1024x768

for order in with-first without-first; do
  runtime=$WORK/run
  if [ "$order" = with-first ]; then export XDG_RUNTIME_DIR=$runtime; else unset XDG_RUNTIME_DIR; fi
  start_game
  first=$GAME_PID
  sleep 1
  if [ -s "$WORK/exit.$first" ] && [ "$(cat "$WORK/exit.$first")" = 1 ]; then
    note "skipped: another copy of the game runs for this user (its lock is taken)"
    exit 0
  fi
  wait_window 20
  if [ "$order" = with-first ]; then unset XDG_RUNTIME_DIR; else export XDG_RUNTIME_DIR=$runtime; fi
  start_game
  second=$GAME_PID
  wait_exit "$second" 5
  [ "$EXIT_CODE" = 1 ] || fail "$order: the second copy exited with $EXIT_CODE, not 1"
  count=$(xdotool search --name '^Velmora$' 2>/dev/null | wc -l)
  [ "$count" = 1 ] || fail "$order: $count game windows exist, expected 1"
  kill -TERM "$first"
  wait_exit "$first" 10
  [ "$EXIT_CODE" = 0 ] || fail "$order: the first copy exited with $EXIT_CODE"
done
export XDG_RUNTIME_DIR=$WORK/run
note "ok"
