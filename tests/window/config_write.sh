# The configuration as the real game writes it when its window closes:
# beside the old file and renamed over it, so that a write stopped by the
# file-size limit leaves the old file (and the game is not killed by the
# limit); temporaries a killed write left are gone at the next start; a
# configuration that is a link is replaced, the file it pointed to kept.
source "$(dirname "$0")/common.bash" "$@"

start_display 1024x768
cfg="$GAME/data/mpgo00.ask"
# Five bytes: the game reads four and would write four, so a kept file shows.
printf '\x00\x00\x00\x00\x2a' >"$cfg"
printf 'x' >"$GAME/data/mpgo00.ask.tmpdeadbeef"
printf 'y' >"$GAME/data/mpgo00.onp.tmp0000cafe"
printf 'z' >"$GAME/data/mpgo00.onp.tmp1"  # not a name the game's writer makes

start_game
first=$GAME_PID
wait_window 20
[ ! -e "$GAME/data/mpgo00.ask.tmpdeadbeef" ] || fail "a stale temporary of the configuration was left"
[ ! -e "$GAME/data/mpgo00.onp.tmp0000cafe" ] || fail "a stale temporary of the save was left"
[ -e "$GAME/data/mpgo00.onp.tmp1" ] || fail "a file the game did not make was removed"

# A file-size limit of 2 bytes from now on: the write at the close fails.
prlimit --pid "$first" --fsize=2:2 || fail "prlimit failed"
kill -TERM "$first"
wait_exit "$first" 10
[ "$EXIT_CODE" = 0 ] || fail "the game ended with $EXIT_CODE under a file-size limit (killed by SIGXFSZ?)"
[ "$(od -An -tx1 "$cfg" | tr -d ' \n')" = 000000002a ] || fail "the old configuration was not kept: $(od -An -tx1 "$cfg")"
ls "$GAME/data" | grep -q '^mpgo00\.ask\.tmp' && fail "a temporary file was left: $(ls "$GAME/data")"

# The configuration as a link to a file elsewhere: that file keeps its bytes.
rm -f "$cfg"
printf 'keep' >"$WORK/other"
ln -s "$WORK/other" "$cfg"
start_game
second=$GAME_PID
wait_window 20
kill -TERM "$second"
wait_exit "$second" 10
[ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
[ "$(cat "$WORK/other")" = keep ] || fail "the file the link pointed to was written: $(od -An -tx1 "$WORK/other")"
[ ! -L "$cfg" ] && [ "$(stat -c %s "$cfg")" = 4 ] || fail "the configuration is not a plain 4-byte file"
note "ok"
