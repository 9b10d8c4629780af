#!/usr/bin/env bash
# Installs what the armhf cross build and its emulated test run need:
# Debian's armhf multiarch, the cross compiler, the armhf development
# packages of the libraries the tree links, the static user-mode emulator,
# and the armhf build of v4l2-ctl and v4l2-compliance (v4l-utils cannot be
# installed beside the host's, so they are unpacked into
# build-arm/armhf-tools/).
# Idempotent: does nothing when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  g++-arm-linux-gnueabihf qemu-user-static pkg-config cmake ninja-build
  libjsmn-dev rapidjson-dev
  libc6:armhf libstdc++6:armhf libgcc-s1:armhf
  libx264-dev:armhf libjpeg62-turbo-dev:armhf libpng-dev:armhf zlib1g-dev:armhf
  libgtest-dev:armhf libgmock-dev:armhf
  # What the armhf v4l2-ctl needs at run time.
  libv4l-0:armhf libv4l2rds0:armhf libudev1:armhf
  # The board's build on a real kernel (scripts/test-kernel.sh --arch armhf).
  qemu-system-arm
)

updated=0
apt_update() {
  if ((updated == 0)); then
    "${sudo_cmd[@]}" apt-get update -qq
    updated=1
  fi
}

if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  echo "adding the armhf architecture"
  "${sudo_cmd[@]}" dpkg --add-architecture armhf
  apt_update
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} > 0)); then
  echo "installing: ${missing[*]}"
  apt_update
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# v4l-utils is not co-installable across architectures; only the two
# clients the tests run on the simulated board are taken, into a directory
# the armhf test stage puts first on PATH.
tools=build-arm/armhf-tools
if [[ ! -x $tools/bin/v4l2-ctl || ! -x $tools/bin/v4l2-compliance ]]; then
  apt_update
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  chmod 755 "$tmp"  # apt's download user writes there
  (cd "$tmp" && apt-get download -qq v4l-utils:armhf)
  dpkg-deb -x "$tmp"/v4l-utils_*_armhf.deb "$tmp/root"
  mkdir -p "$tools/bin"
  cp "$tmp/root/usr/bin/v4l2-ctl" "$tmp/root/usr/bin/v4l2-compliance" "$tools/bin/"
fi
