// The system dma-buf heap, /dev/dma_heap/system. DMA_HEAP_IOCTL_ALLOC makes a
// buffer and gives the process a descriptor of it; here a buffer is a memfd
// of the page-rounded length, which the process maps, duplicates and passes
// around as it would a dma-buf. The capture node imports only the buffers
// this heap made, as a real kernel's videobuf2 takes only dma-bufs.
#pragma once

#include <sys/types.h>

#include <memory>

#include "device.h"

namespace tavrin_sim {

class DmaHeapDevice : public Device {
   public:
    static int open(SimProcess &sim, const DeviceNode &node, int flags,
                    std::shared_ptr<Device> *device);

    long ioctl(unsigned long request, void *arg) override;

   private:
    using Device::Device;
};

// Whether the file with this identity (fstat's st_dev and st_ino) is a
// buffer the heap made in this process.
bool is_heap_buffer(dev_t dev, ino_t ino);

}  // namespace tavrin_sim
