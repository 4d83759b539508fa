# A game controller alone plays the real game in a real window: the title,
# a story page, the save question and a turn of battle 1 (the pad a virtual
# one inside the game, pad.bash). In the party's phase Y held tints the
# danger zone and letting go clears it, the D-pad walks the tile cursor to
# Leon at (6,4) and A picks him (his move marks show), two taps up and A
# move him to (6,2), the action menu's second row and A end his action,
# Start opens the battle menu and its first row and A end the turn.
source "$(dirname "$0")/common.bash" "$@"
source "$(dirname "$0")/own_content.bash"
source "$(dirname "$0")/pad.bash"

start_display 1024x768
play_to_battle

# Y held: the danger zone, as the held middle button; gone when let go.
pad down y
sleep 0.6
with=$(tinted_in)
pad up y
sleep 0.6
without=$(tinted_in)
note "tinted pixels: $with with Y held, $without after"
[ "$with" -ge $((4 * 32 * 32)) ] || fail "Y held tinted only $with pixels of the map"
[ "$without" -lt $((with / 20)) ] || fail "Y let go left $without tinted pixels"

# Leon at (6,4): the cursor there, A, his move marks.
tile_differs 6 2 100 && fail "tile (6,2) is not bare before the move"
cursor_to 6 4
tap a
until_true 'tile_differs 6 2 100' 3 || fail "A on Leon's tile showed no move mark on (6,2)"
tap dpup 2
tap a
until_true '[ "$(differ_now "$WORK/map.png" 256 128 96 64)" -gt 3000 ]' 3 || fail "no action menu after the move"
tap dpdown 2  # the menu's second row: the unit's action ends
tap a
sleep 0.6
shot_client "$WORK/moved.png"
[ "$(differing_pixels "$WORK/moved.png" 196 132 24 24 "$WORK/map.png")" = 0 ] || fail "Leon is still on (6,4)"
[ "$(differing_pixels "$WORK/moved.png" 196 68 24 24 "$WORK/map.png")" -gt 100 ] || fail "Leon is not on (6,2)"
# The menu's first row is bare map again (the cursor frame stands on its second).
[ "$(differing_pixels "$WORK/moved.png" 256 128 96 32 "$WORK/map.png")" = 0 ] || fail "the action menu stayed"
note "Leon moved to (6,2) and done, by the pad"

# Start: the battle menu; its first row and A: the turn ends, the enemies'
# banner crosses the map.
tap start
until_true '[ "$(differ_now "$WORK/moved.png" 256 128 96 96)" -gt 3000 ]' 3 || fail "Start opened no battle menu"
tap dpdown
tap a
until_true '[ "$(differ_now "$WORK/moved.png" 0 138 640 75)" -gt 3000 ]' 10 || fail "no enemies' banner after ending the turn"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended"
note "the turn ended from the battle menu"
note "ok"
