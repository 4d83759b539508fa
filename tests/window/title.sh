# The title in a real window: the logo, then the title picture; hovering an
# item puts a red bar behind it; "終了" ends the game with exit code 0 and a
# 4-byte configuration file.
source "$(dirname "$0")/common.bash" "$@"

start_display 1024x768
[ -f "$GAME/lc/title.lc" ] || fail "the game folder has no lc/title.lc"
convert "bmp:$GAME/lc/title.lc" "$WORK/title.png"

start_game
wait_window 20
note "window at $WIN_X,$WIN_Y size ${WIN_W}x${WIN_H}"
[ "$WIN_W" = 640 ] && [ "$WIN_H" = 480 ] || fail "client area is ${WIN_W}x${WIN_H}, not 640x480"
# No window manager here, so no frame: the centred window sits exactly at the centre.
[ "$WIN_X" = $(((SCREEN_W - 640) / 2)) ] && [ "$WIN_Y" = $(((SCREEN_H - 480) / 2)) ] ||
  fail "window at $WIN_X,$WIN_Y is not centred on ${SCREEN_W}x${SCREEN_H}"

# Pointer away from the menu while the logo runs.
move_client 20 20
sleep 0.8
shot_client "$WORK/logo.png"
n=$(differing_pixels "$WORK/logo.png" 0 0 640 200 "$WORK/title.png")
[ "$n" -gt 1000 ] || fail "the title picture is already shown during the logo"
[ "$(pixel "$WORK/logo.png" 20 20)" = "0 0 0" ] || fail "the logo screen is not black at (20,20)"

# The title picture follows the logo (about 3 s).
shown=
for i in $(seq 40); do
  shot_client "$WORK/title-shot.png"
  n=$(differing_pixels "$WORK/title-shot.png" 0 0 640 230 "$WORK/title.png")
  if [ "$n" = 0 ]; then shown=1; break; fi
  sleep 0.25
done
[ -n "$shown" ] || fail "the title picture was not shown within 10 s ($n pixels differ)"
note "title shown"

# The first item's hit box, with nothing under the pointer: no red bar.
before=$(colour_fraction "$WORK/title-shot.png" 297 240 52 24 '#FF0000')
gt 0.05 "$before" || fail "a red bar behind '開始' before hovering ($before)"

# Hover "開始": a red (255,0,0) bar appears behind it within a few frames.
move_client 322 251
bar=
for i in $(seq 20); do
  sleep 0.1
  shot_client "$WORK/hover.png"
  after=$(colour_fraction "$WORK/hover.png" 297 240 52 24 '#FF0000')
  if gt "$after" 0.3; then bar=1; break; fi
done
[ -n "$bar" ] || fail "no red bar behind '開始' when hovered (red fraction $after)"
# ... and only behind that item.
other=$(colour_fraction "$WORK/hover.png" 297 360 52 24 '#FF0000')
gt 0.05 "$other" || fail "'終了' is highlighted too ($other)"
note "hover bar: red fraction $after"

# Moving down to "終了" moves the bar.
move_client 322 371
sleep 0.4
shot_client "$WORK/hover4.png"
gt "$(colour_fraction "$WORK/hover4.png" 297 360 52 24 '#FF0000')" 0.3 || fail "no red bar behind '終了'"
gt 0.05 "$(colour_fraction "$WORK/hover4.png" 297 240 52 24 '#FF0000')" || fail "'開始' still highlighted"

# Click "終了": the confirm sound, then the game ends.
click_client 322 371
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after quitting from the title"
[ -f "$GAME/data/mpgo00.ask" ] || fail "no configuration file written"
size=$(stat -c %s "$GAME/data/mpgo00.ask")
[ "$size" = 4 ] || fail "configuration file is $size bytes, not 4"
# A first start has the defaults: window, 88Pro music, sound on, animation on.
bytes=$(od -An -tu1 "$GAME/data/mpgo00.ask" | tr -s ' ' | sed 's/^ //')
[ "$bytes" = "0 2 1 1" ] || fail "configuration file holds '$bytes', not the defaults '0 2 1 1'"
note "ok"
