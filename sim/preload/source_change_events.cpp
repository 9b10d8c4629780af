/*
 * Tracks one handle's source-change subscription against the board's shared events_posted counter
 * instead of keeping its own queue. seen_ counts board events already delivered or skipped, and
 * subscribed_at_ counts those that came before the subscription. An event is pending while the
 * handle is subscribed and the counter is past seen_. dequeue folds all pending events into one
 * record and moves seen_ up to the counter. Every change happens under mutex_ and ends by
 * refreshing the optional readiness; update() does the same after another process changes the
 * board.
 */
#include "source_change_events.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "board_state.h"

namespace tavrin_sim {

std::uint64_t SourceChangeEvents::events_posted() {
    // The counter is written by other processes in shared memory, so it is read atomically with
    // acquire ordering.
    return std::atomic_ref<std::uint64_t>(board_.state().events_posted)
        .load(std::memory_order_acquire);
}

void SourceChangeEvents::update_readiness_locked() {
    // Without a readiness object the handle's descriptor cannot show events, and only dequeue
    // reports them.
    if (readiness_)
        readiness_->set(subscribed_ && events_posted() > seen_);
}

std::optional<long> SourceChangeEvents::ioctl(unsigned long request, void *arg, bool nonblocking) {
    switch (request) {
        case VIDIOC_SUBSCRIBE_EVENT:
            return subscribe(static_cast<v4l2_event_subscription *>(arg));
        case VIDIOC_UNSUBSCRIBE_EVENT:
            return unsubscribe(static_cast<v4l2_event_subscription *>(arg));
        case VIDIOC_DQEVENT:
            return dequeue(static_cast<v4l2_event *>(arg), nonblocking);
        default:
            return std::nullopt;
    }
}

void SourceChangeEvents::update() {
    std::lock_guard lock(mutex_);
    update_readiness_locked();
}

long SourceChangeEvents::subscribe(const v4l2_event_subscription *sub) {
    if (sub == nullptr)
        return -EFAULT;
    if (sub->type != V4L2_EVENT_SOURCE_CHANGE)
        return -EINVAL;
    std::lock_guard lock(mutex_);
    // A repeated subscribe keeps the first baseline, so events posted since then stay pending.
    if (!subscribed_) {
        subscribed_ = true;
        seen_ = subscribed_at_ = events_posted();
    }
    update_readiness_locked();
    return 0;
}

long SourceChangeEvents::unsubscribe(const v4l2_event_subscription *sub) {
    if (sub == nullptr)
        return -EFAULT;
    // Other event types were never subscribed, so unsubscribing them succeeds and changes nothing.
    if (sub->type != V4L2_EVENT_ALL && sub->type != V4L2_EVENT_SOURCE_CHANGE)
        return 0;
    std::lock_guard lock(mutex_);
    subscribed_ = false;
    update_readiness_locked();
    return 0;
}

long SourceChangeEvents::dequeue(v4l2_event *event, bool nonblocking) {
    if (event == nullptr)
        return -EFAULT;
    for (;;) {
        // Read the generation before looking, so a post in between is seen.
        const std::uint32_t generation = board_.generation();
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
                // Example: subscribed at 5 with the counter now at 8 gives sequence 2, the latest
                // event counted from 0.
                event->sequence = static_cast<__u32>(posted - subscribed_at_ - 1);
                const std::int64_t at = board_.state().last_event_ns;
                event->timestamp.tv_sec = at / 1'000'000'000;
                event->timestamp.tv_nsec = at % 1'000'000'000;
                event->id = 0;
                seen_ = posted;
                update_readiness_locked();
                board_.count(board_.state().counters.events_dequeued);
                return 0;
            }
        }
        if (nonblocking)
            return -ENOENT;
        // Nothing is pending: sleep until the board's generation moves past the one read above, or
        // until the timeout, then look again.
        board_.wait_for_change(generation, 1000);
    }
}

}  // namespace tavrin_sim
