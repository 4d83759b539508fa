# A battle in a real window, reached through a short scene of the test's own
# and a stage of its own (one party unit at tile (2,2), one enemy at (17,8)
# on an open field): the start picture for two seconds, the party's banner
# in rows 138..212, the move marks after a click on the unit, and a move
# made with real clicks (destination, then "end this unit's action").
source "$(dirname "$0")/common.bash" "$@"
source "$(dirname "$0")/own_content.bash"

tile_centre() { echo $(($1 * 32 + 16)); }

write_script snr_01.sx '$01' '#0,0' '戦いの前;' '+'
# Stage 1 of the test's own: open field, Leon (kind 0) and a bandit (kind 8).
# Cells are stored column by column: cell (x, y) is byte x * 11 + y.
head -c 220 /dev/zero | tr '\0' '\001' >"$GAME/data/mpgo01.drm"
for cell in $(seq 0 219); do
  case $cell in
    $((2 * 11 + 2))) printf '\000' ;;  # Leon on (2,2)
    $((17 * 11 + 8))) printf '\010' ;; # a bandit on (17,8)
    *) printf '\377' ;;
  esac
done >"$GAME/data/mpgo01.hzk"
MAP=$(head -n1 "$GAME/data/mpgo01.aik" | tr -d '\r')
convert "bmp:$GAME/lc/btl_mp$(printf %02d "$MAP").lc" -crop 640x352+0+0 +repage "$WORK/map.png"
reference btlset.lc start.png
convert "bmp:$GAME/lc/vl_bk01.lc" -crop 640x352+0+0 +repage "$WORK/scene.png"
reference hozon.lc save.png
# The designed battle screen, pixel for pixel: no bars, no goal strip.
printf 'Classic=1\n' >"$GAME/data/velmora.ini"

start_display 1024x768
start_at_title
click_client 322 251
until_true 'screen_is "$WORK/scene.png" 0 0 640 352' 15 || fail "the scene before the battle did not start"
sleep 0.3
click_client 400 420  # the scene's one page
until_true 'screen_is "$WORK/save.png" 0 0 640 195' 10 || fail "no save screen before the battle"

# "いいえ": the battle set-up shows the start picture at once, for 2 s.
click_client 130 210
clicked_at=$(date +%s%N)
until_true 'screen_is "$WORK/start.png" 0 0 640 480' 3 || fail "the battle's start picture was not shown"

# The party's banner slides across rows 138..212 over the map: the rows its
# picture (the top 150 x 75 of the banner sheet, less its key colour) covers
# lie exactly 138 rows lower on the screen.
ART=$(convert "bmp:$GAME/lc/turn.lc" -crop 150x75+0+0 +repage -fill black +opaque '#00FF00' \
  -fill white -opaque '#00FF00' -negate -trim -format '%h %[fx:page.y]' info:)
ART_H=${ART% *} ART_Y=${ART#* }
ART_PIXELS=$(convert "bmp:$GAME/lc/turn.lc" -crop 150x75+0+0 +repage -fill black +opaque '#00FF00' \
  -fill white -opaque '#00FF00' -negate -format '%[fx:int(mean*w*h)]' info:)
TOP=$((138 + ART_Y)) BOTTOM=$((138 + ART_Y + ART_H - 1))
move_client 620 20
banner=
for i in $(seq 60); do
  band=$(differ_now "$WORK/map.png" 0 "$TOP" 640 "$ART_H")
  # A frame of the banner phase: the map shows above and below the band
  # (away from the two units), and the banner is wholly on the screen.
  if [ "$band" -gt $((ART_PIXELS * 9 / 10)) ] &&
    [ "$(differing_pixels "$WORK/now.png" 100 0 540 $((TOP - 8)) "$WORK/map.png")" = 0 ] &&
    [ "$(differing_pixels "$WORK/now.png" 0 $((BOTTOM + 8)) 520 $((352 - BOTTOM - 8)) "$WORK/map.png")" = 0 ]; then
    # Rows beside the banner hold no unit on this stage: the bare map.
    [ "$(differing_pixels "$WORK/now.png" 0 $((TOP - 4)) 640 4 "$WORK/map.png")" = 0 ] || fail "the banner starts above row $TOP"
    [ "$(differing_pixels "$WORK/now.png" 0 $((BOTTOM + 1)) 640 4 "$WORK/map.png")" = 0 ] || fail "the banner reaches below row $BOTTOM"
    [ "$(differing_pixels "$WORK/now.png" 0 "$TOP" 640 1 "$WORK/map.png")" -gt 0 ] || fail "the banner's top row is not row $TOP"
    [ "$(differing_pixels "$WORK/now.png" 0 "$BOTTOM" 640 1 "$WORK/map.png")" -gt 0 ] || fail "the banner's bottom row is not row $BOTTOM"
    banner=1
    break
  fi
  sleep 0.05
done
[ -n "$banner" ] || fail "no banner over the map"
# A lower bound only: a busy machine makes the wait longer, never shorter.
seen_at=$(date +%s%N)
[ $(((seen_at - clicked_at) / 1000000)) -ge 1900 ] || fail "the banner came before the start picture's 2 s were over"
until_true '[ "$(differ_now "$WORK/map.png" 0 "$TOP" 640 "$ART_H")" = 0 ]' 5 || fail "the banner did not leave"
note "start picture, then the banner in rows 138..212"

# The player phase: a click on Leon shows his move marks.
click_client "$(tile_centre 2)" "$(tile_centre 2)"
sleep 0.4
shot_client "$WORK/marks.png"
for t in "4 2" "2 7" "0 0" "6 4"; do
  set -- $t
  n=$(differing_pixels "$WORK/marks.png" $(($1 * 32 + 4)) $(($2 * 32 + 4)) 24 24 "$WORK/map.png")
  [ "$n" -gt 100 ] || fail "no move mark on tile ($1,$2) within reach"
done
for t in "12 2" "2 10" "9 8"; do
  set -- $t
  n=$(differing_pixels "$WORK/marks.png" $(($1 * 32)) $(($2 * 32)) 32 32 "$WORK/map.png")
  [ "$n" = 0 ] || fail "tile ($1,$2) out of reach is marked"
done
note "move marks within reach 6"

# The destination (4,2), then the action menu's "end this unit's action".
click_client "$(tile_centre 4)" "$(tile_centre 2)"
until_true '[ "$(differ_now "$WORK/map.png" 256 128 96 64)" -gt 3000 ]' 3 || fail "no action menu after the move"
click_client 288 176
sleep 0.4
move_client 620 20
sleep 0.4
shot_client "$WORK/moved.png"
[ "$(differing_pixels "$WORK/moved.png" 64 64 32 32 "$WORK/map.png")" = 0 ] || fail "Leon is still on (2,2)"
[ "$(differing_pixels "$WORK/moved.png" 132 68 24 24 "$WORK/map.png")" -gt 100 ] || fail "Leon is not on (4,2)"
[ "$(differing_pixels "$WORK/moved.png" 256 128 96 64 "$WORK/map.png")" = 0 ] || fail "the action menu stayed"
# Every other tile away from the two units shows the bare map again.
[ "$(differing_pixels "$WORK/moved.png" 160 0 380 352 "$WORK/map.png")" = 0 ] || fail "marks left on the map"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended"
note "moved to (4,2) with real clicks"
note "ok"
