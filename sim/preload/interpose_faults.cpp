// Calls the board passes through to the C library unchanged, but that a
// `tavrin-sim fail` rule can make fail as the kernel would: thread creation
// (EAGAIN under a thread limit) and sends on the device manager's sockets
// (EMSGSIZE for a message larger than the socket can carry, ENOBUFS).
#include <errno.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>

#include "interpose.h"
#include "real_libc.h"
#include "sim_process.h"

namespace tavrin_sim {
namespace {

// The error a fault gives a send on `fd`, or 0. Which socket it is shows in
// the path its peer listens on, one of the remapped ones; looked up only
// while some fault is set.
int send_fault(int fd) {
    ErrnoGuard guard;
    SimProcess *sim = SimProcess::get();
    if (sim == nullptr || !sim->board().any_fault())
        return 0;
    sockaddr_un peer{};
    socklen_t len = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) != 0 ||
        peer.sun_family != AF_UNIX)
        return 0;
    const std::string path(peer.sun_path, strnlen(peer.sun_path, sizeof peer.sun_path));
    const std::string &root = SimProcess::root();
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return 0;
    return sim->board().take_fault("send:" + path.substr(root.size()));
}

}  // namespace
}  // namespace tavrin_sim

using namespace tavrin_sim;

TAVRIN_EXPORT ssize_t send(int fd, const void *buf, size_t len, int flags) {
    if (const int error = send_fault(fd)) {
        errno = error;
        return -1;
    }
    return real::send(fd, buf, len, flags);
}

TAVRIN_EXPORT ssize_t sendto(int fd, const void *buf, size_t len, int flags,
                             const struct sockaddr *addr, socklen_t addr_len) {
    if (const int error = send_fault(fd)) {
        errno = error;
        return -1;
    }
    return real::sendto(fd, buf, len, flags, addr, addr_len);
}

TAVRIN_EXPORT ssize_t sendmsg(int fd, const struct msghdr *msg, int flags) {
    if (const int error = send_fault(fd)) {
        errno = error;
        return -1;
    }
    return real::sendmsg(fd, msg, flags);
}

// pthread_create returns its error rather than setting errno.
TAVRIN_EXPORT int pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                                 void *(*body)(void *), void *arg) {
    if (!starting_emulation_thread()) {
        if (SimProcess *sim = SimProcess::get()) {
            if (const int error = sim->board().take_fault("pthread_create"))
                return error;
        }
    }
    return real::pthread_create(thread, attr, body, arg);
}
