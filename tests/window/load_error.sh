# A picture that cannot be loaded: its message is shown in a box that can be
# dismissed without a window manager (and printed on stderr), the game goes
# on and tries again, and a close request then ends it normally.
source "$(dirname "$0")/common.bash" "$@"

start_display 1024x768
rm -f "$GAME/lc/title.lc"
start_game
wait_window 20

# The message box: a second top-level window with the game's caption.
# (xdotool's search does not list it: it carries no window class.)
box_window() {
  local id
  for id in $(xwininfo -root -children | awk '$2 == "\"Velmora\":" {print $1}'); do
    [ "$((id))" != "$WIN" ] && { echo "$id"; return 0; }
  done
  return 1
}
wait_box() {
  local i
  for i in $(seq 100); do
    BOX=$(box_window) && return 0
    sleep 0.1
  done
  fail "no message box within 10 s"
}
# Clicks the box's only button (centred near its bottom edge).
dismiss_box() {
  local info x y w h
  info=$(xwininfo -id "$BOX")
  x=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
  y=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
  w=$(echo "$info" | awk '/^ *Width:/ {print $2}')
  h=$(echo "$info" | awk '/^ *Height:/ {print $2}')
  xdotool mousemove $((x + w / 2)) $((y + h - 28)) click 1
  local i
  for i in $(seq 50); do
    box_window >/dev/null || return 0
    sleep 0.1
  done
  fail "the message box did not close on its button"
}

wait_box
grep -q 'title.lc' "$WORK/game.err" || fail "the load error was not printed on stderr"
note "box shown: $(grep -m1 title.lc "$WORK/game.err")"
dismiss_box
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after the message box"

# The title is tried again after the logo: the same message once more.
wait_box
[ "$(grep -c 'title.lc' "$WORK/game.err")" -ge 2 ] || fail "the second attempt printed nothing"
# A close request while the box is up ends the game once the box is answered.
kill -TERM "$GAME_PID"
dismiss_box
wait_exit "$GAME_PID" 15
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after a close request"
[ "$(stat -c %s "$GAME/data/mpgo00.ask" 2>/dev/null)" = 4 ] || fail "no 4-byte configuration file"
note "ok"
