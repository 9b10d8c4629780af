/*
 * Emulates the receiver sub-device node. open creates a socket pair, passes one end to
 * make_backing and keeps a duplicate of the other end to drive POLLPRI readiness for source-change
 * events. Board changes from the watcher reach the device's SourceChangeEvents. ioctl answers the
 * capability, timing-set and EDID requests itself, then tries the event requests, then the
 * receiver requests shared with the video node, and gives -ENOTTY for anything else.
 */
#include "subdev_device.h"

#include <fcntl.h>
#include <linux/v4l2-subdev.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "board_state.h"
#include "real_libc.h"
#include "receiver_ioctls.h"
#include "sim_process.h"

namespace tavrin_sim {

int SubdevDevice::open(SimProcess &sim, const DeviceNode &node, int flags,
                       std::shared_ptr<Device> *device) {
    // A socket pair: an out-of-band byte on it is how a V4L2 event shows in
    // poll (POLLPRI) and select (exceptfds).
    int pair[2];
    // The open's O_CLOEXEC and O_NONBLOCK flags carry over to the socket pair as their SOCK_
    // equivalents.
    const int cloexec = (flags & O_CLOEXEC) ? SOCK_CLOEXEC : 0;
    const int nonblock = (flags & O_NONBLOCK) ? SOCK_NONBLOCK : 0;
    if (::socketpair(AF_UNIX, SOCK_STREAM | cloexec | nonblock, 0, pair) != 0)
        return -errno;
    const int peer = internal_dup(pair[1]);
    // errno is copied before the close below can overwrite it.
    const int dup_error = errno;
    real::close(pair[1]);
    if (peer < 0) {
        real::close(pair[0]);
        return -dup_error;
    }
    Backing backing;
    if (const int error = make_backing(pair[0], &backing)) {
        real::close(peer);
        return error;
    }
    device->reset(
        new SubdevDevice(sim, node, backing.status, Readiness::priority(peer, backing.own)));
    sim.ensure_watcher();
    return backing.fd;
}

void SubdevDevice::on_board_change() {
    events_.update();
}

long SubdevDevice::get_edid(v4l2_edid *edid) {
    if (edid == nullptr)
        return -EFAULT;
    // Holding the board lock keeps the shared EDID from changing while it is copied and the access
    // is counted.
    Board::Lock lock(board());
    const int error = edid_get(board().state().edid, *edid);
    if (error == 0)
        board().count(board().state().counters.edid_reads);
    // The EDID helpers give a positive errno; it is negated to form the ioctl result.
    return -error;
}

long SubdevDevice::set_edid(v4l2_edid *edid) {
    if (edid == nullptr)
        return -EFAULT;
    Board::Lock lock(board());
    const int error = edid_set(board().state().edid, *edid);
    if (error == 0)
        board().count(board().state().counters.edid_writes);
    return -error;
}

long SubdevDevice::ioctl(unsigned long request, void *arg) {
    switch (request) {
        case VIDIOC_SUBDEV_QUERYCAP: {
            auto *cap = static_cast<v4l2_subdev_capability *>(arg);
            if (cap == nullptr)
                return -EFAULT;
            std::memset(cap, 0, sizeof *cap);
            // Reports the same kernel version as the video node's VIDIOC_QUERYCAP.
            cap->version = kBoardKernelVersion;
            cap->capabilities = 0;
            return 0;
        }
        case VIDIOC_S_DV_TIMINGS:
            return receiver_set_dv_timings(board(), static_cast<v4l2_dv_timings *>(arg));
        case VIDIOC_SUBDEV_G_EDID:
            return get_edid(static_cast<v4l2_edid *>(arg));
        case VIDIOC_SUBDEV_S_EDID:
            return set_edid(static_cast<v4l2_edid *>(arg));
        default:
            // Event requests are tried before the shared receiver requests; a request neither
            // recognises becomes -ENOTTY.
            if (const auto result = events_.ioctl(request, arg, nonblocking()))
                return *result;
            return receiver_ioctl(board(), request, arg).value_or(-ENOTTY);
    }
}

}  // namespace tavrin_sim
