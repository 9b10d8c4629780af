// The video_input_state event, byte-exact, for each state of the input.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <signal.h>

#include "board.h"

namespace {

const char kReady720p60[] =
    R"({"event": "video_input_state", "data": {"ready": true, "error": null, "width": 1280, "height":720, "frame_per_second": 60.000000}})";

std::string not_ready(const char *error) {
    return std::string(R"({"event": "video_input_state", "data": {"ready": false, "error": ")") +
           error + R"(", "width": 0, "height":0, "frame_per_second": 0.000000}})";
}

struct StateCase {
    const char *mode;
    std::string event;
    const char *line;
};

void PrintTo(const StateCase &c, std::ostream *os) {
    *os << c.mode;
}

class InputState : public ::testing::TestWithParam<StateCase> {};

TEST_P(InputState, StartUpReportsTheInput) {
    const StateCase &c = GetParam();
    Board board(still_picture(c.mode));
    board.start();
    auto event = board.event();
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, c.event);
    EXPECT_TRUE(board.proc().wait_out(c.line, 5000)) << board.proc().out();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, InputState,
    ::testing::Values(StateCase{"1280x720p60", kReady720p60, "Frames per second: 60.00 fps\n"},
                      StateCase{"none", not_ready("no_signal"), "HDMI status: no signal\n"},
                      StateCase{"nolock", not_ready("no_lock"), "HDMI status: no lock\n"},
                      StateCase{"range", not_ready("out_of_range"), "HDMI status: out of range\n"}),
    [](const auto &info) {
        std::string s = info.param.mode;
        return s == "1280x720p60" ? std::string("ready") : s;
    });

TEST(InputStateChanges, EveryQueryIsReportedEvenWhenNothingChanged) {
    Board board(still_picture("none"));
    board.start();
    ASSERT_EQ(board.event(), not_ready("no_signal"));
    board.sim("event");
    board.sim("event");
    EXPECT_EQ(board.event(), not_ready("no_signal"));
    EXPECT_EQ(board.event(), not_ready("no_signal"));

    board.sim("signal", {"1280x720p60"});
    auto event = board.event();
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, kReady720p60);
    // Each line whole; another thread's may come between them.
    EXPECT_TRUE(board.proc().wait_out("Active width: 1280\n", 5000));
    EXPECT_TRUE(board.proc().wait_out("Active height: 720\n", 5000));
}

long long failures(Board &board) {
    auto reply = board.request(R"({"action": "get_video_stats", "seq": 1})", 1);
    return reply ? json_number(*reply, "failures") : -1;
}

// A query failing for no reason the receiver names is asked again without
// waiting for an event, after a pause of a second, then of two: each failure
// is counted for the device manager and told once per pause, with the run's
// count. Nothing is reported until good timings come.
TEST(InputStateChanges, UnlistedQueryFailureIsRetriedWithBackOffWithoutEvents) {
    Board board(still_picture("1280x720p60"));
    ASSERT_EQ(board.sim("fail", {"VIDIOC_QUERY_DV_TIMINGS", "EIO", "2"}).status, 0);
    board.start();
    auto event = board.event();
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, kReady720p60);
    EXPECT_EQ(board.proc().count_out("Active width"), 1);
    const std::string line = "signal detection failed (VIDIOC_QUERY_DV_TIMINGS), ";
    EXPECT_EQ(board.proc().count_out(line), 2) << board.proc().out();
    for (const char *told : {"1 failures in a row, next attempt in 1000 ms\n",
                             "2 failures in a row, next attempt in 2000 ms\n"}) {
        EXPECT_EQ(board.proc().count_out(line + told), 1) << told << board.proc().out();
    }
    std::string err = board.proc().err();
    int told = 0;
    for (size_t p = err.find("error VIDIOC_QUERY_DV_TIMINGS: "); p != std::string::npos;
         p = err.find("error VIDIOC_QUERY_DV_TIMINGS: ", p + 1)) {
        told++;
    }
    EXPECT_EQ(told, 2) << err;
    EXPECT_GE(failures(board), 2);
}

// Its pause does not hold up a stop: SIGTERM ends the process within 2 s.
TEST(InputStateChanges, StopWhileTheQueryKeepsFailing) {
    Board board(still_picture());
    ASSERT_EQ(board.sim("fail", {"VIDIOC_QUERY_DV_TIMINGS", "EIO", "-1"}).status, 0);
    board.start();
    ASSERT_TRUE(board.proc().wait_out(
        "signal detection failed (VIDIOC_QUERY_DV_TIMINGS), 2 failures in a row", 20000))
        << board.proc().out();
    board.proc().signal(SIGTERM);
    const auto status = board.proc().wait(2000 * time_scale());
    ASSERT_TRUE(status.has_value()) << "still running 2 s after SIGTERM";
    EXPECT_EQ(*status, 0);
}

