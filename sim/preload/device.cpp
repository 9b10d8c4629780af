/*
 * Gives every emulated device a real kernel descriptor and manages the emulation's side of it.
 * make_backing and eventfd_backing pair the process's descriptor with two private duplicates that
 * internal_dup places at high numbers. Readiness drives one of these duplicates so that poll
 * reports POLLIN or POLLPRI. Device registers each open with the board and reads O_NONBLOCK
 * through its duplicate. open_device picks the device class by node id, and the stat fillers
 * describe a node as a root-owned character device.
 */
#include "device.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "dma_heap_device.h"
#include "fb_device.h"
#include "real_libc.h"
#include "sim_process.h"
#include "subdev_device.h"
#include "touch_device.h"
#include "video_device.h"

namespace tavrin_sim {
namespace {

constexpr int kInternalFdBase = 512;

}  // namespace

int internal_dup(int fd) {
    // F_DUPFD fails with EINVAL when the base is not below the descriptor limit; any other error
    // is returned as it is.
    const int dup = real::fcntl(fd, F_DUPFD_CLOEXEC, reinterpret_cast<void *>(kInternalFdBase));
    if (dup >= 0 || errno != EINVAL)
        return dup;
    // The descriptor limit is below our base.
    return real::fcntl(fd, F_DUPFD_CLOEXEC, nullptr);
}

int make_backing(int fd, Backing *backing) {
    const int own = internal_dup(fd);
    const int status = own < 0 ? -1 : internal_dup(fd);
    if (own < 0 || status < 0) {
        // errno is taken before the closes, which may change it; `fd` is closed as well, so the
        // caller owns nothing after a failure.
        const int error = errno;
        for (int f : {own, status, fd}) {
            if (f >= 0)
                real::close(f);
        }
        return -error;
    }
    *backing = Backing{fd, own, status};
    return 0;
}

int eventfd_backing(int flags, Backing *backing) {
    const int fd = ::eventfd(
        0, ((flags & O_CLOEXEC) ? EFD_CLOEXEC : 0) | ((flags & O_NONBLOCK) ? EFD_NONBLOCK : 0));
    if (fd < 0)
        return -errno;
    return make_backing(fd, backing);
}

Readiness::Readiness(Readiness &&other) noexcept
    : signal_fd_(other.signal_fd_),
      clear_fd_(other.clear_fd_),
      priority_(other.priority_),
      ready_(other.ready_) {
    // The moved-from object keeps no descriptors, so its destructor closes nothing.
    other.signal_fd_ = other.clear_fd_ = -1;
}

Readiness::~Readiness() {
    if (signal_fd_ >= 0)
        real::close(signal_fd_);
    // An eventfd Readiness uses one descriptor for both roles, so it is closed only once.
    if (clear_fd_ >= 0 && clear_fd_ != signal_fd_)
        real::close(clear_fd_);
}

void Readiness::set(bool ready) {
    // Skipping repeated states keeps the eventfd counter at 0 or 1 and the socket with at most one
    // pending byte, so each clear has exactly one set to take back.
    if (ready == ready_ || signal_fd_ < 0)
        return;
    // The results of send, recv and read are ignored, and their errno must not reach the
    // interposed call that the process sees.
    const int saved = errno;
    if (priority_) {
        char byte = '!';
        if (ready) {
            // Older kernels lack out-of-band data on Unix sockets; then the
            // descriptor reports POLLIN instead of POLLPRI.
            if (::send(signal_fd_, &byte, 1, MSG_OOB | MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
                ::send(signal_fd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        } else {
            if (::recv(clear_fd_, &byte, 1, MSG_OOB | MSG_DONTWAIT) != 1) {
                ::recv(clear_fd_, &byte, 1, MSG_DONTWAIT);
            }
        }
    } else {
        std::uint64_t value = 1;
        // Writing 1 makes the counter nonzero and the descriptor readable; a read returns the
        // counter and resets it to zero.
        if (ready) {
            (void)!::write(signal_fd_, &value, sizeof value);
        } else {
            // Only read when the counter is known to be set: the eventfd
            // may be in blocking mode.
            (void)!real::read(clear_fd_, &value, sizeof value);
        }
    }
    ready_ = ready;
    errno = saved;
}

Device::Device(SimProcess &sim, const DeviceNode &node, int status_fd)
    : sim_(sim), node_(node), status_fd_(status_fd) {
    // The destructor matches this with -1, so the board counts how many opens of each node are
    // live.
    sim_.board().note_open(node_.id, +1);
}

Device::~Device() {
    if (status_fd_ >= 0)
        real::close(status_fd_);
    sim_.board().note_open(node_.id, -1);
}

Board &Device::board() {
    return sim_.board();
}

bool Device::nonblocking() const {
    // If the query fails, the device is treated as blocking.
    const int flags = real::fcntl(status_fd_, F_GETFL, nullptr);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

ssize_t Device::read(int, void *, size_t) {
    return -EINVAL;
}

int Device::check_mmap(size_t, off_t &, int &) {
    return -ENODEV;
}

int open_device(SimProcess &sim, const DeviceNode &node, int flags,
                std::shared_ptr<Device> *device) {
    switch (node.id) {
        case kSubdev:
            return SubdevDevice::open(sim, node, flags, device);
        case kVideo:
            return VideoDevice::open(sim, node, flags, device);
        case kFb:
            return FbDevice::open(sim, node, flags, device);
        case kTouch:
            return TouchDevice::open(sim, node, flags, device);
        case kDmaHeap:
            return DmaHeapDevice::open(sim, node, flags, device);
        case kDeviceCount:
            break;
    }
    return -ENODEV;
}

void fill_node_stat(const DeviceNode &node, struct stat *st) {
    std::memset(st, 0, sizeof *st);
    st->st_dev = makedev(0, 5);  // devtmpfs
    // Inode 1000 plus the node id gives each node its own identity. The times come from the
    // current clock and are taken anew on each call.
    st->st_ino = 1000 + static_cast<unsigned>(node.id);
    st->st_mode = S_IFCHR | 0660;
    st->st_nlink = 1;
    st->st_uid = 0;
    st->st_gid = node.gid;
    st->st_rdev = makedev(node.major, node.minor);
    st->st_blksize = 4096;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    st->st_atim = st->st_mtim = st->st_ctim = now;
}

void fill_node_statx(const DeviceNode &node, struct statx *st) {
    std::memset(st, 0, sizeof *st);
    st->stx_mask = STATX_BASIC_STATS;
    st->stx_blksize = 4096;
    st->stx_nlink = 1;
    st->stx_uid = 0;
    st->stx_gid = node.gid;
    st->stx_mode = S_IFCHR | 0660;
    st->stx_ino = 1000 + static_cast<unsigned>(node.id);
    st->stx_rdev_major = node.major;
    st->stx_rdev_minor = node.minor;
    st->stx_dev_major = 0;
    st->stx_dev_minor = 5;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The nanoseconds fit in 32 bits because tv_nsec stays below 10^9.
    st->stx_atime = st->stx_mtime =
        st->stx_ctime = {now.tv_sec, static_cast<__u32>(now.tv_nsec), 0};
}

}  // namespace tavrin_sim
