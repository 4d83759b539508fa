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

# Runs one program; results as "name real_time_us" lines in $OUT/<prog>.txt.
run() {
  local prog=$1
  "$BUILD/bench/bench_$prog" --benchmark_format=csv --benchmark_min_time=0.3 2>/dev/null |
    awk -F, 'NR > 1 && $1 != "" {
      gsub(/"/, "", $1); t = $3; u = $5
      if (u == "ns") t /= 1000; else if (u == "ms") t *= 1000; else if (u == "s") t *= 1000000
      print $1, t }' >"$OUT/$prog.txt"
}
for p in battle_frame title_frame fade text_page reach enemy_decision; do run "$p"; done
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

echo "== benchmarks (microseconds a call, real time; budgets: bench/README.md)"
line "battle frame, 30 units and the move preview" "$(value battle_frame BM_MoveChoice30Units)" us 1000
line "battle frame, 16 result numbers" "$(value battle_frame BM_ResultNumbers16)" us 1000
line "battle frame, unit pick with status panel" "$(value battle_frame BM_UnitPickWithStatus)" us 1000
line "title frame" "$(value title_frame BM_TitleFrame)" us 1000
copy=$(value fade BM_Copy)
printf '%-46s %12s us\n' "plain copy of 640x480 (fade reference)" "$copy"
for s in BM_StepToBlack BM_StepFromBlack BM_StepToWhite BM_StepFromWhite; do
  line "fade step ${s#BM_Step} / plain copy" "$(awk -v a="$(value fade "$s")" -v c="$copy" 'BEGIN { printf "%.2f", a / c }')" x 4
done
line "whole fade step shown (to black)" "$(value fade BM_FadeToBlackStep)" us 1000
line "text page, wrapped (worst of the cases)" "$(worst text_page BM_TextPage)" us 500
line "movement reach (worst range, cost 0 and 1)" "$(worst reach BM_MoveReach)" us 20
line "area reach (worst range)" "$(worst reach BM_AreaReach)" us 20
line "enemy decision (worst map)" "$(worst enemy_decision BM_EnemyDecision)" us 100

if [ -z "${VELMORA_BENCH_NO_HOST:-}" ]; then
  echo "== the real host under Xvfb (tools/measure_host.sh)"
  host=$OUT/host.txt
  if tools/measure_host.sh "$BUILD/game" >"$host" 2>&1; then
    num() { sed -n "s/^$1[^:]*: \([0-9.]*\).*/\1/p" "$host" | head -n1; }
    line "start-up to the first frame" "$(num 'start-up to the first logo frame')" ms 200
    line "idle CPU on the title (% of one core)" "$(num 'idle CPU on the title')" % 3
    line "resident memory on the title" "$(num 'VmRSS on the title')" MB 100
    line "resident memory in a scene with music" "$(num 'VmRSS in the first story scene')" MB 100
  else
    echo "host measures failed:"
    cat "$host"
    status=1
  fi
fi
exit "$status"
