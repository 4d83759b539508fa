# The keyboard into a battle and the danger zone in a real window: Enter
# starts a new game, Ctrl held races through the first scene (unread pages
# too, as velmora.ini says here), the arrows and
# Enter answer the save question, and in the party's phase D tints tiles of
# the map (each tinted pixel half its colour plus red), D again takes the
# tint away. Which tiles the tint covers is checked against the reach maps
# by the unit tests.
source "$(dirname "$0")/common.bash" "$@"

# A new game has read nothing: the race goes through unread pages only so.
printf 'SkipUnread=1\n' >"$GAME/data/velmora.ini"
start_display 1024x768
start_game
wait_window 20
sleep 3.5
move_client 600 40
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key Return

# Ctrl held: the pages go by; the save question comes.
convert "bmp:$GAME/lc/hozon.lc" -crop 640x120+0+300 +repage "$WORK/hozon-bottom.png"
xdotool keydown ctrl
asked=
for i in $(seq 90); do
  sleep 0.5
  shot_client "$WORK/now.png"
  if [ "$(rmse "$WORK/now.png" 0 300 640 120 "$WORK/hozon-bottom.png")" = 0 ]; then asked=1; break; fi
done
xdotool keyup ctrl
[ -n "$asked" ] || fail "Ctrl held did not bring the scene to the save question within 45 s"
note "save question after ${i} looks"

xdotool key Up  # from no item: the last, いいえ
sleep 0.3
xdotool key Return
# The battle: its set-up wait and the party's banner, then the party's phase.
sleep 7
move_client 600 460  # over the panel: no cursor frame on the map
sleep 0.5
shot_client "$WORK/plain.png"
xdotool key d
sleep 0.5
shot_client "$WORK/danger.png"
xdotool key d
sleep 0.5
shot_client "$WORK/again.png"

# What the tint makes of the plain map: half of each channel, plus 128 red.
convert "$WORK/plain.png" -crop 640x352+0+0 +repage \
  -channel R -fx 'floor(u*255/2+0.001)/255+128/255' -channel GB -fx 'floor(u*255/2+0.001)/255' +channel \
  "$WORK/tinted.png"
tinted_in() {  # pixels of the map in $1 that are the tinted plain map
  convert "$1" -crop 640x352+0+0 +repage "$WORK/map.png"
  local d
  d=$(compare -metric AE "$WORK/map.png" "$WORK/tinted.png" null: 2>&1 || true)
  echo $((640 * 352 - d))
}
with=$(tinted_in "$WORK/danger.png")
without=$(tinted_in "$WORK/again.png")
note "tinted pixels: $with with D, $without after D again"
[ "$with" -ge $((4 * 32 * 32)) ] || fail "D tinted only $with pixels of the map"
[ "$without" -lt $((with / 20)) ] || fail "D again left $without tinted pixels"
[ -n "${KEEP_SHOTS:-}" ] && cp "$WORK/danger.png" "$KEEP_SHOTS"
kill "$GAME_PID"
note "ok"
