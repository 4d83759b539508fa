# A session of the real window recorded with VELMORA_RECORD and replayed on
# the headless host: clicks, a right-button press, keys and a wheel notch on
# the title and in the first story scene, then the window closed. The
# replay must reproduce it to the state the session ended in (the
# recording's end check), and the same file with that check changed must
# fail. A game killed mid-scene leaves a recording that replays up to its cut.
source "$(dirname "$0")/common.bash" "$@"

REPLAY="$BUILD_DIR/tests/velmora_replay"
[ -x "$REPLAY" ] || fail "no replay program at $REPLAY"
export VELMORA_RECORD="$WORK/session.vrp"
start_display 1024x768
start_game
wait_window 20
sleep 3.5
click_client 320 250  # 開始: the first scene
sleep 2
for i in 1 2 3; do
  click_client 320 300
  sleep 0.7
done
xdotool key Return
sleep 0.5
xdotool click 4  # the wheel: the page before
sleep 0.5
xdotool click 5
sleep 0.3
xdotool mousedown 3  # the held right button races through the text
sleep 0.8
xdotool mouseup 3
sleep 0.5
click_client 100 400
sleep 0.5
kill -TERM "$GAME_PID"
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
[ -s "$VELMORA_RECORD" ] || fail "no recording was written"
unset VELMORA_RECORD

events=$(zcat "$WORK/session.vrp" | grep -c '^e' || true)
[ "$events" -ge 12 ] || fail "only $events input events recorded"
zcat "$WORK/session.vrp" | grep -q '^e[0-9]* kWheelUp ' || fail "the wheel notch was not recorded"
zcat "$WORK/session.vrp" | grep -q '^e[0-9]* dR1 ' || fail "the right button was not recorded"
zcat "$WORK/session.vrp" | grep -q '^check end ' || fail "the recording has no end check"
note "recorded $events input events, $(stat -c %s "$WORK/session.vrp") bytes"

"$REPLAY" play "$WORK/session.vrp" "$GAME_DIR" >"$WORK/replay.out" 2>&1 ||
  fail "the headless replay does not reproduce the session: $(cat "$WORK/replay.out")"
note "$(cat "$WORK/replay.out")"

# The same recording with another state at its end is not reproduced.
zcat "$WORK/session.vrp" | sed 's/^check end .*/check end 0123456789abcdef/' >"$WORK/changed.vrp"
if "$REPLAY" play "$WORK/changed.vrp" "$GAME_DIR" >"$WORK/changed.out" 2>&1; then
  fail "a recording whose end state was changed replayed as reproduced"
fi
grep -q "0123456789abcdef" "$WORK/changed.out" || fail "the failure does not name the recorded hash: $(cat "$WORK/changed.out")"
note "changed end state: $(cat "$WORK/changed.out")"

# A game that dies (SIGKILL: nothing runs at its end) leaves a recording
# flushed every 2 s of play: refused as cut short, and played up to its cut
# when asked to.
export VELMORA_RECORD="$WORK/killed.vrp"
start_game
wait_window 20
sleep 3.5
click_client 320 250
sleep 4
kill -KILL "$GAME_PID"
wait_exit "$GAME_PID" 10
unset VELMORA_RECORD
[ -s "$WORK/killed.vrp" ] || fail "a game that died left no recording"
if "$REPLAY" play "$WORK/killed.vrp" "$GAME_DIR" >"$WORK/killed.out" 2>&1; then
  fail "a recording cut short replayed as complete"
fi
grep -q "cut short" "$WORK/killed.out" || fail "a cut recording is not refused as cut short: $(cat "$WORK/killed.out")"
"$REPLAY" play "$WORK/killed.vrp" "$GAME_DIR" --partial >"$WORK/partial.out" 2>&1 ||
  fail "the cut recording does not replay up to its cut: $(cat "$WORK/partial.out")"
entries=$(sed -n 's/.*played up to the cut (\([0-9]*\) entries).*/\1/p' "$WORK/partial.out")
[ "${entries:-0}" -gt 100 ] || fail "only ${entries:-no} entries were kept of a game killed after 7 s"
note "killed game: $(cat "$WORK/partial.out")"
