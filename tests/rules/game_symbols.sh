# The game library (src/app, story, gfx, battle, ai) reaches the machine only
# through src/platform/*.h: none of its objects refers to a symbol of SDL,
# SDL_ttf, FluidSynth, fontconfig or iconv, nor to the C library's rand,
# srand, time, fopen or getenv (the host gives the clock, the random seed's
# time, the files and the settings).
#
#   bash tests/rules/game_symbols.sh build/libvelmora_game.a [nm]
set -euo pipefail
LIB=${1:?usage: $0 LIBVELMORA_GAME [NM]}
NM=${2:-nm}
fail() {
  echo "FAIL [game_symbols]: $*" >&2
  exit 1
}
[ -f "$LIB" ] || fail "no game library at $LIB"

# "archive:member.o: U symbol" for every symbol an object needs from elsewhere.
undefined=$("$NM" -A -u "$LIB" 2>/dev/null) || fail "$NM cannot read $LIB"
# A listing without the memory functions every object needs was not read right.
grep -qE '[[:space:]]U (memcpy|memset|memmove|strlen)$' <<<"$undefined" ||
  fail "no undefined symbols listed for $LIB: the check would see nothing"

machine='^(SDL_|TTF_|Fc[A-Z]|(new_|delete_)?fluid_|(lib)?iconv)'
libc='^(rand|srand|time|fopen|fopen64|getenv|secure_getenv)$'
found=$(awk '$(NF-1) == "U" { print $1, $NF }' <<<"$undefined" |
  awk -v m="$machine" -v c="$libc" '$2 ~ m || $2 ~ c { sub(/:$/, "", $1); sub(/^.*:/, "", $1); print $1 ": " $2 }' |
  sort -u)
if [ -n "$found" ]; then
  echo "The game library refers to what only src/platform may use:" >&2
  echo "$found" | sed 's/^/  /' >&2
  fail "$(wc -l <<<"$found") forbidden references"
fi
echo "[game_symbols] $(awk '$(NF-1) == "U"' <<<"$undefined" | wc -l) undefined references in $(basename "$LIB"), none forbidden"
