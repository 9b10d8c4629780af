#!/usr/bin/env bash
# Cross-compiles the whole tree for the board (armhf, Cortex-A7) into
# build-arm/, installing the cross toolchain and armhf libraries first.
# Extra arguments go to the build (e.g. --target NAME).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

scripts/install-arm-deps.sh
# tavrin-view (and its browser test) is left out: Debian 12's
# libwebsockets-dev cannot be installed for armhf beside the host's (both
# ship a different /usr/include/lws_config.h), and it is host tooling.
cmake -S . -B build-arm -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/armhf-toolchain.cmake" -DTAVRIN_VIEW=OFF -DTAVRIN_BENCH=ON ${ARM_CMAKE_FLAGS:-} >/dev/null
cmake --build build-arm -j "$jobs" "$@"
