# The rules test binary links the rules library and GoogleTest alone: none
# of the libraries it loads may be SDL, SDL_ttf, FluidSynth, FreeType,
# fontconfig or X.
#
#   bash tests/rules/no_sdl.sh build/tests/velmora_rules_tests
set -euo pipefail
BIN=${1:?usage: $0 RULES_TEST_BINARY}
fail() {
  echo "FAIL [no_sdl]: $*" >&2
  exit 1
}
[ -x "$BIN" ] || fail "no binary at $BIN"
libs=$(ldd "$BIN") || fail "ldd cannot read $BIN"
# A listing without the C library was not read right.
grep -q 'libc\.so' <<<"$libs" || fail "ldd listed no C library for $BIN: the check would see nothing"
found=$(grep -iE 'lib(SDL2?|SDL2_ttf|fluidsynth|freetype|fontconfig|X11|xcb|Xext)[-_.]' <<<"$libs" || true)
if [ -n "$found" ]; then
  echo "The rules test binary loads what only the platform may use:" >&2
  echo "$found" | sed 's/^/  /' >&2
  fail "$(wc -l <<<"$found") forbidden libraries"
fi
echo "[no_sdl] $(wc -l <<<"$libs") libraries loaded by $(basename "$BIN"), none forbidden"
