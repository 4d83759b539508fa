#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time on its corpus, and fails
# on any finding (crash, leak, time-out, memory) and on a target whose
# coverage at the end is not above its floor (tests/fuzz/coverage-floors.txt).
#
#   tools/fuzz-run.sh [SECONDS] [PARALLEL]     (from the repository root)
#
#   SECONDS    per target (default 60)
#   PARALLEL   targets run at once (default 1); each is one process
#
# Needs build-fuzz/ (tools/ci-robustness.sh builds it). Corpora are kept in
# build-fuzz/corpus/<target>/ from run to run, the seeds added each time;
# findings and the logs of failed targets in build-fuzz/findings/<target>/.
# Prints one line per target: executions, coverage, floor, peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_EACH=${1:-60}
PARALLEL=${2:-1}
SHARED=$(realpath -m "$ROOT/../shared")
FLOORS=$ROOT/tests/fuzz/coverage-floors.txt
source tools/sanitizer-env.sh
corpus=build-fuzz/corpus
findings=build-fuzz/findings
rm -rf "$findings"
mkdir -p "$corpus" "$findings"
tests/fuzz/seeds.sh build-fuzz/game "$SHARED" build-fuzz/seeds

one() {  # target name; prints its result line, exits 1 on failure
  local t=$1 dir="$ROOT/$findings/$1" frc cov floor
  mkdir -p "$corpus/$t" "$dir"
  cp -n build-fuzz/seeds/"$t"/* "$corpus/$t"/ 2>/dev/null || true
  set +e
  (cd "$dir" && "$ROOT/build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=60 \
    -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1 "$ROOT/$corpus/$t" >log.txt 2>&1)
  frc=$?
  set -e
  cov=$(grep -oE 'cov: [0-9]+' "$dir/log.txt" | tail -1 | grep -oE '[0-9]+' || true)
  floor=$(awk -v t="$t" '$1 == t { print $2 }' "$FLOORS")
  local runs rss
  runs=$(grep -oE 'stat::number_of_executed_units: +[0-9]+' "$dir/log.txt" | grep -oE '[0-9]+$' || echo '?')
  rss=$(grep -oE 'stat::peak_rss_mb: +[0-9]+' "$dir/log.txt" | grep -oE '[0-9]+$' || echo '?')
  local bad=""
  if [ "$frc" -ne 0 ] || ls "$dir" | grep -qE '^(crash|leak|timeout|oom|slow-unit)-'; then
    bad="finding (exit $frc)"
  elif [ -z "$floor" ]; then
    bad="no coverage floor in tests/fuzz/coverage-floors.txt"
  elif [ -z "$cov" ] || [ "$cov" -le "$floor" ]; then
    bad="coverage ${cov:-unknown} is not above its floor $floor"
  fi
  printf 'fuzz_%-11s runs %-9s cov %-6s floor %-6s peak %s MB%s\n' "$t" "$runs" "${cov:-?}" "${floor:-?}" "$rss" \
    "${bad:+   FAILED: $bad}"
  if [ -n "$bad" ]; then
    grep -E 'ERROR|FUZZ FINDING|runtime error|SUMMARY' "$dir/log.txt" | head -20 | sed "s/^/  fuzz_$t: /" || true
    return 1
  fi
  rm -f "$dir/log.txt"
}
export -f one
export ROOT SECONDS_EACH FLOORS corpus findings

targets=()
for bin in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$bin" ] && [ -f "$bin" ] && targets+=("${bin##*/fuzz_}")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-run: no fuzz target built in build-fuzz/tests/fuzz"; exit 1; }
echo "== fuzzing ${#targets[@]} targets, $SECONDS_EACH s each, $PARALLEL at a time"
if printf '%s\n' "${targets[@]}" | xargs -P "$PARALLEL" -I{} bash -c 'one {}'; then
  echo "fuzz-run: no finding, every target above its coverage floor"
else
  echo "fuzz-run: failed (inputs and logs kept in $findings)"
  exit 1
fi
