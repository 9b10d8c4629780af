// The HDMI receiver sub-device: source-change events (per open file, with
// POLLPRI readiness), DV timings of the current input, the EDID it presents
// and its status report in the kernel log.
#pragma once

#include <linux/videodev2.h>

#include "device.h"
#include "source_change_events.h"

namespace tavrin_sim {

class SubdevDevice : public Device {
   public:
    static int open(SimProcess &sim, const DeviceNode &node, int flags,
                    std::shared_ptr<Device> *device);

    long ioctl(unsigned long request, void *arg) override;
    void on_board_change() override;

   private:
    SubdevDevice(SimProcess &sim, const DeviceNode &node, int status_fd, Readiness readiness)
        : Device(sim, node, status_fd), events_(board(), std::move(readiness)) {}

    long get_edid(v4l2_edid *edid);
    long set_edid(v4l2_edid *edid);

    SourceChangeEvents events_;
};

}  // namespace tavrin_sim
