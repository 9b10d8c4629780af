// Control connection and message loop.
#include "ctrl.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "clock.h"
#include "ctrl_handlers.h"
#include "json.h"
#include "threads.h"
#include "unix_socket.h"
#include "video_state.h"

std::atomic<int> ctrl_client_fd{0};
static pthread_t ctrl_thread;

// Orders the close of the connection with the writes of the control and
// signal-detection threads: every write and the close happen under this lock,
// so the descriptor is closed once and never written after its close.
static std::mutex ctrl_fd_mutex;
// True while the control thread owns the descriptor for reading. The thread
// then closes it itself once its read ends, so that a descriptor it may still
// read is never closed (and its number reused) under it.
static bool ctrl_reader_active = false;
// Set once the stop sequence has begun: requests still queued in the socket
// (a local shutdown does not discard them) are read but not acted on.
static std::atomic<bool> ctrl_stopping{false};

// A device manager that stops reading must not hold up the writer, and with
// it the stop sequence or the following of input changes: a packet waits at
// most this long for room, and then is dropped. Once one has been dropped,
// the following ones are dropped at once while there is no room, until the
// socket has room again; the drops of such a burst are reported in one line.
// The control thread watches for that room and then sends the input state
// again if its latest report was dropped.
enum { CTRL_WRITE_WAIT_MS = 1000 };
static bool ctrl_congested = false;  // guarded by ctrl_fd_mutex
static uint64_t ctrl_dropped = 0;    // guarded by ctrl_fd_mutex
static_assert(sizeof(ctrl_dropped) == 8, "a count that cannot wrap in the appliance's lifetime");
// Wakes the control thread's wait when a burst of drops begins on another
// thread, so that it watches for room from then on.
static int ctrl_wake_fd = -1;

static void *handle_client(void *arg);

static void report_dropped_locked(void) {
    if (ctrl_dropped > 0) {
        printf(
            "control channel: %llu replies and events dropped, the device manager was not "
            "reading\n",
            (unsigned long long)ctrl_dropped);
    }
    ctrl_dropped = 0;
    ctrl_congested = false;
}

int connect_ctrl_client(const char *path) {
    int fd = connect_seqpacket(path, "can not connect to ctrl server");
    if (fd < 0) {
        return -1;
    }
    ctrl_client_fd = fd;
    return 0;
}

int start_ctrl_loop(void) {
    ctrl_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (ctrl_wake_fd < 0) {
        perror("Failed to create the ctrl_thread's wake-up");
    }
    {
        std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
        ctrl_reader_active = true;
    }
    int rc = create_worker_thread(&ctrl_thread, handle_client, nullptr);
    if (rc != 0) {
        std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
        ctrl_reader_active = false;
        errno = rc;
        perror("Failed to create ctrl_thread");
    }
    return rc;
}

void stop_ctrl_loop(void) {
    ctrl_stopping = true;
    std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
    report_dropped_locked();
    int fd = ctrl_client_fd;
    if (fd == 0) {
        return;
    }
    ctrl_client_fd = 0;
    if (shutdown(fd, SHUT_RDWR) < 0) {
        perror("Error shutting down ctrl client socket");
    }
    // The shutdown ends the control thread's read; that thread closes the
    // descriptor it reads from.
    if (!ctrl_reader_active && close(fd) < 0) {
        perror("Error closing client socket");
    }
}

void handle_ctrl_packet(char *buf, int len) {
    char *action = nullptr;
    int seq = -1;
    if (len > CTRL_REQUEST_MAX) {
        // Only the start of it was read: carried out, a cut request would
        // do something other than what was asked (an EDID cut short, a text
        // cut off), so none is. Its start may still say which request it was.
        int found = json_scanf(buf, CTRL_REQUEST_MAX, "{action: %Q, seq: %d}", &action, &seq);
        free(action);
        if (found > 0) {
            write_json_error(ctrl_client_fd, seq, "request too long", 0);
        }
        return;
    }
    json_scanf(buf, len, "{action: %Q, seq: %d}", &action, &seq);
    if (action == nullptr) {
        return;
    }
    // A C text ends at its first NUL: a string holding one would be acted on
    // as another, shorter one ("rolling\u0000junk" as "rolling").
    if (json_has_nul_string(buf, len)) {
        free(action);
        write_json_error(ctrl_client_fd, seq, "string with a NUL character", 0);
        return;
    }
    if (strcmp(action, "start_video") == 0) {
        handle_start_video(seq);
    } else if (strcmp(action, "stop_video") == 0) {
        handle_stop_video(seq);
    } else if (strcmp(action, "request_keyframe") == 0) {
        handle_request_keyframe(seq);
    } else if (strcmp(action, "set_video_quality_factor") == 0) {
        handle_set_video_quality_factor(seq, buf, len);
    } else if (strcmp(action, "set_video_refresh") == 0) {
        handle_set_video_refresh(seq, buf, len);
    } else if (strcmp(action, "get_video_stats") == 0) {
        handle_get_video_stats(seq);
    } else if (strcmp(action, "snapshot") == 0) {
        handle_snapshot(seq, buf, len);
    } else if (strncmp(action, "lv_", 3) == 0) {
        handle_lvgl_call(seq, action, buf, len);
    } else if (strcmp(action, "ui_set_text") == 0) {
        handle_ui_set_text(seq, buf, len);
    } else if (strcmp(action, "set_edid") == 0) {
        handle_set_edid(seq, buf, len);
    } else if (strcmp(action, "get_edid") == 0) {
        handle_get_edid(seq);
    }
    free(action);
}

