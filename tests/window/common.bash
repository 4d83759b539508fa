# Shared helpers of the real-window tests (sourced, not a test itself).
#
# Each test runs the built game on its own virtual X display, from a copy of
# the game folder in a temporary folder (so it writes its files there), with
# its own runtime folder (and VELMORA_LOCK_DIR: its single-instance lock is
# its own, whatever other games run on the machine), and drives
# it with real X events.
#
#   source "$(dirname "$0")/common.bash" "$@"   # GAME_DIR BUILD_DIR
#   start_display 1024x768
#   start_game            # sets GAME_PID; wait_window sets WIN, WIN_X, WIN_Y
#   move_client 320 250; shot s.png; pixel s.png 10 10

set -euo pipefail

GAME_DIR=${1:?usage: $0 GAME_DIR BUILD_DIR}
BUILD_DIR=${2:-}
TEST_NAME=$(basename "$0" .sh)

fail() {
  echo "FAIL [$TEST_NAME]: $*" >&2
  if [ -n "${WORK:-}" ] && [ -f "$WORK/game.err" ]; then
    echo "--- game stderr:" >&2
    cat "$WORK/game.err" >&2
  fi
  exit 1
}
note() { echo "[$TEST_NAME] $*"; }

# The tools are part of the test set-up: missing ones are a failure, not a skip.
for tool in Xvfb xdotool xwininfo import convert compare; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/deps.sh --test installs it)"
done
[ -x "$GAME_DIR/velmora" ] || fail "no game at $GAME_DIR/velmora"
# The game chooses its language from the locale: these tests see the
# Japanese game whatever the machine's locale is.
unset LC_ALL LC_MESSAGES
export LANG=C.UTF-8

WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-window.XXXXXX")
XVFB_PID=
GAME_PID=
ALL_PIDS=()
cleanup() {
  local p
  for p in "${ALL_PIDS[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  chmod -R u+w "$WORK" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] && cp -r "$WORK" "$KEEP_WORK"
  rm -rf "$WORK"
}
trap cleanup EXIT

# A copy of the game folder: the executable beside its asset folders.
GAME="$WORK/game"
mkdir -p "$GAME"
cp "$GAME_DIR/velmora" "$GAME/"
for d in lc sx data mus snd; do
  [ -d "$GAME_DIR/$d" ] && cp -r "$GAME_DIR/$d" "$GAME/"
done
mkdir -p "$GAME/data"
rm -f "$GAME/data/mpgo00.ask" "$GAME/data/mpgo00.onp"

mkdir -m 700 "$WORK/run"
export XDG_RUNTIME_DIR="$WORK/run"
# The game's single-instance lock goes there too: only tests set this.
export VELMORA_LOCK_DIR="$WORK/run"
# The user's own folders too: nothing a test's game writes (settings of an
# installed copy, saves, screenshots) lands where another test's would.
export XDG_CONFIG_HOME="$WORK/xdg-config" XDG_DATA_HOME="$WORK/xdg-data" XDG_PICTURES_DIR="$WORK/pictures"
export SDL_AUDIODRIVER=dummy
# No display but the test's own: start_display sets DISPLAY, so a script
# that never calls it fails instead of playing on the machine's display
# (or on another test's).
unset DISPLAY WAYLAND_DISPLAY

