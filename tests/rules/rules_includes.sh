# The rules library sees only battle data: following every quoted include
# from src/rules/ (and on through the headers it reaches), no file may come
# from src/platform, src/app, src/story, src/gfx or src/ai, and none may
# include a header of SDL, FluidSynth or FreeType. BattleState.h is among
# the headers reached, so it stays free of the platform too.
#
#   bash tests/rules/rules_includes.sh SRC_DIR
set -euo pipefail
SRC=${1:?usage: $0 SRC_DIR}
fail() {
  echo "FAIL [rules_includes]: $*" >&2
  exit 1
}
[ -d "$SRC/rules" ] || fail "no rules folder in $SRC"

declare -A seen=()
pending=()
for f in "$SRC"/rules/*.cpp "$SRC"/rules/*.h; do pending+=("rules/$(basename "$f")"); done
bad=()
while [ ${#pending[@]} -gt 0 ]; do
  f=${pending[0]}
  pending=("${pending[@]:1}")
  [ -n "${seen[$f]:-}" ] && continue
  seen[$f]=1
  [ -f "$SRC/$f" ] || fail "$f is included but not in $SRC"
  while IFS= read -r line; do
    inc=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$line")
    case "$line" in
      *'"'*) ;;
      *) case "$inc" in SDL* | fluidsynth* | ft2build* | freetype* | fontconfig*) bad+=("$f: <$inc>") ;; esac
         continue ;;
    esac
    case "$inc" in
      platform/* | app/* | story/* | gfx/* | ai/*) bad+=("$f: \"$inc\"") ;;
      *) pending+=("$inc") ;;
    esac
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$SRC/$f" || true)
done
[ -n "${seen[battle/BattleState.h]:-}" ] || fail "the rules never reach battle/BattleState.h: the check would see nothing"
if [ ${#bad[@]} -gt 0 ]; then
  echo "The rules library reaches what it may not include:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  fail "${#bad[@]} forbidden includes"
fi
echo "[rules_includes] ${#seen[@]} files reached from src/rules, none of the platform or the shell"
