// The panel framebuffer: 240 x 300 RGB565, backed by the file DIR/.sim/fb so
// that what the process draws through its mapping can be read by the tool.
#pragma once

#include "device.h"

namespace tavrin_sim {

class FbDevice : public Device {
   public:
    static int open(SimProcess &sim, const DeviceNode &node, int flags,
                    std::shared_ptr<Device> *device);

    long ioctl(unsigned long request, void *arg) override;
    ssize_t read(int fd, void *buf, size_t count) override;
    int check_mmap(size_t length, off_t &offset, int &fd) override;

   private:
    using Device::Device;
};

}  // namespace tavrin_sim
