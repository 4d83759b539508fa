# Timing of the real game in a real window: the times of the real host's
# repaint requests (VELMORA_PRESENT_LOG) over the logo, 30 s of the title
# and the first seconds of a new game.
#
#   frame period   every title frame 66 ms after the one before: the test
#                  fails when the 99th percentile of the deviation is more than
#                  twice that of a bare loop sleeping in the same pattern beside
#                  the game (tests/window/sleep_reference.cpp), which measures
#                  how late this machine wakes a sleeper right now, plus 1 ms
#                  (the game also waits for the X server, which a loaded
#                  machine delays as well), or the game has fewer than 90% of
#                  the loop's frames
#   logo           31 steps of 66 ms, then 1000 ms before the title
#   transitions    the 66 ms steps of the fades after "開始" (to black, the
#                  chapter card's fade in)
#
# Prints median and 99th percentile of each deviation (|interval - nominal|).
source "$(dirname "$0")/common.bash" "$@"
TITLE_SECONDS=${VELMORA_TIMING_SECONDS:-30}
REFERENCE="$BUILD_DIR/tests/velmora_sleep_reference"
[ -x "$REFERENCE" ] || fail "no sleep reference at $REFERENCE"

# stats NAME NOMINAL_US: reads intervals (us) on stdin, prints a line and
# leaves "n median p99 max" of the deviations in $WORK/stats.
stats() {
  awk -v nom="$2" '{ d = $1 - nom; if (d < 0) d = -d; print d }' | sort -n >"$WORK/dev"
  awk -v name="$1" -v nom="$2" '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print name ": no intervals"; print "0 0 0 0" > "'"$WORK/stats"'"; exit }
      med = v[int((NR + 1) / 2)]
      i = int(NR * 0.99); if (i < NR * 0.99) i++; if (i < 1) i = 1
      printf "%s: %d intervals of %.1f ms, deviation median %.3f ms, p99 %.3f ms, max %.3f ms\n",
        name, NR, nom / 1000, med / 1000, v[i] / 1000, v[NR] / 1000
      print NR, med, v[i], v[NR] > "'"$WORK/stats"'"
    }' "$WORK/dev"
}

# One measured run of the game; its log is $WORK/present.log.
play() {
  rm -f "$WORK/present.log" "$WORK/reference.log"
  start_game
  wait_window 20
  move_client 600 60  # on the picture, away from every menu item
  sleep 4             # the logo
  "$REFERENCE" "$TITLE_SECONDS" "$WORK/reference.log" &
  local ref=$!
  ALL_PIDS+=("$ref")
  sleep "$TITLE_SECONDS"
  wait "$ref" || fail "the sleep reference failed"
  mark=$(wc -l <"$WORK/present.log")
  # "開始": hover and click at once.
  click_client 322 251
  sleep 8
  kill -TERM "$GAME_PID" 2>/dev/null || true
  wait_exit "$GAME_PID" 10 || true
  log="$WORK/present.log"
  [ -n "${VELMORA_TIMING_KEEP:-}" ] && cp "$log" "$VELMORA_TIMING_KEEP"
  [ -s "$log" ] || fail "no repaint log (is VELMORA_PRESENT_LOG supported by this build?)"
}

