#include "dma_heap_device.h"

#include <fcntl.h>
#include <linux/dma-heap.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include "real_libc.h"

namespace tavrin_sim {
namespace {

// What the kernel takes in an allocation's flags: the new descriptor's
// access mode and close-on-exec, and no heap flags at all.
constexpr std::uint32_t kValidFdFlags = O_ACCMODE | O_CLOEXEC;
constexpr std::uint64_t kValidHeapFlags = 0;
// More than the board's memory: the system heap allocates its pages at
// once and fails with ENOMEM, where a memfd would take any length.
constexpr std::uint64_t kMaxLength = std::uint64_t(1) << 30;

// The buffers made so far, by identity. A memfd's inode number is not
// reused while the machine runs, and a process allocates few buffers, so
// they are kept for the life of the process.
std::mutex g_buffers_mutex;
std::set<std::pair<dev_t, ino_t>> g_buffers;

}  // namespace

bool is_heap_buffer(dev_t dev, ino_t ino) {
    std::lock_guard lock(g_buffers_mutex);
    return g_buffers.count({dev, ino}) != 0;
}

int DmaHeapDevice::open(SimProcess &sim, const DeviceNode &node, int flags,
                        std::shared_ptr<Device> *device) {
    // A heap's descriptor is never readable; an eventfd stands for it.
    const int fd = ::eventfd(0, (flags & O_CLOEXEC) ? EFD_CLOEXEC : 0);
    if (fd < 0)
        return -errno;
    const int status = internal_dup(fd);
    if (status < 0) {
        const int error = errno;
        real::close(fd);
        return -error;
    }
    device->reset(new DmaHeapDevice(sim, node, status));
    return fd;
}

long DmaHeapDevice::ioctl(unsigned long request, void *arg) {
    if (request != DMA_HEAP_IOCTL_ALLOC)
        return -ENOTTY;
    auto *data = static_cast<dma_heap_allocation_data *>(arg);
    if (data == nullptr)
        return -EFAULT;
    // The kernel's checks, in its order.
    if (data->fd != 0)
        return -EINVAL;
    if ((data->fd_flags & ~kValidFdFlags) != 0)
        return -EINVAL;
    if ((data->heap_flags & ~kValidHeapFlags) != 0)
        return -EINVAL;
    const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    if (data->len == 0 || data->len > kMaxLength)
        return data->len == 0 ? -EINVAL : -ENOMEM;
    const std::uint64_t length = (data->len + page - 1) / page * page;
    const int fd = ::memfd_create("dmabuf", (data->fd_flags & O_CLOEXEC) ? MFD_CLOEXEC : 0);
    if (fd < 0)
        return -errno;
    struct stat st {};
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0 || real::fstat(fd, &st) != 0) {
        real::close(fd);
        return -ENOMEM;
    }
    {
        std::lock_guard lock(g_buffers_mutex);
        g_buffers.insert({st.st_dev, st.st_ino});
    }
    data->fd = static_cast<__u32>(fd);
    return 0;
}

}  // namespace tavrin_sim
