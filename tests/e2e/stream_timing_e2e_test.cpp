// The stream's timing follows the input: every sequence the encoder starts
// carries the input's frame rate in its SPS, with the level that rate needs,
// and the encoder's rate control holds the asked bit rate at that rate.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <fstream>
#include <ostream>

#include "board.h"
#include "video_support.h"

namespace {

struct Timing {
    const char *signal;
    const char *frame_rate;  // as ffprobe writes it
    int level;
};

struct TimingCase {
    const char *name;
    Timing first, then;  // the input at the start, and after a source change
};

void PrintTo(const TimingCase &c, std::ostream *os) {
    *os << c.name;
}

class StreamTiming : public ::testing::TestWithParam<TimingCase> {
   protected:
    void start(const std::string &signal) {
        // What the sequences say does not depend on the picture.
        board_ = std::make_unique<Board>(still_picture(signal));
        stream_ = board_->root() + "/stream.h264";
        board_->peer().start_video_recording(stream_);
        board_->peer().on_video_data([this](uint64_t, const char *data, size_t len, bool) {
            if (starts_with_sps(std::string(data, std::min<size_t>(len, 8)))) {
                sequences_++;
            }
        });
        board_->start();
    }
    uint64_t packets() { return board_->peer().video_stats().packets; }
    // A new sequence has begun since `before` and a few packets of it came.
    bool wait_new_sequence(int before) {
        uint64_t now = packets();
        return board_->wait_for([&] { return sequences_ > before && packets() >= now + 3; });
    }
    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply();
        return reply ? *reply : "<no reply>";
    }

    std::unique_ptr<Board> board_;
    std::string stream_;
    std::atomic<int> sequences_{0};
};

// Started at one rate; then a source change to another, a stop and start, a
// quality change: every sequence says the rate of the input it was started
// on, the first ones the first input's, all later ones the second's.
TEST_P(StreamTiming, EverySequenceCarriesTheInputsRateAndLevel) {
    const TimingCase &c = GetParam();
    start(c.first.signal);
    ASSERT_TRUE(wait_new_sequence(0));

    int before = sequences_;
    ASSERT_EQ(board_->sim("signal", {c.then.signal}).status, 0);
    ASSERT_TRUE(board_->proc().wait_out("restarting on going video streaming", 20000));
    ASSERT_TRUE(wait_new_sequence(before));

    ASSERT_EQ(ask(R"({"action": "stop_video", "seq": 1})"), R"({"seq": 1})");
    before = sequences_;
    ASSERT_EQ(ask(R"({"action": "start_video", "seq": 2})"), R"({"seq": 2})");
    ASSERT_TRUE(wait_new_sequence(before));

    before = sequences_;
    ASSERT_EQ(
        ask(R"({"action": "set_video_quality_factor", "seq": 3, "params": {"quality_factor": 0.5}})"),
        R"({"seq": 3})");
    ASSERT_TRUE(wait_new_sequence(before));
    ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().err();

    // Each sequence, from its SPS up to the next one, probed on its own.
    std::vector<std::string> all = recorded_packets(stream_, board_->peer().video_packet_sizes());
    ASSERT_FALSE(all.empty());
    ASSERT_TRUE(starts_with_sps(all[0]));
    std::vector<SequenceInfo> seen;
    std::string sequence;
    std::string file = board_->root() + "/sequence.h264";
    for (size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || (i > 0 && starts_with_sps(all[i]))) {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << sequence;
            seen.push_back(probe_sequence(file));
            sequence.clear();
        }
        if (i < all.size()) {
            sequence += all[i];
        }
    }
    size_t at = 0;
    for (; at < seen.size() && seen[at].frame_rate == c.first.frame_rate; ++at) {
        EXPECT_EQ(seen[at].level, c.first.level) << "sequence " << at;
    }
    EXPECT_GE(at, 1u) << "no sequence at " << c.first.frame_rate;
    size_t then_from = at;
    for (; at < seen.size(); ++at) {
        EXPECT_EQ(seen[at].frame_rate, c.then.frame_rate) << "sequence " << at;
        EXPECT_EQ(seen[at].level, c.then.level) << "sequence " << at;
    }
    // The source change, the start and the quality change each began one.
    EXPECT_GE(seen.size() - then_from, 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StreamTiming,
    ::testing::Values(
        TimingCase{"p60_to_p30", {"1920x1080p60", "60/1", 42}, {"1920x1080p30", "30/1", 40}},
        TimingCase{
            "p50_to_p59_94", {"1920x1080p50", "50/1", 42}, {"1920x1080p59.94", "60000/1001", 42}},
        // The DMT 640x480 mode runs at 59.94 frames a second.
        TimingCase{"p59_94_to_p60", {"640x480p60", "60000/1001", 31}, {"1280x720p60", "60/1", 32}}),
    [](const ::testing::TestParamInfo<TimingCase> &info) { return std::string(info.param.name); });

// Ten seconds of stream at the input's rate carry the bit rate asked for,
// within a quarter: the encoder's rate control spreads it over the frames of
// the input's rate. Measured over the frames, not the wall clock, on the
// desktop picture (the moving bars need more than this small picture is
// given, whatever the rate control does).
TEST(StreamBitRate, TenSecondsCarryTheAskedRate) {
    BoardOptions options;
    options.signal = "640x480p60";  // 60000/1001 frames a second
    options.picture = "desktop";
    Board board(options);
    board.start();
    const double fps = 60000.0 / 1001.0;
    const size_t frames = 600;  // ten seconds and a bit
    ASSERT_TRUE(board.wait_packets(frames));
    ASSERT_EQ(board.stop(SIGTERM), 0) << board.proc().err();
    std::vector<uint32_t> sizes = board.peer().video_packet_sizes();
    ASSERT_GE(sizes.size(), frames);
    double bits = 0;
    for (size_t i = 0; i < frames; ++i) {
        bits += 8.0 * sizes[i];
    }
    double kbps = bits / (frames / fps) / 1000.0;
    const double asked = 296;  // 640x480 at quality 1
    EXPECT_GE(kbps, asked * 0.75);
    EXPECT_LE(kbps, asked * 1.25);
}

}  // namespace
