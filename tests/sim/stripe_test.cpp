#include "stripe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <random>
#include <vector>

#include "process.h"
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
        const StripeData data{static_cast<std::uint32_t>(random()), random() >> 24};
        picture.fill(frame.yuyv.data(), width, height, frame.stride(), data.sequence);
        ASSERT_TRUE(stripe_encode_yuyv(frame.yuyv.data(), width, height, frame.stride(), data));
        EXPECT_EQ(stripe_decode_yuyv(frame.yuyv.data(), width, height, frame.stride()), data);
        const auto luma = frame.luma();
        EXPECT_EQ(stripe_decode_luma(luma.data(), width, height, size_t(width)), data);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StripeRoundTrip,
                         testing::Values(std::pair{320, 240}, std::pair{640, 480},
                                         std::pair{800, 600}, std::pair{1024, 768},
                                         std::pair{1280, 720}, std::pair{1920, 1080},
                                         std::pair{3840, 2160}),
                         [](const auto &info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

// The 16 x 16 blocks of the stripe that differ between two pictures.
std::vector<int> changed_cells(const Frame &a, const Frame &b) {
    const int per_row = a.width / kStripeBlock;
    std::vector<int> cells;
    for (int cell = 0; cell < per_row * (stripe_height(a.width) / kStripeBlock); ++cell) {
        const int x0 = cell % per_row * kStripeBlock, y0 = cell / per_row * kStripeBlock;
        bool differs = false;
        for (int y = y0; y < y0 + kStripeBlock; ++y) {
            for (int x = x0; x < x0 + kStripeBlock; ++x)
                differs |= a.yuyv[size_t(y) * a.stride() + 2 * size_t(x)] !=
                           b.yuyv[size_t(y) * b.stride() + 2 * size_t(x)];
        }
        if (differs)
            cells.push_back(cell);
    }
    return cells;
}

struct Step {
    const char *name;
    StripeData from, to;
    std::vector<int> cells;  // the cells that must change, and no others
};

std::vector<Step> steps() {
    std::vector<Step> table = {
        {"first frame", {0, 0}, {1, 0}, {stripe_sequence_cell(0)}},
        {"sequence wraps", {0xffffffffu, 5}, {0, 5}, {stripe_sequence_cell(31)}},
        {"time wraps in 40 bits",
         {7, (std::uint64_t{1} << 40) - 1},
         {7, std::uint64_t{1} << 40},
         {stripe_time_cell(39)}},
        {"one millisecond", {7, 999}, {7, 1000}, {stripe_time_cell(3)}},
    };
    // Every bit of both: the step that carries into it changes that bit's
    // cell alone.
    for (int bit = 1; bit < kStripeSequenceBits; ++bit) {
        const std::uint32_t below = (std::uint32_t{1} << bit) - 1;
        table.push_back({"sequence bit", {below, 3}, {below + 1, 3}, {stripe_sequence_cell(bit)}});
    }
    for (int bit = 1; bit < kStripeTimeBits; ++bit) {
        const std::uint64_t below = (std::uint64_t{1} << bit) - 1;
        table.push_back({"time bit", {9, below}, {9, below + 1}, {stripe_time_cell(bit)}});
    }
    return table;
}

// The next frame changes one cell for its number and one for each step of
// its time, so a still picture costs the encoder next to nothing; both
// frames read back, whatever the bit.
TEST(Stripe, ANewFrameChangesOnlyTheCellsOfWhatChanged) {
    for (const Step &step : steps()) {
        SCOPED_TRACE(testing::Message()
                     << step.name << ": " << step.from.sequence << "/" << step.from.timestamp_ms
                     << " -> " << step.to.sequence << "/" << step.to.timestamp_ms);
        // Four rows of cells at this width.
        Frame a(320, 240), b(320, 240);
        ASSERT_TRUE(stripe_encode_yuyv(a.yuyv.data(), 320, 240, a.stride(), step.from));
        ASSERT_TRUE(stripe_encode_yuyv(b.yuyv.data(), 320, 240, b.stride(), step.to));
        EXPECT_EQ(changed_cells(a, b), step.cells);
        const StripeData kept{step.to.sequence,
                              step.to.timestamp_ms & ((std::uint64_t{1} << 40) - 1)};
        EXPECT_EQ(stripe_decode_yuyv(a.yuyv.data(), 320, 240, a.stride()), step.from);
        EXPECT_EQ(stripe_decode_yuyv(b.yuyv.data(), 320, 240, b.stride()), kept);
    }
}

// A second of 60 frames a second: the time's steps of 16 and 17 ms change a
// few cells, not the dozens a plain binary count would.
TEST(Stripe, ASecondOfFramesChangesAFewCellsEach) {
    Frame a(1920, 1080), b(1920, 1080);
    size_t changed = 0;
    const std::uint64_t start_us = 123456789012;
    ASSERT_TRUE(
        stripe_encode_yuyv(a.yuyv.data(), 1920, 1080, a.stride(), {100, (start_us + 500) / 1000}));
    for (std::uint32_t frame = 1; frame <= 60; ++frame) {
        const std::uint64_t us = start_us + frame * 1000000 / 60;
        Frame &now = frame % 2 ? b : a;
        const Frame &before = frame % 2 ? a : b;
        ASSERT_TRUE(stripe_encode_yuyv(now.yuyv.data(), 1920, 1080, now.stride(),
                                       {100 + frame, (us + 500) / 1000}));
        const size_t cells = changed_cells(before, now).size();
        EXPECT_LE(cells, 1u + 6u) << "frame " << frame;
        changed += cells;
    }
    EXPECT_LE(changed, 60u * 4);
    EXPECT_EQ(stripe_height(1920), kStripeBlock);  // one row of macroblocks
}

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

// Through a real H.264 encoder at a starved quantiser (ffmpeg's libx264,
// P pictures on a moving picture) and back: every frame reads as it was
// drawn, across the sequence's wrap and a carry through most time bits.
TEST(Stripe, ReadsBackAfterLossyCoding) {
    constexpr int kWidth = 640, kHeight = 480, kFrames = 24;
    const std::string dir = make_temp_dir("tavrin-stripe-");
    const std::string raw = dir + "/in.yuyv", coded = dir + "/out.h264", gray = dir + "/out.gray";
    std::vector<StripeData> drawn;
    {
        FILE *f = std::fopen(raw.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        Frame frame(kWidth, kHeight);
        TestPicture picture;
        for (int i = 0; i < kFrames; ++i) {
            // Wraps at frame 12; the time crosses 2^31 ms at frame 12 too.
            const StripeData data{0xfffffff4u + static_cast<std::uint32_t>(i),
                                  (std::uint64_t{1} << 31) - 12 * 17 + std::uint64_t(i) * 17};
            picture.fill(frame.yuyv.data(), kWidth, kHeight, frame.stride(),
                         static_cast<std::uint32_t>(i));
            ASSERT_TRUE(
                stripe_encode_yuyv(frame.yuyv.data(), kWidth, kHeight, frame.stride(), data));
            drawn.push_back(data);
            ASSERT_EQ(std::fwrite(frame.yuyv.data(), 1, frame.yuyv.size(), f), frame.yuyv.size());
        }
        std::fclose(f);
    }
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const RunResult encoded = run_command({"/usr/bin/ffmpeg",
                                           "-v",
                                           "error",
                                           "-nostdin",
                                           "-y",
                                           "-f",
                                           "rawvideo",
                                           "-pix_fmt",
                                           "yuyv422",
                                           "-s",
                                           size,
                                           "-i",
                                           raw,
                                           "-c:v",
                                           "libx264",
                                           "-preset",
                                           "superfast",
                                           "-qp",
                                           "44",
                                           "-g",
                                           "12",
                                           "-bf",
                                           "0",
                                           "-f",
                                           "h264",
                                           coded});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    const RunResult decoded = run_command({"/usr/bin/ffmpeg", "-v", "error", "-nostdin", "-y", "-i",
                                           coded, "-f", "rawvideo", "-pix_fmt", "gray", gray});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const std::string pixels = read_file(gray);
    remove_tree(dir);
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight * kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const auto *luma =
            reinterpret_cast<const std::uint8_t *>(pixels.data()) + size_t(i) * kWidth * kHeight;
        EXPECT_EQ(stripe_decode_luma(luma, kWidth, kHeight, kWidth), drawn[size_t(i)])
            << "frame " << i;
    }
}

// One cell of the sequence whose halves no longer differ (either made grey,
// or painted like its other half), or a marker cell turned over: the stripe
// is refused rather than read as another number.
TEST(Stripe, ADamagedCellIsRefused) {
    struct Damage {
        const char *name;
        int cell;
        int half;  // 0 left, 1 right
        std::uint8_t luma;
    };
    const int per_row = 640 / kStripeBlock;
    for (const Damage &d : {Damage{"grey left half", stripe_sequence_cell(0), 0, 128},
                            Damage{"grey right half", stripe_time_cell(20), 1, 128},
                            Damage{"white left half", stripe_sequence_cell(5), 0, 235},
                            Damage{"black left half", stripe_time_cell(0), 0, 16},
                            Damage{"marker turned over", 1, 0, 235}}) {
        SCOPED_TRACE(d.name);
        Frame frame(640, 480);
        // Bit 0 of the sequence and of the time are 1 here (Gray 1), bit 5
        // of the sequence and bit 20 of the time are 0.
        ASSERT_TRUE(stripe_encode_yuyv(frame.yuyv.data(), 640, 480, frame.stride(), {1, 1}));
        ASSERT_TRUE(stripe_decode_yuyv(frame.yuyv.data(), 640, 480, frame.stride()).has_value());
        const int bx = d.cell % per_row * kStripeBlock + d.half * kStripeBlock / 2;
        const int by = d.cell / per_row * kStripeBlock;
        for (int y = by; y < by + kStripeBlock; ++y) {
            for (int x = bx; x < bx + kStripeBlock / 2; ++x)
                frame.yuyv[size_t(y) * frame.stride() + 2 * size_t(x)] = d.luma;
        }
        EXPECT_FALSE(stripe_decode_yuyv(frame.yuyv.data(), 640, 480, frame.stride()).has_value());
    }
}

TEST(Stripe, PlainPicturesHaveNoStripe) {
    for (const std::uint8_t level : {0, 16, 128, 235, 255}) {
        std::vector<std::uint8_t> luma(640 * 480, level);
        EXPECT_FALSE(stripe_decode_luma(luma.data(), 640, 480, 640).has_value()) << int(level);
    }
    Frame bars(640, 480);
    TestPicture().fill(bars.yuyv.data(), 640, 480, bars.stride(), 3);
    EXPECT_FALSE(stripe_decode_yuyv(bars.yuyv.data(), 640, 480, bars.stride()).has_value());
}

TEST(Stripe, TooSmallPicturesAreRefused) {
    Frame narrow(64, 480);
    EXPECT_EQ(stripe_height(64), 0);
    EXPECT_FALSE(stripe_encode_yuyv(narrow.yuyv.data(), 64, 480, narrow.stride(), {1, 1}));
    EXPECT_FALSE(stripe_decode_yuyv(narrow.yuyv.data(), 64, 480, narrow.stride()).has_value());
    Frame flat(640, 16);
    EXPECT_EQ(stripe_height(640), 32);
    EXPECT_FALSE(stripe_encode_yuyv(flat.yuyv.data(), 640, 16, flat.stride(), {1, 1}));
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
    for (const char *name : {"bars", "desktop", "still", "colours"}) {
        const auto kind = parse_picture(name);
        ASSERT_TRUE(kind.has_value()) << name;
        EXPECT_EQ(picture_name(*kind), name);
    }
    for (const char *name : {"", "Bars", "desk", "moving"})
        EXPECT_FALSE(parse_picture(name).has_value()) << name;
}

// The moving bars are made in RGB and coded in the colorimetry asked for
// (auto: BT.601 below 720 lines, BT.709 from there), like the colour chart.
TEST(TestPicture, BarsAreCodedInTheColorimetryAsked) {
    struct Case {
        ColorimetryKind kind;
        int height;
        const char *matrix;
        bool full;
    };
    for (const Case &c :
         {Case{kColorimetryAuto, 480, "bt601", false}, Case{kColorimetryAuto, 720, "bt709", false},
          Case{kColorimetryBt601, 720, "bt601", false},
          Case{kColorimetryBt709, 480, "bt709", false},
          Case{kColorimetryBt709Full, 480, "bt709", true},
          Case{kColorimetrySrgb, 480, "bt601", true}}) {
        SCOPED_TRACE(colorimetry_name(c.kind) + " " + std::to_string(c.height));
        Frame frame(640, c.height);
        TestPicture picture;
        picture.fill(frame.yuyv.data(), 640, c.height, frame.stride(), 0, kPictureStill, 0, c.kind);
        const auto coding = ycbcr_coding(c.matrix, c.full);
        ASSERT_TRUE(coding.has_value());
        // Row 96, below the bouncing box, is band 6 of 16 rows, shifted by
        // 144 pixels: bar i begins at x = 80 i - 144 (mod 640), its first
        // four columns without texture.
        constexpr int kRow = 96, kShift = 144;
        struct Expect {
            int x;
            int r, g, b;
        };
        for (const Expect &e : {Expect{0, 191, 191, 191}, Expect{80, 191, 191, 0},
                                Expect{400, 191, 0, 0}, Expect{480, 0, 0, 191}}) {
            const std::uint8_t *p =
                &frame.yuyv[kRow * frame.stride() + size_t((e.x - kShift + 640) % 640) * 2];
            const auto rgb = ycbcr_to_rgb(*coding, p[0], p[1], p[3]);
            EXPECT_NEAR(rgb[0], e.r, 1.5) << e.x;
            EXPECT_NEAR(rgb[1], e.g, 1.5) << e.x;
            EXPECT_NEAR(rgb[2], e.b, 1.5) << e.x;
        }
    }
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
