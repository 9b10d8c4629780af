#!/usr/bin/env bash
# Every test of the project, in stages:
#   1. the whole suite on the normal build (build/);
#   2. unit and end-to-end tests under AddressSanitizer and UBSan;
#   3. the multi-threaded tests under ThreadSanitizer;
#   4. short libFuzzer runs of the request handling path (clang).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

stage() { printf '\n==== %s ====\n' "$*"; }

# Every stage's ctest output is kept so the totals can be added up at the end.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_ctest() {
  local log="$logs/$((++ctest_runs)).log"
  "$@" 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}
ctest_runs=0

stage "tests (build)"
run_ctest ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=address,undefined \
  -DTAVRIN_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 run_ctest ctest --test-dir build-asan --output-on-failure -j "$jobs" \
  --timeout 900 -L 'unit|e2e|sim|tsan'

stage "ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=thread \
  -DTAVRIN_BENCH=OFF >/dev/null
# Only what the multi-threaded tests run is built here.
cmake --build build-tsan -j "$jobs" --target tavrin-media tavrin-sim tavrin_sim \
  video_faults_e2e_test screen_e2e_test device_manager_e2e_test
# The control, UI and signal-detection threads are never joined, by design.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_thread_leaks=0" \
  run_ctest ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900 -L tsan

stage "libFuzzer (${fuzz_seconds}s per target)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_FUZZ=ON \
  -DTAVRIN_FUZZ_SECONDS="$fuzz_seconds" -DTAVRIN_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
run_ctest ctest --test-dir build-fuzz --output-on-failure -L fuzz --timeout $((fuzz_seconds * 4 + 60))

total=0
for log in "$logs"/*.log; do
  n=$(grep -Eo 'tests failed out of [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo 0)
  total=$((total + n))
done
echo
echo "all test stages passed"
echo "total: $total passed, 0 failed"
