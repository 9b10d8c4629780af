// True colours: whatever colorimetry the capture reports, the stream
// describes it (range flag and colour description in the SPS), so a decoder
// that honours the description shows the colour chart's RGB again; the
// statistics tell the colorimetry.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "board.h"
#include "video_support.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Pictures of the still chart taken after the keyframe before the one
// looked at: the rate control refines a still picture over its first ones.
constexpr uint64_t kPictures = 40;
constexpr double kTolerance = 3.0;

struct Case {
    const char *colorimetry;                             // tavrin-sim colorimetry
    const char *colorspace, *matrix, *range, *transfer;  // as get_video_stats tells them
};

class Colour : public ::testing::Test {
   protected:
    void SetUp() override {
        BoardOptions options;
        options.picture = "colours";
        board_ = std::make_unique<Board>(options);
        board_->peer().on_video_data([this](uint64_t n, const char *data, size_t len, bool) {
            if (holds_idr(data, len)) {
                std::lock_guard<std::mutex> lock(mutex_);
                idrs_.push_back(n);
            }
        });
        board_->start();
    }
    // The number of the first packet holding an IDR picture after packet
    // `after`, or 0 while there is none.
    uint64_t idr_after(uint64_t after) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (uint64_t n : idrs_) {
            if (n > after) {
                return n;
            }
        }
        return 0;
    }
    std::string ask(const std::string &request, int seq) {
        auto reply = board_->request(request, seq);
        return reply ? *reply : "<no reply>";
    }
    std::string stats() { return ask(R"({"action": "get_video_stats", "seq": 7})", 7); }
    uint64_t packets() { return board_->peer().video_stats().packets; }

    std::unique_ptr<Board> board_;
    std::mutex mutex_;
    std::vector<uint64_t> idrs_;  // packet numbers, from 1
};

TEST_F(Colour, EachColorimetryDecodesToTheChartsColours) {
    const Case cases[] = {
        // 480 lines: a receiver's SD default.
        {"auto", "\"smpte170m\"", "\"bt601\"", "\"limited\"", "\"bt709\""},
        {"bt709", "\"rec709\"", "\"bt709\"", "\"limited\"", "\"bt709\""},
        {"bt709-full", "\"rec709\"", "\"bt709\"", "\"full\"", "\"bt709\""},
        {"srgb", "\"srgb\"", "\"bt601\"", "\"full\"", "\"srgb\""},
        {"bt601", "\"smpte170m\"", "\"bt601\"", "\"limited\"", "\"bt709\""},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colorimetry);
        // A new colorimetry comes as a source change: the product sets its
        // format again and reads what the capture now reports.
        ASSERT_EQ(board_->sim("colorimetry", {c.colorimetry}).status, 0);
        std::string s;
        EXPECT_TRUE(board_->wait_for([&] {
            s = stats();
            return json_member(s, "matrix") == c.matrix && json_member(s, "range") == c.range &&
                   json_member(s, "colorspace") == c.colorspace;
        })) << s;
        EXPECT_EQ(json_member(s, "transfer"), c.transfer);
        // From a keyframe of the new sequence on (the product may space
        // the keyframes it is asked for).
        const std::string path = board_->root() + "/colour" + std::to_string(index++) + ".h264";
        board_->peer().start_video_recording(path);
        const uint64_t from = packets();
        ASSERT_EQ(ask(R"({"action": "request_keyframe", "seq": 8})", 8), R"({"seq": 8})");
        uint64_t idr = 0;
        ASSERT_TRUE(board_->wait_for([&] { return (idr = idr_after(from)) != 0; }));
        ASSERT_TRUE(board_->wait_packets(idr + kPictures));
        // Closed, so that no packet is half written when it is decoded.
        board_->peer().start_video_recording("/dev/null");
        const ChartError error =
            colour_chart_error(last_picture_rgb(path, kWidth, kHeight), kWidth, kHeight);
        std::printf("[ colour   ] stream %s: worst patch error %.2f (%s)\n", c.colorimetry,
                    error.worst, error.where.c_str());
        EXPECT_LE(error.worst, kTolerance) << error.where;
    }
}

}  // namespace
