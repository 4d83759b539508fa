#!/usr/bin/env bash
# Builds the Debian package, installs it with apt (its dependencies with it),
# starts the installed game the way the menu entry does (under Xvfb, as an
# ordinary user when run as root) until its title shows, then purges the
# package and checks that nothing of it is left. Run as root, on a machine
# whose /usr may be changed (a fresh Debian root: tools/fresh-debian.sh).
#   tools/package-check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=$(realpath "${1:-build}")
[ "$(id -u)" -eq 0 ] || { echo "package-check: run as root" >&2; exit 2; }
fail() { echo "package-check: FAIL: $*" >&2; exit 1; }
WORK=$(mktemp -d /tmp/velmora-pkg.XXXXXX)
chmod 755 "$WORK"
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

cmake --build "$BUILD_DIR" -j"$(nproc)" >/dev/null
(cd "$WORK" && cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK/out" >/dev/null)
DEB=$(ls "$WORK"/out/velmora_*.deb | head -n1)
echo "package-check: built $(basename "$DEB") ($(stat -c %s "$DEB") bytes)"

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$DEB" >"$WORK/install.log" 2>&1 || fail "apt could not install it: $(tail -5 "$WORK/install.log")"
[ -x /usr/games/velmora ] || fail "no /usr/games/velmora"
/usr/games/velmora --version
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.velmora.Velmora.desktop)

# Start it as the menu would: the Exec line through the login PATH, as a
# user who owns nothing of the game.
USER_HOME="$WORK/home"
mkdir -p "$USER_HOME"
chown nobody "$USER_HOME"
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for i in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
DISP=":$(head -n1 "$WORK/display")"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i HOME="$USER_HOME" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games DISPLAY="$DISP" SDL_AUDIODRIVER=dummy \
  XDG_RUNTIME_DIR="$USER_HOME" sh -c "exec $exec_line" >"$WORK/game.out" 2>"$WORK/game.err" &
GAME=$!
sleep 7
DISPLAY="$DISP" import -window root "$WORK/shot.png"
colours=$(convert "$WORK/shot.png" -format %k info:)
kill -TERM "$GAME" 2>/dev/null || true  # a close request: the game ends as from its window
set +e
wait "$GAME"
rc=$?
set -e
[ "$rc" = 0 ] || fail "the installed game ended with exit $rc: $(cat "$WORK/game.err")"
[ ! -s "$WORK/game.err" ] || fail "the installed game reported: $(cat "$WORK/game.err")"
[ "$colours" -gt 200 ] || fail "no title picture on the screen after 7 s ($colours colours)"
[ -f "$USER_HOME/.config/velmora/mpgo00.ask" ] || fail "no settings in the user's ~/.config/velmora"
echo "package-check: the installed game showed its title ($colours colours) from its menu entry, settings in ~/.config/velmora"

apt-get purge -y -qq velmora >"$WORK/purge.log" 2>&1 || fail "apt could not remove it"
left=$(ls -d /usr/games/velmora /usr/share/velmora /usr/share/applications/org.velmora.Velmora.desktop \
  /usr/share/metainfo/org.velmora.Velmora.metainfo.xml /usr/share/icons/hicolor/*/apps/velmora.png \
  /usr/share/man/man6/velmora.6.gz /usr/share/doc/velmora 2>/dev/null || true)
[ -z "$left" ] || fail "left behind after purge: $left"
echo "package-check: installed, started and purged cleanly"
