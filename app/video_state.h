// The HDMI input state as last reported to the device manager.
#pragma once

#include <cstdint>

struct VideoInputState {
    bool ready;
    const char *error;
    uint16_t width;
    uint16_t height;
    double frame_per_second;
};

extern VideoInputState state;

void report_video_format(bool ready, const char *error, uint16_t width, uint16_t height,
                         double frame_per_second);

// True while the latest state was dropped for want of room on the control
// socket (see write_json) and has not gone out since.
bool video_state_unsent(void);
// Sends the latest state if it is unsent; called by the control thread once
// the socket has room again.
void resend_video_state(void);
