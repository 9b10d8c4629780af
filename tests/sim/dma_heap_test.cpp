// The system dma-buf heap as a program on the board sees it: allocations
// with the kernel's checks, buffers that map and that the capture node
// imports, and failures injected by name.
#include <gtest/gtest.h>
#include <linux/dma-heap.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "device_test_support.h"

namespace sim_test {
namespace {

Fd open_heap() {
    return Fd(::open("/dev/dma_heap/system", O_RDWR | O_CLOEXEC));
}

TEST(DmaHeap, AllocationsAreCheckedAsTheKernelChecksThem) {
    Fd heap = open_heap();
    ASSERT_GE(heap.get(), 0) << std::strerror(errno);
    struct Case {
        const char *name;
        std::uint64_t len;
        std::uint32_t fd_in;
        std::uint32_t fd_flags;
        std::uint64_t heap_flags;
        int error;  // 0: allocated
    };
    const Case cases[] = {
        {"read-write, close-on-exec", 4096, 0, O_RDWR | O_CLOEXEC, 0, 0},
        {"read-only, inherited", 100, 0, O_RDONLY, 0, 0},
        {"length 0", 0, 0, O_RDWR | O_CLOEXEC, 0, EINVAL},
        {"a descriptor given in", 4096, 3, O_RDWR | O_CLOEXEC, 0, EINVAL},
        {"an unknown descriptor flag", 4096, 0, O_RDWR | O_NONBLOCK, 0, EINVAL},
        {"a heap flag", 4096, 0, O_RDWR, 1, EINVAL},
        {"more than the board's memory", std::uint64_t(1) << 40, 0, O_RDWR, 0, ENOMEM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dma_heap_allocation_data data{};
        data.len = c.len;
        data.fd = c.fd_in;
        data.fd_flags = c.fd_flags;
        data.heap_flags = c.heap_flags;
        const IoResult r = io(heap.get(), DMA_HEAP_IOCTL_ALLOC, &data);
        EXPECT_EQ(r.error, c.error);
        if (c.error != 0)
            continue;
        ASSERT_EQ(r.result, 0);
        Fd buffer(static_cast<int>(data.fd));
        struct stat st {};
        ASSERT_EQ(::fstat(buffer.get(), &st), 0);
        // Whole pages.
        const off_t page = ::sysconf(_SC_PAGESIZE);
        EXPECT_EQ(st.st_size, (static_cast<off_t>(c.len) + page - 1) / page * page);
        EXPECT_EQ((::fcntl(buffer.get(), F_GETFD) & FD_CLOEXEC) != 0,
                  (c.fd_flags & O_CLOEXEC) != 0);
        void *map = ::mmap(nullptr, c.len, PROT_READ, MAP_SHARED, buffer.get(), 0);
        ASSERT_NE(map, MAP_FAILED);
        ::munmap(map, c.len);
    }
}

TEST(DmaHeap, OtherRequestsAreNotKnown) {
    Fd heap = open_heap();
    ASSERT_GE(heap.get(), 0);
    v4l2_capability cap{};
    EXPECT_EQ(io(heap.get(), VIDIOC_QUERYCAP, &cap).error, ENOTTY);
    struct stat st {};
    ASSERT_EQ(::stat("/dev/dma_heap/system", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(DmaHeap, FailuresAreInjectedByName) {
    ASSERT_EQ(board_tool("fail", {"DMA_HEAP_IOCTL_ALLOC", "ENOMEM"}).status, 0);
    Fd heap = open_heap();
    ASSERT_GE(heap.get(), 0);
    dma_heap_allocation_data data{};
    data.len = 4096;
    data.fd_flags = O_RDWR | O_CLOEXEC;
    EXPECT_EQ(io(heap.get(), DMA_HEAP_IOCTL_ALLOC, &data).error, ENOMEM);
    EXPECT_EQ(data.fd, 0u);
    EXPECT_EQ(io(heap.get(), DMA_HEAP_IOCTL_ALLOC, &data).result, 0) << "failed once only";
    Fd buffer(static_cast<int>(data.fd));
    ASSERT_EQ(board_tool("fail", {"open:/dev/dma_heap/system", "EACCES"}).status, 0);
    errno = 0;
    EXPECT_LT(::open("/dev/dma_heap/system", O_RDWR), 0);
    EXPECT_EQ(errno, EACCES);
}

}  // namespace
}  // namespace sim_test
