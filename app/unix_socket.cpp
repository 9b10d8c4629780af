#include "unix_socket.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "lifecycle.h"

int connect_seqpacket(const char *path, const char *connect_error) {
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    if (fd < 0) {
        perror("can not create socket");
        return -1;
    }
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    strncpy(addr.sun_path, path, sizeof(addr.sun_path) - 1);
    // The connect waits while the listener's backlog is full. A stop signal
    // interrupts it (EINTR); one that came just before it began is seen
    // once the bounded wait of a try ends (SO_SNDTIMEO bounds the connect of
    // a Unix socket, which then fails with EAGAIN).
    struct timeval try_wait = {0, STOP_CHECK_MS * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &try_wait, sizeof(try_wait));
    for (;;) {
        if (stop_requested()) {
            close(fd);
            errno = EINTR;
            return -1;
        }
        if (connect(fd, (struct sockaddr *)&addr, sizeof(addr)) == 0) {
            break;
        }
        if (errno != EINTR && errno != EAGAIN) {
            perror(connect_error);
            close(fd);
            return -1;
        }
    }
    struct timeval no_limit = {0, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &no_limit, sizeof(no_limit));
    return fd;
}

void end_on_broken_pipe(void) {
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &pipe_signal, nullptr);
    raise(SIGPIPE);
    // Not reached: the default action ends the process.
    _exit(128 + SIGPIPE);
}

bool device_manager_gone(int err) {
    return err == EPIPE || err == ECONNRESET;
}
