/*
 * Supplies the C library's own version of each replaced function, found with dlsym(RTLD_NEXT) on
 * first call and cached in a per-function atomic slot. TAVRIN_REAL defines one forwarding function
 * per entry: its static slot starts null, lookup fills it once, and later calls only load it. A
 * symbol that cannot be found stops the process with a message on stderr, so a forwarding function
 * never calls through a null pointer. The interposed wrappers call these so that they reach the
 * real behaviour without running themselves again.
 */
#include "real_libc.h"

#include <dlfcn.h>
#include <errno.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tavrin_sim::real {
namespace {

// Looks the function up on first use. A race only repeats the same lookup.
template <typename Fn>
Fn lookup(std::atomic<Fn> &slot, const char *name) {
    // The acquire load pairs with the release store below; a non-null slot is returned without
    // another lookup.
    Fn fn = slot.load(std::memory_order_acquire);
    if (fn != nullptr)
        return fn;
    // dlsym may change errno. Restoring it means a first-time lookup leaves the caller's errno as
    // it found it.
    const int saved = errno;
    fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    errno = saved;
    if (fn == nullptr) {
        std::fprintf(stderr, "libtavrin_sim: no %s in the C library\n", name);
        std::abort();
    }
    slot.store(fn, std::memory_order_release);
    return fn;
}

// params and args are each passed in parentheses. For example, TAVRIN_REAL(close, int, (int fd),
// (fd)) defines int close(int fd), which returns lookup(slot, "close")(fd) with a slot private to
// that function.
#define TAVRIN_REAL(name, ret, params, args)  \
    ret name params {                         \
        using Fn = ret(*) params;             \
        static std::atomic<Fn> slot{nullptr}; \
        return lookup(slot, #name) args;      \
    }

}  // namespace

// open and openat always forward a mode, unlike the variadic C prototypes; callers without O_CREAT
// still supply some value.
TAVRIN_REAL(open, int, (const char *path, int flags, mode_t mode), (path, flags, mode))
TAVRIN_REAL(openat, int, (int dirfd, const char *path, int flags, mode_t mode),
            (dirfd, path, flags, mode))
TAVRIN_REAL(fopen, FILE *, (const char *path, const char *mode), (path, mode))
TAVRIN_REAL(fclose, int, (FILE * file), (file))
TAVRIN_REAL(close, int, (int fd), (fd))
TAVRIN_REAL(dup, int, (int fd), (fd))
TAVRIN_REAL(dup2, int, (int fd, int fd2), (fd, fd2))
TAVRIN_REAL(dup3, int, (int fd, int fd2, int flags), (fd, fd2, flags))
TAVRIN_REAL(fcntl, int, (int fd, int cmd, void *arg), (fd, cmd, arg))
TAVRIN_REAL(ioctl, int, (int fd, unsigned long request, void *arg), (fd, request, arg))
TAVRIN_REAL(read, ssize_t, (int fd, void *buf, size_t count), (fd, buf, count))
TAVRIN_REAL(write, ssize_t, (int fd, const void *buf, size_t count), (fd, buf, count))
TAVRIN_REAL(rename, int, (const char *from, const char *to), (from, to))
TAVRIN_REAL(renameat, int, (int from_dirfd, const char *from, int to_dirfd, const char *to),
            (from_dirfd, from, to_dirfd, to))
TAVRIN_REAL(unlink, int, (const char *path), (path))
TAVRIN_REAL(unlinkat, int, (int dirfd, const char *path, int flags), (dirfd, path, flags))
TAVRIN_REAL(mmap, void *, (void *addr, size_t length, int prot, int flags, int fd, off_t offset),
            (addr, length, prot, flags, fd, offset))
TAVRIN_REAL(klogctl, int, (int type, char *buf, int len), (type, buf, len))
TAVRIN_REAL(connect, int, (int fd, const struct sockaddr *addr, socklen_t len), (fd, addr, len))
TAVRIN_REAL(setsockopt, int, (int fd, int level, int name, const void *value, socklen_t len),
            (fd, level, name, value, len))
TAVRIN_REAL(send, ssize_t, (int fd, const void *buf, size_t len, int flags), (fd, buf, len, flags))
TAVRIN_REAL(sendto, ssize_t,
            (int fd, const void *buf, size_t len, int flags, const struct sockaddr *addr,
             socklen_t addr_len),
            (fd, buf, len, flags, addr, addr_len))
TAVRIN_REAL(sendmsg, ssize_t, (int fd, const struct msghdr *msg, int flags), (fd, msg, flags))
TAVRIN_REAL(pthread_create, int,
            (pthread_t * thread, const pthread_attr_t *attr, void *(*body)(void *), void *arg),
            (thread, attr, body, arg))
TAVRIN_REAL(stat, int, (const char *path, struct stat *st), (path, st))
TAVRIN_REAL(lstat, int, (const char *path, struct stat *st), (path, st))
TAVRIN_REAL(fstat, int, (int fd, struct stat *st), (fd, st))
TAVRIN_REAL(fstatat, int, (int dirfd, const char *path, struct stat *st, int flags),
            (dirfd, path, st, flags))
TAVRIN_REAL(statx, int, (int dirfd, const char *path, int flags, unsigned mask, struct statx *st),
            (dirfd, path, flags, mask, st))
TAVRIN_REAL(access, int, (const char *path, int mode), (path, mode))
TAVRIN_REAL(faccessat, int, (int dirfd, const char *path, int mode, int flags),
            (dirfd, path, mode, flags))
TAVRIN_REAL(euidaccess, int, (const char *path, int mode), (path, mode))

}  // namespace tavrin_sim::real
