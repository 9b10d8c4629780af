// The encoder's bit rate from the picture size and the quality factor.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "video.h"

namespace {

// Picture size, quality factor and the exact bit rate expected in kbps.
struct RateCase {
    int width, height;
    float q;
    double kbps;
};

void PrintTo(const RateCase &c, std::ostream *os) {
    *os << c.width << "x" << c.height << " q" << c.q;
}

class Bitrate : public ::testing::TestWithParam<RateCase> {};

TEST_P(Bitrate, MatchesTheTable) {
    const RateCase &c = GetParam();
    // EXPECT_EQ on doubles requires exact equality, so the function must give exactly these whole
    // numbers.
    EXPECT_EQ(calculate_bitrate(c.width, c.height, c.q), c.kbps)
        << c.width << "x" << c.height << " q=" << c.q;
}

// At each quality, 3840 x 2160 gives four times the 1920 x 1080 rate: 1256 becomes 5024 and 512
// becomes 2048. For 640 x 480, q 0.1 and q 0.0 both give 100.
INSTANTIATE_TEST_SUITE_P(
    Table, Bitrate,
    ::testing::Values(RateCase{1920, 1080, 1.0f, 2000}, RateCase{1920, 1080, 0.5f, 1256},
                      RateCase{1920, 1080, 0.1f, 660}, RateCase{1920, 1080, 0.0f, 512},
                      RateCase{1280, 720, 1.0f, 888}, RateCase{1280, 720, 0.5f, 558},
                      RateCase{1280, 720, 0.1f, 293}, RateCase{1280, 720, 0.0f, 227},
                      RateCase{800, 600, 1.0f, 462}, RateCase{800, 600, 0.5f, 290},
                      RateCase{800, 600, 0.1f, 152}, RateCase{800, 600, 0.0f, 118},
                      RateCase{640, 480, 1.0f, 296}, RateCase{640, 480, 0.5f, 186},
                      RateCase{640, 480, 0.1f, 100}, RateCase{640, 480, 0.0f, 100},
                      RateCase{3840, 2160, 1.0f, 8000}, RateCase{3840, 2160, 0.5f, 5024},
                      RateCase{3840, 2160, 0.1f, 2640}, RateCase{3840, 2160, 0.0f, 2048}));

}  // namespace
