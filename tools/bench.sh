#!/usr/bin/env bash
# Every benchmark with its budget, in one run: builds (Release), runs each
# Google Benchmark program, measures the real host under Xvfb
# (tools/measure_host.sh) and prints one line per measure:
#
#   measure   measured   budget   ok | OVER
#
#   tools/bench.sh                 (build folder: build-bench)
#   VELMORA_BENCH_BUILD=build tools/bench.sh
#   VELMORA_BENCH_NO_HOST=1       skip the real-host measures (no Xvfb)
#
# Exits 1 when a measure is over its budget. Budgets and what each measure
# means: bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${VELMORA_BENCH_BUILD:-build-bench}
JOBS=${VELMORA_JOBS:-$(nproc)}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$JOBS" >/dev/null
OUT="$BUILD/bench-results"
rm -rf "$OUT"
mkdir -p "$OUT"

# Runs one program, five repetitions; results as "name median_real_time_us"
# lines in $OUT/<prog>.txt (the machine is shared: the median of the five).
run() {
  local prog=$1
  "$BUILD/bench/bench_$prog" --benchmark_format=csv --benchmark_min_time=0.3 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    awk -F, 'NR > 1 && $1 != "" {
      gsub(/"/, "", $1); if ($1 !~ /_median$/) next; sub(/_median$/, "", $1)
      sub(/\/iterations:[0-9]+/, "", $1); sub(/\/manual_time$/, "", $1); t = $3; u = $5
      if (u == "ns") t /= 1000; else if (u == "ms") t *= 1000; else if (u == "s") t *= 1000000
      print $1, t }' >"$OUT/$prog.txt"
}
for p in battle_frame title_frame fade text_page text_cold reach enemy_decision; do run "$p"; done
# The real host's own benchmarks need a display: they run in the host measure below.

