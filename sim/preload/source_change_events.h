// Source-change events of one open file handle of the HDMI receiver, on its sub-device or its
// video node: the subscription, the pending event and, where the handle's backing descriptor
// can show it, POLLPRI readiness while an event waits.
#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <mutex>
#include <optional>

#include "device.h"

namespace tavrin_sim {

class Board;

class SourceChangeEvents {
   public:
    SourceChangeEvents(Board &board, std::optional<Readiness> readiness)
        : board_(board), readiness_(std::move(readiness)) {}

    // Answers the event requests (subscribe, unsubscribe, dequeue); nothing for others.
    std::optional<long> ioctl(unsigned long request, void *arg, bool nonblocking);

    long subscribe(const v4l2_event_subscription *sub);
    long unsubscribe(const v4l2_event_subscription *sub);
    // Waits for an event unless `nonblocking`: -ENOENT when none is pending then.
    long dequeue(v4l2_event *event, bool nonblocking);
    // Called after another process changed the board.
    void update();

   private:
    std::uint64_t events_posted();
    void update_readiness_locked();

    Board &board_;
    std::mutex mutex_;
    bool subscribed_ = false;
    std::uint64_t seen_ = 0;           // board events already delivered or skipped
    std::uint64_t subscribed_at_ = 0;  // board events before the subscription
    std::optional<Readiness> readiness_;
};

}  // namespace tavrin_sim
