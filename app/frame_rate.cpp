// The input's frame rate as an exact fraction.
#include "frame_rate.h"

#include <cmath>
#include <cstdint>
#include <numeric>

// Half the distance between a rate and the same rate divided by 1.001: a
// measured clock this close to a standard rate is taken for that rate.
static const double SNAP_TOLERANCE = 0.0005;

// Rates that come in a /1.001 variant (23.976, 29.97, 59.94 ...).
static const uint32_t NTSC_BASES[] = {24, 30, 48, 60, 120, 240};

FrameRate frame_rate_of(uint64_t pixel_clock, uint32_t total_width, uint32_t total_height,
                        bool reduced_fps) {
    uint64_t total = (uint64_t)total_width * total_height;
    if (pixel_clock == 0 || total == 0) {
        return FrameRate{0, 0};
    }
    double rate = (double)pixel_clock / (double)total;
    FrameRate best = {0, 0};
    double best_error = SNAP_TOLERANCE;
    double whole = std::round(rate);
    if (whole >= 1 && whole <= 1000) {
        double error = std::fabs(rate / whole - 1.0);
        if (error <= best_error) {
            best = FrameRate{(uint32_t)whole, 1};
            best_error = error;
        }
    }
    for (uint32_t base : NTSC_BASES) {
        double error = std::fabs(rate * 1.001 / base - 1.0);
        if (error < best_error) {
            best = FrameRate{base * 1000, 1001};
            best_error = error;
        }
    }
    if (best.num != 0 && best.den == 1 && reduced_fps) {
        for (uint32_t base : NTSC_BASES) {
            if (best.num == base) {
                return FrameRate{base * 1000, 1001};
            }
        }
    }
    if (best.num != 0) {
        return best;
    }
    uint64_t divisor = std::gcd(pixel_clock, total);
    uint64_t num = pixel_clock / divisor;
    uint64_t den = total / divisor;
    if (num > UINT32_MAX || den > UINT32_MAX) {
        // Not representable exactly: to a thousandth of a frame per second.
        double thousandths = std::round(rate * 1000);
        if (thousandths < 1 || thousandths > UINT32_MAX) {
            return FrameRate{0, 0};
        }
        return FrameRate{(uint32_t)thousandths, 1000};
    }
    return FrameRate{(uint32_t)num, (uint32_t)den};
}
