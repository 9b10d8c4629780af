// The board's run-time files under /var/run, which live under the root:
// rename and unlink follow open there, and `tavrin-sim fail` rules can make
// their calls fail as a full or read-only file system would (open:, write:,
// rename: and the board's path).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "interpose.h"
#include "real_libc.h"
#include "sim_process.h"

namespace tavrin_sim {
namespace {

// The board's path of the file behind `fd` when it is one of its run-time
// files; looked up only while some fault is set.
std::string run_file_of(int fd) {
    ErrnoGuard guard;
    SimProcess *sim = SimProcess::existing();
    if (sim == nullptr || !sim->board().any_fault())
        return "";
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return "";
    const std::string path(target, static_cast<size_t>(n));
    const std::string &root = SimProcess::root();
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return "";
    std::string board_path = path.substr(root.size());
    return board_path.starts_with(kRunDir) ? board_path : "";
}

// Whichever path the process names, with run-time files under the root.
std::string real_path(const char *path, bool *run_file) {
    const PathTarget target = classify_path(path);
    *run_file = target.run_file;
    return target.redirect ? *target.redirect : std::string(path != nullptr ? path : "");
}

}  // namespace
}  // namespace tavrin_sim

using namespace tavrin_sim;

TAVRIN_EXPORT ssize_t write(int fd, const void *buf, size_t count) {
    if (SimProcess::existing() != nullptr) {
        const std::string path = run_file_of(fd);
        if (!path.empty()) {
            if (const int error = run_file_fault("write:", path.c_str())) {
                errno = error;
                return -1;
            }
        }
    }
    return real::write(fd, buf, count);
}

TAVRIN_EXPORT int rename(const char *from, const char *to) noexcept {
    if (from == nullptr || to == nullptr)
        return real::rename(from, to);
    bool from_run = false, to_run = false;
    const std::string real_from = real_path(from, &from_run);
    const std::string real_to = real_path(to, &to_run);
    if (to_run) {
        if (const int error = run_file_fault("rename:", to)) {
            errno = error;
            return -1;
        }
    }
    return real::rename(real_from.c_str(), real_to.c_str());
}

TAVRIN_EXPORT int renameat(int from_dirfd, const char *from, int to_dirfd,
                           const char *to) noexcept {
    if (from == nullptr || to == nullptr)
        return real::renameat(from_dirfd, from, to_dirfd, to);
    bool from_run = false, to_run = false;
    const std::string real_from = real_path(from, &from_run);
    const std::string real_to = real_path(to, &to_run);
    if (to_run) {
        if (const int error = run_file_fault("rename:", to)) {
            errno = error;
            return -1;
        }
    }
    return real::renameat(from_dirfd, real_from.c_str(), to_dirfd, real_to.c_str());
}

TAVRIN_EXPORT int unlink(const char *path) noexcept {
    bool run_file = false;
    return real::unlink(real_path(path, &run_file).c_str());
}

TAVRIN_EXPORT int unlinkat(int dirfd, const char *path, int flags) noexcept {
    bool run_file = false;
    return real::unlinkat(dirfd, real_path(path, &run_file).c_str(), flags);
}
