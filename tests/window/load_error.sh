# The game's messages in a real window, on a display without the X server's
# core fonts (which the system's own message box needs): while the window is
# up a message is drawn inside it (parchment panel, OK button), the game
# waits for it, and a click on OK, Enter, Space or Escape answers it.
#   - a start-up error before the window exists: on stderr (or the system's
#     box where there is one), and the game ends
#   - a missing title picture: the box, answered by a click; the title is
#     tried again; a close request while the box is up ends the game once
#     the box is answered (by Enter)
#   - a failed save ("かけんがな"), answered by Space; the game goes on
#   - an unusable save ("ひらけんがな"), answered by Escape; back to the title
# Every message is printed on stderr as well.
source "$(dirname "$0")/common.bash" "$@"

PARCHMENT='#E9DDBB' # the panel
GOLD='#E8A33D'      # the OK button at rest

# Is the box on the client-area screenshot $1? (Parchment covers most of the
# screen's centre, where the box's text and button leave room for it.)
box_on() { gt "$(colour_fraction "$1" 220 200 200 20 "$PARCHMENT")" 0.5; }

wait_box() {
  local i
  for i in $(seq 60); do
    shot_client "$WORK/box.png"
    box_on "$WORK/box.png" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended instead of showing its message ($1)"
    sleep 0.25
  done
  fail "no message box in the window within 15 s ($1)"
}

wait_no_box() {
  local i
  for i in $(seq 40); do
    shot_client "$WORK/after.png"
    box_on "$WORK/after.png" || return 0
    sleep 0.25
  done
  fail "the message box is still shown 10 s after $1"
}

# The OK button's centre on the screenshot $1 (client coordinates): the
# bounding box of the gold inside the panel (whose frame is gold too).
bbox() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -trim -format '%w %h %X %Y' info:; }
button_centre() {
  local pw ph px py
  read -r pw ph px py <<<"$(bbox "$1" "$PARCHMENT")"
  convert "$1" -crop "$((pw - 4))x$((ph - 4))+$((px + 2))+$((py + 2))" +repage "$WORK/inner.png"
  read -r bw bh bx by <<<"$(bbox "$WORK/inner.png" "$GOLD")"
  [ "$bw" -ge 40 ] && [ "$bw" -le 200 ] && [ "$bh" -ge 16 ] && [ "$bh" -le 60 ] ||
    fail "no OK button on the box (gold area ${bw}x${bh} inside the panel)"
  BUTTON_X=$((px + 2 + bx + bw / 2))
  BUTTON_Y=$((py + 2 + by + bh / 2))
}

# Waits until the client area shows rectangle (0, 0, 640, $2) of picture $1 (a game file in lc/).
wait_picture() {
  local i n
  convert "bmp:$GAME/lc/$1" "$WORK/want.png"
  for i in $(seq 60); do
    shot_client "$WORK/now.png"
    n=$(differing_pixels "$WORK/now.png" 0 0 640 "$2" "$WORK/want.png")
    [ "$n" = 0 ] && return 0
    sleep 0.25
  done
  fail "$1 was not shown within 15 s ($n pixels differ)"
}

# A key, typed where the pointer is (no window manager: the focus follows it).
key_in_window() {
  move_client 600 20
  sleep 0.2
  xdotool key "$1"
}

stop_game() {
  kill -TERM "$GAME_PID"
  wait_exit "$GAME_PID" 15
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after a close request"
}

start_display 1024x768
cp -r "$GAME" "$WORK/pristine"
fresh_game() {
  rm -rf "$GAME"
  cp -r "$WORK/pristine" "$GAME"
  : >"$WORK/game.err"
}

# ---- before the window: a start-up error
fresh_game
rm -f "$GAME/lc/wk.lc"
start_game
for i in $(seq 150); do
  [ -s "$WORK/exit.$GAME_PID" ] && break
  # Where the system's box can be shown it waits for its button: answer it.
  for id in $(xwininfo -root -children | awk '$2 == "\"Velmora\":" {print $1}'); do
    # The box's window can be gone between the listing and this look.
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q IsViewable <<<"$info" || continue
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    xdotool mousemove $((x + 20)) $((y + 20)) key Return || true
  done
  sleep 0.1
done
wait_exit "$GAME_PID" 5
grep -q 'wk.lc' "$WORK/game.err" || fail "the start-up error was not printed on stderr"
note "start-up error on stderr: $(grep -m1 wk.lc "$WORK/game.err")"

# ---- a missing title picture
fresh_game
rm -f "$GAME/lc/title.lc"
start_game
wait_window 20
wait_box "missing title"
grep -q 'title.lc' "$WORK/game.err" || fail "the load error was not printed on stderr"
note "box shown: $(grep -m1 title.lc "$WORK/game.err")"
# Modal: nothing moves behind it (the logo would run again at once).
sleep 1
shot_client "$WORK/box2.png"
[ "$(differing_pixels "$WORK/box.png" 0 0 640 480 "$WORK/box2.png")" = 0 ] || fail "the screen changed behind the box"
# A press beside the button is no answer.
button_centre "$WORK/box.png"
click_client $((BUTTON_X + 80)) "$BUTTON_Y"
sleep 0.5
shot_client "$WORK/box3.png"
box_on "$WORK/box3.png" || fail "a click beside the OK button closed the box"
click_client "$BUTTON_X" "$BUTTON_Y"
wait_no_box "a click on OK"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after the message box"
# The title is tried again after the logo: the same message once more.
wait_box "missing title, second attempt"
[ "$(grep -c 'title.lc' "$WORK/game.err")" -ge 2 ] || fail "the second attempt printed nothing"
# A close request while the box is up ends the game once the box is answered.
kill -TERM "$GAME_PID"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the close request ended the game before the box was answered"
shot_client "$WORK/box4.png"
box_on "$WORK/box4.png" || fail "the close request took the box away unanswered"
key_in_window Return
wait_exit "$GAME_PID" 15
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after a close request"
[ "$(stat -c %s "$GAME/data/mpgo00.ask" 2>/dev/null)" = 4 ] || fail "no 4-byte configuration file"

# ---- a failed save: the first scene goes straight to the save screen, and
# the save's place is taken by a folder
fresh_game
printf '$00\r\n+\r\n' >"$GAME/sx/snr_01.sx"
mkdir "$GAME/data/mpgo00.onp"
start_game
wait_window 20
wait_picture title.lc 230
click_client 322 251 # 開始
wait_picture hozon.lc 190
click_client 35 210 # はい
wait_box "failed save"
grep -q 'かけんがな' "$WORK/game.err" || fail "かけんがな was not printed on stderr"
key_in_window space
wait_no_box "Space"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after the failed save"
note "failed save: box shown and answered by Space"
stop_game

# ---- an unusable save, loaded from the title
fresh_game
head -c 92 /dev/zero >"$GAME/data/mpgo00.onp"
start_game
wait_window 20
wait_picture title.lc 230
click_client 322 291 # 読出
wait_picture yomidasi.lc 190
click_client 35 210 # はい
wait_box "unusable save"
grep -q 'ひらけんがな' "$WORK/game.err" || fail "ひらけんがな was not printed on stderr"
key_in_window Escape
wait_no_box "Escape"
wait_picture title.lc 230
note "unusable save: box shown, answered by Escape, back at the title"
stop_game
note "ok"
