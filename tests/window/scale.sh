# Window sizes: "+" makes the window 1280x960 with each game pixel a 2x2
# block, the choice is kept in data/velmora.ini and the next run starts at
# it, the pointer hits the items at the new scale, "-" goes back to
# 640x480, and the window never grows past the desktop.
source "$(dirname "$0")/common.bash" "$@"

start_display 1600x1200
start_game
wait_window 20
sleep 3.5
move_client 600 40
sleep 0.3

# Every 2x2 block of the client area is one colour, and halving it gives
# the picture the game drew (compared with a 1x shot taken before).
expect_blocks() {
  shot_client "$WORK/big.png"
  convert "$WORK/big.png" -sample 50% "$WORK/half.png"
  convert "$WORK/half.png" -sample 200% "$WORK/again.png"
  local n
  n=$(compare -metric AE "$WORK/big.png" "$WORK/again.png" null: 2>&1 || true)
  [ "$n" = 0 ] || fail "$1: $n pixels break the 2x2 blocks"
  n=$(compare -metric AE "$WORK/half.png" "$WORK/small.png" null: 2>&1 || true)
  [ "$n" = 0 ] || fail "$1: the halved window differs from the 1x picture in $n pixels"
}

# The options file says $1 within 5 s (it is written once the window has
# taken its new size, which can show a moment before).
wait_ini() {
  local i
  for i in $(seq 50); do
    grep -qx "$1" "$GAME/data/velmora.ini" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "velmora.ini: $(cat "$GAME/data/velmora.ini")"
}

shot_client "$WORK/small.png"
xdotool key plus
expect_geometry 160,120,1280,960 "after + (centred)"
move_client 1200 80  # picture (600, 40): no item
sleep 0.5
expect_blocks "2x"
xdotool key plus  # 3x (1920x1440) does not fit 1600x1200
sleep 0.5
expect_geometry 160,120,1280,960 "after a second +"
wait_ini WindowScale=2

# The pointer at the new scale: 終了 at picture (322, 371) quits.
move_client 644 742
sleep 0.4
xdotool click 1
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"

# The next run starts at 2x; "-" goes back to 640x480.
start_game
wait_window 20
expect_geometry 160,120,1280,960 "at the next start"
sleep 3.5
move_client 1200 80
sleep 0.3
xdotool key minus
expect_geometry 480,360,640,480 "after - (centred)"
wait_ini WindowScale=1
kill "$GAME_PID"
note "ok"
