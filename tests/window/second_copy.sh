# One copy at a time: while the game runs, a second start exits at once with
# code 1 and opens no window; once the first has gone (even killed), the
# game starts again.
source "$(dirname "$0")/common.bash" "$@"

start_display 1024x768
start_game
first=$GAME_PID
wait_window 20

# Reference: a start that ends at once for another reason (no display, its
# own lock), timed the same way. A refusal takes about as long, on an idle
# machine as on a busy one. Three of each, in turns: the quickest refusal is
# held to the slowest reference, so one start the machine delayed does not
# decide.
mkdir -m 700 "$WORK/run-ref"
ms_now() { echo $(($(date +%s%N) / 1000000)); }
ref_ms=0
ms=
for attempt in 1 2 3; do
  t0=$(ms_now)
  ref=$(
    unset DISPLAY
    export XDG_RUNTIME_DIR="$WORK/run-ref" VELMORA_LOCK_DIR="$WORK/run-ref"
    start_game >/dev/null
    echo "$GAME_PID"
  )
  ALL_PIDS+=("$ref")
  wait_exit "$ref" 10
  took=$(($(ms_now) - t0))
  [ "$took" -gt "$ref_ms" ] && ref_ms=$took
  [ "$EXIT_CODE" = 2 ] || fail "without a display the game exited with $EXIT_CODE, not 2"

  t0=$(ms_now)
  start_game
  wait_exit "$GAME_PID" 5
  took=$(($(ms_now) - t0))
  [ -z "$ms" ] || [ "$took" -lt "$ms" ] && ms=$took
  [ "$EXIT_CODE" = 1 ] || fail "second copy exited with $EXIT_CODE, not 1"
done
note "second copy refused in $ms ms at the quickest; a start without a display ended in $ref_ms ms at the slowest"
[ "$ms" -lt $((2 * ref_ms + 250)) ] || fail "second copy took $ms ms to give up (a start without a display: $ref_ms ms)"
count=$(xdotool search --name '^Velmora$' 2>/dev/null | wc -l)
[ "$count" = 1 ] || fail "$count game windows exist, expected 1"
kill -0 "$first" 2>/dev/null || fail "the first copy died"

# The window system's close request (here SIGTERM, which SDL turns into a
# quit) ends the first copy normally: exit code 0 and its configuration file.
kill -TERM "$first"
wait_exit "$first" 10
[ "$EXIT_CODE" = 0 ] || fail "first copy exited with $EXIT_CODE after a close request"
[ "$(stat -c %s "$GAME/data/mpgo00.ask" 2>/dev/null)" = 4 ] || fail "no 4-byte configuration file after closing"

# The lock went with the process: a new copy starts. A copy that is killed
# outright does not keep the lock either.
start_game
third=$GAME_PID
wait_window 20
kill -KILL "$third"
wait_exit "$third" 5
start_game
fourth=$GAME_PID
wait_window 20
kill -0 "$fourth" 2>/dev/null || fail "no game starts after a killed copy"
kill -TERM "$fourth"
wait_exit "$fourth" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
note "ok"
