// The video input state event.
#include "video_state.h"

#include <cstdio>

#include "ctrl.h"

VideoInputState state;

static int write_input_video_state(int fd) {
    return write_json(fd,
                      "{event: %Q, data: {ready: %B, error: %Q, width: %u, height:%u, "
                      "frame_per_second: %f}}",
                      "video_input_state", (int)state.ready, state.error, (unsigned)state.width,
                      (unsigned)state.height, state.frame_per_second);
}

void report_video_format(bool ready, const char *error, uint16_t width, uint16_t height,
                         double frame_per_second) {
    state.ready = ready;
    state.error = error;
    state.width = width;
    state.height = height;
    state.frame_per_second = frame_per_second;
    int fd = ctrl_client_fd;
    if (fd <= 0) {
        return;
    }
    if (write_input_video_state(fd) < 0) {
        perror("error writing video state");
    }
}
