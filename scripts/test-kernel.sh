#!/usr/bin/env bash
# The product that ships (build/bin/tavrin-media, unchanged) on a real Linux
# kernel in a throw-away virtual machine, with the kernel's own drivers as
# the board's devices: vivid as the HDMI receiver and capture node, vfb as
# the panel, uinput and evdev as the touch controller, the system dma-buf
# heap for the media library's blocks. The checks are the program
# tests/kernel builds (kernel_test); they run inside the machine against
# the host's build/, which the machine sees read-only.
#
# What it needs, installed or fetched here and kept between runs:
#   - qemu-system-x86, busybox-static, cpio and kmod (scripts/install-deps.sh);
#   - Debian's bookworm-backports kernel image (6.12): the stock bookworm
#     kernel (6.1) has neither the dma-buf heaps nor udmabuf, so the media
#     library could not hand the capture node real dma-bufs there. It is
#     fetched with apt through a private configuration under the cache
#     (its own sources list, state and archives; the machine's own apt
#     setup is left as it is), unpacked there, and only the modules the
#     machine loads go into its initramfs.
#
# The cache is $TAVRIN_KERNEL_CACHE, or ~/.cache/tavrin-kernel.
#
#   scripts/test-kernel.sh            builds kernel_test when needed, boots, checks
#   scripts/test-kernel.sh --prepare  only installs and fetches what is missing
#   scripts/test-kernel.sh -- ARGS    passes ARGS to kernel_test (e.g. --gtest_filter=...)
#   scripts/test-kernel.sh --arch armhf [-- ARGS]
#                                     the board's build (build-arm/, scripts/build-arm.sh
#                                     --target kernel_test) on Debian's armmp kernel under
#                                     qemu-system-arm -M virt -cpu cortex-a15: no vfb there,
#                                     so only the checks that need no panel
#   scripts/test-kernel.sh --program PATH [-- ARGS]
#                                     runs PATH (on the host's filesystem, outside /tmp)
#                                     in the machine instead, to look at the drivers
#
# Every step is bounded: a download, the boot and the checks each have a
# time limit, after which the stage ends with a message saying which. The
# exit status is the checks' (0: all passed).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
cache=${TAVRIN_KERNEL_CACHE:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/tavrin-kernel}
# The emulated machine's whole run: boot, module loading, every check and
# the power-off. Under TCG on a busy machine the checks run several times
# slower than on an idle one.
vm_seconds=${TAVRIN_KERNEL_VM_SECONDS:-600}
kernel_suite=bookworm-backports

prepare_only=no
arch=amd64
program=
test_args=()
while (($#)); do
  case $1 in
    --prepare) prepare_only=yes ;;
    --arch) shift; arch=${1:?--arch needs amd64 or armhf} ;;
    --program) shift; program=$(realpath "${1:?--program needs a path}") ;;
    --) shift; test_args=("$@"); break ;;
    *) echo "usage: $0 [--prepare] [--arch amd64|armhf] [--program PATH] [-- arguments]" >&2; exit 2 ;;
  esac
  shift
done

fail() {
  echo "test-kernel: $*" >&2
  exit 1
}

timeout 900 scripts/install-deps.sh || fail "installing the packages failed (scripts/install-deps.sh)"
if [[ $arch == armhf ]]; then
  timeout 900 scripts/install-arm-deps.sh || fail "installing the armhf packages failed (scripts/install-arm-deps.sh)"
fi
case $arch in
  amd64) qemu=qemu-system-x86_64 ;;
  armhf) qemu=qemu-system-arm ;;
  *) fail "no machine for $arch (amd64 or armhf)" ;;
esac
for tool in "$qemu" cpio depmod; do
  command -v "$tool" >/dev/null || fail "$tool is missing after scripts/install-deps.sh"
done
busybox=/bin/busybox
if [[ $arch == armhf ]]; then
  # The machine's own busybox: the host's copy is an x86 program.
  busybox=$cache/armhf-busybox/bin/busybox
  if [[ ! -x $busybox ]]; then
    mkdir -p "$cache/armhf-busybox"
    (cd "$cache/armhf-busybox" && timeout 300 apt-get -qq download busybox-static:armhf &&
      dpkg-deb -x busybox-static_*_armhf.deb . && rm -f busybox-static_*_armhf.deb) ||
      fail "downloading busybox-static:armhf failed or took over 5 minutes"
  fi
fi
[[ -x $busybox ]] || fail "$busybox (busybox-static) is missing"

# ---- the kernel, fetched once ----------------------------------------------
apt_dir=$cache/apt
apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::Etc::PreferencesParts="$apt_dir/preferences.d" -o Dir::State="$apt_dir"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::State::status="$apt_dir/status"
  -o Dir::Cache="$apt_dir" -o Dir::Cache::archives="$apt_dir/archives" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root -o Acquire::Retries=2 -o Acquire::http::Timeout=30)

