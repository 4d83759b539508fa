# Full screen on a 16:9 display: the window covers the whole screen, the
# 640x480 picture is scaled by 1.5 with its aspect kept (bars left and right),
# the pointer is mapped back to picture coordinates, and a click on a bar is
# no click on the picture. The display itself keeps its size.
source "$(dirname "$0")/common.bash" "$@"

start_display 1280x720
[ -f "$GAME/lc/title.lc" ] || fail "the game folder has no lc/title.lc"
convert "bmp:$GAME/lc/title.lc" -resize '960x720!' -crop 960x330+0+0 +repage "$WORK/title-top.png"
printf '\001\002\001\001' >"$GAME/data/mpgo00.ask"  # full screen, 88Pro, sound, animation

start_game
wait_window 20
[ "$WIN_X,$WIN_Y,$WIN_W,$WIN_H" = "0,0,1280,720" ] ||
  fail "full-screen window is ${WIN_W}x${WIN_H} at $WIN_X,$WIN_Y, not the whole 1280x720 screen"
xdotool mousemove 20 20

# Picture (x, y) is screen (160 + 1.5x, 1.5y).
sx() { echo $((160 + $1 * 3 / 2)); }
sy() { echo $(($1 * 3 / 2)); }

shown=
for i in $(seq 40); do
  sleep 0.25
  shot "$WORK/s.png"
  err=$(rmse "$WORK/s.png" 160 0 960 330 "$WORK/title-top.png")
  if [ -n "$err" ] && gt 0.03 "$err"; then shown=1; break; fi
done
[ -n "$shown" ] || fail "the scaled title picture was not shown (RMSE $err)"
[ "$(pixel "$WORK/s.png" 80 360)" = "0 0 0" ] || fail "the left bar is not black"
[ "$(pixel "$WORK/s.png" 1200 360)" = "0 0 0" ] || fail "the right bar is not black"
[ "$(xdpyinfo | awk '/dimensions:/ {print $2}')" = 1280x720 ] || fail "the display changed its size"

# Hover "開始" through the scaling.
xdotool mousemove "$(sx 322)" "$(sy 251)"
bar=
for i in $(seq 20); do
  sleep 0.1
  shot "$WORK/h.png"
  f=$(colour_fraction "$WORK/h.png" "$(sx 300)" "$(sy 242)" 70 30 '#FF0000')
  if gt "$f" 0.2; then bar=1; break; fi
done
[ -n "$bar" ] || fail "no red bar behind '開始' in full screen ($f)"

# A click on the left bar at the height of "終了" hits no item.
xdotool mousemove 80 "$(sy 371)"
sleep 0.3
xdotool click 1
sleep 1.5
kill -0 "$GAME_PID" 2>/dev/null || fail "a click on the bar ended the game"

# "終了" through the scaling ends the game; the setting stays full screen.
xdotool mousemove "$(sx 322)" "$(sy 371)"
sleep 0.3
xdotool click 1
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
bytes=$(od -An -tu1 "$GAME/data/mpgo00.ask" | tr -s ' ' | sed 's/^ //')
[ "$bytes" = "1 2 1 1" ] || fail "configuration file holds '$bytes', not '1 2 1 1'"
note "ok"
