// The HDMI receiver sub-device: source-change events (per open file, with
// POLLPRI readiness), DV timings of the current input, the EDID it presents
// and its status report in the kernel log.
#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <mutex>

#include "device.h"

namespace tavrin_sim {

class SubdevDevice : public Device {
   public:
    static int open(SimProcess &sim, const DeviceNode &node, int flags,
                    std::shared_ptr<Device> *device);

    long ioctl(unsigned long request, void *arg) override;
    void on_board_change() override;

   private:
    SubdevDevice(SimProcess &sim, const DeviceNode &node, int status_fd, Readiness readiness)
        : Device(sim, node, status_fd), readiness_(std::move(readiness)) {}

    long subscribe(v4l2_event_subscription *sub);
    long unsubscribe(v4l2_event_subscription *sub);
    long dequeue_event(v4l2_event *event);
    long get_edid(v4l2_edid *edid);
    long set_edid(v4l2_edid *edid);
    std::uint64_t events_posted();
    void update_readiness_locked();

    std::mutex mutex_;
    bool subscribed_ = false;
    std::uint64_t seen_ = 0;           // board events already delivered or skipped
    std::uint64_t subscribed_at_ = 0;  // board events before the subscription
    Readiness readiness_;
};

}  // namespace tavrin_sim