analyse() {
  # Repaint requests "R t presented" and ends of the frame loop's pacing sleep
  # "S t" (the start of the next frame), in microseconds.
  awk '$1 == "R" { print $2, $3 }' "$log" >"$WORK/r"
  awk '$1 == "S" { print $2 }' "$log" >"$WORK/s"
  clickline=$(head -n "$mark" "$log" | awk '$1 == "R"' | wc -l)
  [ "$(wc -l <"$WORK/r")" -gt 40 ] || fail "too few repaints in the log"

  # The logo: the first 31 repaints are its steps (each one presented).
  head -n 31 "$WORK/r" | awk 'NR > 1 { print $1 - prev } { prev = $1 }' | stats "logo steps" 66000
  hold=$(awk 'NR == 31 { a = $1 } NR == 32 { print $1 - a; exit }' "$WORK/r")
  first=$(awk 'NR == 1 { print $1; exit }' "$WORK/r")
  title0=$(awk 'NR == 32 { print $1; exit }' "$WORK/r")
  note "logo: last step to the title's first frame $(awk -v h="$hold" 'BEGIN { printf "%.3f", h / 1000 }') ms" \
    "(66 + 1000 nominal, plus the title's first drawing); whole logo $(awk -v a="$first" -v b="$title0" 'BEGIN { printf "%.3f", (b - a) / 1000 }') ms (3046 nominal)"

  # The title's frames up to the click. The first title frame ends the logo's
  # frame, which began before the logo, so the next one follows at once: the
  # periods count from the second title frame on.
  title1=$(awk 'NR == 33 { print $1; exit }' "$WORK/r")
  tclick=$(awk -v m="$clickline" 'NR == m { print $1; exit }' "$WORK/r")
  # Frame starts (the pacing sleep's end): the frame period itself.
  awk -v a="$title1" -v b="$tclick" '$1 > a && $1 <= b { if (have) print $1 - prev; prev = $1; have = 1 }' "$WORK/s" |
    stats "title frame period (frame starts)" 66000
  read -r n med p99 max <"$WORK/stats"
  # Repaint requests: the same frames as presented, with the drawing's jitter.
  awk -v m="$clickline" 'NR > 33 && NR <= m { print $1 - prev } NR >= 33 { prev = $1 }' "$WORK/r" |
    stats "title frame period (repaints)" 66000

  # After the click: the fade steps of 66 ms (intervals between presented
  # repaints from 40 to 100 ms; the longer ones are the fades' last steps, the
  # sound and the card's hold).
  awk -v m="$clickline" 'NR > m && $2 == 1 { if (have) print $1 - prev; prev = $1; have = 1 }' "$WORK/r" |
    awk '$1 >= 40000 && $1 <= 100000' | stats "fade steps after New Game" 66000

  # The bare loop beside the title's frames.
  awk '$1 == "S" { if (have) print $2 - prev; prev = $2; have = 1 }' "$WORK/reference.log" |
    stats "bare sleeping loop beside it" 66000
  read -r ref_n ref_med ref_p99 ref_max <"$WORK/stats"
  [ "$ref_n" -gt 0 ] || fail "the sleep reference logged nothing"
  limit=$((2 * ref_p99 + 1000))

}

start_display 1024x768
export VELMORA_PRESENT_LOG="$WORK/present.log"
# A sanitizer build runs its code several times slower with an allocator of
# its own: its numbers are printed, the pacing's accuracy is held to the
# normal build (VELMORA_TIMING_GATE=1 holds any build to it).
gate=1
if [ -z "${VELMORA_TIMING_GATE:-}" ] && ldd "$GAME/velmora" 2>/dev/null | grep -qE 'lib(asan|ubsan)'; then
  gate=0
fi
# A machine busy with other work delays every wake-up, the game's and the
# bare loop's alike; a run over the limit is measured once more all the same,
# and the test fails when both are.
ms() { awk -v u="$1" 'BEGIN { printf "%.3f", u / 1000 }'; }
for attempt in 1 2; do
  play
  analyse
  # The title's frames span a little more time than the reference runs.
  enough=$((n >= ref_n * 90 / 100))
  if [ "$gate" -eq 0 ]; then
    [ "$enough" = 1 ] || fail "only $n title frames beside the bare loop's $ref_n"
    note "sanitizer build: the limit is not applied"
    exit 0
  fi
  [ "$enough" = 1 ] && [ "$p99" -le "$limit" ] && break
  if [ "$attempt" -eq 1 ]; then note "over the limit: measuring once more"; fi
done
[ "$enough" = 1 ] || fail "only $n title frames beside the bare loop's $ref_n"
[ "$p99" -le "$limit" ] ||
  fail "title frame period deviates $(ms "$p99") ms at the 99th percentile, the bare loop beside it $(ms "$ref_p99") ms (limit $(ms "$limit") ms)"
note "title frame period p99 $(ms "$p99") ms, the bare loop's $(ms "$ref_p99") ms (limit $(ms "$limit") ms): ok"
