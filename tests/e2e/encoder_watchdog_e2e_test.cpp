// An encoder that takes frames and gives no packet: the capture cycle is
// restarted after 3 s of silence, and the third such restart within a minute
// re-initialises the media system, after which packets flow again.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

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

// Writes the media library's fault rules, which it takes up at its next
// call (replaced whole, so no reader sees half a file).
void write_faults(const std::string &path, const std::string &rules) {
    const std::string tmp = path + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(rules.c_str(), f);
    std::fclose(f);
    ASSERT_EQ(std::rename(tmp.c_str(), path.c_str()), 0);
}

// The re-initialisation itself failing (the media system or the pool will
// not come up): it is retried, with back-off and counted as failures, until
// it works, and the stream comes back; meanwhile no cycle runs on a pool
// that is not there.
class MediaReinit : public ::testing::TestWithParam<const char *> {};

TEST_P(MediaReinit, FailingReinitialisationIsRetriedUntilItWorks) {
    BoardOptions options;
    Board board(options);
    const std::string faults = board.root() + "/rockit_faults";
    write_faults(faults, "");
    board.add_env("ROCKIT_FAULTS_FILE=" + faults);
    board.start();
    ASSERT_TRUE(board.wait_packets(10));
    auto failures = [&] {
        auto reply = board.peer().request(R"({"action": "get_video_stats", "seq": 7})", 7, 30000);
        return reply ? json_number(*reply, "failures") : -1;
    };
    const long long before = failures();
    // The encoder stalls from now on, and the media system's re-initialisation
    // fails where the row says, until the rules are cleared.
    write_faults(faults, std::string("encoder_stall=0*-1,") + GetParam() + "=0xA0018009*-1");
    ASSERT_TRUE(board.proc().wait_out(
        "encoder stalled 3 times within a minute, re-initialising the media system\n", 90000))
        << board.proc().out();
    const long long at_reinit = failures();
    ASSERT_TRUE(board.wait_for([&] { return failures() >= at_reinit + 3; }));
    EXPECT_GE(at_reinit, before + 3);  // the stalls
    const uint64_t cleared = board.peer().video_stats().packets;
    write_faults(faults, "");
    EXPECT_TRUE(board.wait_packets(cleared + 30))
        << "no packet once the media system could come back\n"
        << board.proc().out();
    EXPECT_EQ(board.proc().count_out("media system re-initialised\n"), 1);
    // No capture cycle was set up on a missing pool meanwhile.
    EXPECT_EQ(board.proc().err().find("get mb blk failed!"), std::string::npos);
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

// The kernel's dma-buf heap refusing the pool's blocks when the media
// system comes back: the pool's creation fails, and is retried with
// back-off (counted as failures) until the heap gives blocks again; no
// cycle runs meanwhile. The media system is first held down (its own
// initialisation failing) so that the heap's fault is in place before the
// pool is asked for.
TEST(MediaReinitHeap, PoolWhoseHeapFailsIsRetriedUntilItGivesBlocks) {
    BoardOptions options;
    Board board(options);
    const std::string faults = board.root() + "/rockit_faults";
    write_faults(faults, "");
    board.add_env("ROCKIT_FAULTS_FILE=" + faults);
    board.start();
    ASSERT_TRUE(board.wait_packets(10));
    write_faults(faults, "encoder_stall=0*-1,RK_MPI_SYS_Init=0xA0018009*-1");
    ASSERT_TRUE(board.proc().wait_out(
        "encoder stalled 3 times within a minute, re-initialising the media system\n", 90000))
        << board.proc().out();
    ASSERT_EQ(board.sim("fail", {"DMA_HEAP_IOCTL_ALLOC", "ENOMEM", "-1"}).status, 0);
    const long long injected = board.sim_counter("faults_injected");
    write_faults(faults, "");
    // The pool's blocks are asked for, and refused, again and again.
    ASSERT_TRUE(board.wait_for([&] {
        return board.sim_counter("faults_injected") >= injected + 3;
    })) << board.proc().out()
        << board.proc().err();
    EXPECT_NE(board.proc().err().find("cannot allocate a block of"), std::string::npos)
        << board.proc().err();
    EXPECT_NE(
        board.proc().out().find("re-initialising the media system failed (media system or pool)"),
        std::string::npos)
        << board.proc().out();
    const uint64_t cleared = board.peer().video_stats().packets;
    ASSERT_EQ(board.sim("fail", {"DMA_HEAP_IOCTL_ALLOC", "ENOMEM", "0"}).status, 0);
    EXPECT_TRUE(board.wait_packets(cleared + 30)) << "no packet once the heap gave blocks again\n"
                                                  << board.proc().out();
    EXPECT_EQ(board.proc().count_out("media system re-initialised\n"), 1);
    EXPECT_EQ(board.proc().err().find("get mb blk failed!"), std::string::npos);
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, MediaReinit,
                         ::testing::Values("RK_MPI_SYS_Init", "RK_MPI_MB_CreatePool"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param + std::strlen("RK_MPI_"));
                         });

}  // namespace
