# The keyboard in a real window: the arrows move the title's and the
# settings screen's highlight and Enter chooses; Alt+Enter and F11 switch
# to full screen and back as "SCREEN" does (the config's FullScreen byte
# follows); after a switch the pointer is where it really is: a second click
# without moving does not hit the item the first one hit.
source "$(dirname "$0")/common.bash" "$@"

start_display 1280x720
start_game
wait_window 20
expect_no_bar() {
  local f
  sleep 0.4
  f=$(red_fraction "$1" "$2" "$3" "$4")
  gt 0.05 "$f" || fail "$5: a red bar behind it ($f)"
}
key() {
  xdotool key "$@"
  sleep 0.25
}

# The pointer rests in the window, away from every item (keys go to the
# window under it: there is no window manager to give focus).
sleep 3.5
xdotool mousemove "$(px 600)" "$(py 40)"
sleep 0.3
key Down
expect_bar 297 240 52 24 "'開始' after one Down"
key Down
key Down
expect_bar 297 320 52 24 "'設定' after three Downs"
expect_no_bar 297 240 52 24 "'開始' after three Downs"
key Up
expect_bar 297 280 52 24 "'読出' after Up"
key Down
key Return
sleep 0.5

# The settings screen: Down highlights SCREEN; Alt+Enter switches and the
# highlight stays with the keyboard's item.
key Down
expect_bar 100 202 55 22 "SCREEN after Down"
key alt+Return
MODE=full
expect_geometry 0,0,1280,720 "after Alt+Enter"
expect_bar 100 202 55 22 "SCREEN in full screen after Alt+Enter"
key F11
MODE=window
expect_geometry 320,120,640,480 "after F11 from full screen"

# The mouse on SCREEN: a click switches; a second click without moving is
# where the pointer now is on the scaled picture (no item), not on SCREEN.
xdotool mousemove "$(px 120)" "$(py 210)"
expect_bar 100 202 55 22 "SCREEN under the mouse"
xdotool click 1
MODE=full
expect_geometry 0,0,1280,720 "after SCREEN"
sleep 0.5
xdotool click 1
sleep 1
read_geometry
[ "$WIN_W" = 1280 ] || fail "a click without moving switched back to the window: the pointer was stale"
expect_no_bar 100 202 55 22 "SCREEN with the pointer at its real place"

# RETURN with the keyboard (Up from no item is the last: RETURN), the title,
# 終了 with the keyboard.
key Up
expect_bar 100 400 70 22 "RETURN after Up"
key Return
sleep 1
key Up
expect_bar 297 360 52 24 "'終了' after Up on the title"
key Return
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
bytes=$(od -An -tu1 "$GAME/data/mpgo00.ask" | tr -s ' ' | sed 's/^ //')
[ "$bytes" = "1 2 1 1" ] || fail "configuration file holds '$bytes', not '1 2 1 1'"
[ ! -e "$GAME/data/velmora.ini" ] || fail "an options file was written though no option changed"
note "ok"
