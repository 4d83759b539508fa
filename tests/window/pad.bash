# Helpers of the real-window tests played with a game controller (sourced
# after common.bash and own_content.bash, not a test itself): a virtual pad
# inside the game, attached, pressed and removed through the lines the test
# appends to the file VELMORA_TEST_PAD names ("attach", "detach",
# "down NAME", "up NAME", "axis NAME VALUE"; SDL's names of buttons and axes).

export VELMORA_TEST_PAD="$WORK/pad"
: >"$VELMORA_TEST_PAD"
pad() { echo "$*" >>"$VELMORA_TEST_PAD"; }
# Button $1 pressed and let go as a thumb would ($2 times): too short to repeat.
tap() {
  local i
  for i in $(seq "${2:-1}"); do
    pad down "$1"
    sleep 0.12
    pad up "$1"
    sleep 0.3
  done
}
# Button $1 held for $2 seconds (the arrows repeat meanwhile).
hold() {
  pad down "$1"
  sleep "$2"
  pad up "$1"
  sleep 0.3
}

tile_centre() { echo $(($1 * 32 + 16)); }
# The tile (x, y) of the client area now differs from the bare map in
# more than $3 pixels of its inner 24x24.
tile_differs() {
  [ "$(differ_now "$WORK/map.png" $(($1 * 32 + 4)) $(($2 * 32 + 4)) 24 24)" -gt "$3" ]
}

# The danger zone's tint of the bare map (half of each channel, plus 128
# red) in $WORK/tinted.png, and the pixels of the map now that show it.
tinted_map() {
  convert "$WORK/map.png" -channel R -fx 'floor(u*255/2+0.001)/255+128/255' \
    -channel GB -fx 'floor(u*255/2+0.001)/255' +channel "$WORK/tinted.png"
}
tinted_in() {
  shot_client "$WORK/now.png"
  convert "$WORK/now.png" -crop 640x352+0+0 +repage "$WORK/now-map.png"
  echo $((640 * 352 - $(compare -metric AE "$WORK/now-map.png" "$WORK/tinted.png" null: 2>&1 || true)))
}

# From the title into battle 1 with the pad alone: the D-pad and A choose
# 開始, A turns the first page, the right trigger held races the rest of
# the scene to the save question, the D-pad and A answer いいえ; then the
# battle's start and the party's banner go by. The map of battle 1, bare,
# is kept in $WORK/map.png.
play_to_battle() {
  reference hozon.lc save.png
  local map
  map=$(head -n1 "$GAME/data/mpgo01.aik" | tr -d '\r')
  convert "bmp:$GAME/lc/btl_mp$(printf %02d "$map").lc" -crop 640x352+0+0 +repage "$WORK/map.png"
  tinted_map

  # A new game has read nothing: the race goes through unread pages only so.
  printf 'SkipUnread=1\n' >"$GAME/data/velmora.ini"
  start_at_title
  pad attach
  sleep 0.5
  tap dpdown
  tap a
  wait_page "$WORK/p1.png" "the first page"
  tap a
  wait_page "$WORK/p2.png" "the second page"
  [ "$(differing_pixels "$WORK/p1.png" 0 352 640 128 "$WORK/p2.png")" -gt 100 ] || fail "A did not turn the page"
  note "title and a story page by the pad"

  pad axis righttrigger 32767
  until_true 'screen_is "$WORK/save.png" 0 0 640 195' 45 ||
    fail "the right trigger held did not race the scene to the save question"
  pad axis righttrigger -32768
  sleep 0.3
  tap dpup  # from no item: the last, いいえ
  tap a
  # Battle 1: its start picture, then the party's banner; the map shows.
  until_true '[ "$(differ_now "$WORK/map.png" 0 0 640 40)" -lt 2000 ]' 20 || fail "no map of battle 1"
  sleep 3
  note "the save question answered, battle 1 begun"
}

# Walks the tile cursor to (x, y) with the D-pad: held left and up until it
# stands in the corner (the repeat at work), then a tap a tile.
cursor_to() {
  hold dpleft 2.5
  hold dpup 1.6
  [ "$1" -gt 0 ] && tap dpright "$1"
  [ "$2" -gt 0 ] && tap dpdown "$2"
  return 0
}
