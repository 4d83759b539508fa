#!/bin/bash
# tools/restage-english.sh NN...: puts the pages of content/story/en/snr_NN.txt
# onto the commands (pictures, faces, music, sounds, transitions) of the
# Japanese content/story/snr_NN.txt, in order, and writes the English script
# back. Run it after the Japanese staging of a scene changed; both scripts
# must hold the same number of pages (it stops, naming the script, if not).
set -euo pipefail
cd "$(dirname "$0")/../content/story"
for n in "$@"; do
  ja="snr_$n.txt" en="en/snr_$n.txt"
  [ -f "$ja" ] && [ -f "$en" ] || { echo "restage-english: no $ja or $en" >&2; exit 1; }
  out=$(awk -v en="$en" '
    # A page: a line that is no command, up to the first line ending in ";".
    function command(l) { return l == "!" || l == "+" || l == "|" || (l != "" && index("$#~}{)(><][\x27^*@", substr(l, 1, 1)) > 0) }
    BEGIN {
      inpage = 0; pages = 0
      while ((getline l < en) > 0) {
        if (!inpage && command(l)) continue
        if (!inpage) { pages++; text[pages] = l } else text[pages] = text[pages] "\n" l
        inpage = (l !~ /;$/)
      }
      used = 0; inpage = 0
    }
    {
      if (!inpage && command($0)) { print; next }
      if (!inpage) { used++; if (used > pages) exit 3; print text[used] }
      inpage = ($0 !~ /;$/)
    }
    END { if (used != pages) exit 3 }
  ' "$ja") || { echo "restage-english: snr_$n: the English and Japanese pages differ in number" >&2; exit 1; }
  printf '%s\n' "$out" > "$en"
done
