#!/usr/bin/env bash
# Robustness run: the whole test suite under ASan and UBSan, then every fuzz
# target for a bounded time on its seed corpus (tools/fuzz-run.sh). Fails on
# any test failure, any sanitizer report, any fuzz finding (crash, leak,
# time-out, memory) and any fuzz target whose coverage is not above its
# floor (tests/fuzz/coverage-floors.txt).
#
#   tools/ci-robustness.sh
#
#   VELMORA_FUZZ_SECONDS   seconds per fuzz target (default 60; 40 on a machine
#                          of 4 cores or fewer, where the builds and suites
#                          already take most of CI's time)
#   VELMORA_FUZZ_PARALLEL  fuzz targets run at once (default: one a core, at
#                          most 4; each target is one process on one core)
#   VELMORA_JOBS           parallel jobs (default: the number of cores)
#
# Build folders: build-asan (g++, sanitizers) and build-fuzz (clang,
# libFuzzer). Findings are kept in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${VELMORA_JOBS:-$(nproc)}
cores=$(nproc)
FUZZ_SECONDS=${VELMORA_FUZZ_SECONDS:-$( ((cores > 4)) && echo 60 || echo 40)}
FUZZ_PARALLEL=${VELMORA_FUZZ_PARALLEL:-$( ((cores > 4)) && echo 4 || echo "$cores")}
SHARED=$(realpath -m "$ROOT/../shared")

source tools/sanitizer-env.sh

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

# Each target on its corpus, checked for findings and for its coverage floor.
set +e
tools/fuzz-run.sh "$FUZZ_SECONDS" "$FUZZ_PARALLEL"
fuzz_rc=$?
set -e
t4=$(stamp)

echo "== robustness times: asan build $((t1 - t0)) s, asan suite $((t2 - t1)) s," \
  "fuzz build $((t3 - t2)) s, fuzzing $((t4 - t3)) s"
if [ "$fuzz_rc" -ne 0 ]; then
  echo "robustness: a fuzz target found something or fell below its coverage floor"
  exit 1
fi
echo "robustness: no sanitizer report, no fuzz finding"
