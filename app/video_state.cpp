// The video input state event.
#include "video_state.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "ctrl.h"

VideoInputState state;

// Orders the changes of the record with its sending (from the signal
// detection and control threads), so the state sent last is the newest.
static std::mutex state_mutex;
// The latest report found the control socket full and was dropped.
static std::atomic<bool> state_unsent{false};

static int write_input_video_state(int fd) {
    return write_json(fd,
                      "{event: %Q, data: {ready: %B, error: %Q, width: %u, height:%u, "
                      "frame_per_second: %f}}",
                      "video_input_state", (int)state.ready, state.error, (unsigned)state.width,
                      (unsigned)state.height, state.frame_per_second);
}

// With state_mutex held.
static void send_state_locked(void) {
    int fd = ctrl_client_fd;
    if (fd <= 0) {
        state_unsent = false;
        return;
    }
    int rc = write_input_video_state(fd);
    if (rc < 0) {
        perror("error writing video state");
    }
    // 0: nothing went out (dropped for want of room, or the connection has
    // just closed, and then nothing is sent again).
    state_unsent = rc == 0;
}

void report_video_format(bool ready, const char *error, uint16_t width, uint16_t height,
                         double frame_per_second) {
    std::lock_guard<std::mutex> lock(state_mutex);
    state.ready = ready;
    state.error = error;
    state.width = width;
    state.height = height;
    state.frame_per_second = frame_per_second;
    send_state_locked();
}

bool video_state_unsent(void) {
    return state_unsent;
}

void resend_video_state(void) {
    std::lock_guard<std::mutex> lock(state_mutex);
    if (state_unsent) {
        send_state_locked();
    }
}
