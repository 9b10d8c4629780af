// Control connection and message loop.
#include "ctrl.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ctrl_handlers.h"
#include "json.h"
#include "threads.h"
#include "unix_socket.h"

int ctrl_client_fd = 0;
pthread_t ctrl_thread;

// Orders the close of the connection with the writes of the control and
// signal-detection threads: every write and the close happen under this lock,
// so the descriptor is closed once and never written after its close.
static std::mutex ctrl_fd_mutex;
// True while the control thread owns the descriptor for reading. The thread
// then closes it itself once its read ends, so that a descriptor it may still
// read is never closed (and its number reused) under it.
static bool ctrl_reader_active = false;

enum { CTRL_READ_MAX = 1023 };

int connect_ctrl_client(const char *path) {
    int fd = connect_seqpacket(path, "can not connect to ctrl server");
    if (fd < 0) {
        return -1;
    }
    ctrl_client_fd = fd;
    return 0;
}

void start_ctrl_loop(void) {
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
}

void stop_ctrl_loop(void) {
    std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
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
    json_scanf(buf, len, "{action: %Q, seq: %d}", &action, &seq);
    if (action == nullptr) {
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

void *handle_client(void *) {
    int fd;
    {
        std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
        fd = ctrl_client_fd;
    }
    char buf[CTRL_READ_MAX + 1];
    ssize_t n = 0;
    while (fd > 0) {
        n = read(fd, buf, CTRL_READ_MAX);
        if (n <= 0) {
            break;
        }
        buf[n] = '\0';
        handle_ctrl_packet(buf, (int)n);
    }
    if (n < 0) {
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

int write_json(int fd, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char *text = json_vasprintf(fmt, ap);
    va_end(ap);
    if (text == nullptr) {
        return -1;
    }
    // A write to a connection that is gone is skipped, not an error: there is
    // nobody left to tell.
    int rc = 0;
    {
        std::lock_guard<std::mutex> lock(ctrl_fd_mutex);
        if (fd > 0 && fd == ctrl_client_fd) {
            rc = (int)write(fd, text, strlen(text));
        }
    }
    free(text);
    return rc;
}

int write_json_error(int fd, int seq, const char *msg) {
    return write_json(fd, "{seq: %d, error: %Q, errno: %d}", seq, msg, errno);
}
