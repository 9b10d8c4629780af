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

stage "tests (build)"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=address,undefined \
  -DTAVRIN_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j "$jobs" \
  --timeout 900 -L 'unit|e2e|sim'

stage "ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=thread \
  -DTAVRIN_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 900 -L tsan

stage "libFuzzer (${fuzz_seconds}s per target)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_FUZZ=ON \
  -DTAVRIN_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
for fuzzer in build-fuzz/bin/*_fuzz; do
  corpus="build-fuzz/corpus/$(basename "$fuzzer")"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/$(basename "$fuzzer")"
  [[ -d "$seeds" ]] || seeds=""
  "$fuzzer" -max_total_time="$fuzz_seconds" -max_len=2048 -print_final_stats=1 \
    "$corpus" $seeds 2>&1 | tail -n 12
done

echo
echo "all test stages passed"
