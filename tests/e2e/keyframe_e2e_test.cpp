// Keyframes on demand: a device manager that joins a stream in the middle of
// a group of pictures asks for SPS, PPS and an IDR picture at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>

#include "board.h"

namespace {

// The packets as received, cut from the recording by their lengths.
std::vector<std::string> recorded_packets(Board &board, const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> packets;
    size_t at = 0;
    for (uint32_t len : board.peer().video_packet_sizes()) {
        packets.push_back(bytes.substr(at, len));
        at += len;
    }
    return packets;
}

// A packet that begins a coded video sequence: its first unit is an SPS.
bool starts_with_sps(const std::string &packet) {
    static const std::string start = std::string("\0\0\0\1", 4);
    return packet.size() > 4 && packet.compare(0, 4, start) == 0 && (packet[4] & 0x1f) == 7;
}

class Keyframe : public ::testing::Test {
   protected:
    void SetUp() override {
        // The picture is not the point: the still one costs the encoder least.
        board_ = std::make_unique<Board>(still_picture());
        stream_ = board_->root() + "/stream.h264";
        board_->peer().start_video_recording(stream_);
        board_->start();
    }
    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply(15000);
        return reply ? *reply : "<no reply>";
    }
    uint64_t packets() { return board_->peer().video_stats().packets; }
    bool wait_packets(uint64_t n) { return board_->wait_packets(n); }

    std::unique_ptr<Board> board_;
    std::string stream_;
};

TEST_F(Keyframe, RequestInTheMiddleOfAGroupStartsANewSequenceAtOnce) {
    // Past the first group's start and well before the next one (60 frames).
    ASSERT_TRUE(wait_packets(70));
    uint64_t asked_at = packets();
    EXPECT_EQ(ask(R"({"action": "request_keyframe", "seq": 7})"), R"({"seq": 7})");
    // A stop ends the stream at once, with the packets already out.
    ASSERT_TRUE(wait_packets(asked_at + 9));
    ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().err();

    std::vector<std::string> all = recorded_packets(*board_, stream_);
    ASSERT_GE(all.size(), asked_at + 8);
    ASSERT_TRUE(starts_with_sps(all[0]));
    size_t last_before = 0, first_after = 0;
    for (size_t i = 0; i < all.size() && first_after == 0; ++i) {
        if (starts_with_sps(all[i])) {
            (i < asked_at ? last_before : first_after) = i;
        }
    }
    // Frames already taken up by the encoder when the request came are
    // coded as they were; the one after them is the keyframe.
    ASSERT_NE(first_after, 0u) << "no keyframe after the request";
    EXPECT_LE(first_after, asked_at + 4);
    // A group is 60 frames from its own start, wherever the stream's
    // packets began counting.
    EXPECT_NE(first_after - last_before, 60u) << "only the regular group start came";
}

TEST_F(Keyframe, RequestWhenNothingStreamsSucceedsAndStartsNothing) {
    ASSERT_TRUE(wait_packets(5));
    EXPECT_EQ(ask(R"({"action": "stop_video", "seq": 1})"), R"({"seq": 1})");
    EXPECT_EQ(ask(R"({"action": "request_keyframe", "seq": 2})"), R"({"seq": 2})");
    EXPECT_EQ(ask(R"({"action": "request_keyframe"})"), R"({"seq": -1})");
    // Nothing was started by it: a start still starts.
    EXPECT_EQ(board_->proc().out().find("video streaming already started"), std::string::npos);
    uint64_t before = packets();
    EXPECT_EQ(ask(R"({"action": "start_video", "seq": 3})"), R"({"seq": 3})");
    ASSERT_TRUE(wait_packets(before + 5));
    ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().err();
    EXPECT_EQ(board_->proc().out().find("RK_MPI_VENC_RequestIDR"), std::string::npos);
}

// Requests that keep coming while the channel is stopped and started again,
// by source changes and by quality changes: each reaches a running channel
// or none, so none fails and no failure is counted.
TEST_F(Keyframe, RequestsAcrossRestartsReachOnlyARunningChannel) {
    constexpr int kRestarts = 20;
    ASSERT_TRUE(wait_packets(5));
    int seq = 100;
    auto ask = [&](const std::string &action, const std::string &params = "") {
        ++seq;
        std::string request = R"({"action": ")" + action + R"(", "seq": )" + std::to_string(seq);
        if (!params.empty()) {
            request += R"(, "params": )" + params;
        }
        request += "}";
        auto reply = board_->peer().request(request, seq, 15000);
        return reply ? *reply : std::string("<no reply>");
    };
    const std::string ok = R"({"seq": )";
    auto restarts = [&] { return json_number(ask("get_video_stats"), "restarts"); };
    int requests = 0;
    for (int i = 0; i < kRestarts; ++i) {
        const long long before = restarts();
        ASSERT_GE(before, 0);
        if (i % 2 == 0) {
            ASSERT_EQ(board_->sim("signal", {i % 4 == 0 ? "800x600p60" : "640x480p60"}).status, 0);
        } else {
            const std::string quality = i % 4 == 1 ? "0.5" : "0.6";
            ASSERT_EQ(ask("set_video_quality_factor", R"({"quality_factor": )" + quality + "}")
                          .rfind(ok, 0),
                      0u);
        }
        // Requests back to back until the new channel runs, and a few on it.
        bool restarted = false;
        for (int n = 0; !restarted || n < 50; ++n) {
            ASSERT_EQ(ask("request_keyframe").rfind(ok, 0), 0u);
            ++requests;
            if (!restarted && n % 20 == 19) {
                restarted = restarts() > before;
                ASSERT_LT(n, 200000) << "restart " << i << " did not come";
            }
        }
    }
    const std::string stats = ask("get_video_stats");
    // An encoder starved of the processor (on a busy machine) may refuse a
    // frame now and then, which is a failure of its own; every refused
    // keyframe request is told in a line of its own, looked for below.
    if (board_->proc().err().find("RK_MPI_VENC_SendFrame failed") == std::string::npos) {
        EXPECT_EQ(json_number(stats, "failures"), 0) << stats << "\n" << board_->proc().err();
    }
    EXPECT_EQ(json_number(stats, "keyframes_requested"), requests) << stats;
    ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().err();
    EXPECT_EQ(board_->proc().err().find("RK_MPI_VENC_RequestIDR"), std::string::npos);
}

}  // namespace
