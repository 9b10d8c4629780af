// A device manager that stalls, falls behind, dies or races the stop: the
// process never waits on it without bound, never streams after its stop has
// begun, and does not outlive it.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>

#include "board.h"
#include "video_support.h"

namespace {

uint64_t packets(Board &board) {
    return board.peer().video_stats().packets;
}

bool wait_count(Board &board, const std::string &line, int count) {
    return board.wait_for([&] { return board.proc().count_out(line) >= count; });
}

// The device manager stops reading the control socket: replies pile up until
// the socket is full. Input changes are still followed, and the stop
// completes (the old writer blocked holding the lock the stop needs).
TEST(DeviceManager, ControlReaderThatStallsHoldsUpNothing) {
    Board board(still_picture());
    board.start();
    ASSERT_TRUE(board.event());
    ASSERT_TRUE(board.wait_packets(5));

    // Far more replies than the socket holds; none is read.
    const std::string request = R"({"action": "get_edid", "seq": 1})";
    for (int sent = 0; sent < 1000; sent++) {
        if (!board.peer().send_within(request, 2000)) {
            break;
        }
    }
    const std::string restart = "restarting on going video streaming\n";
    int restarts = board.proc().count_out(restart);
    ASSERT_EQ(board.sim("signal", {"800x600p60"}).status, 0);
    EXPECT_TRUE(wait_count(board, restart, restarts + 1)) << "the input change was not followed";

    EXPECT_EQ(board.stop(SIGTERM), 0) << board.proc().out();
    EXPECT_NE(board.proc().out().find("replies and events dropped, the device manager was not "
                                      "reading\n"),
              std::string::npos);
}

// The device manager falls behind on the video socket (a small send buffer
// makes that quick): packets are dropped, the stream resumes on an IDR
// picture once it catches up, and what it received decodes without a
// missing reference. The stop completes while it is still behind.
TEST(DeviceManager, SlowVideoReaderLosesPacketsNotTheStream) {
    BoardOptions options;
    options.env.push_back("TAVRIN_SIM_WMEM_MAX=32768");
    Board board(options);
    std::string recording = board.root() + "/stream.h264";
    board.peer().start_video_recording(recording);
    board.start();
    ASSERT_TRUE(board.wait_packets(30));

    const std::string dropping = "video socket full: dropping packets";
    const std::string resumed = "resumed on a keyframe after ";
    for (int burst = 1; burst <= 2; burst++) {
        board.peer().pause_video(true);
        ASSERT_TRUE(wait_count(board, dropping, burst)) << "burst " << burst << " never began";
        board.peer().pause_video(false);
        ASSERT_TRUE(wait_count(board, resumed, burst)) << "burst " << burst << " never ended";
        uint64_t now = packets(board);
        ASSERT_TRUE(board.wait_packets(now + 30));
    }
    board.peer().pause_video(true);
    ASSERT_TRUE(wait_count(board, dropping, 3));
    EXPECT_EQ(board.stop(SIGTERM), 0);
    board.peer().close_video();

    DecodeReport report = decode_report(recording);
    EXPECT_EQ(report.reference_gaps, 0);
    EXPECT_EQ(report.errors, "");
    EXPECT_GT(report.sizes.size(), 60u);
}

// Sequenced-packet sockets report a vanished peer with EPIPE and raise no
// signal; the process ends all the same, as the broken-pipe signal would.
TEST(DeviceManager, ProcessEndsWithItsVideoReader) {
    Board board(still_picture());
    board.start();
    ASSERT_TRUE(board.wait_packets(10));
    board.peer().close_video();
    auto status = board.proc().wait(20000);
    ASSERT_TRUE(status) << "the process outlived its device manager";
    EXPECT_EQ(*status, 128 + SIGPIPE);
}

// Requests still queued and a source change in flight when the stop begins:
// nothing sets up capture or starts streaming after the pool is gone.
TEST(DeviceManager, NothingStreamsOnceTheStopHasBegun) {
    Board board(still_picture());
    board.start();
    ASSERT_TRUE(board.wait_packets(5));
    for (int i = 0; i < 60; i++) {
        const char *action = i % 2 ? "start_video" : "stop_video";
        std::string request =
            std::string(R"({"action": ")") + action + R"(", "seq": )" + std::to_string(i) + "}";
        ASSERT_TRUE(board.peer().send(request));
    }
    board.sim("signal", {"800x600p60"});
    EXPECT_EQ(board.stop(SIGTERM), 0);

    std::string out = board.proc().out();
    size_t destroyed = out.find("Destroyed memory pool\n");
    ASSERT_NE(destroyed, std::string::npos) << out;
    std::string after = out.substr(destroyed);
    for (const char *line : {"Opened video capture device", "video streaming already started",
                             "restarting on going video streaming", "VIDIOC_REQBUFS"}) {
        EXPECT_EQ(after.find(line), std::string::npos) << line << " after the pool was destroyed";
    }
    EXPECT_EQ(board.proc().err().find("get mb blk failed!"), std::string::npos);
}

// The stop begins while replies and input-state events are being written
// and requests are still queued. The control descriptor is read under the
// lock that orders its close with those writes; an unlocked read of it is
// a data race, which is what the ThreadSanitizer stage catches here.
TEST(DeviceManager, StopWhileRepliesAndEventsAreWrittenRacesNothing) {
    Board board(still_picture());
    board.start();
    ASSERT_TRUE(board.event());

    std::atomic<int> replies{0};
    std::thread stopper([&] {
        const char *modes[] = {"800x600p60", "1280x720p60"};
        for (int i = 0; i < 4 && wait_progress([&] { return replies >= 100 * (i + 1); },
                                               [&] { return replies.load(); }, 20000);
             i++) {
            board.sim("signal", {modes[i % 2]});
        }
        board.proc().signal(SIGTERM);
    });
    // Batches of requests the product answers while the stop comes: fewer
    // than the socket holds, and every reply is read.
    const std::string request = R"({"action": "get_edid", "seq": 1})";
    bool open = true;
    while (open) {
        for (int i = 0; i < 20 && open; i++) {
            open = board.peer().send_within(request, 2000);
        }
        for (int i = 0; i < 20 && open; i++) {
            auto packet = board.peer().recv(2000);
            open = packet.has_value();
            replies += open;
        }
    }
    stopper.join();
    auto status = board.proc().wait(20000);
    ASSERT_TRUE(status) << "the process did not end";
    EXPECT_EQ(*status, 0) << board.proc().err();
}

}  // namespace
