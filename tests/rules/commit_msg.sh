#!/usr/bin/env bash
# The commit-msg hook: which subjects it lets through and which it refuses.
set -uo pipefail
hook="$1"
msg=$(mktemp)
trap 'rm -f "$msg"' EXIT
long=$(printf 'x%.0s' $(seq 73))
fails=0
check() {  # expected (ok|refused), then the message
  local want="$1"
  shift
  printf '%s\n' "$@" >"$msg"
  local got=refused
  bash "$hook" "$msg" 2>/dev/null && got=ok
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$1' was $got, expected $want"
    fails=$((fails + 1))
  fi
}
check ok "Battle: the danger zone from the enemy's own reach" "" "Why it changed."
check ok "$(printf 'x%.0s' $(seq 72))"
check ok "# a comment git strips" "Title: the hint under the menu"
check ok "Wiping the board: the fade's last step"
check ok "Merge branch 'issue-27'"
check refused "$long"
check refused "Bot: think the battle through (wip)"
check refused "WIP"
check refused "" ""
[ "$fails" -eq 0 ] && echo "commit-msg: every case as expected"
exit "$fails"
