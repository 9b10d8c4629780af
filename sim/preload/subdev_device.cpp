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
    const int cloexec = (flags & O_CLOEXEC) ? SOCK_CLOEXEC : 0;
    const int nonblock = (flags & O_NONBLOCK) ? SOCK_NONBLOCK : 0;
    if (::socketpair(AF_UNIX, SOCK_STREAM | cloexec | nonblock, 0, pair) != 0)
        return -errno;
    const int peer = internal_dup(pair[1]);
    const int own = internal_dup(pair[0]);
    const int status = internal_dup(pair[0]);
    real::close(pair[1]);
    if (peer < 0 || own < 0 || status < 0) {
        const int error = errno;
        for (int fd : {peer, own, status, pair[0]}) {
            if (fd >= 0)
                real::close(fd);
        }
        return -error;
    }
    device->reset(new SubdevDevice(sim, node, status, Readiness::priority(peer, own)));
    sim.ensure_watcher();
    return pair[0];
}

void SubdevDevice::on_board_change() {
    events_.update();
}

long SubdevDevice::get_edid(v4l2_edid *edid) {
    if (edid == nullptr)
        return -EFAULT;
    Board::Lock lock(board());
    const int error = edid_get(board().state().edid, *edid);
    if (error == 0)
        board().count(board().state().counters.edid_reads);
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
            cap->version = kBoardKernelVersion;
            cap->capabilities = 0;
            return 0;
        }
        case VIDIOC_SUBSCRIBE_EVENT:
            return events_.subscribe(static_cast<v4l2_event_subscription *>(arg));
        case VIDIOC_UNSUBSCRIBE_EVENT:
            return events_.unsubscribe(static_cast<v4l2_event_subscription *>(arg));
        case VIDIOC_DQEVENT:
            return events_.dequeue(static_cast<v4l2_event *>(arg), nonblocking());
        case VIDIOC_QUERY_DV_TIMINGS:
            return receiver_query_dv_timings(board(), static_cast<v4l2_dv_timings *>(arg));
        case VIDIOC_G_DV_TIMINGS:
            return receiver_get_dv_timings(board(), static_cast<v4l2_dv_timings *>(arg));
        case VIDIOC_S_DV_TIMINGS:
            return receiver_set_dv_timings(board(), static_cast<v4l2_dv_timings *>(arg));
        case VIDIOC_DV_TIMINGS_CAP:
            return receiver_dv_timings_cap(static_cast<v4l2_dv_timings_cap *>(arg));
        case VIDIOC_SUBDEV_ENUM_DV_TIMINGS:
            return receiver_enum_dv_timings(static_cast<v4l2_enum_dv_timings *>(arg));
        case VIDIOC_SUBDEV_G_EDID:
            return get_edid(static_cast<v4l2_edid *>(arg));
        case VIDIOC_SUBDEV_S_EDID:
            return set_edid(static_cast<v4l2_edid *>(arg));
        case VIDIOC_LOG_STATUS:
            return receiver_log_status(board());
        default:
            return -ENOTTY;
    }
}

}  // namespace tavrin_sim
