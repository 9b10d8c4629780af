// The video pipeline end to end: HDMI input on the simulated board, H.264 on
// the video socket, decoded with ffmpeg.
#include <gtest/gtest.h>
#include <signal.h>

#include "board.h"
#include "video_support.h"

namespace {

// The capture device was first opened after `line` was printed.
void expect_capture_only_after(const std::string &out, const std::string &line) {
    size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_GT(out.find("Opened video capture device"), at) << out;
}

class Video : public ::testing::Test {
   protected:
    // What the frames show is not the point of these cases; their sizes,
    // order and coding are.
    void start(const std::string &signal) {
        board_ = std::make_unique<Board>(still_picture(signal));
        stream_ = board_->root() + "/stream.h264";
        board_->peer().start_video_recording(stream_);
        board_->start();
    }
    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply();
        return reply ? *reply : "<no reply>";
    }
    uint64_t packets() { return board_->peer().video_stats().packets; }
    bool wait_packets(uint64_t n) { return board_->wait_packets(n); }
    // Stops the process and waits until the recording has everything.
    void stop() {
        ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().out() << board_->proc().err();
    }

    std::unique_ptr<Board> board_;
    std::string stream_;
};

TEST_F(Video, HighProfileAtTheInputSize) {
    start("1280x720p60");
    ASSERT_TRUE(wait_packets(60));
    stop();
    StreamInfo info = probe_stream(stream_);
    EXPECT_EQ(info.profile, "High");
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 720);
    EXPECT_GE(info.frames, 60);
    EXPECT_FALSE(board_->peer().video_stats().truncated);
    // One message per encoded frame.
    EXPECT_EQ((uint64_t)info.frames, board_->peer().video_stats().packets);
}

TEST_F(Video, EveryCapturedFrameIsDecodedInOrderOnce) {
    start("640x480p60");
    ASSERT_TRUE(wait_packets(150));
    stop();
    auto seqs = frame_sequences(stream_, 640, 480);
    ASSERT_GE(seqs.size(), 150u);
    long long dropped = board_->sim_counter("frames_dropped");
    long long gaps = 0;
    for (size_t i = 0; i < seqs.size(); i++) {
        ASSERT_GE(seqs[i], 0) << "frame " << i << " has no readable stripe";
        if (i > 0) {
            ASSERT_GT(seqs[i], seqs[i - 1]) << "frame " << i << " repeated or out of order";
            gaps += seqs[i] - seqs[i - 1] - 1;
        }
    }
    // A gap is only allowed where the capture device itself had no buffer.
    EXPECT_LE(gaps, dropped);
}

// Frames the capture driver returns flagged corrupt (V4L2_BUF_FLAG_ERROR)
// are given back to it unencoded and counted; the stream goes on and
// decodes, with no restart and no failure. The board fills a corrupt frame
// black, without the stripe: one that was encoded would decode without a
// readable stripe.
TEST_F(Video, CorruptFramesAreCountedAndNotEncoded) {
    start("640x480p60");
    ASSERT_TRUE(wait_packets(30));
    int seq = 100;
    auto stats = [&] {
        ++seq;
        auto reply = board_->request(
            R"({"action": "get_video_stats", "seq": )" + std::to_string(seq) + "}", seq);
        return reply ? *reply : std::string("<no reply>");
    };
    const std::string before = stats();
    ASSERT_EQ(json_number(before, "frames_corrupt"), 0) << before;
    const long long corrupted = board_->sim_counter("frames_corrupted");
    const int kCorrupt = 5;
    ASSERT_EQ(board_->sim("corrupt", {std::to_string(kCorrupt)}).status, 0);
    ASSERT_TRUE(board_->wait_for([&] {
        return json_number(stats(), "frames_corrupt") >= kCorrupt;
    })) << board_->proc().out();
    const uint64_t after_corrupt = packets();
    ASSERT_TRUE(wait_packets(after_corrupt + 30)) << "the stream did not go on";
    const std::string after = stats();
    stop();
    EXPECT_EQ(json_number(after, "frames_corrupt"), kCorrupt) << after;
    EXPECT_EQ(board_->sim_counter("frames_corrupted"), corrupted + kCorrupt);
    EXPECT_EQ(json_number(after, "restarts"), json_number(before, "restarts")) << after;
    EXPECT_EQ(json_number(after, "failures"), json_number(before, "failures")) << after;
    EXPECT_NE(board_->proc().out().find("is corrupt, not encoded\n"), std::string::npos)
        << board_->proc().out();
    const DecodeReport report = decode_report(stream_);
    EXPECT_EQ(report.reference_gaps, 0);
    EXPECT_EQ(report.errors, "");
    const auto seqs = frame_sequences(stream_, 640, 480);
    ASSERT_GE(seqs.size(), 60u);
    for (size_t i = 0; i < seqs.size(); i++) {
        ASSERT_GE(seqs[i], 0) << "frame " << i << " is a corrupt one";
    }
}

TEST_F(Video, SourceChangeRestartsAtTheNewSize) {
    start("800x600p60");
    ASSERT_TRUE(wait_packets(30));
    // Start-up restarts once too, when it first finds the input.
    const std::string restart_line = "restarting on going video streaming\n";
    const size_t printed = board_->proc().out().size();
    board_->sim("signal", {"640x480p60"});
    ASSERT_TRUE(board_->wait_for(
        [&] { return board_->proc().out().find(restart_line, printed) != std::string::npos; }));
    uint64_t before = packets();
    ASSERT_TRUE(wait_packets(before + 30));
    stop();
    std::string out = board_->proc().out();
    size_t restart = out.find(restart_line, printed);
    size_t stopped = out.find("video streaming stopped\n", restart);
    EXPECT_NE(stopped, std::string::npos);
    EXPECT_NE(out.find("Opened video capture device /dev/video0", stopped), std::string::npos);
    auto sizes = frame_sizes(stream_);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), "800x600");
    EXPECT_EQ(sizes.back(), "640x480");
}

