// What the video pipeline does at its limits: an input it cannot capture, a
// flood of keyframe requests, a failed wait for the receiver's events, few
// descriptors, and a process paused as a whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <thread>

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

// The input's frame count, read beside the test's requests (asking the
// board takes a program run, far longer than a request): the board
// produces frames at the input's rate however slowly the process runs.
// Made before the board, so that the board's callbacks never outlive it.
class InputFrames {
   public:
    ~InputFrames() { stop(); }
    // Counts from now on; false when the board gave no count.
    bool start(Board &board) {
        thread_ = std::thread([this, &board] {
            while (counting_) {
                const std::string stats = board.sim("stats").out;
                frames_ =
                    json_number(stats, "frames_produced") + json_number(stats, "frames_dropped");
            }
        });
        return wait_until([this] { return frames_ >= 0; }, 10000);
    }
    void stop() {
        counting_ = false;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    long long operator()() const { return frames_; }

   private:
    std::atomic<bool> counting_{true};
    std::atomic<long long> frames_{-1};
    std::thread thread_;
};

// The still desktop on a channel that makes keyframes on request only, at
// the lowest quality: its keyframes cost many times its predicted pictures.
void show_still_desktop_on_request(Board &board) {
    ASSERT_EQ(board.sim("picture", {"desktop"}).status, 0);
    // Each answer comes once the stream runs on the new setting.
    for (const char *request :
         {R"({"action": "set_video_refresh", "seq": 0, "params": {"mode": "on_request"}})",
          R"({"action": "set_video_quality_factor", "seq": 0, "params": {"quality_factor": 0}})"}) {
        auto reply = board.peer().request(request, 0, 15000);
        ASSERT_TRUE(reply);
        ASSERT_EQ(*reply, R"({"seq": 0})");
    }
}

// A flood of keyframe requests, as a device manager gone wrong sends them:
// one for every packet it receives (60 a second), or each as soon as the
// last is answered (thousands a second). Every request is answered; the
// encoder makes at most one keyframe in 250 ms (15 input frames, besides
// the group's own every 60); the stream decodes; and the bytes the device
// manager receives over four seconds of the flood stay within 1.5 times
// what the same stream sent over the four seconds before it, without
// requests. The picture is the still desktop, whose keyframes cost many
// times its predicted pictures, at the lowest quality: a keyframe every
// 250 ms would make it many times its own rate, and so would one in each
// gap that the channel's maximum (200 kbit/s) leaves. The channel makes
// keyframes on request only, so that those the requests cost are all
// there is to count (a group's own every second would make a window of a
// few seconds hold one more or one less of them). Time is counted in the
// input's frames, which the board produces at the input's rate however
// slowly the process runs. The window begins a second after the flood's
// second keyframe came: the first request of a flood is carried out at
// once, and a second one from what the stream saved before, soon after it
// when the stream saved a whole keyframe, later when it saved less (as when
// the process ran slowly before the flood). Each after those two waits
// until the stream has paid for it.
struct FloodCase {
    const char *name;
    bool per_packet;  // else back to back
};

void PrintTo(const FloodCase &c, std::ostream *os) {
    *os << c.name;
}

class KeyframeFlood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(KeyframeFlood, IsCoalescedAndAddsAtMostHalfTheStreamsOwnRate) {
    constexpr long long kSettleFrames = 60;  // after the flood's second keyframe
    constexpr long long kWindowFrames = 240;
    InputFrames input_frames;
    // The flood's keyframes, and the input's frame count when its second came.
    std::atomic<int> flood_keyframes{0};
    std::atomic<long long> second_keyframe_at{-1};
    std::atomic<bool> flooding{false};
    Board board;
    const std::string stream = board.root() + "/stream.h264";
    board.peer().start_video_recording(stream);
    // What came during the flood, by the input frame it came at: told when
    // the rate is over, to show where the bytes went.
    std::mutex trace_mutex;
    std::string trace;
    board.peer().on_video_data([&](uint64_t, const char *data, size_t len, bool) {
        const bool keyframe = starts_with_sps(std::string(data, std::min<size_t>(len, 8)));
        if (flooding && keyframe && ++flood_keyframes == 2) {
            second_keyframe_at = input_frames();
        }
        if (flooding && (keyframe || len > 1000)) {
            std::lock_guard<std::mutex> lock(trace_mutex);
            trace += " " + std::to_string(input_frames()) + (keyframe ? ":IDR " : ":") +
                     std::to_string(len);
        }
    });
    board.start();
    auto packets = [&] { return board.peer().video_stats().packets; };
    auto bytes = [&] { return board.peer().video_stats().bytes; };
    show_still_desktop_on_request(board);
    if (HasFatalFailure()) {
        return;
    }
    const uint64_t restarted = packets();
    ASSERT_TRUE(board.wait_packets(restarted + 60));
    ASSERT_TRUE(input_frames.start(board));
    // The same stream without requests, over a window as long.
    const long long quiet_from = input_frames();
    const uint64_t quiet_from_bytes = bytes();
    ASSERT_TRUE(wait_until([&] { return input_frames() >= quiet_from + kWindowFrames; }, 30000));
    const long long quiet_to = input_frames();
    const uint64_t quiet_bytes = bytes() - quiet_from_bytes;

