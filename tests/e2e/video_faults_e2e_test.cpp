// Failures of the capture device and of the encoder take their paths and
// leak nothing: the pool gets its blocks back, and descriptors and threads
// return to what they were. Streaming comes back by itself, without a stop
// and start from the device manager.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "board.h"

namespace {

struct FaultCase {
    const char *name;
    std::vector<std::string> sim_fail;  // tavrin-sim fail arguments
    std::string rockit_faults;          // media-library fault rules (ROCKIT_FAULTS_FILE)
    std::vector<std::string> lines;     // expected on stdout or stderr once armed
    std::vector<std::string> absent;    // must not appear
};

// Keeps test names and failure messages readable.
void PrintTo(const FaultCase &c, std::ostream *os) {
    *os << c.name;
}

class VideoFault : public ::testing::TestWithParam<FaultCase> {
   protected:
    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply();
        return reply ? *reply : "<no reply>";
    }
    uint64_t packets() { return board_->peer().video_stats().packets; }
    // Printed since the fault was armed, or at any time.
    bool output_has(const std::string &text, bool since_armed = true) {
        return board_->proc().out().find(text, since_armed ? out_armed_ : 0) != std::string::npos ||
               board_->proc().err().find(text, since_armed ? err_armed_ : 0) != std::string::npos;
    }
    int blocks_free() { return (int)json_number(board_->rockit_status(), "blocks_free"); }
    // Replaces the media library's rules: their skips count from the next
    // call of a function they name.
    void write_rules(const std::string &rules) {
        const std::string tmp = rules_file_ + ".tmp";
        FILE *f = std::fopen(tmp.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(rules.c_str(), f);
        std::fclose(f);
        ASSERT_EQ(std::rename(tmp.c_str(), rules_file_.c_str()), 0);
    }
    std::unique_ptr<Board> board_;
    std::string rules_file_;
    size_t out_armed_ = 0, err_armed_ = 0;
};

TEST_P(VideoFault, TakesItsPathAndLeaksNothing) {
    const FaultCase &c = GetParam();
    board_ = std::make_unique<Board>(still_picture());
    rules_file_ = board_->root() + "/rockit-faults";
    ASSERT_NO_FATAL_FAILURE(write_rules(""));
    board_->add_env("ROCKIT_FAULTS_FILE=" + rules_file_);
    board_->peer().start_video_recording(board_->root() + "/stream.h264");
    board_->start();
    ASSERT_TRUE(board_->wait_packets(10));
    ASSERT_EQ(ask(R"({"action": "stop_video", "seq": 1})"), R"({"seq": 1})");
    int fds = board_->fd_count();
    int threads = board_->thread_count();
    ASSERT_EQ(blocks_free(), 3);

    // Armed once streaming has stopped, so the fault's calls count from the
    // next start: however slowly the first cycle went, it struck nothing.
    out_armed_ = board_->proc().out().size();
    err_armed_ = board_->proc().err().size();
    if (!c.sim_fail.empty()) {
        ASSERT_EQ(board_->sim("fail", c.sim_fail).status, 0);
    }
    if (!c.rockit_faults.empty()) {
        ASSERT_NO_FATAL_FAILURE(write_rules(c.rockit_faults));
    }
    // A fault struck at the end of a cycle (its stop) needs a second one.
    auto struck = [&] {
        for (const auto &line : c.lines) {
            if (!output_has(line)) {
                return false;
            }
        }
        return true;
    };
    for (int attempt = 0; attempt < 3 && !struck(); attempt++) {
        if (attempt > 0) {
            ASSERT_EQ(ask(R"({"action": "stop_video", "seq": 2})"), R"({"seq": 2})");
        }
        const uint64_t now = packets();
        ASSERT_EQ(ask(R"({"action": "start_video", "seq": 3})"), R"({"seq": 3})");
        board_->wait_for([&] { return struck() || packets() >= now + 10; });
    }
    ASSERT_TRUE(struck()) << "the fault never struck";
    EXPECT_TRUE(board_->wait_packets(packets() + 10)) << "packets did not resume";
    for (const auto &line : c.absent) {
        EXPECT_FALSE(output_has(line, false)) << "unexpected: " << line;
    }

    ASSERT_EQ(ask(R"({"action": "stop_video", "seq": 5})"), R"({"seq": 5})");
    EXPECT_EQ(blocks_free(), 3) << board_->rockit_status();
    EXPECT_TRUE(wait_until([&] { return board_->thread_count() <= threads; }, 5000))
        << board_->thread_count() << " threads, " << threads << " before";
    EXPECT_LE(board_->fd_count(), fds);
    EXPECT_EQ(board_->stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, VideoFault,
    ::testing::Values(
        FaultCase{"open",
                  {"open:/dev/video0", "ENOENT", "2"},
                  "",
                  {"failed to open video capture device /dev/video0: No such file or directory\n"},
                  {}},
        FaultCase{
            "s_fmt", {"VIDIOC_S_FMT", "EINVAL"}, "", {"Set format fail: Invalid argument\n"}, {}},
        FaultCase{"reqbufs", {"VIDIOC_REQBUFS", "ENOMEM"}, "", {"VIDIOC_REQBUFS failed: "}, {}},
        FaultCase{"querybuf", {"VIDIOC_QUERYBUF", "EINVAL"}, "", {"VIDIOC_QUERYBUF failed: "}, {}},
        FaultCase{"qbuf", {"VIDIOC_QBUF", "EINVAL"}, "", {"VIDIOC_QBUF failed: "}, {}},
        FaultCase{"dqbuf", {"VIDIOC_DQBUF", "EIO"}, "", {"VIDIOC_DQBUF failed: "}, {}},
        FaultCase{"streamon", {"VIDIOC_STREAMON", "EIO"}, "", {"VIDIOC_STREAMON failed: "}, {}},
        FaultCase{"get_mb", {}, "RK_MPI_MB_GetMB@1=1", {"get mb blk failed!"}, {}},
        FaultCase{"handle2fd", {}, "RK_MPI_MB_Handle2Fd@1=1", {"RK_MPI_MB_Handle2Fd failed!"}, {}},
        FaultCase{"create_chn",
                  {},
                  "RK_MPI_VENC_CreateChn=0xA0048003",
                  {"error RK_MPI_VENC_CreateChn, ", "Set VENC parameters failed with 0xa0048003"},
                  {}},
        FaultCase{"start_recv",
                  {},
                  "RK_MPI_VENC_StartRecvFrame=0xA0048009",
                  {"error RK_MPI_VENC_StartRecvFrame, "},
                  {}},
        FaultCase{"send_frame_once",
                  {},
                  "RK_MPI_VENC_SendFrame@5=0xA004800F",
                  {"RK_MPI_VENC_SendFrame failed,retrying"},
                  {"RK_MPI_VENC_SendFrame retry failed"}},
        FaultCase{"send_frame_twice",
                  {},
                  "RK_MPI_VENC_SendFrame@5=0xA004800F*2",
                  {"RK_MPI_VENC_SendFrame failed,retrying", "RK_MPI_VENC_SendFrame retry failed"},
                  {}},
        FaultCase{"get_stream",
                  {},
                  "RK_MPI_VENC_GetStream@5=0xA0048003",
                  {"RK_MPI_VENC_GetStream fail a0048003", "exiting venc_read_stream\n"},
                  {}},
        FaultCase{"stop_recv",
                  {},
                  "RK_MPI_VENC_StopRecvFrame=0xA0048012",
                  {"Failed to stop receiving frames for VENC_CHANNEL, error code: "},
                  // The channel was destroyed all the same: the next cycle
                  // finds none left over.
                  {"encoder channel left over", "error RK_MPI_VENC_CreateChn"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Start, stop and restart from the control channel and from source changes
// at the same time, many times over: no deadlock, no leak.
TEST(VideoCycles, TwoHundredRestartsFromTwoSidesLeakNothing) {
    Board board(still_picture());
    board.start();
    ASSERT_TRUE(board.event());
    ASSERT_TRUE(board.proc().wait_out("VIDIOC_QBUF successful for buffer 2", 20000));
    auto ask = [&](const std::string &request) {
        board.peer().send(request);
        return board.reply();
    };
    ASSERT_TRUE(ask(R"({"action": "stop_video", "seq": 1})"));
    int fds = board.fd_count();
    int threads = board.thread_count();

    const int kCycles = 100;
    std::thread source_changes([&] {
        const char *modes[] = {"640x480p60", "800x600p60"};
        for (int i = 0; i < kCycles; i++) {
            board.sim("signal", {modes[i % 2]});
        }
    });
    int seq = 10;
    for (int i = 0; i < kCycles; i++) {
        const char *requests[] = {
            R"({"action": "start_video", "seq": %d})",
            R"({"action": "set_video_quality_factor", "seq": %d, "params": {"quality_factor": %s}})",
            R"({"action": "stop_video", "seq": %d})",
        };
        char buf[200];
        // A factor other than the one in force each time: each is a change.
        snprintf(buf, sizeof(buf), requests[i % 3], ++seq, (i / 3) % 2 ? "0.6" : "0.3");
        auto reply = ask(buf);
        ASSERT_TRUE(reply) << "no reply to " << buf;
    }
    source_changes.join();
    ASSERT_TRUE(ask(R"({"action": "stop_video", "seq": 9999})"));
    // The stops really happened: every one ends with this line (so do the
    // restarts that found a cycle running).
    EXPECT_GE(board.proc().count_out("video streaming stopped\n"), kCycles / 3);
    // Streaming is off; what remains must be what was there before.
    const std::string status = board.rockit_status();
    EXPECT_EQ(json_number(status, "blocks_free"), 3) << status;
    EXPECT_TRUE(wait_until([&] { return board.thread_count() <= threads; }, 5000))
        << board.thread_count() << " threads, " << threads << " before";
    EXPECT_LE(board.fd_count(), fds);
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

}  // namespace
