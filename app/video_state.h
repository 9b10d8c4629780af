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
