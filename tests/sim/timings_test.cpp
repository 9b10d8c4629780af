/*
 * Checks that the signal names the simulator accepts turn into the right timings, frame rates and
 * error codes. Each name goes through parse_signal, and the parsed signal is then queried by
 * signal_mode, signal_name and signal_errno. A picture signal has a mode and errno 0. A no-picture
 * state has no mode and its own errno. The mode table also pins total_width, total_height and
 * frame_rate, which derive the rate from the pixel clock and the full frame size.
 */
#include "timings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

namespace tavrin_sim {
namespace {

// One row of the mode table: the mode's expected visible size and pixel clock, its total size
// including blanking, and the frame rate those give.
struct ModeCase {
    const char *name;
    unsigned width, height;
    unsigned long long pixelclock;
    int total_width, total_height;
    double fps;
};

// Makes gtest print a failing row as its mode name.
void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << c.name;
}

class ModeTable : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeTable, TimingsGiveTheModesFrameRate) {
    const ModeCase &c = GetParam();
    const auto signal = parse_signal(c.name);
    ASSERT_TRUE(signal.has_value());
    const VideoMode *mode = signal_mode(*signal);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->bt.width, c.width);
    EXPECT_EQ(mode->bt.height, c.height);
    EXPECT_EQ(mode->bt.pixelclock, c.pixelclock);
    EXPECT_EQ(total_width(mode->bt), c.total_width);
    EXPECT_EQ(total_height(mode->bt), c.total_height);
    // frame_rate is pixelclock over total width times total height. For 800x600p60 that is
    // 40000000 / (1056 × 628) ≈ 60.32, so a tolerance of 0.005 separates it from a true 60.
    EXPECT_NEAR(frame_rate(mode->bt), c.fps, 0.005);
    // The name must come back exactly as parsed, so names round-trip.
    EXPECT_EQ(signal_name(*signal), c.name);
    EXPECT_EQ(signal_errno(*signal), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTable,
    testing::Values(ModeCase{"640x480p60", 640, 480, 25175000, 800, 525, 59.94},
                    ModeCase{"800x600p60", 800, 600, 40000000, 1056, 628, 60.32},
                    ModeCase{"1024x768p60", 1024, 768, 65000000, 1344, 806, 60.00},
                    ModeCase{"1280x720p60", 1280, 720, 74250000, 1650, 750, 60.00},
                    ModeCase{"1920x1080p30", 1920, 1080, 74250000, 2200, 1125, 30.00},
                    ModeCase{"1920x1080p60", 1920, 1080, 148500000, 2200, 1125, 60.00},
                    ModeCase{"3840x2160p30", 3840, 2160, 297000000, 4400, 2250, 30.00},
                    ModeCase{"1920x1080p50", 1920, 1080, 148500000, 2640, 1125, 50.00},
                    ModeCase{"1920x1080p59.94", 1920, 1080, 148351648, 2200, 1125, 59.94}),
    [](const auto &info) {
        // gtest allows only letters, digits and underscores in test names, so "1920x1080p59.94"
        // becomes "1920x1080p59_94".
        std::string name = info.param.name;
        for (char &ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    });

TEST(Signals, NoPictureStatesFailWithTheirErrno) {
    const std::pair<const char *, int> cases[] = {
        {"none", ENOLINK}, {"nolock", ENOLCK}, {"range", ERANGE}};
    for (const auto &[name, error] : cases) {
        const auto signal = parse_signal(name);
        ASSERT_TRUE(signal.has_value()) << name;
        EXPECT_EQ(signal_errno(*signal), error) << name;
        // A no-picture state carries no mode, so a caller must check for null before reading
        // timings.
        EXPECT_EQ(signal_mode(*signal), nullptr) << name;
        EXPECT_EQ(signal_name(*signal), name);
    }
}

TEST(Signals, UnknownNamesAreRejected) {
    // Shows that matching is exact and case-sensitive: no empty name, no shorthand, no missing
    // rate, no rate absent from the table, no "1920x1080p59" for 59.94, and no upper-case "NONE".
    for (const char *name : {"", "1080p60", "1920x1080", "1920x1080p24", "1920x1080p59", "NONE"}) {
        EXPECT_FALSE(parse_signal(name).has_value()) << name;
    }
}

TEST(Signals, DefaultIs1080p60) {
    EXPECT_EQ(signal_name(default_signal()), "1920x1080p60");
}

}  // namespace
}  // namespace tavrin_sim
