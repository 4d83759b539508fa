# A game controller removed and attached again in the middle of battle 1
# (the pad a virtual one inside the game, pad.bash) changes nothing but the
# input: the screen stays as it was; a pad pulled out while Y holds the
# danger zone takes the tint with it, and one pulled out while the D-pad
# repeats leaves the tile cursor standing; the pad attached again plays on
# (the cursor to Leon, A: his move marks).
source "$(dirname "$0")/common.bash" "$@"
source "$(dirname "$0")/own_content.bash"
source "$(dirname "$0")/pad.bash"

# The tiles of screenshot $1 that are not the bare map (units, the tile
# cursor, marks, menus): the state shown, whatever frame of their idle
# motion the units are in.
tiles_off_map() {
  convert "$1" -crop 640x352+0+0 +repage "$WORK/map.png" -compose difference -composite -colorspace gray \
    -threshold 0 -filter box -resize '20x11!' -threshold 0 txt:- | grep -i 'FFFFFF' | cut -d: -f1 | tr '\n' ' '
}
# Screenshots $1 and $2 show the same: the same tiles off the map, the same panel.
same() {
  [ "$(tiles_off_map "$1")" = "$(tiles_off_map "$2")" ] || fail "$3: tiles $(tiles_off_map "$1")then $(tiles_off_map "$2")"
  [ "$(differing_pixels "$1" 0 352 640 128 "$2")" = 0 ] || fail "$3: the panel changed"
}

start_display 1024x768
play_to_battle

sleep 1
shot_client "$WORK/a.png"
pad detach
sleep 1
shot_client "$WORK/b.png"
same "$WORK/a.png" "$WORK/b.png" "removing the pad changed the screen"
pad attach
sleep 1
shot_client "$WORK/c.png"
same "$WORK/a.png" "$WORK/c.png" "attaching the pad changed the screen"
note "removed and attached again: the screen as it was"

pad down y
sleep 0.6
with=$(tinted_in)
[ "$with" -ge $((4 * 32 * 32)) ] || fail "Y held tinted only $with pixels of the map"
pad detach  # Y still held
sleep 0.6
without=$(tinted_in)
note "tinted pixels: $with with Y held, $without once the pad is gone"
[ "$without" -lt $((with / 20)) ] || fail "the tint stayed with its pad gone ($without pixels)"

pad attach
sleep 0.5
shot_client "$WORK/held.png"
pad down dpright  # held: the cursor walks right
sleep 1.2
pad detach
sleep 0.3
shot_client "$WORK/d.png"
[ "$(tiles_off_map "$WORK/held.png")" != "$(tiles_off_map "$WORK/d.png")" ] || fail "the held D-pad did not move the cursor"
sleep 1
shot_client "$WORK/e.png"
same "$WORK/d.png" "$WORK/e.png" "the cursor kept walking with its pad gone"
note "a held arrow stops with its pad"

pad attach
sleep 0.5
cursor_to 6 4
tap a
until_true 'tile_differs 6 2 100' 3 || fail "the pad attached again: A on Leon's tile showed no move marks"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended"
note "the pad attached again plays on"
note "ok"
