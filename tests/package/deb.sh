#!/usr/bin/env bash
# The Debian package: built by cpack from the build folder, it holds the game
# in the installed layout (games/velmora, share/velmora/...), the menu entry,
# the metainfo, the icons and the manual page, and none of a play's own files;
# lintian finds no error, the metainfo and the menu entry validate.
#   deb.sh BUILD_DIR
set -euo pipefail
BUILD_DIR=$(realpath "${1:?usage: deb.sh BUILD_DIR}")
fail() { echo "FAIL [package.deb]: $*" >&2; exit 1; }
for tool in cpack dpkg-deb lintian appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/deps.sh --test installs it)"
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/velmora-deb.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

(cd "$WORK" && cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1) ||
  fail "cpack failed: $(tail -5 "$WORK/cpack.log")"
DEB=$(ls "$WORK"/out/velmora_*.deb 2>/dev/null | head -n1)
[ -n "$DEB" ] || fail "cpack made no package: $(tail -5 "$WORK/cpack.log")"

dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's#^\./#/#' >"$WORK/files"
for f in /usr/games/velmora /usr/share/velmora/lc/title.lc /usr/share/velmora/sx/snr_01.sx \
  /usr/share/velmora/data/mpgo01.drm /usr/share/velmora/mus/vl_01.mid /usr/share/velmora/snd/ok.wav \
  /usr/share/applications/org.velmora.Velmora.desktop /usr/share/metainfo/org.velmora.Velmora.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/velmora.png /usr/share/icons/hicolor/16x16/apps/velmora.png \
  /usr/share/man/man6/velmora.6.gz /usr/share/doc/velmora/copyright /usr/share/doc/velmora/changelog.gz; do
  grep -qx "$f" "$WORK/files" || fail "the package has no $f"
done
! grep -E 'mpgo00\.(ask|onp)|velmora\.ini' "$WORK/files" || fail "the package holds a play's save or settings"
dpkg-deb -f "$DEB" Depends | grep -q fonts-ipafont-gothic || fail "the package does not depend on the font"
dpkg-deb -f "$DEB" Depends | grep -q fluid-soundfont-gm || fail "the package does not depend on the soundfont"

lintian --fail-on error "$DEB" >"$WORK/lintian.log" 2>&1 || fail "lintian: $(grep -E '^E:' "$WORK/lintian.log")"
dpkg-deb -x "$DEB" "$WORK/root"
appstreamcli validate --no-net "$WORK/root/usr/share/metainfo/org.velmora.Velmora.metainfo.xml" >"$WORK/as.log" 2>&1 ||
  fail "appstreamcli: $(cat "$WORK/as.log")"
desktop-file-validate "$WORK/root/usr/share/applications/org.velmora.Velmora.desktop" ||
  fail "desktop-file-validate failed"
"$WORK/root/usr/games/velmora" --version | grep -q '^velmora [0-9]' || fail "--version does not answer"
echo "[package.deb] ok: $(basename "$DEB"), $(wc -l <"$WORK/files") entries, lintian: $(grep -c '^W:' "$WORK/lintian.log" || true) warnings"