status=0
line() {  # measure, value, unit, budget (upper limit, same unit)
  local verdict
  verdict=$(awk -v v="$2" -v b="$4" 'BEGIN { print (v <= b) ? "ok" : "OVER" }')
  [ "$verdict" = ok ] || status=1
  printf '%-46s %12s %-4s budget %8s %-4s %s\n' "$1" "$2" "$3" "$4" "$3" "$verdict"
}
value() { awk -v n="$2" '$1 == n { print $2; found = 1 } END { if (!found) print "nan" }' "$OUT/$1.txt"; }
worst() { awk -v p="$2" 'index($1, p) == 1 { if ($2 > m) m = $2 } END { printf "%.3f\n", m }' "$OUT/$1.txt"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== benchmarks (microseconds a call, real time, median of 5; budgets: bench/README.md)"
line "battle frame, danger zone shown, 22 enemies spread" "$(value battle_frame BM_DangerZoneShown)" us 1000
line "battle frame, target choice: marks, 30 units, status" "$(value battle_frame BM_TargetChoiceFull)" us 1000
line "battle frame, 30 units and the move preview" "$(value battle_frame BM_MoveChoice30Units)" us 1000
line "battle frame, 16 result numbers" "$(value battle_frame BM_ResultNumbers16)" us 1000
line "battle frame, unit pick with status panel" "$(value battle_frame BM_UnitPickWithStatus)" us 1000
line "title frame" "$(value title_frame BM_TitleFrame)" us 1000
inplace=$(value fade BM_InPlace)
withsource=$(value fade BM_InPlaceWithSource)
printf '%-46s %12s us\n' "one in-place pass over 640x480 (fade reference)" "$inplace"
printf '%-46s %12s us\n' "  the same reading a second picture" "$withsource"
printf '%-46s %12s us\n' "  memcpy of the same bytes" "$(value fade BM_Memcpy)"
for s in BM_StepToBlack BM_StepFromBlack BM_StepToWhite; do
  line "fade step ${s#BM_Step} / in-place pass" "$(ratio "$(value fade "$s")" "$inplace")" x 1.3
done
line "fade step FromWhite / in-place pass with source" "$(ratio "$(value fade BM_StepFromWhite)" "$withsource")" x 1.3
line "whole fade step shown (to black)" "$(value fade BM_FadeToBlackStep)" us 1000
line "text page, warm (worst of the cases)" "$(worst text_page BM_TextPage/)" us 500
line "text page, new text (worst of the cases)" "$(worst text_page BM_TextPageNew)" us 500
for c in wrapped fitting; do
  line "text page, new / warm, $c" "$(ratio "$(value text_page BM_TextPageNew/$c)" "$(value text_page BM_TextPage/$c)")" x 1.5
done
line "every shipped page, new / warm" "$(ratio "$(value text_page BM_ShippedPages/new)" "$(value text_page BM_ShippedPages/warm)")" x 1.5
for c in BM_FirstPage BM_NewCharacters; do
  printf '%-46s %12s us\n' "fresh process, ${c#BM_}: cold / warm" \
    "$(value text_cold "$c/cold") / $(value text_cold "$c/warm")"
  line "fresh process, ${c#BM_}, prepared / warm" "$(ratio "$(value text_cold "$c/prepared")" "$(value text_cold "$c/warm")")" x 1.5
done
line "movement reach (worst range, cost 0 and 1)" "$(worst reach BM_MoveReach)" us 20
line "area reach (worst range)" "$(worst reach BM_AreaReach)" us 20
line "enemy decision (worst map)" "$(worst enemy_decision BM_EnemyDecision)" us 100

if [ -z "${VELMORA_BENCH_NO_HOST:-}" ]; then
  echo "== the real host under Xvfb (tools/measure_host.sh)"
  host=$OUT/host.txt
  if tools/measure_host.sh "$BUILD/game" "$BUILD/bench" >"$host" 2>&1; then
    num() { sed -n "s|^$1[^:]*: \([0-9.]*\).*|\1|p" "$host" | head -n1; }
    line "start-up to the first frame" "$(num 'start-up to the first logo frame')" ms 200
    title=$(num 'idle CPU on the title')
    line "idle CPU on the title (% of one core)" "$title" % 3
    for w in "on a story page" "in a battle turn"; do
      cpu=$(num "idle CPU $w")
      rest=$(sed -n "s|^idle CPU $w.*, outside it \([0-9.]*\)%)|\1|p" "$host" | head -n1)
      printf '%-46s %12s %%\n' "idle CPU $w, music on (% of one core)" "$cpu"
      printf '%-46s %12s %%\n' "  of which the audio thread" \
        "$(sed -n "s|^idle CPU $w.*(audio thread \([0-9.]*\)%,.*|\1|p" "$host" | head -n1)"
      line "idle CPU $w outside the audio thread / title" "$(ratio "$rest" "$title")" x 1.5
      synth=$(sed -n "s|^paced synth of the same track beside the game $w.*: audio thread \([0-9.]*\)%|\1|p" "$host" | head -n1)
      if [ -n "$synth" ]; then
        printf '%-46s %12s %%\n' "  the paced synth of the same track beside it" "$synth"
        line "  audio thread / paced synth" \
          "$(ratio "$(sed -n "s|^idle CPU $w.*(audio thread \([0-9.]*\)%,.*|\1|p" "$host" | head -n1)" "$synth")" x 1.1
      fi
    done
    line "VmHWM on the title" "$(num 'VmHWM on the title')" MB 80
    line "VmHWM over the first scene, music on" "$(num 'VmHWM over the first scene')" MB 80
    line "VmHWM into the first battle, music on" "$(num 'VmHWM into the first battle')" MB 80
    real=$(num 'present BM_FadeStepShown/real')
    headless=$(num 'present BM_FadeStepShown/headless')
    printf '%-46s %12s us\n' "fade step shown on the headless host" "$headless"
    # Within twice the headless step, or under 0.4 ms at the median.
    fade_limit=$(awk -v h="$headless" 'BEGIN { printf "%.1f", (2 * h > 400) ? 2 * h : 400 }')
    line "fade step shown in the real window" "$real" us "$fade_limit"
    printf '%-46s %12s us\n' "picture, request to the display, in the game" \
      "$(num 'picture from repaint request to the display')"
    printf '%-46s %12s us\n' "frame at rest in the real window" "$(num 'present BM_FrameAtRest/real')"
    printf '%-46s %12s us\n' "frame with one changed row, real window" "$(num 'present BM_FrameChanged')"
  else
    echo "host measures failed:"
    cat "$host"
    status=1
  fi
fi

# Peak memory over long play, about a minute a cycle: VELMORA_BENCH_CYCLES=25.
if [ -n "${VELMORA_BENCH_CYCLES:-}" ]; then
  echo "== peak memory over $VELMORA_BENCH_CYCLES cycles of play (bench/host_cycles.sh)"
  cycles=$OUT/cycles.txt
  if bench/host_cycles.sh "$VELMORA_BENCH_CYCLES" "$BUILD/game" >"$cycles" 2>&1; then
    line "VmHWM over $VELMORA_BENCH_CYCLES cycles of play, music on" \
      "$(sed -n 's|^VmHWM over [0-9]* cycles[^:]*: \([0-9.]*\).*|\1|p' "$cycles")" MB 80
  else
    echo "cycle measure failed:"
    cat "$cycles"
    status=1
  fi
fi
exit "$status"
