# The options screen in a real window: F1 on the title opens it, the arrows
# go through it (the highlight follows) and change the music's volume, which
# is written to data/velmora.ini at once; Escape goes back to the title,
# and O opens it again from the settings screen.
source "$(dirname "$0")/common.bash" "$@"

start_display 1280x720
start_game
wait_window 20
key() {
  xdotool key "$@"
  sleep 0.3
}

# The pointer rests in the window, away from every item (keys go to the
# window under it).
sleep 3.5
xdotool mousemove "$(px 600)" "$(py 40)"
sleep 0.3
key F1
# Three tabs, then the rows: the fifth row is the music's volume.
for i in 1 2 3 4 5 6 7 8; do key Down; done
expect_bar 60 196 90 20 "the music's volume after eight Downs"
[ ! -e "$GAME/data/velmora.ini" ] || fail "velmora.ini written before any option changed"
key Left
for i in $(seq 20); do
  grep -qx 'MusicVolume=90' "$GAME/data/velmora.ini" 2>/dev/null && break
  sleep 0.1
done
grep -qx 'MusicVolume=90' "$GAME/data/velmora.ini" || fail "velmora.ini: $(cat "$GAME/data/velmora.ini" 2>&1)"

# Back on the title; its settings; O opens the options from there too.
key Escape
sleep 0.5
key Up
expect_bar 297 360 52 24 "'終了' after Up on the title"
key Up
expect_bar 297 320 52 24 "'設定' after two Ups"
key Return
sleep 0.5
key o
key Up  # from no item: the last, 戻る
expect_bar 60 440 40 22 "戻る on the options screen opened with O"
key Return
sleep 0.5
key Up
expect_bar 100 400 70 22 "RETURN of the settings screen"
key Return
sleep 0.5
key Up
key Return
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
grep -qx 'MusicVolume=90' "$GAME/data/velmora.ini" || fail "velmora.ini lost the volume"
note "ok"
