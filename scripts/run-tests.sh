#!/usr/bin/env bash
# Every test of the project, in stages:
#   1. the whole suite on the normal build (build/);
#   2. unit and end-to-end tests under AddressSanitizer and UBSan;
#   3. the multi-threaded tests under ThreadSanitizer;
#   4. short libFuzzer runs of the request handling path (clang);
#   5. the armhf build's tests under qemu-arm (scripts/test-armhf.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-30}

# Every stage's ctest output is kept so the totals can be added up at the end.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Each stage's wall time and the processor time its processes used, listed
# at the end: on a shared machine the processor time is what compares.
stage_names=()
stage_lines=()
read_cpu() {
  # User and system time of this shell's finished children, into cpu; times
  # runs in this shell, not in a subshell, which would start its own count.
  times >"$logs/times"
  cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] }
                       printf "%d", t }' "$logs/times")
}
stage_end() {
  if ((${#stage_names[@]} > 0)); then
    read_cpu
    stage_lines+=("$(printf '%-50s %5d s wall %6d s cpu' "${stage_names[-1]}" \
      $((SECONDS - stage_started)) $((cpu - stage_cpu)))")
  fi
}
stage() {
  stage_end
  stage_names+=("$*")
  stage_started=$SECONDS
  read_cpu
  stage_cpu=$cpu
  printf '\n==== %s ====\n' "$*"
}
run_ctest() {
  local log="$logs/$((++ctest_runs)).log"
  "$@" 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}
ctest_runs=0

# Line tables are all the sanitizers' reports need to name file and line,
# and compile in much less time than full debug information.
debug_flags=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

stage "tests (build)"
run_ctest ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

stage "AddressSanitizer + UndefinedBehaviorSanitizer: build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${debug_flags[@]}" -DTAVRIN_SANITIZE=address,undefined \
  -DTAVRIN_BENCH=OFF >/dev/null
# Only the programs of the labels this stage runs, and what they run.
cmake --build build-asan -j "$jobs" --target tests_unit tests_sim tests_e2e tests_tsan
stage "AddressSanitizer + UndefinedBehaviorSanitizer: tests"
ASAN_OPTIONS=detect_leaks=1 run_ctest ctest --test-dir build-asan --output-on-failure -j "$jobs" \
  --timeout 900 -L 'unit|e2e|sim|tsan'

stage "ThreadSanitizer: build"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${debug_flags[@]}" -DTAVRIN_SANITIZE=thread \
  -DTAVRIN_BENCH=OFF >/dev/null
# Only the multi-threaded tests (label tsan) and what they run.
cmake --build build-tsan -j "$jobs" --target tests_tsan
stage "ThreadSanitizer: tests"
# The control, UI and signal-detection threads are never joined, by design.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_thread_leaks=0" \
  run_ctest ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900 -L tsan

stage "libFuzzer (${fuzz_seconds}s per target): build"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug "${debug_flags[@]}" -DTAVRIN_FUZZ=ON \
  -DTAVRIN_FUZZ_SECONDS="$fuzz_seconds" -DTAVRIN_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
stage "libFuzzer: runs"
run_ctest ctest --test-dir build-fuzz --output-on-failure -L fuzz --timeout $((fuzz_seconds * 4 + 60))

stage "armhf: build"
scripts/test-armhf.sh --build-only
stage "armhf (Cortex-A7 under qemu-arm): tests"
run_ctest scripts/test-armhf.sh

total=0
for log in "$logs"/*.log; do
  n=$(grep -Eo 'tests failed out of [0-9]+' "$log" | grep -Eo '[0-9]+$' || echo 0)
  total=$((total + n))
done
stage_end
echo
printf '%s\n' "${stage_lines[@]}"
echo "all test stages passed"
echo "total: $total passed, 0 failed"
