// ioctl, read, mmap on emulated descriptors; the kernel log (klogctl); and
// the device manager's sockets, which live under the board's root.
#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/klog.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board_state.h"
#include "device.h"
#include "fd_table.h"
#include "interpose.h"
#include "ioctl_table.h"
#include "real_libc.h"
#include "sim_process.h"

// Declared here for __read_chk, which calls it when count exceeds buflen; it does not return, so
// the read is never reached.
extern "C" [[noreturn]] void __chk_fail(void);

namespace tavrin_sim {
namespace {

// syslog(2) actions.
enum : int {
    // These values are syslog(2)'s own action numbers, and emulated_klogctl switches on the
    // caller's type directly, so they must keep these values.
    kSyslogClose = 0,
    kSyslogOpen = 1,
    kSyslogRead = 2,
    kSyslogReadAll = 3,
    kSyslogReadClear = 4,
    kSyslogClear = 5,
    kSyslogConsoleOff = 6,
    kSyslogConsoleOn = 7,
    kSyslogConsoleLevel = 8,
    kSyslogSizeUnread = 9,
    kSyslogSizeBuffer = 10,
};

// Counts the request under its ioctl_index slot, or as unknown when the index is negative, then
// lets a fault set for that ioctl's name fail it before the device sees it. Unknown requests are
// counted but can never be faulted.
int emulated_ioctl(Device &device, unsigned long request, void *arg) {
    ErrnoGuard guard;
    Board &board = SimProcess::get()->board();
    const int index = ioctl_index(request);
    if (index >= 0) {
        board.count(board.state().counters.ioctl[index]);
        if (const int error = board.take_fault(kIoctls[index].name))
            return guard.fail(error);
    } else {
        board.count(board.state().counters.ioctl_unknown);
    }
    // Device::ioctl answers kernel-style: a negative result is an errno, so -22 makes errno 22 and
    // the caller gets guard.fail's result instead.
    const long result = device.ioctl(request, arg);
    if (result < 0)
        return guard.fail(static_cast<int>(-result));
    return static_cast<int>(result);
}

// The fault check comes before the switch, so even the no-op actions such as open and close can be
// made to fail. copy_out copies the text with no terminator, counts a klog read and returns the
// byte count.
int emulated_klogctl(Board &board, int type, char *buf, int len) {
    ErrnoGuard guard;
    if (const int error = board.take_fault("klogctl"))
        return guard.fail(error);
    auto copy_out = [&](const std::string &text) {
        std::memcpy(buf, text.data(), text.size());
        board.count(board.state().counters.klog_reads);
        return static_cast<int>(text.size());
    };
    switch (type) {
        case kSyslogClose:
        case kSyslogOpen:
        case kSyslogConsoleOff:
        case kSyslogConsoleOn:
            return 0;
        case kSyslogConsoleLevel:
            // Only console levels 1 through 8 are accepted; 0 or 9 fails with EINVAL.
            return len >= 1 && len <= 8 ? 0 : guard.fail(EINVAL);
        case kSyslogRead: {
            if (buf == nullptr || len < 0)
                return guard.fail(EINVAL);
            if (len == 0)
                return 0;
            // Waits for unread text, as the kernel does.
            for (;;) {
                // The generation is read before the ring is examined, so text added after the
                // empty check leaves it different from the value handed to wait_for_change.
                const std::uint32_t generation = board.generation();
                {
                    // The lock lives in its own block so that it is released before the wait, and
                    // the board is not held while this thread sleeps.
                    Board::Lock lock(board);
                    std::string text = klog_consume(board.state().klog, static_cast<size_t>(len));
                    if (!text.empty())
                        return copy_out(text);
                }
                board.wait_for_change(generation, 1000);
            }
        }
        case kSyslogReadAll:
        case kSyslogReadClear: {
            if (buf == nullptr || len < 0)
                return guard.fail(EINVAL);
            Board::Lock lock(board);
            const std::string text = klog_read_recent(board.state().klog, static_cast<size_t>(len));
            // Reading and clearing happen under one lock, so no text can be written in between and
            // then cleared unseen.
            if (type == kSyslogReadClear)
                klog_clear(board.state().klog);
            return copy_out(text);
        }
        case kSyslogClear: {
            Board::Lock lock(board);
            klog_clear(board.state().klog);
            return 0;
        }
        case kSyslogSizeUnread: {
            Board::Lock lock(board);
            const KlogRing &ring = board.state().klog;
            // Text older than the last kCapacity bytes has been overwritten. If written is
            // kCapacity+100, floor is 100: with consumed at 40 the unread size is kCapacity, and
            // with consumed at 500 it is written-500.
            const std::uint64_t floor =
                ring.written > KlogRing::kCapacity ? ring.written - KlogRing::kCapacity : 0;
            return static_cast<int>(ring.written - std::max(ring.consumed, floor));
        }
        case kSyslogSizeBuffer:
            return static_cast<int>(KlogRing::kCapacity);
        default:
            return guard.fail(EINVAL);
    }
}

}  // namespace
}  // namespace tavrin_sim

using namespace tavrin_sim;

// One pointer-sized argument is always taken from the varargs, even for requests that pass none.
// maybe_emulated screens the descriptor before find; if no device is found, the same argument goes
// to the real ioctl.
TAVRIN_EXPORT int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (FdTable::get().maybe_emulated(fd)) {
        if (std::shared_ptr<Device> device = FdTable::get().find(fd)) {
            return emulated_ioctl(*device, request, arg);
        }
    }
    return real::ioctl(fd, request, arg);
}