// The device manager has gone when the connection was reset, or when the
// read found its end and the socket reports the hang-up; an empty packet
// from a device manager that is still there reads the same but leaves the
// socket connected.
static bool device_manager_hung_up(int fd, ssize_t n, int err) {
    if (n < 0) {
        return device_manager_gone(err);
    }
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

// The socket has room again after drops: the burst's line, and the input
// state if its latest report was among the drops.
static void ctrl_socket_has_room(void) {
    {
        std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
        if (ctrl_congested) {
            report_dropped_locked();
        }
    }
    resend_video_state();
}

static void *handle_client(void *) {
    int fd;
    {
        std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
        fd = ctrl_client_fd;
    }
    // One byte beyond the longest request tells a longer packet, whose rest
    // the read discards; one more for the NUL.
    char buf[CTRL_REQUEST_MAX + 2];
    ssize_t n = 0;
    int err = 0;
    while (fd > 0 && !ctrl_stopping) {
        bool congested;
        {
            std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
            congested = ctrl_congested;
        }
        short room = (congested || video_state_unsent()) ? POLLOUT : 0;
        struct pollfd p[2] = {{fd, (short)(POLLIN | room), 0}, {ctrl_wake_fd, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            n = -1;
            err = errno;
            break;
        }
        if ((p[1].revents & POLLIN) != 0) {
            uint64_t wakes;
            if (read(ctrl_wake_fd, &wakes, sizeof(wakes)) < 0) {
                // Nothing to do: the wait is over either way.
            }
        }
        if ((p[0].revents & POLLOUT) != 0) {
            ctrl_socket_has_room();
        }
        if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        n = read(fd, buf, CTRL_REQUEST_MAX + 1);
        err = errno;
        if (n <= 0 || ctrl_stopping) {
            break;
        }
        buf[n] = '\0';
        handle_ctrl_packet(buf, (int)n);
    }
    // An orphan would hold the capture devices against the next device
    // manager: its end ends the process as a broken pipe would.
    if (fd > 0 && n <= 0 && !ctrl_stopping && device_manager_hung_up(fd, n, err)) {
        end_on_broken_pipe();
    }
    if (n < 0) {
        errno = err;
        perror("error read from ctrl client");
    }
    std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
    if (ctrl_client_fd == fd) {
        ctrl_client_fd = 0;
    }
    if (fd > 0) {
        close(fd);
    }
    ctrl_reader_active = false;
    return nullptr;
}

// Writes one packet without ever blocking under the lock: the wait for room
// happens outside it, so the close is never held up by a stalled peer and
// wakes the wait at once (the shutdown makes the socket ready). A write to a
// connection that is gone, or a packet dropped for want of room, is skipped
// and 0 returned: there is nobody to tell, or the drop line tells.
static int write_packet(int fd, const char *text, size_t len) {
    uint64_t deadline = monotonic_ms() + CTRL_WRITE_WAIT_MS;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
            if (fd <= 0 || fd != ctrl_client_fd) {
                return 0;
            }
            ssize_t n = send(fd, text, len, MSG_DONTWAIT);
            if (n >= 0) {
                report_dropped_locked();
                return (int)n;
            }
            if (device_manager_gone(errno)) {
                end_on_broken_pipe();
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return -1;
            }
            if (ctrl_congested || monotonic_ms() >= deadline) {
                if (!ctrl_congested && ctrl_wake_fd >= 0) {
                    uint64_t one = 1;
                    if (write(ctrl_wake_fd, &one, sizeof(one)) < 0) {
                        // Already woken: the counter is not read yet.
                    }
                }
                ctrl_congested = true;
                ctrl_dropped++;
                return 0;
            }
        }
        struct pollfd p = {fd, POLLOUT, 0};
        int64_t left = (int64_t)(deadline - monotonic_ms());
        poll(&p, 1, left > 0 ? (int)left : 0);
    }
}

int write_json(int fd, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char *text = json_vasprintf(fmt, ap);
    va_end(ap);
    if (text == nullptr) {
        return -1;
    }
    int rc = write_packet(fd, text, strlen(text));
    free(text);
    return rc;
}

int write_json_error(int fd, int seq, const char *msg, int err) {
    return write_json(fd, "{seq: %d, error: %Q, errno: %d}", seq, msg, err);
}
