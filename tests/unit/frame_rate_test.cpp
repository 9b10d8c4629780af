// The input's frame rate from the receiver's pixel clock and total sizes.
#include <gtest/gtest.h>

#include <ostream>

#include "frame_rate.h"

namespace {

struct RateCase {
    const char *name;
    uint64_t clock;
    uint32_t total_width, total_height;
    uint32_t num, den;
    bool reduced = false;  // the receiver's reduced-rate flag
};

void PrintTo(const RateCase &c, std::ostream *os) {
    *os << c.name;
}

class FrameRateOf : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameRateOf, IsTheExactFraction) {
    const RateCase &c = GetParam();
    FrameRate rate = frame_rate_of(c.clock, c.total_width, c.total_height, c.reduced);
    EXPECT_EQ(rate.num, c.num);
    EXPECT_EQ(rate.den, c.den);
}

INSTANTIATE_TEST_SUITE_P(
    Timings, FrameRateOf,
    ::testing::Values(
        // CEA-861 modes at whole rates and their /1.001 variants.
        RateCase{"1080p60", 148500000, 2200, 1125, 60, 1},
        RateCase{"1080p59_94", 148351648, 2200, 1125, 60000, 1001},
        RateCase{"1080p50", 148500000, 2640, 1125, 50, 1},
        RateCase{"1080p30", 74250000, 2200, 1125, 30, 1},
        RateCase{"1080p29_97", 74175824, 2200, 1125, 30000, 1001},
        RateCase{"1080p23_976", 74175824, 2750, 1125, 24000, 1001},
        RateCase{"2160p30", 297000000, 4400, 2250, 30, 1},
        // The reduced-rate flag, with the nominal clock or the reduced one.
        RateCase{"1080p60_flagged", 148500000, 2200, 1125, 60000, 1001, true},
        RateCase{"1080p59_94_flagged", 148351648, 2200, 1125, 60000, 1001, true},
        RateCase{"1080p50_flagged", 148500000, 2640, 1125, 50, 1, true},
        // DMT 640x480 at "60" runs at 25.175 MHz: 59.94 frames a second.
        RateCase{"640x480p60", 25175000, 800, 525, 60000, 1001},
        // 60.004 Hz: a clock rounded to 10 kHz, 60 all the same.
        RateCase{"1024x768p60", 65000000, 1344, 806, 60, 1},
        // 60.317 Hz is no standard rate: the exact fraction.
        RateCase{"800x600p60", 40000000, 1056, 628, 312500, 5181},
        RateCase{"no_clock", 0, 2200, 1125, 0, 0}, RateCase{"no_total", 148500000, 0, 1125, 0, 0}),
    [](const ::testing::TestParamInfo<RateCase> &info) { return std::string(info.param.name); });

}  // namespace