    const uint64_t first = packets();
    const long long flood_from = input_frames();
    flooding = true;
    long long window_from = -1;
    uint64_t window_bytes = 0;
    int asked = 0;
    bool answered = true;
    // No second keyframe within fifteen seconds of input (stretched where
    // the process runs slower) ends the flood, and the test.
    const long long no_keyframe_frames = 900LL * time_scale();
    while (answered && (window_from < 0 ? input_frames() < flood_from + no_keyframe_frames
                                        : input_frames() < window_from + kWindowFrames)) {
        if (window_from < 0 && second_keyframe_at >= 0 &&
            input_frames() >= second_keyframe_at + kSettleFrames) {
            window_from = input_frames();
            window_bytes = bytes();
        }
        ++asked;
        const std::string request =
            R"({"action": "request_keyframe", "seq": )" + std::to_string(asked) + "}";
        auto reply = board.peer().request(request, asked, 15000);
        answered = reply && *reply == R"({"seq": )" + std::to_string(asked) + "}";
        if (GetParam().per_packet) {
            const uint64_t asked_at = packets();
            answered = answered && wait_until([&] { return packets() > asked_at; }, 10000);
        }
    }
    const long long window_to = input_frames();
    window_bytes = bytes() - window_bytes;
    const uint64_t last = packets();
    input_frames.stop();
    ASSERT_TRUE(answered) << "request " << asked << " was not answered, or no packet followed";
    ASSERT_GE(window_from, 0) << "no second keyframe came of the flood";
    ASSERT_EQ(board.stop(SIGTERM), 0);
    const long long flood_frames = window_to - flood_from;
    // More than keyframes may be made, even where the process runs many
    // times slower (under a processor emulator) and so sends fewer packets.
    ASSERT_GE(asked, flood_frames / 15 + 3) << "the requests were not a flood";

    const std::vector<std::string> all =
        recorded_packets(stream, board.peer().video_packet_sizes());
    ASSERT_GE(all.size(), last);
    int keyframes = 0;
    for (uint64_t i = first; i < last; ++i) {
        keyframes += starts_with_sps(all[i]) ? 1 : 0;
    }
    // One to spare at each end of the count.
    EXPECT_LE(keyframes, flood_frames / 15 + 2) << keyframes << " keyframes in " << flood_frames
                                                << " input frames, " << asked << " requests";

    // The channel the flood ran on has the maximum the quality gives.
    const std::vector<std::string> settings = encoder_settings(stream);
    ASSERT_FALSE(settings.empty());
    EXPECT_NE(settings.back().find(" vbv_maxrate=200 "), std::string::npos) << settings.back();
    // Bytes per input frame, with and without the flood.
    ASSERT_GT(quiet_bytes, 0u);
    const double quiet = (double)quiet_bytes / (double)(quiet_to - quiet_from);
    const double flooded = (double)window_bytes / (double)(window_to - window_from);
    EXPECT_LE(flooded, 1.5 * quiet)
        << flooded << " bytes a frame flooded, " << quiet << " without requests; " << asked
        << " requests, " << keyframes << " keyframes; flood from input frame " << flood_from
        << ", window " << window_from << ".." << window_to << "; large packets:" << trace;

