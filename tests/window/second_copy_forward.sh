# A second start brings the running copy forward: under a window manager,
# with another window over the game's, a second copy exits 1 and the first
# copy's window comes back on top (its picture shows again where the other
# window covered it).
source "$(dirname "$0")/common.bash" "$@"

for tool in twm xmessage; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/deps.sh --test installs it)"
done

start_display 1024x768
# Windows placed where they ask, or anywhere, never by hand; no title bars.
printf '%s\n' 'NoTitle' 'RandomPlacement' 'UsePPosition "on"' >"$WORK/twmrc"
twm -display "$DISPLAY" -f "$WORK/twmrc" >"$WORK/twm.log" 2>&1 &
ALL_PIDS+=($!)
sleep 0.5

start_game
first=$GAME_PID
wait_window 20
sleep 2  # the logo, then the title

# The share of the game's client area that the covering window's colour fills.
covered() {
  shot "$WORK/screen.png"
  colour_fraction "$WORK/screen.png" "$WIN_X" "$WIN_Y" 640 480 '#00FF00'
}
xmessage -geometry "${SCREEN_W}x${SCREEN_H}+0+0" -bg '#00FF00' -fg '#00FF00' ' ' >/dev/null 2>&1 &
ALL_PIDS+=($!)
read_geometry
until_covered() {
  local i
  for i in $(seq 50); do
    gt "$(covered)" 0.9 && return 0
    sleep 0.1
  done
  return 1
}
until_covered || fail "the other window does not cover the game ($(covered))"
# Nothing but the second start brings the game forward.
sleep 1
gt "$(covered)" 0.9 || fail "the game came forward by itself"

start_game
wait_exit "$GAME_PID" 5
[ "$EXIT_CODE" = 1 ] || fail "second copy exited with $EXIT_CODE, not 1"
for i in $(seq 50); do
  f=$(covered)
  gt 0.05 "$f" && break
  sleep 0.1
done
gt 0.05 "$f" || fail "the first copy's window did not come forward ($f of it still covered)"
kill -0 "$first" 2>/dev/null || fail "the first copy died"
note "second copy exited 1; the first's window came forward"

kill -TERM "$first"
wait_exit "$first" 10
[ "$EXIT_CODE" = 0 ] || fail "first copy exited with $EXIT_CODE after a close request"
note "ok"
