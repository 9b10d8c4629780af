// The input's frame rate as an exact fraction, from the receiver's timings.
#pragma once

#include <cstdint>

// Frames per second as num / den; {0, 0} when unknown.
struct FrameRate {
    uint32_t num;
    uint32_t den;
};

// The rate of a signal with this pixel clock (Hz) and these total sizes
// (active plus blanking). A rate within 0.05 % of a whole number, or of
// 24, 30, 48, 60, 120 or 240 divided by 1.001, is that rate exactly (60/1,
// 60000/1001); any other is the reduced fraction of the clock by the totals.
// `reduced_fps`: the receiver says the rate is 1/1.001 of the standard one
// (V4L2_DV_FL_REDUCED_FPS), whether its pixel clock is the nominal one or
// already the reduced one.
FrameRate frame_rate_of(uint64_t pixel_clock, uint32_t total_width, uint32_t total_height,
                        bool reduced_fps);
