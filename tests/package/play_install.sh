#!/usr/bin/env bash
# Installing after ./play: on a copy of the source tree, ./play's build step
# (./play --build-only) and then `cmake --install build --prefix P` install
# the game, its folder, the menu entry, the metainfo, the icons and the
# manual page.
#   play_install.sh SOURCE_DIR
set -euo pipefail
SRC=$(realpath "${1:?usage: play_install.sh SOURCE_DIR}")
fail() { echo "FAIL [package.play_install]: $*" >&2; exit 1; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-play-install.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# The tree as a clone has it: the files git knows, no build folder.
(cd "$SRC" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$WORK" 2>/dev/null) ||
  fail "cannot copy the source tree"
(cd "$WORK" && ./play --build-only >"$WORK/play.log" 2>&1) || fail "./play --build-only failed: $(tail -5 "$WORK/play.log")"
cmake --install "$WORK/build" --prefix "$WORK/P" >"$WORK/install.log" 2>&1 ||
  fail "cmake --install failed after ./play: $(grep -m3 -i error -A2 "$WORK/install.log")"
for f in games/velmora share/velmora/lc/title.lc share/applications/org.velmora.Velmora.desktop \
  share/metainfo/org.velmora.Velmora.metainfo.xml share/icons/hicolor/256x256/apps/velmora.png \
  share/icons/hicolor/16x16/apps/velmora.png share/man/man6/velmora.6.gz share/doc/velmora/changelog.gz; do
  [ -s "$WORK/P/$f" ] || fail "the install holds no $f"
done
echo "play_install: ./play's build then cmake --install installed everything"
