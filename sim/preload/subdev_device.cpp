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

std::uint64_t SubdevDevice::events_posted() {
    return std::atomic_ref<std::uint64_t>(board().state().events_posted)
        .load(std::memory_order_acquire);
}

void SubdevDevice::update_readiness_locked() {
    readiness_.set(subscribed_ && events_posted() > seen_);
}

void SubdevDevice::on_board_change() {
    std::lock_guard lock(mutex_);
    update_readiness_locked();
}

long SubdevDevice::subscribe(v4l2_event_subscription *sub) {
    if (sub == nullptr)
        return -EFAULT;
    if (sub->type != V4L2_EVENT_SOURCE_CHANGE)
        return -EINVAL;
    std::lock_guard lock(mutex_);
    if (!subscribed_) {
        subscribed_ = true;
        seen_ = subscribed_at_ = events_posted();
    }
    update_readiness_locked();
    return 0;
}

long SubdevDevice::unsubscribe(v4l2_event_subscription *sub) {
    if (sub == nullptr)
        return -EFAULT;
    if (sub->type != V4L2_EVENT_ALL && sub->type != V4L2_EVENT_SOURCE_CHANGE)
        return 0;
    std::lock_guard lock(mutex_);
    subscribed_ = false;
    update_readiness_locked();
    return 0;
}

long SubdevDevice::dequeue_event(v4l2_event *event) {
    if (event == nullptr)
        return -EFAULT;
    for (;;) {
        // Read the generation before looking, so a post in between is seen.
        const std::uint32_t generation = board().generation();
        {
            std::lock_guard lock(mutex_);
            const std::uint64_t posted = events_posted();
            if (subscribed_ && posted > seen_) {
                // Source-change events of one file handle merge into one, as
                // the kernel keeps a single element for them; its sequence
                // counts every event queued since the subscription.
                std::memset(event, 0, sizeof *event);
                event->type = V4L2_EVENT_SOURCE_CHANGE;
                event->u.src_change.changes = V4L2_EVENT_SRC_CH_RESOLUTION;
                event->pending = 0;
                event->sequence = static_cast<__u32>(posted - subscribed_at_ - 1);
                const std::int64_t at = board().state().last_event_ns;
                event->timestamp.tv_sec = at / 1'000'000'000;
                event->timestamp.tv_nsec = at % 1'000'000'000;
                event->id = 0;
                seen_ = posted;
                update_readiness_locked();
                board().count(board().state().counters.events_dequeued);
                return 0;
            }
        }
        if (nonblocking())
            return -ENOENT;
        board().wait_for_change(generation, 1000);
    }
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
            return subscribe(static_cast<v4l2_event_subscription *>(arg));
        case VIDIOC_UNSUBSCRIBE_EVENT:
            return unsubscribe(static_cast<v4l2_event_subscription *>(arg));
        case VIDIOC_DQEVENT:
            return dequeue_event(static_cast<v4l2_event *>(arg));
        case VIDIOC_QUERY_DV_TIMINGS:
            return receiver_query_dv_timings(board(), static_cast<v4l2_dv_timings *>(arg));
        case VIDIOC_G_DV_TIMINGS:
            return receiver_get_dv_timings(board(), static_cast<v4l2_dv_timings *>(arg));
        case VIDIOC_S_DV_TIMINGS:
            return receiver_set_dv_timings(board(), static_cast<v4l2_dv_timings *>(arg));
        case VIDIOC_DV_TIMINGS_CAP:
            return receiver_dv_timings_cap(static_cast<v4l2_dv_timings_cap *>(arg));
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