// A subscription to the receiver's events that fails is retried with the
// usual back-off, and its failures are counted for the device manager.
TEST(InputStateChanges, FailedSubscriptionIsRetriedAndCounted) {
    Board board(still_picture());
    ASSERT_EQ(board.sim("fail", {"VIDIOC_SUBSCRIBE_EVENT", "EIO", "3"}).status, 0);
    board.start();
    ASSERT_TRUE(board.event());
    EXPECT_TRUE(board.proc().wait_out(
        "signal detection failed (VIDIOC_SUBSCRIBE_EVENT), 3 failures in a row, next attempt in "
        "400 ms\n",
        5000))
        << board.proc().out();
    EXPECT_GE(failures(board), 3);
    // Subscribed: a source change is followed.
    ASSERT_EQ(board.sim("signal", {"800x600p60"}).status, 0);
    std::optional<std::string> event;
    do {
        event = board.event();
    } while (event && event->find(R"("width": 800)") == std::string::npos);
    EXPECT_TRUE(event) << "the change was not reported";
}

// A failed event wait is retried, not final: later input changes are still
// followed and reported.
TEST(InputStateChanges, DequeueFailureDoesNotEndDetection) {
    Board board(still_picture("800x600p60"));
    board.start();
    ASSERT_TRUE(board.event());
    ASSERT_EQ(board.sim("fail", {"VIDIOC_DQEVENT", "EIO"}).status, 0);
    board.sim("event");
    // The failure hits the next dequeue to begin: at once if the thread was
    // not waiting yet when the fault was armed, else the one after the
    // event's query and report.
    ASSERT_TRUE(board.proc().wait_err("failed to VIDIOC_DQEVENT: ", 10000));
    board.sim("signal", {"1280x720p60"});
    std::optional<std::string> event;
    do {
        event = board.event();
    } while (event && event->find(R"("width": 1280, "height":720)") == std::string::npos);
    EXPECT_TRUE(event) << "the change after the failure was not reported";
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

// The device manager stops reading until the control socket is full: input
// changes meanwhile find no room and their events are dropped. Once it reads
// again, the newest state goes out without another change.
TEST(InputStateChanges, TheNewestStateGoesOutOnceTheChannelHasRoomAgain) {
    Board board(still_picture("640x480p60"));
    // The encoder settings x264 writes into the first picture of every
    // encoder (their bit rate tells the picture size).
    std::mutex mutex;
    std::string encoders;
    board.peer().on_video_data([&](uint64_t, const char *data, size_t len, bool) {
        const std::string_view bytes(data, len);
        const size_t at = bytes.find("x264 - core");
        if (at != std::string_view::npos) {
            std::lock_guard<std::mutex> lock(mutex);
            encoders.append(bytes.substr(at, bytes.find('\0', at) - at)).append("\n");
        }
    });
    auto encoder_started = [&](const std::string &setting) {
        std::lock_guard<std::mutex> lock(mutex);
        return encoders.find(setting) != std::string::npos;
    };
    board.start();
    ASSERT_TRUE(board.event());

    // Far more replies than the socket holds, none read; the last request
    // prints a line once the product has handled every one before it.
    const std::string request = R"({"action": "get_edid", "seq": 1})";
    for (int sent = 0; sent < 1000; sent++) {
        ASSERT_TRUE(board.peer().send_within(request, 5000));
    }
    ASSERT_TRUE(board.peer().send(R"({"action": "lv_flood_end", "seq": 2})"));
    ASSERT_TRUE(board.proc().wait_out("method lv_flood_end\n", 20000));

    // An encoder at each input's size (its bit rate at quality 1) shows the
    // detection took the input up; its report follows at once, to a socket
    // still full.
    const struct {
        const char *signal;
        const char *bitrate;
    } changes[] = {{"800x600p60", " bitrate=462 "}, {"1280x720p60", " bitrate=888 "}};
    for (const auto &change : changes) {
        ASSERT_EQ(board.sim("signal", {change.signal}).status, 0);
        ASSERT_TRUE(board.wait_for([&] { return encoder_started(change.bitrate); }))
            << board.proc().out();
    }

    std::optional<std::string> event;
    do {
        event = board.event();
    } while (event && event->find(R"("width": 1280)") == std::string::npos);
    ASSERT_TRUE(event) << "the newest state never came";
    // A reply after it: nothing older came after the newest.
    ASSERT_TRUE(board.request(R"({"action": "stop_video", "seq": 3})", 3));
    std::string last;
    for (const std::string &packet : board.peer().events()) {
        if (is_event(packet)) {
            last = packet;
        }
    }
    EXPECT_NE(last.find(R"("width": 1280, "height":720)"), std::string::npos) << last;
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

}  // namespace
