// An encoder that takes frames and gives no packet: the capture cycle is
// restarted after 3 s of silence, and the third such restart within a minute
// re-initialises the media system, after which packets flow again.
#include <gtest/gtest.h>
#include <signal.h>

#include "board.h"

namespace {

TEST(EncoderWatchdog, StalledEncoderRestartsTheCycleThenTheMediaSystem) {
    BoardOptions options = still_picture();
    // After 60 frames the encoder swallows every frame; re-initialising the
    // media library starts its count again.
    options.env.push_back("ROCKIT_FAULTS=encoder_stall@60=0*-1");
    Board board(options);
    board.start();
    const std::string restart =
        "encoder gave no packet for 3 s while taking frames, restarting the capture cycle\n";
    const std::string reinit =
        "encoder stalled 3 times within a minute, re-initialising the media system\n";
    ASSERT_TRUE(board.wait_for([&] { return board.proc().count_out(restart) >= 3; }))
        << board.proc().out();
    ASSERT_TRUE(board.proc().wait_out(reinit, 10000));
    EXPECT_EQ(board.proc().count_out(reinit), 1);
    uint64_t before = board.peer().video_stats().packets;
    EXPECT_TRUE(board.wait_packets(before + 30)) << "no packet after the media system came back";
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

}  // namespace
