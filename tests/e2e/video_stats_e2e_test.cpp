// The stream's statistics against what the device manager received and what
// the media library counted.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>

#include "board.h"
#include "video_support.h"

namespace {

class VideoStats : public ::testing::Test {
   protected:
    void start(BoardOptions options = {}) {
        board_ = std::make_unique<Board>(options);
        board_->peer().on_video_data([this](uint64_t, const char *data, size_t len, bool) {
            if (holds_idr(data, len)) {
                idrs_++;
            }
        });
        board_->start();
    }
    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply();
        return reply ? *reply : "<no reply>";
    }
    std::string stats() { return ask(R"({"action": "get_video_stats", "seq": 50})"); }
    static double real(const std::string &json, const std::string &name) {
        std::string text = json_member(json, name);
        return text.empty() ? -1 : std::atof(text.c_str());
    }
    uint64_t packets() { return board_->peer().video_stats().packets; }
    bool wait_packets(uint64_t n) { return board_->wait_packets(n); }
    // Streaming stopped (every packet sent): the device manager's counts,
    // once it has read all, equal the product's, and the product's frames
    // and packets equal the media library's.
    void expect_counts_agree(const std::string &s) {
        long long sent = json_number(s, "packets");
        ASSERT_GT(sent, 0) << s;
        wait_packets((uint64_t)sent);
        Peer::VideoStats peer = board_->peer().video_stats();
        EXPECT_EQ(sent, (long long)peer.packets) << s;
        EXPECT_EQ(json_number(s, "bytes"), (long long)peer.bytes) << s;
        EXPECT_EQ(json_number(s, "keyframes"), idrs_.load()) << s;
        std::string library = board_->rockit_status();
        EXPECT_EQ(json_number(s, "frames"), json_number(library, "frames_in")) << library;
        EXPECT_EQ(sent + json_number(s, "packets_dropped") + json_number(s, "packets_lost"),
                  json_number(library, "packets_out"))
            << library;
    }

    std::unique_ptr<Board> board_;
    std::atomic<long long> idrs_{0};
};

TEST_F(VideoStats, CountersAgreeWithTheDeviceManagerAcrossRestarts) {
    start(still_picture());
    // Past the first periodic IDR.
    ASSERT_TRUE(wait_packets(70));
    std::string s = stats();
    // The input's first report may have restarted the stream already.
    long long restarts = json_number(s, "restarts");
    EXPECT_EQ(json_number(s, "seq"), 50);
    EXPECT_EQ(json_member(s, "streaming"), "true") << s;
    EXPECT_EQ(json_number(s, "width"), 640);
    EXPECT_EQ(json_number(s, "height"), 480);
    EXPECT_EQ(json_member(s, "fps"), "59.940060");
    EXPECT_EQ(json_member(s, "refresh"), R"("periodic")");
    EXPECT_GE(json_number(s, "keyframes"), 2);
    EXPECT_TRUE(restarts == 0 || restarts == 1) << s;
    // The last second's figures: some packets, each no larger than the
    // largest the device manager saw, taking some time to encode.
    EXPECT_GT(json_number(s, "packets_per_second"), 0) << s;
    EXPECT_GT(real(s, "kbps"), 0) << s;
    EXPECT_GT(json_number(s, "largest_packet"), 0) << s;
    EXPECT_LE(json_number(s, "largest_packet"), (long long)board_->peer().video_stats().largest);
    EXPECT_GT(real(s, "encode_ms_median"), 0) << s;
    EXPECT_GE(real(s, "encode_ms_p95"), real(s, "encode_ms_median")) << s;

    EXPECT_EQ(ask(R"({"action": "request_keyframe", "seq": 1})"), R"({"seq": 1})");
    EXPECT_EQ(ask(R"({"action": "request_keyframe", "seq": 2})"), R"({"seq": 2})");
    EXPECT_EQ(ask(R"({"action": "stop_video", "seq": 3})"), R"({"seq": 3})");
    EXPECT_EQ(ask(R"({"action": "start_video", "seq": 4})"), R"({"seq": 4})");
    ASSERT_TRUE(wait_packets(packets() + 5));
    EXPECT_EQ(
        ask(R"({"action": "set_video_quality_factor", "seq": 5, "params": {"quality_factor": 0.5}})"),
        R"({"seq": 5})");
    ASSERT_TRUE(wait_packets(packets() + 5));
    EXPECT_EQ(ask(R"({"action": "stop_video", "seq": 6})"), R"({"seq": 6})");

    s = stats();
    EXPECT_EQ(json_member(s, "streaming"), "false") << s;
    EXPECT_EQ(json_number(s, "width"), 0) << s;
    EXPECT_EQ(json_number(s, "keyframes_requested"), 2) << s;
    EXPECT_EQ(json_number(s, "restarts"), restarts + 2) << s;
    // Every channel the media library made but the first, once streaming
    // has stopped (when the library writes its counts out).
    const std::string calls = read_file(board_->root() + "/rockit-status.json.calls");
    EXPECT_EQ(json_number(s, "restarts") + 1, json_number(calls, "RK_MPI_VENC_CreateChn")) << calls;
    EXPECT_EQ(json_number(s, "packets_dropped"), 0) << s;
    expect_counts_agree(s);
    ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().err();
}

// Packets dropped for a reader that fell behind (a small send buffer makes
// that quick, with the moving picture's packets) are counted as dropped and
// not as sent.
TEST_F(VideoStats, DroppedPacketsAreCountedApart) {
    BoardOptions options;
    options.env.push_back("TAVRIN_SIM_WMEM_MAX=32768");
    start(options);
    ASSERT_TRUE(wait_packets(10));
    board_->peer().pause_video(true);
    ASSERT_TRUE(board_->proc().wait_out("video socket full", 30000));
    board_->peer().pause_video(false);
    ASSERT_TRUE(board_->proc().wait_out("resumed on a keyframe", 30000));
    ASSERT_TRUE(wait_packets(packets() + 5));
    EXPECT_EQ(ask(R"({"action": "stop_video", "seq": 1})"), R"({"seq": 1})");
    std::string s = stats();
    EXPECT_GT(json_number(s, "packets_dropped"), 0) << s;
    expect_counts_agree(s);
    ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().err();
}

}  // namespace
