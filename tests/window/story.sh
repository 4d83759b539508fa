# A story scene from the keyboard and the wheel in a real window: Enter
# starts a new game from the title and advances a page; the wheel shows the
# previous page's text and face over the dimmed picture and a click brings
# the waiting page back unchanged; F12 writes a 640x480 PNG equal to the
# screen into $XDG_PICTURES_DIR/velmora.
source "$(dirname "$0")/common.bash" "$@"
source "$(dirname "$0")/own_content.bash"

export XDG_PICTURES_DIR="$WORK/pictures"
start_display 1024x768
start_game
wait_window 20
sleep 3.5
move_client 600 40
sleep 0.3

same_as() {  # $1 $2: pictures; $3 $4 $5 $6: rectangle; $7 what
  local n
  n=$(differing_pixels "$1" "$3" "$4" "$5" "$6" "$2")
  [ "$n" = 0 ] || fail "$7: $n pixels differ"
}

xdotool key Down
sleep 0.3
xdotool key Return  # 開始
wait_page "$WORK/p1.png" "the first page"
xdotool key Return
wait_page "$WORK/p2.png" "the second page"
n=$(differing_pixels "$WORK/p1.png" 0 352 640 128 "$WORK/p2.png")
[ "$n" -gt 100 ] || fail "Enter did not advance the page ($n pixels changed)"
xdotool key space
wait_page "$WORK/p3.png" "the third page"

# The wheel: one notch up is the second page's panel over a dimmed picture.
xdotool click 4
sleep 0.6
shot_client "$WORK/h2.png"
same_as "$WORK/h2.png" "$WORK/p2.png" 0 352 640 128 "the history's panel against the second page"
read -r r g b <<<"$(pixel "$WORK/p3.png" 320 100)"
[ "$(pixel "$WORK/h2.png" 320 100)" = "$((r / 2)) $((g / 2)) $((b / 2))" ] ||
  fail "the picture is not dimmed to half: $(pixel "$WORK/h2.png" 320 100) from $r $g $b"
xdotool click 4
sleep 0.6
shot_client "$WORK/h1.png"
same_as "$WORK/h1.png" "$WORK/p1.png" 0 352 640 128 "two notches up against the first page"
xdotool click 5
sleep 0.6
shot_client "$WORK/h2b.png"
same_as "$WORK/h2b.png" "$WORK/p2.png" 0 352 640 128 "a notch down against the second page"
xdotool click 1  # back to the waiting page, which still waits
sleep 0.6
shot_client "$WORK/back.png"
same_as "$WORK/back.png" "$WORK/p3.png" 0 0 640 480 "the waiting page after the click"
sleep 0.6
shot_client "$WORK/still.png"
same_as "$WORK/still.png" "$WORK/p3.png" 0 0 640 480 "the page still waiting"

# F12: the picture as it is on the screen.
xdotool key F12
# The notice on stderr comes once the file is whole; the file itself is
# there (and still growing) before that.
for i in $(seq 30); do
  grep -q "screenshot " "$WORK/game.err" && break
  sleep 0.1
done
png=$(ls "$XDG_PICTURES_DIR"/velmora/velmora_*.png 2>/dev/null | head -n1)
[ -n "$png" ] || fail "F12 wrote no PNG into $XDG_PICTURES_DIR/velmora"
[ "$(identify -format '%w x %h' "$png")" = "640 x 480" ] || fail "the screenshot is $(identify -format '%wx%h' "$png")"
same_as "$png" "$WORK/p3.png" 0 0 640 480 "the screenshot against the screen"
grep -q "screenshot $png" "$WORK/game.err" || fail "no notice of the screenshot on stderr"

xdotool key Return
sleep 1
shot_client "$WORK/p4.png"
n=$(differing_pixels "$WORK/p3.png" 0 352 640 128 "$WORK/p4.png")
[ "$n" -gt 100 ] || fail "Enter did not advance after the history ($n pixels changed)"
kill "$GAME_PID"
note "ok"
