// Shared pieces of the tests that run on the simulated board.
#pragma once

#include <fcntl.h>
#include <linux/dma-heap.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "sim_test_support.h"

namespace sim_test {

// The board this process runs on.
inline std::string board_root() {
    return std::getenv("TAVRIN_SIM_ROOT");
}

inline RunResult board_tool(const std::string &command, const std::vector<std::string> &args = {}) {
    return tool(board_root(), command, args);
}

inline long long board_counter(const std::string &key) {
    return counter(board_root(), key).value_or(-1);
}

// A descriptor closed at the end of the scope.
class Fd {
   public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : fd_(other.release()) {}
    Fd &operator=(Fd &&other) noexcept {
        reset(other.release());
        return *this;
    }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

   private:
    int fd_;
};

// ioctl's result and errno together, for EXPECT lines.
struct IoResult {
    int result;
    int error;
};
template <typename T>
IoResult io(int fd, unsigned long request, T arg) {
    errno = 0;
    const int result = ::ioctl(fd, request, arg);
    return {result, result < 0 ? errno : 0};
}

// A buffer of at least `size` bytes from the board's system dma-buf heap, as
// a capture client allocates the buffers it lends the capture node; -1 on
// failure.
inline int heap_buffer(size_t size) {
    const int heap = ::open("/dev/dma_heap/system", O_RDWR | O_CLOEXEC);
    if (heap < 0)
        return -1;
    dma_heap_allocation_data data{};
    data.len = size;
    data.fd_flags = O_RDWR | O_CLOEXEC;
    const int rc = ::ioctl(heap, DMA_HEAP_IOCTL_ALLOC, &data);
    ::close(heap);
    return rc == 0 ? static_cast<int>(data.fd) : -1;
}

}  // namespace sim_test
