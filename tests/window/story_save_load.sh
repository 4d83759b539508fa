# A story page, the save screen and the load screen in a real window, with
# short scenes of the test's own in place of the first two: the page shows
# its picture, its face at (10,366) and its text from (145,369); the save
# screen's answers light up and "はい" writes the 92-byte save; a second run
# loads it from the title and resumes with the next scene.
source "$(dirname "$0")/common.bash" "$@"
source "$(dirname "$0")/own_content.bash"

# The page starts with a box-drawing line, whose ink begins at the very left
# of its cell: the text's leftmost ink column is the column it is drawn at.
write_script snr_01.sx '$01' '#0,0' '─■灯の守り人;' '!'
write_script snr_02.sx '$02' '#0,1' '二つ目の場面;' '!'

# What the page must look like: the scene picture's top 640 x 352, the
# message panel under it, the face cell (0, 0) of the face sheet at (10, 366).
convert "bmp:$GAME/lc/vl_bk01.lc" -crop 640x352+0+0 +repage "bmp:$GAME/lc/wk.lc" -append \
  \( "bmp:$GAME/lc/nf.lc" -crop 100x100+0+0 +repage \) -geometry +10+366 -composite "$WORK/page.png"
reference hozon.lc save.png
reference yomidasi.lc load.png

start_display 1024x768
start_at_title

# New game: the first scene's one page.
click_client 322 251
until_true 'screen_is "$WORK/page.png" 0 0 640 352' 15 || fail "the scene's picture was not shown"
until_true 'screen_is "$WORK/page.png" 10 366 100 100' 5 || fail "the face is not the sheet's cell (0,0) at (10,366)"
sleep 0.3
shot_client "$WORK/page-shot.png"
# The text drawn at (145, 369): its ink begins in column 145 and, with this
# font, in row 370 (the glyphs' cells start a row above their ink).
[ "$(differing_pixels "$WORK/page-shot.png" 110 352 35 128 "$WORK/page.png")" = 0 ] || fail "drawing left of x 145"
[ "$(differing_pixels "$WORK/page-shot.png" 145 366 1 30 "$WORK/page.png")" -gt 0 ] || fail "the text does not start at x 145"
[ "$(differing_pixels "$WORK/page-shot.png" 110 352 530 18 "$WORK/page.png")" = 0 ] || fail "drawing above y 370"
[ "$(differing_pixels "$WORK/page-shot.png" 145 370 495 1 "$WORK/page.png")" -gt 0 ] || fail "the text's top is not at y 370"
n=$(differing_pixels "$WORK/page-shot.png" 145 369 200 19 "$WORK/page.png")
[ "$n" -gt 100 ] || fail "no text at (145,369) ($n pixels)"
note "page: picture, face, text at (145,369)"

# The page's click, the closing shutter, then the save screen.
click_client 400 420
until_true 'screen_is "$WORK/save.png" 0 0 640 195' 10 || fail "no save screen"
screen_is "$WORK/save.png" 0 230 640 250 || fail "the save screen shows more than its picture and answers"
for box in "20 200 40 27" "120 200 60 27"; do
  n=$(differing_pixels "$WORK/now.png" $box "$WORK/save.png")
  [ "$n" -gt 30 ] || fail "no answer drawn at $box"
done
move_client 30 210
until_true 'shot_client "$WORK/now.png"; gt "$(colour_fraction "$WORK/now.png" 20 200 38 26 "#FF0000")" 0.3' 5 ||
  fail "no red bar behind 'はい'"
gt 0.05 "$(colour_fraction "$WORK/now.png" 120 200 56 26 '#FF0000')" || fail "'いいえ' is lit too"
move_client 130 210
until_true 'shot_client "$WORK/now.png"; gt "$(colour_fraction "$WORK/now.png" 120 200 56 26 "#FF0000")" 0.3' 5 ||
  fail "no red bar behind 'いいえ'"
gt 0.05 "$(colour_fraction "$WORK/now.png" 20 200 38 26 '#FF0000')" || fail "'はい' is still lit"

click_client 30 210
SAVE="$GAME/data/mpgo00.onp"
until_true '[ -f "$SAVE" ]' 5 || fail "'はい' wrote no save file"
size=$(stat -c %s "$SAVE")
[ "$size" = 92 ] || fail "the save file is $size bytes, not 92"
# A scene follows (2) after scenario 1, no chapter card, no battle yet; then
# the first party member: HpMax 30, growth 5, SpMax 10, ..., level 1, Exp 0.
head=$(od -An -tu1 -N 15 "$SAVE" | tr -s ' ' | sed 's/^ //;s/ $//')
[ "$head" = "2 0 1 0 30 5 10 5 20 3 10 3 2 1 0" ] || fail "the save begins with '$head'"
note "save: answers lit in turn, 92 bytes written"

# The second scene follows the save screen; leave the game there.
convert "bmp:$GAME/lc/vl_bk02.lc" -crop 640x352+0+0 +repage "$WORK/scene2.png"
until_true 'screen_is "$WORK/scene2.png" 0 0 640 352' 10 || fail "the next scene did not follow the save"
kill "$GAME_PID"
wait_exit "$GAME_PID" 10

# A new run: the title's "読出", the load screen, "はい" resumes with scene 2.
start_at_title
click_client 322 291
until_true 'screen_is "$WORK/load.png" 0 0 640 195' 10 || fail "no load screen"
for box in "20 200 40 27" "120 200 60 27"; do
  n=$(differing_pixels "$WORK/now.png" $box "$WORK/load.png")
  [ "$n" -gt 30 ] || fail "no answer drawn at $box on the load screen"
done
click_client 30 210
until_true 'screen_is "$WORK/scene2.png" 0 0 640 352' 10 || fail "loading did not resume with the next scene"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended"
note "load: resumed with scene 2"
note "ok"
