# Switching between window and full screen while the game runs ("SCREEN"
# on the settings screen): the window covers the 16:9 display with the
# picture scaled and centred, goes back to a centred 640x480 window, and the
# pointer keeps hitting the same items in both. The display keeps its size.
source "$(dirname "$0")/common.bash" "$@"

start_display 1280x720
start_game
wait_window 20
pic_click() {
  xdotool mousemove "$(px "$1")" "$(py "$2")"
  sleep 0.3
  xdotool click 1
}

# The title, then the settings screen.
sleep 3.5
xdotool mousemove "$(px 322)" "$(py 331)"
expect_bar 297 320 52 24 "'設定' on the title"
pic_click 322 331
sleep 0.5

# "SCREEN": full screen.
xdotool mousemove "$(px 120)" "$(py 210)"
expect_bar 100 202 55 22 "SCREEN in a window"
xdotool click 1
MODE=full
expect_geometry 0,0,1280,720 "after SCREEN from the window"
sleep 0.5
xdotool mousemove "$(px 120)" "$(py 210)"
expect_bar 100 202 55 22 "SCREEN in full screen"
[ "$(xdpyinfo | awk '/dimensions:/ {print $2}')" = 1280x720 ] || fail "the display changed its size"
shot "$WORK/full.png"
[ "$(pixel "$WORK/full.png" 80 600)" = "0 0 0" ] || fail "no black bar left of the picture"

# "SCREEN" again: a centred window.
xdotool click 1
MODE=window
expect_geometry 320,120,640,480 "after SCREEN from full screen"
sleep 0.5
xdotool mousemove "$(px 120)" "$(py 210)"
expect_bar 100 202 55 22 "SCREEN in the window again"

# Full screen once more, back to the title, quit from there.
xdotool click 1
MODE=full
expect_geometry 0,0,1280,720 "after the second switch to full screen"
sleep 0.5
pic_click 120 410  # RETURN
sleep 1
xdotool mousemove "$(px 322)" "$(py 371)"
expect_bar 297 360 52 24 "'終了' on the title in full screen"
xdotool click 1
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
bytes=$(od -An -tu1 "$GAME/data/mpgo00.ask" | tr -s ' ' | sed 's/^ //')
[ "$bytes" = "1 2 1 1" ] || fail "configuration file holds '$bytes', not '1 2 1 1'"
note "ok"