# Starts Xvfb on a free display number (Xvfb picks it) with screen WxH.
start_display() {
  local size=${1:-1024x768}
  SCREEN_W=${size%x*}
  SCREEN_H=${size#*x}
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  local i
  for i in $(seq 100); do
    [ -s "$WORK/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    sleep 0.1
  done
  [ -s "$WORK/display" ] || fail "Xvfb gave no display number"
  export DISPLAY=":$(head -n1 "$WORK/display")"
  note "display $DISPLAY ${SCREEN_W}x${SCREEN_H}"
}

# Starts a copy of the game in the background (GAME_CMD, by default the copy
# in $GAME); sets GAME_PID (the game's own process). Its exit code lands in $WORK/exit.<pid>, read by wait_exit.
start_game() {
  rm -f "$WORK/started"
  (
    cd "$GAME"
    ${GAME_CMD:-./velmora} >>"$WORK/game.out" 2>>"$WORK/game.err" &
    pid=$!
    echo "$pid" >"$WORK/started"
    { wait "$pid"; } 2>/dev/null && rc=0 || rc=$?
    echo "$rc" >"$WORK/exit.$pid"
  ) &
  local i
  for i in $(seq 100); do
    [ -s "$WORK/started" ] && break
    sleep 0.02
  done
  GAME_PID=$(cat "$WORK/started")
  ALL_PIDS+=("$GAME_PID")
}

# Waits (up to $1 s) for the game's window to be mapped; sets WIN, WIN_X, WIN_Y
# (the client area's top-left corner on the screen), WIN_W, WIN_H.
wait_window() {
  local limit=${1:-20} i ids
  for i in $(seq $((limit * 10))); do
    ids=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null || true)
    if [ -n "$ids" ]; then
      WIN=$(echo "$ids" | head -n1)
      read_geometry
      return 0
    fi
    sleep 0.1
  done
  fail "no game window after ${limit} s"
}

read_geometry() {
  local info
  info=$(xwininfo -id "$WIN")
  WIN_X=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
  WIN_Y=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
  WIN_W=$(echo "$info" | awk '/^ *Width:/ {print $2}')
  WIN_H=$(echo "$info" | awk '/^ *Height:/ {print $2}')
}

# Waits (up to $2 s) for game process $1 to exit; sets EXIT_CODE.
wait_exit() {
  local pid=$1 limit=${2:-10} i
  for i in $(seq $((limit * 20))); do
    if [ -s "$WORK/exit.$pid" ]; then
      EXIT_CODE=$(cat "$WORK/exit.$pid")
      return 0
    fi
    sleep 0.05
  done
  fail "game process $pid did not exit within ${limit} s"
}

# Pointer moves and clicks in client coordinates of the game's window.
move_client() { xdotool mousemove $((WIN_X + $1)) $((WIN_Y + $2)); }
click_client() {
  move_client "$1" "$2"
  sleep 0.3  # let a frame see the pointer there, as a hand would
  xdotool click 1
}

# Screenshot of the whole screen into $1.
shot() { import -window root "$1"; }
# Screenshot of the client area only into $1 (640x480 in a window).
shot_client() {
  import -window root -crop "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" +repage "$1"
}

# "R G B" of pixel (x, y) of picture $1.
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 -format '%[fx:int(255*r+.5)] %[fx:int(255*g+.5)] %[fx:int(255*b+.5)]' info:
}

# Fraction (0..1) of the pixels of rectangle (x, y, w, h) of $1 that are exactly colour $6 (#RRGGBB).
colour_fraction() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill black +opaque "$6" -fill white -opaque "$6" \
    -colorspace gray -format '%[fx:mean]' info:
}

# Number of pixels that differ between rectangle (x, y, w, h) of $1 and the
# same rectangle of $6.
differing_pixels() {
  convert "$1" -crop "$4x$5+$2+$3" +repage "$WORK/diff-a.png"
  convert "$6" -crop "$4x$5+$2+$3" +repage "$WORK/diff-b.png"
  compare -metric AE "$WORK/diff-a.png" "$WORK/diff-b.png" null: 2>&1 || true
}

# Is $1 > $2 (decimal numbers)?
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Normalised RMS difference (0..1) between rectangle (x, y, w, h) of $1 and picture $6 (w x h).
rmse() {
  convert "$1" -crop "$4x$5+$2+$3" +repage "$WORK/rmse-a.png"
  compare -metric RMSE "$WORK/rmse-a.png" "$6" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true
}

# Picture coordinates to screen coordinates: MODE=window (the client area at
# WIN_X, WIN_Y, factor 1) or MODE=full (a 1280x720 display: factor 1.5, bars
# of 160 at the sides).
MODE=window
px() { if [ "$MODE" = full ]; then echo $((160 + $1 * 3 / 2)); else echo $((WIN_X + $1)); fi; }
py() { if [ "$MODE" = full ]; then echo $(($1 * 3 / 2)); else echo $((WIN_Y + $1)); fi; }
# The fraction of red in picture rectangle (x, y, w, h) on the screen now.
red_fraction() {
  local sx sy sw sh
  sx=$(px "$1") sy=$(py "$2")
  if [ "$MODE" = full ]; then sw=$(($3 * 3 / 2)) sh=$(($4 * 3 / 2)); else sw=$3 sh=$4; fi
  shot "$WORK/bar.png"
  colour_fraction "$WORK/bar.png" "$sx" "$sy" "$sw" "$sh" '#FF0000'
}
# Waits until the red hover bar shows behind the label at picture (x, y, w, h); $5 names it.
expect_bar() {
  local i f
  for i in $(seq 30); do
    f=$(red_fraction "$1" "$2" "$3" "$4")
    gt "$f" 0.2 && return 0
    sleep 0.1
  done
  fail "$5: no red bar behind it ($f)"
}
# Waits until the client area is at X,Y with size WxH ("X,Y,W,H" in $1).
expect_geometry() {
  local i
  for i in $(seq 30); do
    read_geometry
    [ "$WIN_X,$WIN_Y,$WIN_W,$WIN_H" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: window is ${WIN_W}x${WIN_H} at $WIN_X,$WIN_Y, expected $1"
}
