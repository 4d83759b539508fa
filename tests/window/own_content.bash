# Helpers of the real-window tests that play scenes (the game's or their own)
# (sourced after common.bash, not a test itself).

# A script in the game's encoding (Shift-JIS, CR LF), from UTF-8 lines.
write_script() {
  local file=$1
  shift
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP932 >"$GAME/sx/$file"
}
# Polls (up to $2 s) until command $1 succeeds.
until_true() {
  local i
  for i in $(seq $(($2 * 5))); do
    eval "$1" && return 0
    sleep 0.2
  done
  return 1
}
# Pixels of the client area now (kept in $WORK/now.png) that differ from
# reference $1 over rectangle (x, y, w, h).
differ_now() {
  shot_client "$WORK/now.png"
  differing_pixels "$WORK/now.png" "$2" "$3" "$4" "$5" "$1"
}
# The client area now equals reference $1 over rectangle (x, y, w, h).
screen_is() { [ "$(differ_now "$@")" = 0 ]; }
# Game picture $1 at the top left of a black 640x480 screen, as $WORK/$2.
reference() { convert -size 640x480 xc:black "bmp:$GAME/lc/$1" -geometry +0+0 -composite "$WORK/$2"; }
# Starts the game and waits until its title menu shows the title picture.
start_at_title() {
  [ -f "$WORK/title.png" ] || reference title.lc title.png
  start_game
  wait_window 20
  move_client 20 20
  until_true 'screen_is "$WORK/title.png" 0 0 640 230' 15 || fail "no title picture"
}
# Waits until the client area stands still with the message panel drawn (a
# page waits for its click), then keeps that picture in $1; $2 names it.
wait_page() {
  local i n e
  # The message panel's top edge, as a page draws it at y 352.
  [ -f "$WORK/edge-full.png" ] ||
    convert -size 640x480 xc:black "bmp:$GAME/lc/wk.lc" -geometry +0+352 -composite "$WORK/edge-full.png"
  shot_client "$WORK/prev.png"
  for i in $(seq 60); do
    sleep 0.4
    shot_client "$1"
    n=$(compare -metric AE "$1" "$WORK/prev.png" null: 2>&1 || true)
    e=$(differing_pixels "$1" 0 352 640 10 "$WORK/edge-full.png")
    if [ "$n" = 0 ] && [ "$e" = 0 ]; then return 0; fi
    cp "$1" "$WORK/prev.png"
  done
  fail "$2: no page came to rest"
}
