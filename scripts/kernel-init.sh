#!/bin/busybox sh
# The init of the real-kernel stage's machine (scripts/test-kernel.sh puts
# it into the initramfs as /init, with busybox, the modules and run.conf).
# Loads the drivers that stand for the board's devices, mounts the host's
# files read-only and runs the checks among them with a /dev of its own:
# only the board's device nodes, made from the drivers' sysfs entries, so
# the product finds them where the board has them whatever numbers the
# kernel gave them. Prints "tavrin-kernel-stage: status N" and powers off.
/bin/busybox --install -s /bin
export PATH=/bin

say() { echo "tavrin-kernel-stage: $*"; }
# Ends the machine: a reset, which qemu (-no-reboot) takes as its end.
finish() {
	[ -n "$results" ] && [ -d "/host$results" ] && echo "$1" >"/host$results/status" 2>/dev/null
	say "status $1"
	sync
	reboot -f
	sleep 5
	exit "$1"
}

mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
results=
tree=
. /run.conf

# The capture node: one HDMI input (input_types 3) with DV timings, a
# multi-planar capture node (multiplanar=2) and an HDMI output beside it
# (node_types 0x101: capture and output nodes only, no framebuffer of its own).
module_args() {
	case $1 in
	vivid.ko) echo "n_devs=1 multiplanar=2 num_inputs=1 input_types=3 num_outputs=1 output_types=1 node_types=0x101" ;;
	vfb.ko) echo "vfb_enable=1" ;;
	esac
}
while read -r module; do
	# shellcheck disable=SC2046
	insmod "/modules/$module" $(module_args "$module") || {
		say "cannot load $module"
		finish 3
	}
done </modules/order

mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=512000,cache=loose hostroot /host || {
	say "cannot mount the host's files"
	finish 3
}
# A tree under /tmp or /run (a fresh clone there, say) would be covered by
# the machine's own tmpfs: it is kept aside and shown again on top of it.
case "$tree" in
/tmp/* | /run/*)
	mkdir -p /tree
	mount -o bind "/host$tree" /tree || {
		say "cannot keep the tree at $tree"
		finish 3
	}
	;;
esac
mount -t tmpfs -o mode=0755 run /host/run
mount -t tmpfs -o mode=1777 tmp /host/tmp
if [ -d /tree/scripts ]; then
	mkdir -p "/host$tree"
	mount -o bind /tree "/host$tree" || {
		say "cannot show the tree at $tree"
		finish 3
	}
fi
mount -t proc proc /host/proc
mount -t sysfs sys /host/sys
mount -t tmpfs -o mode=0755 dev /host/dev
mkdir -p "/host$results" 2>/dev/null # under /tmp it is on the tmpfs
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 results "/host$results" || {
	say "cannot mount the results share"
	finish 3
}

# node PATH SYSFS-DIR: a character device with the numbers the driver has.
node() {
	[ -r "$2/dev" ] || {
		say "no device at $2 for $1"
		finish 3
	}
	IFS=: read -r major minor <"$2/dev"
	mkdir -p "$(dirname "/host/dev/$1")"
	mknod -m 0660 "/host/dev/$1" c "$major" "$minor"
}
# by_name CLASS NAME: the entry of CLASS whose name is NAME.
by_name() {
	for entry in /sys/class/"$1"/*; do
		[ "$(cat "$entry/name" 2>/dev/null)" = "$2" ] && {
			echo "$entry"
			return
		}
	done
	echo "/sys/class/$1/none-named-$2"
}
for n in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 kmsg:1:11 tty:5:0; do
	IFS=: read -r name major minor <<EOF
$n
EOF
	mknod -m 0666 "/host/dev/$name" c "$major" "$minor"
done
ln -s /proc/self/fd /host/dev/fd
mkdir /host/dev/shm
mount -t tmpfs -o mode=1777 shm /host/dev/shm
capture=$(by_name video4linux vivid-000-vid-cap)
node video0 "$capture"
# The receiver's sub-device: its ioctls (DV timings, EDID, events, log
# status) have the numbers of the capture node's, which answers them.
node v4l-subdev2 "$capture"
# The panel and the heap, where the kernel has them (the armmp kernel has
# no vfb).
panel=$(by_name graphics "Virtual FB")
[ -e "$panel" ] && node fb0 "$panel"
[ -e /sys/class/dma_heap/system ] && node dma_heap/system /sys/class/dma_heap/system
[ -e /sys/class/misc/udmabuf ] && node udmabuf /sys/class/misc/udmabuf
node uinput /sys/class/misc/uinput
# /dev/input/event1 is made by the checks once they have made the touch
# controller with uinput.
mkdir -p /host/dev/input
echo 8 >/proc/sys/kernel/printk_ratelimit_burst 2>/dev/null

say "devices ready on $(uname -r)"
eval "set -- $test_args"
# busybox's env and chroot: the host's own are programs of its
# architecture, which need not be the machine's.
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
	TAVRIN_KERNEL_RESULTS="$results" TAVRIN_TEST_TIME_SCALE="${time_scale:-4}" \
	chroot /host "$test_program" "$@"
finish $?
