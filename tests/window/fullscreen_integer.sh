# Full screen at a whole factor (FullScreenIntegerScale=1 in data/velmora.ini):
# on a 1600x1000 display the picture is shown at 2x (1280x960), sharp and
# centred with black bars all round, each game pixel a 2x2 block, and the
# pointer is mapped through that factor.
source "$(dirname "$0")/common.bash" "$@"

start_display 1600x1000
convert "bmp:$GAME/lc/title.lc" -sample 200% "$WORK/title2x.png"
printf '\001\002\001\001' >"$GAME/data/mpgo00.ask"  # full screen
printf 'FullScreenIntegerScale=1\n' >"$GAME/data/velmora.ini"

start_game
wait_window 20
[ "$WIN_X,$WIN_Y,$WIN_W,$WIN_H" = "0,0,1600,1000" ] || fail "full screen is ${WIN_W}x${WIN_H} at $WIN_X,$WIN_Y"
xdotool mousemove 5 5
shown=
for i in $(seq 40); do
  sleep 0.25
  shot "$WORK/s.png"
  convert "$WORK/s.png" -crop 1280x460+160+20 +repage "$WORK/top.png"
  convert "$WORK/title2x.png" -crop 1280x460+0+0 +repage "$WORK/want.png"
  n=$(compare -metric AE "$WORK/top.png" "$WORK/want.png" null: 2>&1 || true)
  if [ "$n" = 0 ]; then shown=1; break; fi
done
[ -n "$shown" ] || fail "the title is not shown at exactly 2x, centred ($n pixels differ)"
for p in "80 500" "1520 500" "800 5" "800 990"; do
  # shellcheck disable=SC2086
  [ "$(pixel "$WORK/s.png" $p)" = "0 0 0" ] || fail "no black bar at $p"
done

# 終了 at picture (322, 371) is screen (160 + 644, 20 + 742).
xdotool mousemove 804 762
sleep 0.4
xdotool click 1
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
note "ok"
