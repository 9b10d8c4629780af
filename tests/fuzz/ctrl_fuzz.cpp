// Feeds arbitrary packets to the control channel's request handling, as the
// control thread does with what it reads from the device manager.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "ctrl.h"
#include "screen.h"

static int peer_fd = -1;

static void set_up(void) {
    // Whatever the screen devices are on this machine, the toolkit comes up
    // and the screens exist, as in the process.
    init_lvgl();
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, fds) != 0) {
        __builtin_trap();
    }
    ctrl_client_fd = fds[0];
    peer_fd = fds[1];
}

// Replies are read back so the socket never fills up.
static void drain_replies(void) {
    char buf[4096];
    while (recv(peer_fd, buf, sizeof(buf), MSG_DONTWAIT) > 0) {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = false;
    if (!ready) {
        set_up();
        ready = true;
    }
    // The control thread reads at most one byte more than the longest
    // request (a longer packet then shows as too long) and puts a NUL after
    // what it read.
    char buf[CTRL_REQUEST_MAX + 2];
    size_t n = size < CTRL_REQUEST_MAX + 1 ? size : CTRL_REQUEST_MAX + 1;
    memcpy(buf, data, n);
    buf[n] = '\0';
    if (n == 0) {
        return 0;
    }
    handle_ctrl_packet(buf, (int)n);
    drain_replies();
    return 0;
}
