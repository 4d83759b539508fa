# The game installed into a prefix whose files are all read-only: it starts
# from the installed path, finds its game folder from its own place, keeps
# the settings in $XDG_CONFIG_HOME/velmora and the save in
# $XDG_DATA_HOME/velmora (both made with mode 0700), the settings survive a
# restart, a new game is saved and loaded back, and nothing is written under
# the prefix.
source "$(dirname "$0")/common.bash" "$@"
[ -n "$BUILD_DIR" ] || fail "usage: installed.sh GAME_DIR BUILD_DIR"

PREFIX="$WORK/prefix"
cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || fail "cmake --install failed: $(tail -5 "$WORK/install.log")"
SHARE="$PREFIX/share/velmora"
[ -x "$PREFIX/games/velmora" ] || fail "no executable at games/velmora under the prefix"
for d in lc sx data mus snd; do [ -d "$SHARE/$d" ] || fail "no $d/ in share/velmora"; done
[ ! -e "$SHARE/data/mpgo00.ask" ] && [ ! -e "$SHARE/data/mpgo00.onp" ] || fail "a save or settings file was installed"
chmod -R a-w "$PREFIX"
touch "$WORK/stamp"
sleep 1  # file times have one-second steps on some file systems

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/xdg-data" XDG_CONFIG_HOME="$WORK/xdg-config"
mkdir -p "$HOME"
CONFIG="$XDG_CONFIG_HOME/velmora/mpgo00.ask"
SAVE="$XDG_DATA_HOME/velmora/mpgo00.onp"
# Run from another folder: the game must not rely on the working folder.
GAME_CMD="$PREFIX/games/velmora"
GAME="$WORK/home"
convert "bmp:$SHARE/lc/title.lc" "$WORK/title.png"
convert "bmp:$SHARE/lc/hozon.lc" "$WORK/hozon.png"
convert "bmp:$SHARE/lc/yomidasi.lc" "$WORK/yomidasi.png"

# Waits up to $2 s until the top of the client area shows picture $1.
wait_picture() {
  local want=$1 limit=$2 i n=
  for i in $(seq $((limit * 4))); do
    shot_client "$WORK/now.png"
    n=$(differing_pixels "$WORK/now.png" 0 0 640 180 "$want")
    [ "$n" = 0 ] && return 0
    sleep 0.25
  done
  return 1
}

# Starts the installed game and waits for its title ($1 names the start).
start_to_title() {
  start_game
  wait_window 20
  move_client 600 40
  wait_picture "$WORK/title.png" 15 || fail "no title picture on the $1 start"
}

start_display 1024x768

# First start: the settings screen, SOUND switched off, back, quit.
start_to_title first
click_client 322 331  # 設定
sleep 1
shot_client "$WORK/settings-first.png"
click_client 115 276  # SOUND: ON -> OFF
sleep 1
click_client 125 410  # RETURN
sleep 1.5
wait_picture "$WORK/title.png" 10 || fail "not back on the title after RETURN"
click_client 322 371  # 終了
wait_exit "$GAME_PID" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE after quitting"
[ -f "$CONFIG" ] || fail "no settings file at $CONFIG"
bytes=$(od -An -tu1 "$CONFIG" | tr -s ' ' | sed 's/^ //')
[ "$bytes" = "0 2 0 1" ] || fail "settings file holds '$bytes', not '0 2 0 1' (sound off)"
[ "$(stat -c %a "$XDG_CONFIG_HOME/velmora")" = 700 ] || fail "the settings folder is not mode 700"
note "settings kept in $CONFIG"

# Second start: the settings are read back (SOUND shows OFF), then a new
# game raced through its first scene to the save screen, and saved.
start_to_title second
click_client 322 331  # 設定
sleep 1
shot_client "$WORK/settings.png"
# The SOUND value ("ON" on the first start, "OFF" read back now).
n=$(differing_pixels "$WORK/settings.png" 320 266 80 30 "$WORK/settings-first.png")
[ "$n" -gt 20 ] || fail "the settings screen still shows SOUND as on the first start"
click_client 125 410  # RETURN
sleep 1.5
wait_picture "$WORK/title.png" 10 || fail "not back on the title after RETURN"
click_client 322 251  # 開始
move_client 600 40
saved=
for i in $(seq 600); do
  xdotool mouseup 3 mousedown 3 click 1
  sleep 0.2
  if [ $((i % 5)) = 0 ] && wait_picture "$WORK/hozon.png" 1; then saved=1; break; fi
done
xdotool mouseup 3
[ -n "$saved" ] || fail "the first scene did not reach the save screen"
sleep 0.5
click_client 30 212  # はい
for i in $(seq 50); do [ -s "$SAVE" ] && break; sleep 0.1; done
[ -f "$SAVE" ] || fail "no save at $SAVE"
[ "$(stat -c %s "$SAVE")" = 92 ] || fail "the save is $(stat -c %s "$SAVE") bytes, not 92"
[ "$(stat -c %a "$XDG_DATA_HOME/velmora")" = 700 ] || fail "the save folder is not mode 700"
[ "$(od -An -tu1 -N1 "$SAVE" | tr -d ' ')" = 1 ] || fail "the save does not resume with a battle"
note "saved to $SAVE"
kill -TERM "$GAME_PID"
wait_exit "$GAME_PID" 10

# Third start: the load screen reads the save back and the battle follows.
errs_before=$(wc -l <"$WORK/game.err")
start_to_title third
click_client 322 291  # 読出
wait_picture "$WORK/yomidasi.png" 10 || fail "no load screen"
click_client 30 212  # はい
sleep 4
shot_client "$WORK/resumed.png"
n=$(differing_pixels "$WORK/resumed.png" 0 0 640 180 "$WORK/yomidasi.png")
[ "$n" -gt 1000 ] || fail "still on the load screen after loading"
n=$(differing_pixels "$WORK/resumed.png" 0 0 640 180 "$WORK/title.png")
[ "$n" -gt 1000 ] || fail "back on the title after loading (the save was refused)"
[ "$(wc -l <"$WORK/game.err")" = "$errs_before" ] || fail "the game reported: $(tail -n +$((errs_before + 1)) "$WORK/game.err")"
kill -TERM "$GAME_PID"
wait_exit "$GAME_PID" 10

changed=$(find "$PREFIX" -newer "$WORK/stamp" | head)
[ -z "$changed" ] || fail "written under the prefix: $changed"
chmod -R u+w "$PREFIX"
note "ok"
