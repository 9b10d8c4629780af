// What the video pipeline does at its limits: an input it cannot capture, a
// flood of keyframe requests, a failed wait for the receiver's events, few
// descriptors, and a process paused as a whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "board.h"
#include "video_support.h"

namespace {

// An input larger than a capture buffer is not ready, and the device manager
// hears what the source sends.
TEST(VideoLimits, InputTooLargeToCaptureIsReportedOutOfRangeWithItsSize) {
    BoardOptions options;
    options.signal = "3840x2160p30";
    Board board(options);
    board.start();
    auto event = board.peer().wait_event(10000);
    ASSERT_TRUE(event);
    EXPECT_EQ(
        *event,
        R"({"event": "video_input_state", "data": {"ready": false, "error": "out_of_range", "width": 3840, "height":2160, "frame_per_second": 30.000000}})");
    EXPECT_TRUE(board.proc().wait_out("does not fit a capture buffer", 5000)) << board.proc().out();
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

// However fast keyframes are asked for, the encoder makes at most one in
// 250 ms (15 input frames at 60 per second, besides the group's own every
// 60), every request is answered, and the stream grows little: side by
// side with a second of stream before the flood, a second of it during the
// flood takes at most half as much again (a keyframe for every frame takes
// several times as much). Time is counted in the input's frames, which the
// board produces at the input's rate however slowly the process runs.
TEST(VideoLimits, KeyframeRequestFloodIsCoalesced) {
    Board board;
    const std::string stream = board.root() + "/stream.h264";
    board.peer().start_video_recording(stream);
    board.start();
    auto packets = [&] { return board.peer().video_stats().packets; };
    auto input_frames = [&] {
        return board.sim_counter("frames_produced") + board.sim_counter("frames_dropped");
    };
    ASSERT_TRUE(wait_until([&] { return packets() >= 10; }, 20000));
    // A second of stream without requests.
    const uint64_t quiet_first = packets();
    const long long quiet_from = input_frames();
    ASSERT_TRUE(wait_until([&] { return packets() >= quiet_first + 60; }, 20000));
    const uint64_t first = packets();
    const long long flood_from = input_frames();
    // Then requests without pause until 60 more packets have gone out.
    int asked = 0;
    while (packets() < first + 60 && asked < 100000) {
        ++asked;
        const std::string request =
            R"({"action": "request_keyframe", "seq": )" + std::to_string(asked) + "}";
        auto reply = board.peer().request(request, asked, 15000);
        ASSERT_TRUE(reply) << "request " << asked << " got no reply";
        ASSERT_EQ(*reply, R"({"seq": )" + std::to_string(asked) + "}");
    }
    const uint64_t last = packets();
    const long long flood_to = input_frames();
    ASSERT_EQ(board.stop(SIGTERM), 0);
    ASSERT_GE(asked, 60) << "the requests were not a flood";

    const std::vector<std::string> all =
        recorded_packets(stream, board.peer().video_packet_sizes());
    ASSERT_GE(all.size(), last);
    auto bytes = [&](uint64_t from, uint64_t to) {
        uint64_t n = 0;
        for (uint64_t i = from; i < to; ++i) {
            n += all[i].size();
        }
        return (double)n;
    };
    int keyframes = 0;
    for (uint64_t i = first; i < last; ++i) {
        keyframes += starts_with_sps(all[i]) ? 1 : 0;
    }
    const long long flood_frames = flood_to - flood_from;
    // One to spare at each end of the count, and the group's own.
    EXPECT_LE(keyframes, flood_frames / 15 + 3) << keyframes << " keyframes in " << flood_frames
                                                << " input frames, " << asked << " requests";
    const double quiet_rate = bytes(quiet_first, first) / (double)(flood_from - quiet_from);
    const double flood_rate = bytes(first, last) / (double)flood_frames;
    EXPECT_LE(flood_rate, 1.5 * quiet_rate)
        << flood_rate << " bytes per input frame in the flood, " << quiet_rate << " before";
}

// A failed wait for the receiver's events is retried: later input changes
// are still followed.
TEST(SignalDetection, FollowsTheInputAfterAFailedWaitForEvents) {
    Board board;
    board.start();
    auto event = board.peer().wait_event(10000);
    ASSERT_TRUE(event);
    ASSERT_NE(event->find(R"("width": 640)"), std::string::npos) << *event;
    // The wait under way when the fault is set takes the next event; the one
    // after it fails.
    ASSERT_EQ(board.sim("fail", {"VIDIOC_DQEVENT", "EIO", "1"}).status, 0);
    ASSERT_EQ(board.sim("event").status, 0);
    ASSERT_TRUE(board.proc().wait_err("failed to VIDIOC_DQEVENT", 10000) ||
                board.proc().wait_out("failed to VIDIOC_DQEVENT", 1000))
        << board.proc().out();
    ASSERT_EQ(board.sim("signal", {"800x600p60"}).status, 0);
    bool followed = false;
    while (!followed) {
        event = board.peer().wait_event(10000);
        ASSERT_TRUE(event) << "the input change was not reported\n" << board.proc().out();
        followed = event->find(R"("width": 800)") != std::string::npos;
    }
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

// With few descriptors to spare the process streams or says why it cannot,
// and never spins.
struct LimitCase {
    const char *name;
    std::vector<std::string> wrapper;
};

void PrintTo(const LimitCase &c, std::ostream *os) {
    *os << c.name;
}

// CPU time (user and system) the process has used, in clock ticks.
long long cpu_ticks(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    unsigned long long utime = 0, stime = 0;
    if (paren == std::string::npos ||
        std::sscanf(stat.c_str() + paren + 2,
                    "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) {
        return -1;
    }
    return (long long)(utime + stime);
}

class ResourceLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ResourceLimit, StreamsOrTellsWithoutSpinning) {
    // Only this tree's own product, natively: sanitizer runtimes take their
    // own descriptors and reserve a vast address space, and so does the
    // processor emulator.
    const char *other_bin = std::getenv("TAVRIN_TEST_BIN_DIR");
    if ((other_bin != nullptr && *other_bin != '\0') || time_scale() > 1) {
        GTEST_SKIP() << "limits are tried on the native product of this tree only";
    }
    BoardOptions options;
    options.wrapper = GetParam().wrapper;
    Board board(options);
    board.start();
    int seq = 0;
    auto failures = [&] {
        ++seq;
        auto reply = board.peer().request(
            R"({"action": "get_video_stats", "seq": )" + std::to_string(seq) + "}", seq, 15000);
        return reply ? json_number(*reply, "failures") : -1;
    };
    auto packets = [&] { return board.peer().video_stats().packets; };
    ASSERT_TRUE(wait_until([&] { return packets() >= 30 || failures() >= 3; }, 30000))
        << board.proc().out() << board.proc().err();
    if (packets() < 30) {
        // Failing: the device manager sees the failures grow, a few at a
        // time, and meanwhile the process waits more than it works.
        const long long from = failures();
        const auto start = std::chrono::steady_clock::now();
        const long long ticks = cpu_ticks(board.proc().pid());
        ASSERT_TRUE(wait_until([&] { return failures() >= from + 3; }, 30000));
        const double wall_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu_s =
            (double)(cpu_ticks(board.proc().pid()) - ticks) / (double)sysconf(_SC_CLK_TCK);
        EXPECT_LT(cpu_s, 0.5 * wall_s) << cpu_s << " s of CPU in " << wall_s << " s";
    }
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, ResourceLimit,
                         ::testing::Values(LimitCase{"descriptors", {"prlimit", "--nofile=20"}}),
                         [](const auto &info) { return std::string(info.param.name); });

// A process stopped for longer than the watchdog's 3 s (SIGSTOP, a machine
// starved) does not take its healthy encoder for a stalled one.
TEST(VideoLimits, ProcessPausedAsAWholeIsNotAStalledEncoder) {
    Board board;
    board.start();
    auto packets = [&] { return board.peer().video_stats().packets; };
    ASSERT_TRUE(wait_until([&] { return packets() >= 30; }, 20000));
    board.proc().signal(SIGSTOP);
    // The pause itself is what is tested: 3.5 s, longer than the watchdog's
    // interval.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
    wait_until([&] { return std::chrono::steady_clock::now() >= until; }, 10000);
    board.proc().signal(SIGCONT);
    // Two seconds of frames after the pause: a watchdog that took the pause
    // for a stall restarts the cycle at the first of them.
    const uint64_t resumed = packets();
    ASSERT_TRUE(wait_until([&] { return packets() >= resumed + 120; }, 30000));
    EXPECT_EQ(board.proc().out().find("encoder gave no packet for 3 s"), std::string::npos)
        << board.proc().out();
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

}  // namespace
