#!/usr/bin/env bash
# The suite on the board's architecture: the armhf build (build-arm/) runs
# under the static user-mode emulator as a Cortex-A7. The simulator and the
# end-to-end tests run the ARM product on the ARM simulator: the programs the
# tests start are run by the kernel through binfmt_misc, registered here when
# missing. Without binfmt_misc only the tests that start no ARM program run,
# through the emulator named in the toolchain file.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# The tests' own tree: the product and the stand-ins optimised without debug
# information, which takes about a third less to compile than make
# build-arm's, and only the programs the tests run. Under the emulator a
# process is slow to start, so unit and sim programs run whole (see
# tests/CMakeLists.txt). --build-only stops after the build.
BUILD_TYPE=Release ARM_CMAKE_FLAGS="-DTAVRIN_BENCH=OFF -DCMAKE_C_FLAGS_RELEASE=-O1 -DCMAKE_CXX_FLAGS_RELEASE=-O1
  -DTAVRIN_TEST_WHOLE_PROGRAMS=ON" \
  scripts/build-arm.sh --target tests_unit tests_sim tests_e2e tests_tsan
if [[ ${1:-} == --build-only ]]; then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo -n); fi
binfmt=/proc/sys/fs/binfmt_misc
# The armhf C library's loader is a small ARM program of its own.
arm_runs() { QEMU_CPU=cortex-a7 /lib/ld-linux-armhf.so.3 --version >/dev/null 2>&1; }

register_binfmt() {
  if [[ ! -e $binfmt/register ]]; then
    "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$binfmt" || return 1
  fi
  # Only the static emulator will do: a dynamically linked one would read
  # the ARM preload library of the simulator into its own host loader.
  if [[ -e $binfmt/qemu-arm ]] && ! grep -q 'qemu-arm-static\|arm-binfmt-P' "$binfmt/qemu-arm"; then
    echo "replacing the qemu-arm binfmt entry with the static emulator"
    echo -1 | "${sudo_cmd[@]}" tee "$binfmt/qemu-arm" >/dev/null || return 1
  fi
  if [[ -e $binfmt/qemu-arm ]]; then
    echo 1 | "${sudo_cmd[@]}" tee "$binfmt/qemu-arm" >/dev/null || return 1
  else
    printf '%s' "$(cat /usr/lib/binfmt.d/qemu-arm.conf)" |
      "${sudo_cmd[@]}" tee "$binfmt/register" >/dev/null || return 1
  fi
}

if ! arm_runs; then
  register_binfmt || true
fi

labels='unit|sim|e2e|tsan'
if arm_runs; then
  echo "ARM programs run through binfmt_misc: $(head -2 "$binfmt/qemu-arm" | tr '\n' ' ')"
else
  labels='unit'
  echo "SKIPPED: binfmt_misc could not be registered for ARM programs, so the simulator and"
  echo "end-to-end tests (which start ARM programs) are skipped; the unit tests run through"
  echo "qemu-arm-static named explicitly."
fi

export QEMU_CPU=cortex-a7
# Emulated, the product encodes some ten times slower: the tests' waits for
# packets and lines get four times their deadlines.
export TAVRIN_TEST_TIME_SCALE=4
# v4l2-ctl runs on the simulated board, under the ARM preload library: its
# armhf build comes first.
export PATH="$PWD/build-arm/armhf-tools/bin:$PATH"
# The fault sweep, the refresh modes and the stream's timing run in the
# other stages: emulated, their boards would take most of this stage's time,
# and what they check (the product's choices, the encoder stand-in's coding)
# is the same on both architectures; the frame-rate arithmetic and the
# stand-in's own cases run here too.
ctest --test-dir build-arm --output-on-failure -j "$jobs" --timeout 900 -L "$labels" \
  -E "FaultSweep|RefreshSpacing|^Refresh\.|StreamTiming|StreamBitRate"
