#!/usr/bin/env bash
# Every test of the project, in stages:
#   1. the whole suite on the normal build (build/);
#   2. unit and end-to-end tests under AddressSanitizer and UBSan;
#   3. the multi-threaded tests under ThreadSanitizer;
#   4. short libFuzzer runs of the request handling path (clang);
#   5. the armhf build's tests under qemu-arm (scripts/test-armhf.sh);
#   6. the product on a real kernel in a virtual machine, the kernel's
#      drivers as its devices (scripts/test-kernel.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Most end-to-end cases wait on the product's timers and frames rather than
# compute: their runs keep twice as many cases going as there are cores.
waiting_jobs=$((jobs * 2))
fuzz_seconds=${FUZZ_SECONDS:-20}

# Scratch space: the last ctest run's output, and the shell's times.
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
# run_ctest TREE COMMAND...: a ctest run over TREE, whose cases are counted.
# A program registered whole (TAVRIN_TEST_WHOLE_PROGRAMS) is one ctest test;
# its report in TREE/test-reports/ gives the number of its cases.
cases=0
run_ctest() {
  local tree=$1 log="$logs/run.log" status tests report n
  shift
  rm -rf "$tree/test-reports"
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  # A command may run ctest more than once: each run's total counts.
  tests=$(grep -Eo 'tests failed out of [0-9]+' "$log" | grep -Eo '[0-9]+$' | awk '{ n += $1 } END { print n + 0 }')
  for report in "$tree"/test-reports/*.json; do
    [[ -e $report ]] || continue
    n=$(grep -m1 -Eo '"tests": [0-9]+' "$report" | grep -Eo '[0-9]+$')
    tests=$((tests - 1 + n))
  done
  cases=$((cases + tests))
  return "$status"
}

# Line tables are all the sanitizers' reports need to name file and line,
# and compile in much less time than full debug information. The address
# sanitizer and fuzz trees are built by clang, as the normal tree is: it
# compiles them in two thirds of GCC's time.
debug_flags=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

# The armhf tree is compiled beside the stages that follow, at the lowest
# priority: most of their cases wait on the product's timers and frames
# and leave a core idle, which the compiler takes; the cases keep what
# they need. Its toolchain is installed first, in the foreground: that may
# touch the host's C headers, which no build may see change under it.
stage "armhf: toolchain (its build goes on beside the next stages)"
scripts/install-arm-deps.sh
# In a session of its own, so that a failed stage, which ends the run, ends
# the compiler (its process group) with it; -w: should setsid need a child
# of its own, it waits for it, so that the wait below waits for the build.
setsid -w nice -n 19 scripts/test-armhf.sh --arm-only >"$logs/armhf-build.log" 2>&1 &
arm_build=$!
trap 'kill -- -"$arm_build" 2>/dev/null || true; rm -rf "$logs"' EXIT

stage "tests (build)"
run_ctest build ctest --test-dir build --output-on-failure -j "$waiting_jobs" --timeout 600

# The sanitizer trees build the code under test. Programs that hold product
# code (label unit) are built there; the end-to-end programs (labels e2e and
# tsan) are only peers of the product, so the normal tree's programs run
# against each sanitizer tree's product. The simulator is built without
# sanitizers in every tree (it is preloaded into uninstrumented programs
# too), so the sanitizer stages neither build it again nor run its own tests
# there: the normal tree's runs under their products, whose leak checker
# still sees its allocations (TAVRIN_TEST_SIM_DIR).
export TAVRIN_TEST_SIM_DIR="$PWD/build/bin"
stage "AddressSanitizer + UndefinedBehaviorSanitizer: build"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${debug_flags[@]}" -DTAVRIN_SANITIZE=address,undefined \
  -DTAVRIN_BENCH=OFF -DTAVRIN_TEST_WHOLE_PROGRAMS=ON >/dev/null
cmake --build build-asan -j "$jobs" --target tests_unit tavrin-media
stage "AddressSanitizer + UndefinedBehaviorSanitizer: tests"
export ASAN_OPTIONS=detect_leaks=1
run_ctest build-asan ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900 -L unit
TAVRIN_TEST_BIN_DIR="$PWD/build-asan/bin" run_ctest build ctest --test-dir build --output-on-failure -j "$waiting_jobs" \
  --timeout 900 -L 'e2e|tsan'
unset ASAN_OPTIONS

stage "ThreadSanitizer: build"
# Built by GCC. clang links the thread checker's runtime into the program
# itself, ahead of the simulator's preload library: the checker then sees
# the simulator make a device's descriptors but not close them all, and
# reports the product's next open of that number as a race.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${debug_flags[@]}" -DTAVRIN_SANITIZE=thread \
  -DTAVRIN_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target tavrin-media
stage "ThreadSanitizer: tests"
# The multi-threaded end-to-end tests (label tsan). The control, UI and
# signal-detection threads are never joined, by design.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_thread_leaks=0" TAVRIN_TEST_BIN_DIR="$PWD/build-tsan/bin" \
  run_ctest build ctest --test-dir build --output-on-failure -j "$waiting_jobs" --timeout 900 -L tsan

unset TAVRIN_TEST_SIM_DIR

stage "libFuzzer (${fuzz_seconds}s per target): build"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug "${debug_flags[@]}" -DTAVRIN_FUZZ=ON \
  -DTAVRIN_FUZZ_SECONDS="$fuzz_seconds" -DTAVRIN_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
stage "libFuzzer: runs"
run_ctest build-fuzz ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz --timeout $((fuzz_seconds * 4 + 60))

stage "armhf: build (the rest of it)"
if ! wait "$arm_build"; then
  cat "$logs/armhf-build.log"
  echo "the armhf build failed"
  exit 1
fi
tail -3 "$logs/armhf-build.log"
scripts/test-armhf.sh --build-only
stage "armhf (Cortex-A7 under qemu-arm): tests"
run_ctest build-arm scripts/test-armhf.sh

# The machine's checks are one gtest program: its own count of passed cases.
stage "real kernel (qemu, vivid, vfb, uinput): tests"
scripts/test-kernel.sh 2>&1 | tee "$logs/kernel.log"
kernel_cases=$(grep -Eo '\[  PASSED  \] [0-9]+ test' "$logs/kernel.log" | grep -Eo '[0-9]+' | tail -1)
cases=$((cases + ${kernel_cases:-0}))

stage_end
echo
printf '%s\n' "${stage_lines[@]}"
echo "all test stages passed"
echo "total: $cases cases passed, 0 failed"