TAVRIN_EXPORT ssize_t read(int fd, void *buf, size_t count) {
    if (FdTable::get().maybe_emulated(fd)) {
        if (std::shared_ptr<Device> device = FdTable::get().find(fd)) {
            ErrnoGuard guard;
            const ssize_t result = device->read(fd, buf, count);
            if (result < 0)
                return guard.fail(static_cast<int>(-result));
            return result;
        }
    }
    return real::read(fd, buf, count);
}

// Fortified callers pass the buffer's size: a count larger than buflen stops the process.
// Otherwise the call goes through this library's read, so emulated descriptors are still served.
TAVRIN_EXPORT ssize_t __read_chk(int fd, void *buf, size_t count, size_t buflen) {
    if (count > buflen)
        __chk_fail();
    return read(fd, buf, count);
}

// Anonymous mappings ignore fd and skip the device check. The device only approves or refuses; the
// mapping itself is always made by the real mmap on the same descriptor.
static void *mmap_common(void *addr, size_t length, int prot, int flags, int fd, off_t offset) {
    if ((flags & MAP_ANONYMOUS) == 0 && FdTable::get().maybe_emulated(fd)) {
        if (std::shared_ptr<Device> device = FdTable::get().find(fd)) {
            if (const int error = device->check_mmap(length, offset, fd)) {
                // check_mmap reports a negative errno, so -EINVAL becomes errno EINVAL.
                errno = -error;
                return MAP_FAILED;
            }
        }
    }
    return real::mmap(addr, length, prot, flags, fd, offset);
}

TAVRIN_EXPORT void *mmap(void *addr, size_t length, int prot, int flags, int fd,
                         off_t offset) noexcept {
    return mmap_common(addr, length, prot, flags, fd, offset);
}

#if __WORDSIZE == 64
// Where words are 64 bits wide, mmap64 takes the same arguments as mmap, so it shares the same
// device check.
TAVRIN_EXPORT void *mmap64(void *addr, size_t length, int prot, int flags, int fd,
                           off_t offset) noexcept {
    return mmap_common(addr, length, prot, flags, fd, offset);
}
#endif

// Any process with a SimProcess gets the board's log; the real kernel log is reached only without
// one.
TAVRIN_EXPORT int klogctl(int type, char *buf, int len) noexcept {
    if (SimProcess *sim = SimProcess::get())
        return emulated_klogctl(sim->board(), type, buf, len);
    return real::klogctl(type, buf, len);
}

TAVRIN_EXPORT int connect(int fd, const struct sockaddr *addr, socklen_t len) {
    constexpr socklen_t kPathOffset = offsetof(sockaddr_un, sun_path);
    // len must exceed the path offset, so at least one path byte is present before the path is
    // looked at.
    if (addr != nullptr && len > kPathOffset && addr->sa_family == AF_UNIX) {
        const auto *un = reinterpret_cast<const sockaddr_un *>(addr);
        if (auto moved_path = remap_socket_path(un->sun_path, len - kPathOffset)) {
            sockaddr_un moved{};
            moved.sun_family = AF_UNIX;
            // The new path plus its terminator must fit in sun_path, so a path whose length equals
            // sizeof sun_path is refused rather than cut short.
            if (moved_path->size() >= sizeof moved.sun_path) {
                errno = ENAMETOOLONG;
                return -1;
            }
            std::memcpy(moved.sun_path, moved_path->c_str(), moved_path->size() + 1);
            if (SimProcess *sim = SimProcess::get()) {
                sim->board().count(sim->board().state().counters.sockets_remapped);
            }
            // The length covers the family field, the path and its NUL: a 20-byte path gives
            // kPathOffset+21.
            return real::connect(fd, reinterpret_cast<const sockaddr *>(&moved),
                                 static_cast<socklen_t>(kPathOffset + moved_path->size() + 1));
        }
    }
    return real::connect(fd, addr, len);
}

// TAVRIN_SIM_WMEM_MAX=BYTES gives the board a kernel with a small socket
// send-buffer limit (net.core.wmem_max) and no CAP_NET_ADMIN: SO_SNDBUFFORCE
// is refused and SO_SNDBUF is capped, so a reader that falls behind fills the
// product's socket within a few packets.
TAVRIN_EXPORT int setsockopt(int fd, int level, int name, const void *value, socklen_t len) {
    // The variable is read on every call. Only SOL_SOCKET options whose value holds at least an
    // int are looked at; everything else passes through untouched.
    const char *limit_text = std::getenv("TAVRIN_SIM_WMEM_MAX");
    if (limit_text == nullptr || level != SOL_SOCKET || value == nullptr || len < sizeof(int)) {
        return real::setsockopt(fd, level, name, value, len);
    }
    if (name == SO_SNDBUFFORCE) {
        errno = EPERM;
        return -1;
    }
    if (name == SO_SNDBUF) {
        // A limit that is zero, negative or not a number disables capping. With a limit of 8192, a
        // request for 65536 becomes 8192 and a request for 4096 passes unchanged. The length
        // passed on is always sizeof(int).
        int limit = std::atoi(limit_text);
        int size = *static_cast<const int *>(value);
        if (limit > 0 && size > limit) {
            size = limit;
        }
        return real::setsockopt(fd, level, name, &size, sizeof size);
    }
    return real::setsockopt(fd, level, name, value, len);
}
