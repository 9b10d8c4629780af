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
# tests/CMakeLists.txt). The toolkit stand-in's own tests are left out:
# the board runs LVGL itself; the screens' tests still draw through the
# stand-in here.
#
# The end-to-end programs are only the device manager's side of the board:
# as in the sanitizer stages, the host tree's programs (build/) run against
# this tree's product and simulator, which the kernel starts under the
# emulator. The ARM code under test is the same; the peers no longer pay
# for the emulator, nor the build for a second copy of them. --build-only
# stops after the build; --arm-only builds the ARM tree alone (leaving the
# host tree, whose programs may be running meanwhile, untouched).
BUILD_TYPE=Release ARM_CMAKE_FLAGS="-DTAVRIN_BENCH=OFF -DCMAKE_C_FLAGS_RELEASE=-O1 -DCMAKE_CXX_FLAGS_RELEASE=-O1
  -DTAVRIN_TEST_WHOLE_PROGRAMS=ON -DTAVRIN_TOOLKIT_TESTS=OFF" \
  scripts/build-arm.sh --target tests_unit tests_sim e2e_programs
if [[ ${1:-} == --arm-only ]]; then
  exit 0
fi
if [[ ! -e build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build build -j "$jobs" --target tests_e2e tests_tsan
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

peers=yes
if ! arm_runs; then
  peers=no
  echo "SKIPPED: binfmt_misc could not be registered for ARM programs, so the simulator and"
  echo "end-to-end tests (which start ARM programs) are skipped; the unit tests run through"
  echo "qemu-arm-static named explicitly."
else
  echo "ARM programs run through binfmt_misc: $(head -2 "$binfmt/qemu-arm" | tr '\n' ' ')"
fi

export QEMU_CPU=cortex-a7
# Emulated, the product encodes some ten times slower: the tests' deadlines,
# and the pauses in the product's progress their other waits allow, are
# four times as long.
export TAVRIN_TEST_TIME_SCALE=4
# v4l2-ctl runs on the simulated board, under the ARM preload library: its
# armhf build comes first.
export PATH="$PWD/build-arm/armhf-tools/bin:$PATH"
status=0
# The media-library stand-in's 1080p and reference-bytes cases encode many
# large pictures with libx264, which the emulator takes half a minute for:
# they check the stand-in's coding, which is the same on both architectures.
# Its smaller pictures, rate and refresh cases run here.
labels='unit|sim'
if [[ $peers == no ]]; then labels=unit; fi
ctest --test-dir build-arm --output-on-failure -j "$jobs" --timeout 900 -L "$labels" \
  -E '1920x1080|SameBytesAsTheDocumentedFfmpegCommand|BitRateDoesNotGrowWithTheFrameRate' || status=$?
# The fault sweep, the refresh modes, the stream's timing, the keyframe
# flood and the oversize packet in the refresh modes without a periodic
# keyframe run in the other stages: emulated, their boards would take most
# of this stage's time, and what they check (the product's choices, the
# encoder stand-in's coding) is the same on both architectures; the
# frame-rate arithmetic, the stand-in's own cases and the oversize packet
# in the periodic mode run here too. So do the 200 restarts of the leak
# check, the profile and bit rate at 1280x720 (the stand-in's coding) and
# the thread-creation failures of every thread of a cycle in turn: each
# took 20-30 s emulated. Capture at the input's size, source changes, the
# watchdog's and the pause's clock arithmetic and the other thread cases
# still run here. Most end-to-end cases wait on the emulated product:
# twice as many run as there are cores. Each board's encoder takes what
# processor time it is given, so fewer at once make the stage longer (two
# at a time took half as long again), not cheaper; on a machine busy with
# something else the cases' waits follow the product's progress instead of
# its deadlines, and most boards show the still picture, the cheapest to
# encode.
if [[ $peers == yes ]]; then
  TAVRIN_TEST_BIN_DIR="$PWD/build-arm/bin" ctest --test-dir build --output-on-failure -j $((jobs * 2)) \
    --timeout 900 -L 'e2e|tsan' \
    -E "FaultSweep|RefreshSpacing|^Refresh\.|StreamTiming|StreamBitRate|KeyframeFlood|KeyframeRequests|LostPacket.*/.*_(rolling|on_request)|VideoCycles\.TwoHundredRestarts|Video\.(HighProfileAtTheInputSize|QualityChangeRestarts)|VideoThreads\.EachThreadOfACycle" ||
    status=$?
fi
exit "$status"
