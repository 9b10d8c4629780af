// The video_input_state event, byte-exact, for each state of the input.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <signal.h>

#include "board.h"

namespace {

const char kReady1080p60[] =
    R"({"event": "video_input_state", "data": {"ready": true, "error": null, "width": 1920, "height":1080, "frame_per_second": 60.000000}})";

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
    BoardOptions options;
    options.signal = c.mode;
    Board board(options);
    board.start();
    auto event = board.peer().wait_event(10000);
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, c.event);
    EXPECT_TRUE(board.proc().wait_out(c.line, 5000)) << board.proc().out();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, InputState,
    ::testing::Values(StateCase{"1920x1080p60", kReady1080p60, "Frames per second: 60.00 fps\n"},
                      StateCase{"none", not_ready("no_signal"), "HDMI status: no signal\n"},
                      StateCase{"nolock", not_ready("no_lock"), "HDMI status: no lock\n"},
                      StateCase{"range", not_ready("out_of_range"), "HDMI status: out of range\n"}),
    [](const auto &info) {
        std::string s = info.param.mode;
        return s == "1920x1080p60" ? std::string("ready") : s;
    });

TEST(InputStateChanges, EveryQueryIsReportedEvenWhenNothingChanged) {
    BoardOptions options;
    options.signal = "none";
    Board board(options);
    board.start();
    ASSERT_EQ(board.peer().wait_event(10000), not_ready("no_signal"));
    board.sim("event");
    board.sim("event");
    EXPECT_EQ(board.peer().wait_event(10000), not_ready("no_signal"));
    EXPECT_EQ(board.peer().wait_event(10000), not_ready("no_signal"));

    board.sim("signal", {"1280x720p60"});
    auto event = board.peer().wait_event(10000);
    ASSERT_TRUE(event);
    EXPECT_EQ(
        *event,
        R"({"event": "video_input_state", "data": {"ready": true, "error": null, "width": 1280, "height":720, "frame_per_second": 60.000000}})");
    EXPECT_TRUE(board.proc().wait_out("Active width: 1280\nActive height: 720\n", 5000));
}

TEST(InputStateChanges, UnlistedQueryFailureIsRetriedEverySecondWithoutEvents) {
    BoardOptions options;
    options.signal = "1920x1080p60";
    Board board(options);
    ASSERT_EQ(board.sim("fail", {"VIDIOC_QUERY_DV_TIMINGS", "EIO", "3"}).status, 0);
    board.start();
    // Three failures a second apart, then the good timings.
    auto event = board.peer().wait_event(15000);
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, kReady1080p60);
    EXPECT_EQ(board.proc().count_out("Active width"), 1);
    std::string err = board.proc().err();
    int failures = 0;
    for (size_t p = err.find("error VIDIOC_QUERY_DV_TIMINGS: "); p != std::string::npos;
         p = err.find("error VIDIOC_QUERY_DV_TIMINGS: ", p + 1)) {
        failures++;
    }
    EXPECT_EQ(failures, 3) << err;
}

TEST(InputStateChanges, EventOfTheWrongTypeOrDequeueFailure) {
    BoardOptions options;
    options.signal = "1920x1080p60";
    Board board(options);
    board.start();
    ASSERT_TRUE(board.peer().wait_event(10000));
    ASSERT_EQ(board.sim("fail", {"VIDIOC_DQEVENT", "EIO"}).status, 0);
    board.sim("event");
    // The failure hits the next dequeue to begin: at once if the thread was
    // not waiting yet when the fault was armed, else the one after the
    // event's query and report.
    EXPECT_TRUE(board.proc().wait_err("failed to VIDIOC_DQEVENT: ", 10000));
    while (board.peer().wait_event(200)) {
    }
    // The detection thread has ended: later source changes are not reported.
    board.sim("signal", {"1280x720p60"});
    EXPECT_FALSE(board.peer().wait_event(1500).has_value());
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

}  // namespace