fetch_kernel() {
  local arch=$1 flavour=$2 dest=$3 package deb
  mkdir -p "$apt_dir"/{lists/partial,archives/partial,sources.list.d,preferences.d}
  : >"$apt_dir/status"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg arch=$arch] http://deb.debian.org/debian $kernel_suite main" \
    >"$apt_dir/sources.list"
  timeout 300 apt-get "${apt_opts[@]}" -o APT::Architecture="$arch" -qq update ||
    fail "apt-get update for $kernel_suite failed or took over 5 minutes"
  # The metapackage names the current image package of the flavour.
  package=$(apt-cache "${apt_opts[@]}" -o APT::Architecture="$arch" depends "linux-image-$flavour" |
    awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
  [[ -n $package ]] || fail "no linux-image-$flavour in $kernel_suite"
  rm -rf "$dest.partial"
  mkdir -p "$dest.partial"
  (cd "$dest.partial" && timeout 900 apt-get "${apt_opts[@]}" -o APT::Architecture="$arch" -qq download "$package") ||
    fail "downloading $package failed or took over 15 minutes"
  deb=$(ls "$dest.partial"/*.deb)
  # The image and the modules only; the package ships no modules.dep.
  dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$dest.partial" --wildcards './boot/vmlinuz-*' './lib/modules/*'
  rm -f "$deb"
  local version
  version=$(ls "$dest.partial/lib/modules")
  depmod -b "$dest.partial" "$version"
  echo "$package" >"$dest.partial/package"
  rm -rf "$dest"
  mv "$dest.partial" "$dest"
}

kernel_dir=$cache/$arch
if [[ ! -e $kernel_dir/package ]]; then
  echo "test-kernel: fetching the $kernel_suite kernel into $kernel_dir"
  if [[ $arch == armhf ]]; then
    fetch_kernel armhf armmp "$kernel_dir"
  else
    fetch_kernel amd64 amd64 "$kernel_dir"
  fi
fi
kversion=$(ls "$kernel_dir/lib/modules")
vmlinux=$kernel_dir/vmlinux
if [[ $arch == armhf ]]; then
  # The virt machine boots the compressed image itself.
  vmlinux=$(ls "$kernel_dir"/boot/vmlinuz-*)
elif [[ ! -e $vmlinux ]]; then
  # The uncompressed kernel boots through its PVH entry in a few seconds
  # under TCG, against some ten through the compressed image's own
  # decompressor: it is the compressed stream inside vmlinuz (xz, or zstd
  # in the newer packages), which ends before the image does.
  vmlinuz=$(ls "$kernel_dir"/boot/vmlinuz-*)
  for format in $'\xfd7zXZ\x00':"xz -dc --single-stream" $'\x28\xb5\x2f\xfd':"zstd -dc"; do
    offset=$(LC_ALL=C grep -abo -m1 "${format%%:*}" "$vmlinuz" | head -1 | cut -d: -f1 || true)
    [[ -n $offset ]] || continue
    tail -c +$((offset + 1)) "$vmlinuz" | ${format#*:} >"$vmlinux.partial" 2>/dev/null || true
    [[ $(head -c 4 "$vmlinux.partial") == $'\x7fELF' ]] && break
  done
  [[ $(head -c 4 "$vmlinux.partial" 2>/dev/null) == $'\x7fELF' ]] || fail "no kernel image found inside $vmlinuz"
  mv "$vmlinux.partial" "$vmlinux"
fi
echo "test-kernel: kernel $(cat "$kernel_dir/package") ($kversion)"
if [[ $prepare_only == yes ]]; then
  exit 0
fi

# ---- the checks' program ----------------------------------------------------
test_program=${program:-$repo/build/bin/kernel_test}
if [[ $arch == armhf ]]; then
  test_program=${program:-$repo/build-arm/bin/kernel_test}
  # No panel driver there, and the recordings' decoder (the host's ffmpeg)
  # does not run in the machine; the heap is missing too, so the stream
  # parts of the source-change cases skip.
  if ((${#test_args[@]} == 0)) && [[ -z $program ]]; then
    test_args=(--gtest_filter='Kernel.StartUp*:Kernel.Sigterm*:Kernel.Edid*:Kernel.LogStatus*:Routes/*:States/*')
  fi
  [[ -x $test_program ]] || fail "no $test_program: build it with scripts/build-arm.sh --target kernel_test"
elif [[ ! -e build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
if [[ $arch == amd64 ]]; then
  mkdir -p "$cache"
  cmake --build build -j "$(nproc)" --target kernel_test >"$cache/build.log" 2>&1 || {
    tail -40 "$cache/build.log"
    fail "building kernel_test failed"
  }
fi

# ---- the initramfs ----------------------------------------------------------
# The modules the machine loads, with what they need, in loading order.
# What the kernel has built in (the dma-buf heaps, udmabuf) is not there.
# Debian's armmp kernel has no vfb.
wanted_modules=(virtio_pci 9pnet_virtio 9p vfb uinput evdev vivid)
if [[ $arch == armhf ]]; then
  wanted_modules=(virtio_pci 9pnet_virtio 9p uinput evdev vivid)
fi
declare -A module_seen=()
module_order=()
module_dep_line() { grep -E "(^|/)$1\.ko(\.[a-z]+)?:" "$kernel_dir/lib/modules/$kversion/modules.dep" | head -1 || true; }
add_module() {
  local name=${1//-/_} line path dep
  line=$(module_dep_line "$name")
  if [[ -z $line ]]; then
    line=$(module_dep_line "${1//_/-}")
  fi
  if [[ -z $line ]]; then
    grep -qE "/(${name}|${1//_/-})\.ko$" "$kernel_dir/lib/modules/$kversion/modules.builtin" ||
      fail "module $1 is neither in modules.dep nor built into $kversion"
    return 0
  fi
  path=${line%%:*}
  [[ -n ${module_seen[$path]:-} ]] && return 0
  module_seen[$path]=1
  for dep in ${line#*:}; do
    dep=$(basename "$dep")
    add_module "${dep%%.ko*}"
  done
  module_order+=("$path")
}
for m in "${wanted_modules[@]}"; do
  add_module "$m"
done

# This run's initramfs, console and results: kept when the checks fail,
# removed when they pass; runs side by side each have their own.
mkdir -p "$cache/runs"
find "$cache/runs" -mindepth 1 -maxdepth 1 -mmin +1440 -exec rm -rf {} +
work=$(mktemp -d "$cache/runs/run.XXXXXX")
mkdir -p "$work/initramfs"/{bin,dev,proc,sys,host,modules} "$work/results"
cp "$busybox" "$work/initramfs/bin/busybox"
: >"$work/initramfs/modules/order"
for path in "${module_order[@]}"; do
  file=$(basename "$path")
  case $file in
    *.ko.xz) xz -dc "$kernel_dir/lib/modules/$kversion/$path" >"$work/initramfs/modules/${file%.xz}" ;;
    *.ko.zst) zstd -qdc "$kernel_dir/lib/modules/$kversion/$path" >"$work/initramfs/modules/${file%.zst}" ;;
    *) cp "$kernel_dir/lib/modules/$kversion/$path" "$work/initramfs/modules/$file" ;;
  esac
  echo "${file%.ko*}.ko" >>"$work/initramfs/modules/order"
done
cp scripts/kernel-init.sh "$work/initramfs/init"
chmod +x "$work/initramfs/init"
# What the machine runs once its devices are there: kernel_test, in the
# host's tree seen read-only, writing what it leaves to the results share.
{
  # The emulated Cortex-A15 runs the product several times slower.
  if [[ $arch == armhf ]]; then echo "time_scale=8"; else echo "time_scale=4"; fi
  printf 'results=%q\n' "$work/results"
  printf 'tree=%q\n' "$repo"
  printf 'test_program=%q\n' "$test_program"
  # busybox's shell has no arrays: the arguments as one quoted line.
  if ((${#test_args[@]})); then printf "test_args=%q\n" "$(printf "%q " "${test_args[@]}")"; else echo "test_args="; fi
} >"$work/initramfs/run.conf"
(cd "$work/initramfs" && find . | cpio -o -H newc --quiet) >"$work/initramfs.cpio"

# ---- the machine ------------------------------------------------------------
# TCG: this machine's KVM does not run a stock kernel. Two processors for
# the product's threads; no network, no disk, no host device: the host's
# files come in read-only through virtio-9p, the results go out through a
# second share.
echo "test-kernel: booting (at most $vm_seconds s)"
console=$work/console.log
status=0
if [[ $arch == armhf ]]; then
  # highmem=off: the 32-bit kernel finds no PCIe host above 4 GiB.
  machine=(-M virt,highmem=off -cpu cortex-a15 -smp 2 -m 1024)
  console_device=ttyAMA0
else
  machine=(-cpu max -smp 2 -m 1536)
  console_device=ttyS0
fi
timeout -k 10 "$vm_seconds" "$qemu" -accel tcg,thread=multi "${machine[@]}" \
  -display none -monitor none -no-reboot -nodefaults -serial stdio -nic none \
  -kernel "$vmlinux" -initrd "$work/initramfs.cpio" \
  -append "console=$console_device loglevel=4 panic=-1 rdinit=/init" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$work/results,mount_tag=results,security_model=none" \
  </dev/null 2>&1 | tee "$console" || status=$?
if ((status == 124 || status == 137)); then
  fail "the machine did not finish within $vm_seconds s (console: $console)"
fi
# The init writes the checks' status to the results share; the console's
# last line says it too.
if [[ -s $work/results/status ]]; then
  result=$(cat "$work/results/status")
else
  result=$(grep -a -o 'tavrin-kernel-stage: status [0-9]*' "$console" | tail -1 | awk '{ print $3 }')
fi
if [[ -z $result ]]; then
  grep -a -m3 -E 'Kernel panic|tavrin-kernel-stage: (cannot|no device)' "$console" >&2 || true
  fail "the machine stopped before the checks ended (console: $console)"
fi
if ((result != 0)); then
  echo "test-kernel: the checks failed (status $result); console: $console, results: $work/results"
  exit 1
fi
echo "test-kernel: every check passed"
rm -rf "$work"