TEST_F(Video, QualityChangeRestartsWithTheNewBitRate) {
    start("1280x720p60");
    ASSERT_TRUE(wait_packets(30));
    EXPECT_EQ(
        ask(R"({"action": "set_video_quality_factor", "seq": 5, "params": {"quality_factor": 0.5}})"),
        R"({"seq": 5})");
    ASSERT_TRUE(board_->proc().wait_out(
        "restarting on going video streaming due to quality factor change\n", 5000));
    // The streaming thread says so once the old cycle is torn down.
    EXPECT_TRUE(wait_until(
        [&] {
            std::string out = board_->proc().out();
            return out.find("video streaming stopped\n",
                            out.find("restarting on going video streaming due to quality factor "
                                     "change")) != std::string::npos;
        },
        10000));
    uint64_t before = packets();
    ASSERT_TRUE(wait_packets(before + 30));
    stop();
    auto settings = encoder_settings(stream_);
    ASSERT_GE(settings.size(), 2u);
    EXPECT_NE(settings.front().find("bitrate=888 "), std::string::npos) << settings.front();
    EXPECT_NE(settings.front().find("vbv_maxrate=1776 "), std::string::npos) << settings.front();
    EXPECT_NE(settings.back().find("bitrate=558 "), std::string::npos) << settings.back();
    EXPECT_NE(settings.back().find("vbv_maxrate=1116 "), std::string::npos) << settings.back();
}

TEST_F(Video, StopVideoAnswersAfterTheStreamingThreadEnded) {
    start("640x480p60");
    ASSERT_TRUE(wait_packets(20));
    EXPECT_EQ(ask(R"({"action": "stop_video", "seq": 8})"), R"({"seq": 8})");
    // The reply was written after the join, which printed its line first.
    EXPECT_NE(board_->proc().out().find("video streaming stopped\n"), std::string::npos);
    EXPECT_NE(board_->proc().out().find("exiting venc_read_stream\n"), std::string::npos);
    // Nothing can send a packet any more: no encoder channel, the capture
    // device closed, every block back in the pool.
    std::string status = board_->rockit_status();
    EXPECT_EQ(json_number(status, "channels"), 0) << status;
    EXPECT_EQ(json_number(status, "blocks_free"), 3) << status;
    EXPECT_EQ(board_->sim_counter("streaming"), 0);
    uint64_t after_stop = packets();

    EXPECT_EQ(ask(R"({"action": "start_video", "seq": 9})"), R"({"seq": 9})");
    EXPECT_TRUE(wait_packets(after_stop + 20));
    stop();
}

// The receiver's report of the lost input ends the cycle at once, without
// waiting for frames that will not come.
TEST_F(Video, LostSignalEndsTheCycleAndItsReturnStartsANewOne) {
    start("640x480p60");
    ASSERT_TRUE(wait_packets(20));
    board_->sim("signal", {"none"});
    EXPECT_TRUE(board_->proc().wait_out("HDMI status: no signal\n", 10000));
    EXPECT_TRUE(board_->proc().wait_out("input lost, capture cycle ended\n", 10000));
    uint64_t paused = packets();
    board_->sim("signal", {"640x480p60"});
    EXPECT_TRUE(wait_packets(paused + 20));
    stop();
    EXPECT_GE(board_->proc().count_out("Opened video capture device /dev/video0\n"), 2);
}

TEST_F(Video, NoSignalAtStartUpThenASignalStartsTheFlow) {
    start("none");
    ASSERT_TRUE(board_->proc().wait_out("video system inited\n", 10000));
    // Streaming is on and the input has been found absent twice, the second
    // time on a source change posted after streaming began.
    ASSERT_TRUE(board_->event());
    board_->sim("event");
    auto again = board_->event();
    ASSERT_TRUE(again);
    EXPECT_NE(again->find(R"("error": "no_signal")"), std::string::npos) << *again;
    board_->sim("signal", {"640x480p60"});
    EXPECT_TRUE(wait_packets(20));
    stop();
    // Capture began only once the signal came.
    expect_capture_only_after(board_->proc().out(), "Active width: 640\n");
}

// The input is reported as one the product cannot capture, with the size
// the source sends.
TEST_F(Video, PictureLargerThanABlockIsRefusedAndTheInputStillReported) {
    start("3840x2160p30");
    auto event = board_->event();
    ASSERT_TRUE(event);
    EXPECT_NE(
        event->find(R"("ready": false, "error": "out_of_range", "width": 3840, "height":2160)"),
        std::string::npos)
        << *event;
    EXPECT_TRUE(board_->proc().wait_out(
        "picture of 3840x2160 does not fit a capture buffer of 6220800 bytes, not capturing\n",
        10000));
    // A smaller picture is captured again, and only that one.
    board_->sim("signal", {"800x600p60"});
    EXPECT_TRUE(wait_packets(10));
    stop();
    expect_capture_only_after(board_->proc().out(), "Active width: 800\n");
    auto sizes = frame_sizes(stream_);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), "800x600");
}

}  // namespace
