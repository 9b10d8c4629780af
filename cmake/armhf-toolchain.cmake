# Cross build for the board: ARMv7-A, Cortex-A7, NEON, hard float, with
# Debian's arm-linux-gnueabihf compiler and the armhf multiarch packages
# (libraries in /usr/lib/arm-linux-gnueabihf, headers shared with the host).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

set(TAVRIN_ARM_FLAGS "-march=armv7-a -mtune=cortex-a7 -mfpu=neon-vfpv4 -mfloat-abi=hard")
set(CMAKE_C_FLAGS_INIT "${TAVRIN_ARM_FLAGS}")
# -Wno-psabi: GCC notes every by-value std::vector iterator because its
# passing changed in GCC 7.1; everything here is built by one compiler.
set(CMAKE_CXX_FLAGS_INIT "${TAVRIN_ARM_FLAGS} -Wno-psabi")

# pkg-config must see the armhf .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Programs are searched on the host, libraries and packages for the target
# (Debian's multiarch directories under /usr); headers are arch-independent.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# Test binaries are listed when the tests run, not at build time, so the
# build itself needs no emulator.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Run through the static user-mode emulator as a Cortex-A7. Programs that
# the tests start (simulator, product, v4l2-ctl) are run by the kernel
# through binfmt_misc.
find_program(TAVRIN_QEMU_ARM qemu-arm-static)
if(TAVRIN_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRIN_QEMU_ARM} -cpu cortex-a7)
endif()
