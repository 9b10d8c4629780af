// The touch controller's input event device. Events come from the tool
// through the board state's ring; each open file reads the events written
// after it was opened, like an evdev client.
#pragma once

#include <cstdint>
#include <mutex>

#include "device.h"

namespace tavrin_sim {

class TouchDevice : public Device {
   public:
    static int open(SimProcess &sim, const DeviceNode &node, int flags,
                    std::shared_ptr<Device> *device);

    long ioctl(unsigned long request, void *arg) override;
    ssize_t read(int fd, void *buf, size_t count) override;
    void on_board_change() override;

   private:
    TouchDevice(SimProcess &sim, const DeviceNode &node, int status_fd, Readiness readiness,
                std::uint64_t cursor)
        : Device(sim, node, status_fd), cursor_(cursor), readiness_(std::move(readiness)) {}

    std::uint64_t head();
    void update_readiness_locked();

    std::mutex mutex_;
    std::uint64_t cursor_;  // next ring record to read
    Readiness readiness_;
};

}  // namespace tavrin_sim
