#!/usr/bin/env bash
# Robustness run: the whole test suite under ASan and UBSan, then every fuzz
# target for a bounded time on its seed corpus. Fails on any test failure,
# any sanitizer report and any fuzz finding (crash, leak, time-out, memory).
#
#   tools/ci-robustness.sh
#
#   VELMORA_FUZZ_SECONDS   seconds per fuzz target (default 60)
#   VELMORA_JOBS           parallel jobs (default: the number of cores)
#
# Build folders: build-asan (g++, sanitizers) and build-fuzz (clang,
# libFuzzer). Findings are kept in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
FUZZ_SECONDS=${VELMORA_FUZZ_SECONDS:-60}
JOBS=${VELMORA_JOBS:-$(nproc)}
SHARED=$(realpath -m "$ROOT/../shared")

# System libraries' own one-time allocations are not the game's leaks.
export LSAN_OPTIONS="suppressions=$ROOT/tools/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

stamp() { date +%s; }
t0=$(stamp)

echo "== sanitizer build (ASan + UBSan, $(g++ -dumpfullversion 2>/dev/null || echo g++))"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$JOBS"
t1=$(stamp)

echo "== the whole test suite under ASan + UBSan"
# A sanitizer report aborts its test, so a clean run has no report; the
# grep below also catches reports from child processes that exited 0.
log=build-asan/robustness-ctest.log
set +e
ctest --test-dir build-asan --output-on-failure -j"$JOBS" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
set -e
t2=$(stamp)
if grep -qE '^(==[0-9]+==ERROR: |SUMMARY: (Address|Undefined|Leak)Sanitizer)|runtime error: ' "$log"; then
  echo "robustness: sanitizer reports in the test suite (see $log)"
  rc=1
fi
[ "$rc" -eq 0 ] || { echo "robustness: the sanitizer test suite failed"; exit 1; }

echo "== fuzz build (clang, libFuzzer + ASan + UBSan)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON >/dev/null
cmake --build build-fuzz --target fuzz -j"$JOBS"
t3=$(stamp)

echo "== fuzzing, $FUZZ_SECONDS s a target"
corpus=build-fuzz/corpus
findings=build-fuzz/findings
rm -rf "$findings"
mkdir -p "$corpus" "$findings"
# Seeds are added to the corpus kept from earlier runs, never replace it.
tests/fuzz/seeds.sh build-fuzz/game "$SHARED" build-fuzz/seeds
failed=()
for bin in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  t=${bin##*/fuzz_}
  mkdir -p "$corpus/$t" "$findings/$t"
  cp -n build-fuzz/seeds/"$t"/* "$corpus/$t"/ 2>/dev/null || true
  echo "-- fuzz_$t"
  set +e
  (cd "$findings/$t" && "$ROOT/$bin" -max_total_time="$FUZZ_SECONDS" -timeout=60 \
    -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1 "$ROOT/$corpus/$t" >log.txt 2>&1)
  frc=$?
  set -e
  grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$findings/$t/log.txt" || true
  if [ "$frc" -ne 0 ] || ls "$findings/$t" | grep -qE '^(crash|leak|timeout|oom)-'; then
    echo "robustness: fuzz_$t found something (exit $frc):"
    grep -E 'ERROR|FUZZ FINDING|runtime error|SUMMARY' "$findings/$t/log.txt" | head -20 || true
    ls "$findings/$t"
    failed+=("$t")
  else
    rm -f "$findings/$t/log.txt"
  fi
done
t4=$(stamp)

echo "== robustness times: asan build $((t1 - t0)) s, asan suite $((t2 - t1)) s," \
  "fuzz build $((t3 - t2)) s, fuzzing $((t4 - t3)) s"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "robustness: findings in ${failed[*]} (inputs kept in $findings)"
  exit 1
fi
echo "robustness: no sanitizer report, no fuzz finding"
