#include "stripe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "test_picture.h"

namespace tavrin_sim {
namespace {

struct Frame {
    int width, height;
    std::vector<std::uint8_t> yuyv;
    Frame(int w, int h) : width(w), height(h), yuyv(size_t(w) * h * 2) {}
    size_t stride() const { return size_t(width) * 2; }
    std::vector<std::uint8_t> luma() const {
        std::vector<std::uint8_t> y(size_t(width) * height);
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = yuyv[2 * i];
        return y;
    }
};

class StripeRoundTrip : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(StripeRoundTrip, DecodesWhatWasEncodedOverTheTestPicture) {
    const auto [width, height] = GetParam();
    Frame frame(width, height);
    TestPicture picture;
    std::mt19937_64 random(width);
    for (int i = 0; i < 5; ++i) {
        const StripeData data{static_cast<std::uint32_t>(random()), random()};
        picture.fill(frame.yuyv.data(), width, height, frame.stride(), data.sequence);
        ASSERT_TRUE(stripe_encode_yuyv(frame.yuyv.data(), width, height, frame.stride(), data));
        EXPECT_EQ(stripe_decode_yuyv(frame.yuyv.data(), width, height, frame.stride()), data);
        const auto luma = frame.luma();
        EXPECT_EQ(stripe_decode_luma(luma.data(), width, height, size_t(width)), data);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StripeRoundTrip,
                         testing::Values(std::pair{640, 480}, std::pair{800, 600},
                                         std::pair{1024, 768}, std::pair{1280, 720},
                                         std::pair{1920, 1080}, std::pair{3840, 2160}),
                         [](const auto &info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

TEST(Stripe, SurvivesMildNoiseAndBlur) {
    Frame frame(1280, 720);
    const StripeData data{123456, 9876543210ull};
    ASSERT_TRUE(stripe_encode_yuyv(frame.yuyv.data(), 1280, 720, frame.stride(), data));
    auto luma = frame.luma();
    // A 3-tap horizontal blur, then noise of +-40, roughly what a starved
    // H.264 encoder does to flat 16 x 16 blocks.
    std::vector<std::uint8_t> blurred(luma);
    for (size_t i = 1; i + 1 < luma.size(); ++i) {
        blurred[i] = static_cast<std::uint8_t>((luma[i - 1] + 2 * luma[i] + luma[i + 1]) / 4);
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-40, 40);
    for (auto &y : blurred)
        y = static_cast<std::uint8_t>(std::clamp(y + noise(random), 0, 255));
    EXPECT_EQ(stripe_decode_luma(blurred.data(), 1280, 720, 1280), data);
}

TEST(Stripe, AFlippedBlockFailsTheCheck) {
    Frame frame(640, 480);
    ASSERT_TRUE(stripe_encode_yuyv(frame.yuyv.data(), 640, 480, frame.stride(), {42, 4242}));
    // Invert the block that carries the lowest sequence bit (bit 31).
    const int per_row = 640 / kStripeBlock;
    const int bx = 31 % per_row, by = 31 / per_row;
    for (int y = 0; y < kStripeBlock; ++y) {
        for (int x = 0; x < kStripeBlock; ++x) {
            std::uint8_t &l =
                frame.yuyv[(size_t(by * kStripeBlock + y) * 640 + bx * kStripeBlock + x) * 2];
            l = static_cast<std::uint8_t>(251 - l);
        }
    }
    EXPECT_FALSE(stripe_decode_yuyv(frame.yuyv.data(), 640, 480, frame.stride()).has_value());
}

TEST(Stripe, PlainPicturesHaveNoStripe) {
    for (const std::uint8_t level : {0, 16, 128, 235, 255}) {
        std::vector<std::uint8_t> luma(640 * 480, level);
        EXPECT_FALSE(stripe_decode_luma(luma.data(), 640, 480, 640).has_value()) << int(level);
    }
}

TEST(Stripe, TooSmallPicturesAreRefused) {
    Frame narrow(64, 480);
    EXPECT_EQ(stripe_height(64), 0);
    EXPECT_FALSE(stripe_encode_yuyv(narrow.yuyv.data(), 64, 480, narrow.stride(), {1, 1}));
    EXPECT_FALSE(stripe_decode_yuyv(narrow.yuyv.data(), 64, 480, narrow.stride()).has_value());
    Frame flat(640, 32);
    EXPECT_EQ(stripe_height(640), 64);
    EXPECT_FALSE(stripe_encode_yuyv(flat.yuyv.data(), 640, 32, flat.stride(), {1, 1}));
}

TEST(Stripe, CoversOnlyTheTopRows) {
    Frame frame(1920, 1080);
    std::fill(frame.yuyv.begin(), frame.yuyv.end(), 77);
    ASSERT_TRUE(stripe_encode_yuyv(frame.yuyv.data(), 1920, 1080, frame.stride(), {1, 2}));
    const size_t below = size_t(stripe_height(1920)) * frame.stride();
    EXPECT_TRUE(std::all_of(frame.yuyv.begin() + below, frame.yuyv.end(),
                            [](std::uint8_t v) { return v == 77; }));
}

TEST(TestPicture, MovesFromFrameToFrame) {
    Frame a(640, 480), b(640, 480);
    TestPicture picture;
    picture.fill(a.yuyv.data(), 640, 480, a.stride(), 10);
    picture.fill(b.yuyv.data(), 640, 480, b.stride(), 11);
    const size_t changed =
        std::inner_product(a.yuyv.begin(), a.yuyv.end(), b.yuyv.begin(), size_t{0}, std::plus<>(),
                           [](auto x, auto y) { return x != y ? 1 : 0; });
    EXPECT_GT(changed, a.yuyv.size() / 4);
}

// What changes between two pictures: the bounding box of the bytes that
// differ (columns in pixels), and their count.
struct Change {
    size_t bytes = 0;
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
};

Change change_between(const Frame &a, const Frame &b) {
    Change c;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width * 2; ++x) {
            const size_t i = size_t(y) * a.stride() + size_t(x);
            if (a.yuyv[i] != b.yuyv[i]) {
                ++c.bytes;
                c.x0 = std::min(c.x0, x / 2);
                c.x1 = std::max(c.x1, x / 2);
                c.y0 = std::min(c.y0, y);
                c.y1 = std::max(c.y1, y);
            }
        }
    }
    return c;
}

TEST(TestPicture, NamesOfThePictures) {
    for (const char *name : {"bars", "desktop", "still"}) {
        const auto kind = parse_picture(name);
        ASSERT_TRUE(kind.has_value()) << name;
        EXPECT_EQ(picture_name(*kind), name);
    }
    for (const char *name : {"", "Bars", "desk", "moving"})
        EXPECT_FALSE(parse_picture(name).has_value()) << name;
}

class DesktopPicture : public testing::TestWithParam<std::pair<int, int>> {};

// The desktop stays as it is within a second, whatever the frame; the next
// second changes only the clock in the taskbar's right end.
TEST_P(DesktopPicture, OnlyTheClockChangesOnceASecond) {
    const auto [width, height] = GetParam();
    Frame a(width, height), b(width, height), c(width, height);
    TestPicture picture;
    constexpr std::int64_t kNoon = 1796472000;  // 12:00:00 UTC
    picture.fill(a.yuyv.data(), width, height, a.stride(), 1, kPictureDesktop, kNoon);
    picture.fill(b.yuyv.data(), width, height, b.stride(), 2, kPictureDesktop, kNoon);
    EXPECT_EQ(change_between(a, b).bytes, 0u);
    picture.fill(c.yuyv.data(), width, height, c.stride(), 3, kPictureDesktop, kNoon + 1);
    const Change change = change_between(a, c);
    EXPECT_GT(change.bytes, 0u);
    // The clock's last digit, 14 x 24 pixels of 1920 x 1080, and nothing
    // else: within the bottom 5 % and the right 10 % of the picture.
    EXPECT_GE(change.x0, width * 9 / 10);
    EXPECT_GE(change.y0, height * 95 / 100);
    EXPECT_LT(change.y1, height);
    EXPECT_LT(change.bytes, a.yuyv.size() / 1000);
    // A picture with text and windows, not a plain one: many luma levels.
    std::vector<bool> levels(256);
    for (size_t i = 0; i < a.yuyv.size(); i += 2)
        levels[a.yuyv[i]] = true;
    EXPECT_GT(std::count(levels.begin(), levels.end(), true), 64);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DesktopPicture,
                         testing::Values(std::pair{640, 480}, std::pair{1280, 720},
                                         std::pair{1920, 1080}),
                         [](const auto &info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

TEST(TestPicture, StillNeverChanges) {
    Frame a(640, 480), b(640, 480), bars(640, 480);
    TestPicture picture;
    picture.fill(a.yuyv.data(), 640, 480, a.stride(), 10, kPictureStill, 100);
    picture.fill(b.yuyv.data(), 640, 480, b.stride(), 11, kPictureStill, 101);
    EXPECT_EQ(change_between(a, b).bytes, 0u);
    picture.fill(bars.yuyv.data(), 640, 480, bars.stride(), 0, kPictureBars, 100);
    EXPECT_EQ(change_between(a, bars).bytes, 0u);
}

}  // namespace
}  // namespace tavrin_sim