    const DecodeReport report = decode_report(stream);
    EXPECT_EQ(report.reference_gaps, 0);
    EXPECT_EQ(report.errors, "");
    EXPECT_GE(report.sizes.size(), (size_t)last);
}

INSTANTIATE_TEST_SUITE_P(Requests, KeyframeFlood,
                         ::testing::Values(FloodCase{"OnePerPacket", true},
                                           FloodCase{"BackToBack", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Requests spaced a little over 2 s apart, each of which, on its own,
// would look like a first viewer's: after the first keyframe or two (one
// that what the stream saved pays for, one on credit), they wait for the
// budget like any flood, so their keyframes cost at most a quarter of what
// the stream sends on its own, and those two. Six requests 2.2 s apart on
// the still desktop at the lowest quality, whose keyframe weighs about
// 1.5 s of its stream: were each one carried out, the keyframes would cost
// over half the stream's own bytes.
TEST(KeyframeRequests, ThoseEveryTwoSecondsArePaidForAsAFlood) {
    constexpr int kRequests = 6;
    constexpr long long kSpacingFrames = 132;  // 2.2 s of input
    InputFrames input_frames;
    std::atomic<bool> asking{false};
    std::atomic<int> keyframes{0};
    std::atomic<uint64_t> keyframe_bytes{0}, own_bytes{0}, largest_keyframe{0};
    std::mutex trace_mutex;
    std::string trace;  // the input frame and size of each keyframe
    Board board;
    board.peer().on_video_data([&](uint64_t, const char *data, size_t len, bool) {
        if (!asking) {
            return;
        }
        if (!starts_with_sps(std::string(data, std::min<size_t>(len, 8)))) {
            own_bytes += len;
        } else {
            ++keyframes;
            keyframe_bytes += len;
            largest_keyframe = std::max<uint64_t>(largest_keyframe, len);
            std::lock_guard<std::mutex> lock(trace_mutex);
            trace += " " + std::to_string(input_frames()) + ":" + std::to_string(len);
        }
    });
    board.start();
    show_still_desktop_on_request(board);
    if (HasFatalFailure()) {
        return;
    }
    // The stream a while without requests: the budget saves.
    ASSERT_TRUE(board.wait_packets(board.peer().video_stats().packets + 240));

    ASSERT_TRUE(input_frames.start(board));
    asking = true;
    const long long first_asked = input_frames();
    for (int i = 1; i <= kRequests; ++i) {
        const long long asked_at = input_frames();
        const std::string request =
            R"({"action": "request_keyframe", "seq": )" + std::to_string(i) + "}";
        auto reply = board.peer().request(request, i, 15000);
        ASSERT_TRUE(reply);
        ASSERT_EQ(*reply, R"({"seq": )" + std::to_string(i) + "}");
        ASSERT_TRUE(wait_until([&] { return input_frames() >= asked_at + kSpacingFrames; },
                               30000 * time_scale()));
    }
    asking = false;
    input_frames.stop();
    EXPECT_GE(keyframes, 1) << "the first request was not carried out";
    EXPECT_LE(keyframe_bytes, own_bytes / 4 + 2 * largest_keyframe)
        << keyframes << " keyframes for " << kRequests << " requests, " << own_bytes
        << " bytes of the stream's own; from input frame " << first_asked
        << ", keyframes at input frame:bytes" << trace;
    ASSERT_EQ(board.stop(SIGTERM), 0);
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

// With few descriptors to spare the process streams, or says why it cannot,
// and never spins. Each row's limit has one outcome that it must give: too
// few to set the video system up, start-up fails with its reason; enough to
// start but not for a capture cycle (its device, buffers and encoder), the
// process stays up, the device manager sees the failures grow, and it waits
// more than it works; enough, it streams. (On this board's simulator a
// start needs 21 descriptors and a cycle 27; each row keeps a margin from
// those edges.)
enum class Outcome { StartUpFails, CyclesFail, Streams };

struct LimitCase {
    const char *name;
    std::vector<std::string> wrapper;
    Outcome outcome;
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

TEST_P(ResourceLimit, GivesItsOutcomeWithoutSpinning) {
    // Only this tree's own product, natively: sanitizer runtimes take their
    // own descriptors and reserve a vast address space, and so does the
    // processor emulator.
    const char *other_bin = std::getenv("TAVRIN_TEST_BIN_DIR");
    if ((other_bin != nullptr && *other_bin != '\0') || time_scale() > 1) {
        GTEST_SKIP() << "limits are tried on the native product of this tree only";
    }
    const LimitCase &c = GetParam();
    BoardOptions options;
    options.wrapper = c.wrapper;
    Board board(options);
    const auto started = std::chrono::steady_clock::now();
    board.start();
    int seq = 0;
    auto failures = [&] {
        ++seq;
        auto reply = board.peer().request(
            R"({"action": "get_video_stats", "seq": )" + std::to_string(seq) + "}", seq, 15000);
        return reply ? json_number(*reply, "failures") : -1;
    };
    auto packets = [&] { return board.peer().video_stats().packets; };
    auto output = [&] { return board.proc().out() + board.proc().err(); };

    if (c.outcome == Outcome::StartUpFails) {
        // The device manager sees the process end with an error, and the
        // log says why.
        const std::optional<int> status = board.proc().wait(20000);
        ASSERT_TRUE(status.has_value()) << "still running\n" << output();
        EXPECT_EQ(*status, 255) << output();
        EXPECT_EQ(board.proc().count_out("Error initializing video"), 1) << output();
        EXPECT_NE(output().find("Too many open files"), std::string::npos) << output();
        return;
    }
    if (c.outcome == Outcome::Streams) {
        ASSERT_TRUE(board.wait_packets(30)) << output();
        EXPECT_EQ(failures(), 0) << output();
        EXPECT_EQ(board.stop(SIGTERM), 0);
        return;
    }
    // Capture cycles fail: the process stays up, the device manager sees the
    // failures grow, a few at a time, and meanwhile the process waits more
    // than it works.
    ASSERT_TRUE(wait_until([&] { return failures() >= 3 || !board.proc().running(); }, 30000))
        << output();
    ASSERT_TRUE(board.proc().running()) << output();
    EXPECT_NE(board.proc().out().find("capture cycle failed ("), std::string::npos) << output();
    EXPECT_NE(output().find("Too many open files"), std::string::npos) << output();
    const long long from = failures();
    const auto start = std::chrono::steady_clock::now();
    const long long ticks = cpu_ticks(board.proc().pid());
    // Over a second at least: a spinning retry grows the count at once,
    // and the processor time is read in ticks of 10 ms.
    const auto at_least = start + std::chrono::seconds(1);
    ASSERT_TRUE(wait_until(
        [&] { return failures() >= from + 2 && std::chrono::steady_clock::now() >= at_least; },
        30000))
        << output();
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu_s =
        (double)(cpu_ticks(board.proc().pid()) - ticks) / (double)sysconf(_SC_CLK_TCK);
    EXPECT_LT(cpu_s, 0.5 * wall_s) << cpu_s << " s of CPU in " << wall_s << " s";
    // However busy the machine: no more failures than the back-off lets
    // attempts come (each attempt counts its failed call and its cycle).
    const long long counted = failures();
    const double since_start =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LE(counted, 2 * attempts_within(since_start))
        << counted << " failures in " << since_start << " s\n"
        << output();
    EXPECT_EQ(packets(), 0u);
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ResourceLimit,
    ::testing::Values(
        LimitCase{
            "too_few_descriptors_to_start", {"prlimit", "--nofile=16"}, Outcome::StartUpFails},
        LimitCase{
            "too_few_descriptors_to_capture", {"prlimit", "--nofile=24"}, Outcome::CyclesFail},
        LimitCase{"enough_descriptors", {"prlimit", "--nofile=64"}, Outcome::Streams}),
    [](const auto &info) { return std::string(info.param.name); });

// A process stopped for longer than the watchdog's 3 s (SIGSTOP, a machine
// starved) does not take its healthy encoder for a stalled one.
TEST(VideoLimits, ProcessPausedAsAWholeIsNotAStalledEncoder) {
    Board board;
    board.start();
    auto packets = [&] { return board.peer().video_stats().packets; };
    ASSERT_TRUE(board.wait_packets(30));
    board.proc().signal(SIGSTOP);
    // The pause itself is what is tested: 3.5 s, longer than the watchdog's
    // interval.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
    wait_until([&] { return std::chrono::steady_clock::now() >= until; }, 10000);
    board.proc().signal(SIGCONT);
    // Two seconds of frames after the pause: a watchdog that took the pause
    // for a stall restarts the cycle at the first of them.
    const uint64_t resumed = packets();
    ASSERT_TRUE(board.wait_packets(resumed + 120));
    EXPECT_EQ(board.proc().out().find("encoder gave no packet for 3 s"), std::string::npos)
        << board.proc().out();
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

}  // namespace
