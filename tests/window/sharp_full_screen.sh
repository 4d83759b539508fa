# Full screen at a factor that is not whole: with the player's defaults the
# picture is sharp bilinear (each game pixel the same size, its edges
# blended over at most one screen pixel), and with FullScreenFilter=0 it is
# nearest as before. On a handheld's 1280x800 (factor 1.67) and a
# television's 1920x1080 (2.25), and in a window the desktop stretches to
# 1000x750 (1.56, as a maximised window is), the title and a story page
# with its text are each checked against the game's own picture (F12) by
# velmora_scaled_picture. SHOTS=folder keeps the screenshots of text.
source "$(dirname "$0")/common.bash" "$@"

CHECK="$BUILD_DIR/tests/velmora_scaled_picture"
[ -x "$CHECK" ] || fail "no $CHECK (build the tests first)"
export XDG_PICTURES_DIR="$WORK/pictures"

# Waits until the screen stands still for two looks; keeps it in $1.
still_screen() {
  local i n
  $SHOT "$WORK/prev.png"
  for i in $(seq 60); do
    sleep 0.4
    $SHOT "$1"
    n=$(compare -metric AE "$1" "$WORK/prev.png" null: 2>&1 || true)
    [ "$n" = 0 ] && return 0
    cp "$1" "$WORK/prev.png"
  done
  fail "$2: the screen did not come to rest"
}

# Checks the screen now (the client area in a window) against the game's
# picture; $1 mode, $2 what.
check_screen() {
  local before="$WORK/before.png" after="$WORK/after.png" png
  still_screen "$before" "$2"
  rm -rf "$XDG_PICTURES_DIR"
  xdotool key F12
  for i in $(seq 40); do
    png=$(ls "$XDG_PICTURES_DIR"/velmora/*.png 2>/dev/null | head -n1 || true)
    [ -n "$png" ] && break
    sleep 0.1
  done
  [ -n "$png" ] || fail "$2: F12 wrote no picture"
  # The screen as before once the screenshot's notice is gone: the picture
  # F12 kept is the one on the screen.
  local same=
  for i in $(seq 40); do
    sleep 0.25
    $SHOT "$after"
    [ "$(compare -metric AE "$before" "$after" null: 2>&1 || true)" = 0 ] && same=1 && break
  done
  [ -n "$same" ] || fail "$2: the screen changed around F12"
  convert "$after" "$WORK/screen.ppm"
  convert "$png" "$WORK/game.ppm"
  "$CHECK" "$1" "$WORK/screen.ppm" "$WORK/game.ppm" >"$WORK/check.txt" || {
    cat "$WORK/check.txt" >&2
    [ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS" && cp "$after" "$SHOTS/failed-$3.png"
    fail "$2 ($1)"
  }
  sed "s/^/[$TEST_NAME]   /" "$WORK/check.txt"
  LAST_SHOT=$after
}

for run in ${RUNS:-1280x800:sharp:full 1920x1080:sharp:full 1280x800:nearest:full 1024x768:sharp:window}; do
  IFS=: read -r size mode place <<<"$run"
  note "$size, $mode, $place"
  start_display "$size"
  rm -f "$GAME/data/velmora.ini" "$GAME/data/mpgo00.ask"
  [ "$place" = full ] && printf '\001\002\001\001' >"$GAME/data/mpgo00.ask"  # full screen
  [ "$mode" = nearest ] && printf 'FullScreenFilter=0\n' >"$GAME/data/velmora.ini"
  start_game
  wait_window 20
  if [ "$place" = full ]; then
    SHOT=shot
    [ "$WIN_X,$WIN_Y,$WIN_W,$WIN_H" = "0,0,$SCREEN_W,$SCREEN_H" ] || fail "full screen is ${WIN_W}x${WIN_H}"
  else
    # Without a window manager the test stretches the window itself.
    SHOT=shot_client
    xdotool windowmove "$WIN" 0 0
    xdotool windowsize "$WIN" 1000 750
    expect_geometry 0,0,1000,750 "the stretched window"
  fi
  xdotool mousemove $((SCREEN_W - 1)) $((SCREEN_H - 1))  # nothing hovered
  sleep 3.5
  check_screen "$mode" "the title at $size" "title-$size-$mode-$place"
  # 開始 by the keyboard, then the first page of the story with its text.
  xdotool key Down
  sleep 0.3
  xdotool key Return
  sleep 6
  check_screen "$mode" "a story page at $size" "story-$size-$mode-$place"
  if [ -n "${SHOTS:-}" ]; then
    mkdir -p "$SHOTS"
    cp "$LAST_SHOT" "$SHOTS/story-$size-$mode-$place.png"
  fi
  kill "$GAME_PID"
  wait_exit "$GAME_PID" 10
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
done
note "ok"
