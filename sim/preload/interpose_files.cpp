// open, close, dup, fcntl, fopen and the stat and access families: emulated
// device nodes and the sysfs entries that describe them.
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "device.h"
#include "fd_table.h"
#include "interpose.h"
#include "real_libc.h"
#include "sim_process.h"

namespace tavrin_sim {

// Captures errno at construction; unless fail was called, the destructor puts it back, so helpers
// that make internal calls leave errno as the process had it.
ErrnoGuard::ErrnoGuard() : saved_(errno) {}

ErrnoGuard::~ErrnoGuard() {
    if (!failed_)
        errno = saved_;
}

int ErrnoGuard::fail(int error) {
    failed_ = true;
    errno = error;
    return -1;
}

// any_fault is checked first, so the key is built and take_fault called only while some rule is
// set; the guard keeps errno unchanged across the lookup.
int run_file_fault(const char *op, const char *path) {
    SimProcess *sim = SimProcess::get();
    if (sim == nullptr || !sim->board().any_fault())
        return 0;
    ErrnoGuard guard;
    return sim->board().take_fault(std::string(op) + path);
}

int open_emulated(const DeviceNode &node, int flags) {
    ErrnoGuard guard;
    SimProcess *sim = SimProcess::get();
    if (sim == nullptr)
        return guard.fail(ENOENT);
    Board &board = sim->board();
    // A rule for "open:" plus the node's path fails the open before any descriptor exists.
    if (const int error = board.take_fault(std::string("open:") + node.path)) {
        return guard.fail(error);
    }
    std::shared_ptr<Device> device;
    const int fd = open_device(*sim, node, flags, &device);
    if (fd < 0)
        return guard.fail(-fd);
    // The device is registered before returning, so the first call on the new descriptor already
    // reaches it.
    FdTable::get().insert(fd, std::move(device));
    board.count(board.state().counters.opens[node.id]);
    return fd;
}

namespace {

mode_t mode_argument(int flags, va_list ap) {
    // The mode argument exists only with O_CREAT or O_TMPFILE, and reading it in any other case
    // would take a value the caller never passed. O_TMPFILE contains O_DIRECTORY's bit, so the
    // whole mask is compared.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        return va_arg(ap, mode_t);
    return 0;
}

int open_path(const char *path, int flags, mode_t mode) {
    const PathTarget target = classify_path(path);
    // Emulated nodes ignore `mode`; the device's open sees only `flags`.
    if (target.device != nullptr)
        return open_emulated(*target.device, flags);
    if (target.run_file) {
        // Only paths marked run_file can get an injected open error, and it is reported the way
        // the real call reports one: -1 with errno set.
        if (const int error = run_file_fault("open:", path)) {
            errno = error;
            return -1;
        }
    }
    // A redirected path opens the file it names instead, with the caller's flags and mode
    // unchanged.
    if (target.redirect)
        return real::open(target.redirect->c_str(), flags, mode);
    return real::open(path, flags, mode);
}

int openat_path(int dirfd, const char *path, int flags, mode_t mode) {
    const PathTarget target = classify_path(path);
    if (target.device != nullptr)
        return open_emulated(*target.device, flags);
    if (target.run_file) {
        if (const int error = run_file_fault("open:", path)) {
            errno = error;
            return -1;
        }
    }
    // Works the same way as open_path, with `dirfd` passed on for real files.
    if (target.redirect)
        return real::openat(dirfd, target.redirect->c_str(), flags, mode);
    return real::openat(dirfd, path, flags, mode);
}

int stdio_flags(const char *mode) {
    // Turns an fopen mode into open flags for an emulated node: "r+", "w+" and "a+" give O_RDWR,
    // "r" gives O_RDONLY, and "w" and "a" give O_WRONLY; creation, truncation and append are not
    // added.
    const bool plus = std::strchr(mode, '+') != nullptr;
    int flags = plus ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (std::strchr(mode, 'e') != nullptr)
        flags |= O_CLOEXEC;
    return flags;
}

FILE *fopen_path(const char *path, const char *mode) {
    const PathTarget target = classify_path(path);
    if (target.device != nullptr) {
        const int fd = open_emulated(*target.device, stdio_flags(mode));
        if (fd < 0)
            return nullptr;
        // The stream takes over the emulated descriptor, so fclose later finds the same number in
        // the table.
        FILE *file = ::fdopen(fd, mode);
        if (file == nullptr) {
            const int error = errno;
            ::close(fd);
            errno = error;
        }
        return file;
    }
    if (target.redirect)
        return real::fopen(target.redirect->c_str(), mode);
    return real::fopen(path, mode);
}

// After a successful duplication of `fd` into `copy`.
void note_duplicate(int fd, int copy) {
    if (copy < 0)
        return;
    // The copy shares the same Device object, as dup shares one open file description; the device
    // lives until every number that refers to it is closed.
    if (std::shared_ptr<Device> device = FdTable::get().find(fd)) {
        FdTable::get().insert(copy, std::move(device));
    }
}

int dup_into(int fd, int fd2, int flags, bool use_dup3) {
    // When neither number can be emulated, or when fd equals fd2, the call passes straight
    // through; for equal numbers dup3 reports EINVAL by itself.
    if (fd == fd2 || (!FdTable::get().maybe_emulated(fd) && !FdTable::get().maybe_emulated(fd2))) {
        return use_dup3 ? real::dup3(fd, fd2, flags) : real::dup2(fd, fd2);
    }
    // dup2 closes fd2 without notice, so its device is taken out of the table first and put back
    // if the duplication fails.
    std::shared_ptr<Device> replaced = FdTable::get().remove(fd2);
    const int result = use_dup3 ? real::dup3(fd, fd2, flags) : real::dup2(fd, fd2);
    if (result < 0) {
        if (replaced)
            FdTable::get().insert(fd2, std::move(replaced));
        return result;
    }
    note_duplicate(fd, result);
    // Dropping the last reference may close the device's own descriptors, and that must not change
    // the errno of a successful call.
    const int saved = errno;
    replaced.reset();
    errno = saved;
    return result;
}

int stat_emulated(const DeviceNode &node, struct stat *st) {
    if (st == nullptr) {
        errno = EFAULT;
        return -1;
    }
    fill_node_stat(node, st);
    return 0;
}

int access_emulated(int mode) {
    // Nodes are mode 0660 character devices, so only execute permission is refused; read and write
    // are granted to any caller.
    if ((mode & X_OK) != 0) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

bool is_empty_path(const char *path, int flags) {
    // AT_EMPTY_PATH with "" names `dirfd` itself rather than a path.
    return (flags & AT_EMPTY_PATH) != 0 && path != nullptr && path[0] == '\0';
}

std::shared_ptr<Device> device_of(int fd) {
    return FdTable::get().find(fd);
}

}  // namespace
}  // namespace tavrin_sim

using namespace tavrin_sim;

TAVRIN_EXPORT int open(const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = mode_argument(flags, ap);
    va_end(ap);
    return open_path(path, flags, mode);
}

TAVRIN_EXPORT int open64(const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = mode_argument(flags, ap);
    va_end(ap);
    return open_path(path, flags, mode);
}

TAVRIN_EXPORT int openat(int dirfd, const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = mode_argument(flags, ap);
    va_end(ap);
    return openat_path(dirfd, path, flags, mode);
}

TAVRIN_EXPORT int openat64(int dirfd, const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = mode_argument(flags, ap);
    va_end(ap);
    return openat_path(dirfd, path, flags, mode);
}

// The forms that _FORTIFY_SOURCE builds call.
TAVRIN_EXPORT int __open_2(const char *path, int flags) {
    return open_path(path, flags, 0);
}
TAVRIN_EXPORT int __open64_2(const char *path, int flags) {
    return open_path(path, flags, 0);
}
TAVRIN_EXPORT int __openat_2(int dirfd, const char *path, int flags) {
    return openat_path(dirfd, path, flags, 0);
}
TAVRIN_EXPORT int __openat64_2(int dirfd, const char *path, int flags) {
    return openat_path(dirfd, path, flags, 0);
}

TAVRIN_EXPORT FILE *fopen(const char *path, const char *mode) {
    return fopen_path(path, mode);
}
TAVRIN_EXPORT FILE *fopen64(const char *path, const char *mode) {
    return fopen_path(path, mode);
}

TAVRIN_EXPORT int fclose(FILE *file) {
    std::shared_ptr<Device> device;
    // The entry is removed before the stream closes its descriptor, because another thread may get
    // that number as soon as it is free.
    if (file != nullptr)
        device = FdTable::get().remove(::fileno(file));
    const int result = real::fclose(file);
    const int saved = errno;
    // The device is released after the close, with the errno from fclose kept.
    device.reset();
    errno = saved;
    return result;
}

TAVRIN_EXPORT int close(int fd) {
    if (!FdTable::get().maybe_emulated(fd))
        return real::close(fd);
    // Forget the number first: once closed it may be reused at once.
    std::shared_ptr<Device> device = FdTable::get().remove(fd);
    const int result = real::close(fd);
    const int saved = errno;
    device.reset();  // a call blocked on the device keeps it alive
    errno = saved;
    return result;
}

TAVRIN_EXPORT int dup(int fd) noexcept {
    const int copy = real::dup(fd);
    note_duplicate(fd, copy);
    return copy;
}

TAVRIN_EXPORT int dup2(int fd, int fd2) noexcept {
    return dup_into(fd, fd2, 0, false);
}

TAVRIN_EXPORT int dup3(int fd, int fd2, int flags) noexcept {
    return dup_into(fd, fd2, flags, true);
}

static int fcntl_common(int fd, int cmd, void *arg) {
    // Only F_DUPFD and F_DUPFD_CLOEXEC make a new descriptor; every other command passes through
    // untouched.
    const int result = real::fcntl(fd, cmd, arg);
    if (cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC)
        note_duplicate(fd, result);
    return result;
}

TAVRIN_EXPORT int fcntl(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    // Reads one pointer-sized argument for any command and hands it on to the real fcntl.
    void *arg = va_arg(ap, void *);
    va_end(ap);
    return fcntl_common(fd, cmd, arg);
}

TAVRIN_EXPORT int fcntl64(int fd, int cmd, ...) {
    va_list ap;
    va_start(ap, cmd);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    return fcntl_common(fd, cmd, arg);
}

TAVRIN_EXPORT int stat(const char *path, struct stat *st) noexcept {
    const PathTarget target = classify_path(path);
    if (target.device != nullptr)
        return stat_emulated(*target.device, st);
    if (target.redirect)
        return real::stat(target.redirect->c_str(), st);
    return real::stat(path, st);
}

TAVRIN_EXPORT int lstat(const char *path, struct stat *st) noexcept {
    const PathTarget target = classify_path(path);
    // An emulated node is never a symbolic link, so lstat gives the same answer as stat.
    if (target.device != nullptr)
        return stat_emulated(*target.device, st);
    if (target.redirect)
        return real::lstat(target.redirect->c_str(), st);
    return real::lstat(path, st);
}

TAVRIN_EXPORT int fstat(int fd, struct stat *st) noexcept {
    // fstat on an emulated descriptor answers from its node, not from the backing eventfd, socket
    // or file.
    if (std::shared_ptr<Device> device = device_of(fd))
        return stat_emulated(device->node(), st);
    return real::fstat(fd, st);
}

TAVRIN_EXPORT int fstatat(int dirfd, const char *path, struct stat *st, int flags) noexcept {
    if (is_empty_path(path, flags)) {
        // An empty path with AT_EMPTY_PATH on an emulated descriptor behaves like fstat.
        if (std::shared_ptr<Device> device = device_of(dirfd)) {
            return stat_emulated(device->node(), st);
        }
    } else {
        const PathTarget target = classify_path(path);
        if (target.device != nullptr)
            return stat_emulated(*target.device, st);
        if (target.redirect)
            return real::fstatat(dirfd, target.redirect->c_str(), st, flags);
    }
    return real::fstatat(dirfd, path, st, flags);
}

#if __WORDSIZE == 64
// On 64-bit systems the *64 forms take the same structure.
static_assert(sizeof(struct stat) == sizeof(struct stat64));
TAVRIN_EXPORT int stat64(const char *path, struct stat64 *st) noexcept {
    // The 64-bit forms forward to the plain ones, whose structure the static_assert shows has the
    // same size.
    return stat(path, reinterpret_cast<struct stat *>(st));
}
TAVRIN_EXPORT int lstat64(const char *path, struct stat64 *st) noexcept {
    return lstat(path, reinterpret_cast<struct stat *>(st));
}
TAVRIN_EXPORT int fstat64(int fd, struct stat64 *st) noexcept {
    return fstat(fd, reinterpret_cast<struct stat *>(st));
}
TAVRIN_EXPORT int fstatat64(int dirfd, const char *path, struct stat64 *st, int flags) noexcept {
    return fstatat(dirfd, path, reinterpret_cast<struct stat *>(st), flags);
}
#endif

TAVRIN_EXPORT int statx(int dirfd, const char *path, int flags, unsigned mask,
                        struct statx *st) noexcept {
    const DeviceNode *node = nullptr;
    // `device` is held for the whole call, which keeps the device alive while its node is read.
    std::shared_ptr<Device> device;
    if (is_empty_path(path, flags)) {
        device = device_of(dirfd);
        if (device)
            node = &device->node();
    } else {
        const PathTarget target = classify_path(path);
        node = target.device;
        if (target.redirect)
            return real::statx(dirfd, target.redirect->c_str(), flags, mask, st);
    }
    // With no emulated node the real statx runs on the original arguments; otherwise `mask` is
    // ignored and the basic fields are returned.
    if (node == nullptr)
        return real::statx(dirfd, path, flags, mask, st);
    fill_node_statx(*node, st);
    return 0;
}

TAVRIN_EXPORT int access(const char *path, int mode) noexcept {
    const PathTarget target = classify_path(path);
    if (target.device != nullptr)
        return access_emulated(mode);
    if (target.redirect)
        return real::access(target.redirect->c_str(), mode);
    return real::access(path, mode);
}

TAVRIN_EXPORT int faccessat(int dirfd, const char *path, int mode, int flags) noexcept {
    const PathTarget target = classify_path(path);
    if (target.device != nullptr)
        return access_emulated(mode);
    if (target.redirect)
        return real::faccessat(dirfd, target.redirect->c_str(), mode, flags);
    return real::faccessat(dirfd, path, mode, flags);
}

TAVRIN_EXPORT int euidaccess(const char *path, int mode) noexcept {
    const PathTarget target = classify_path(path);
    if (target.device != nullptr)
        return access_emulated(mode);
    if (target.redirect)
        return real::euidaccess(target.redirect->c_str(), mode);
    return real::euidaccess(path, mode);
}

TAVRIN_EXPORT int eaccess(const char *path, int mode) noexcept {
    // eaccess is the same call as euidaccess.
    return euidaccess(path, mode);
}
