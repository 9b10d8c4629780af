/*
 * Tests the simulated board's shared state and its lookup tables. The ioctl table is checked to
 * resolve request numbers and names, including requests whose number carries a length or axis, and
 * aliases that share one entry. Errno parsing is checked to accept exact names and positive
 * numbers. Every Board opened on the fixture's temporary root sees one shared state: signal,
 * posted events, kernel log, generation counter and injected faults. Each test opens its boards
 * through the fixture, so each starts from a freshly created root with the default signal and boot
 * log.
 */
#include "board_state.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "ioctl_table.h"
#include "sim_test_support.h"
#include "timings.h"

namespace tavrin_sim {
namespace {

// Request numbers that encode an argument in their bits, such as a buffer length of 64 or the
// ABS_Y axis, still find their generic entry. An unknown number or name gives -1, and the
// subdevice and plain spellings of a request resolve to the same index.
TEST(IoctlTable, FindsRequestsAndNames) {
    EXPECT_STREQ(kIoctls[ioctl_index(VIDIOC_QUERY_DV_TIMINGS)].name, "VIDIOC_QUERY_DV_TIMINGS");
    EXPECT_STREQ(kIoctls[ioctl_index(VIDIOC_SUBDEV_G_EDID)].name, "VIDIOC_SUBDEV_G_EDID");
    EXPECT_STREQ(kIoctls[ioctl_index(EVIOCGNAME(64))].name, "EVIOCGNAME");
    EXPECT_STREQ(kIoctls[ioctl_index(EVIOCGABS(ABS_Y))].name, "EVIOCGABS");
    EXPECT_STREQ(kIoctls[ioctl_index(EVIOCGBIT(EV_ABS, 8))].name, "EVIOCGBIT");
    EXPECT_EQ(ioctl_index(0x12345678ul), -1);
    EXPECT_EQ(ioctl_index("VIDIOC_SUBDEV_QUERY_DV_TIMINGS"),
              ioctl_index("VIDIOC_QUERY_DV_TIMINGS"));
    EXPECT_EQ(ioctl_index("VIDIOC_G_EDID"), ioctl_index("VIDIOC_SUBDEV_G_EDID"));
    EXPECT_EQ(ioctl_index("VIDIOC_NOPE"), -1);
}

// Only exact upper-case names and positive decimal numbers parse; empty text, zero, a negative
// number, lower case or trailing characters all give no value.
TEST(IoctlTable, ParsesErrnoNamesAndNumbers) {
    EXPECT_EQ(parse_errno("EIO"), EIO);
    EXPECT_EQ(parse_errno("ENOENT"), ENOENT);
    EXPECT_EQ(parse_errno("ENOLINK"), ENOLINK);
    EXPECT_EQ(parse_errno("5"), 5);
    for (const char *bad : {"", "EFOO", "0", "-5", "eio", "5x"}) {
        EXPECT_FALSE(parse_errno(bad).has_value()) << bad;
    }
}

class BoardStateTest : public testing::Test {
   protected:
    // Opens a Board on the fixture's root; when Board::open fails, the error text it filled in is
    // attached to the failed expectation.
    std::unique_ptr<Board> open() {
        std::string error;
        auto board = Board::open(root_.path(), &error);
        EXPECT_NE(board, nullptr) << error;
        return board;
    }
    // Temporary directory shared by every Board opened in one test; the board's files are created
    // under its .sim directory.
    sim_test::TempRoot root_;
};

TEST_F(BoardStateTest, StartsWithTheDefaultsAndBootLog) {
    auto board = open();
    EXPECT_EQ(signal_name(board->signal()), "1920x1080p60");
    EXPECT_EQ(board->state().edid.blocks, 2u);
    EXPECT_EQ(board->state().events_posted, 0u);
    EXPECT_NE(klog_read_recent(board->state().klog, 4096).find("Booting Linux"), std::string::npos);
    EXPECT_GT(board->uptime_ns(), 1'000'000'000u);
}

// Both boards are opened on one root, so a change made through a reaches b: the new signal, one
// posted event and the matching kernel log line.
TEST_F(BoardStateTest, TwoOpenersShareOneBoard) {
    auto a = open();
    auto b = open();
    a->set_signal(*parse_signal("1280x720p60"), true);
    EXPECT_EQ(signal_name(b->signal()), "1280x720p60");
    EXPECT_EQ(b->state().events_posted, 1u);
    EXPECT_NE(klog_read_recent(b->state().klog, 4096).find("new timings 1280x720p60"),
              std::string::npos);
}

TEST_F(BoardStateTest, SignalWithoutEventPostsNothing) {
    auto board = open();
    // The generation moves even when set_signal is told to post no event, so anything waiting on
    // the generation still sees the change.
    const std::uint32_t generation = board->generation();
    board->set_signal(*parse_signal("none"), false);
    EXPECT_EQ(board->state().events_posted, 0u);
    EXPECT_NE(board->generation(), generation) << "waiters still hear of the change";
}

// A count of 2 strikes twice and then clears; other names are never hit. A count of -1 strikes on
// every call, and setting a count of 0 clears the fault. faults_injected is 7 because it counts
// only strikes: 2 from VIDIOC_DQBUF plus 5 from klogctl.
TEST_F(BoardStateTest, FaultsCountDownAndClear) {
    auto board = open();
    ASSERT_TRUE(board->set_fault("VIDIOC_DQBUF", EIO, 2));
    EXPECT_EQ(board->take_fault("VIDIOC_QBUF"), 0);
    EXPECT_EQ(board->take_fault("VIDIOC_DQBUF"), EIO);
    EXPECT_EQ(board->take_fault("VIDIOC_DQBUF"), EIO);
    EXPECT_EQ(board->take_fault("VIDIOC_DQBUF"), 0);

    ASSERT_TRUE(board->set_fault("klogctl", EPERM, -1));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(board->take_fault("klogctl"), EPERM);
    ASSERT_TRUE(board->set_fault("klogctl", EPERM, 0));
    EXPECT_EQ(board->take_fault("klogctl"), 0);
    EXPECT_EQ(board->state().active_faults, 0);
    EXPECT_EQ(board->state().counters.faults_injected, 7u);
}

// The fourth argument skips that many calls first: 3 calls pass, the next 2 fail with EAGAIN, and
// after that the fault is spent. Only those 2 strikes are counted.
TEST_F(BoardStateTest, FaultsStrikeAfterTheCallsTheySkip) {
    auto board = open();
    ASSERT_TRUE(board->set_fault("pthread_create", EAGAIN, 2, 3));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(board->take_fault("pthread_create"), 0) << i;
    EXPECT_EQ(board->take_fault("pthread_create"), EAGAIN);
    EXPECT_EQ(board->take_fault("pthread_create"), EAGAIN);
    EXPECT_EQ(board->take_fault("pthread_create"), 0);
    EXPECT_EQ(board->state().counters.faults_injected, 2u);
}

// A second set_fault on the same name replaces both the errno and the count, so only one EBUSY
// comes back, not five ENOENT.
TEST_F(BoardStateTest, ResettingAFaultReplacesItsCountAndErrno) {
    auto board = open();
    ASSERT_TRUE(board->set_fault("open:/dev/video0", ENOENT, 5));
    ASSERT_TRUE(board->set_fault("open:/dev/video0", EBUSY, 1));
    EXPECT_EQ(board->take_fault("open:/dev/video0"), EBUSY);
    EXPECT_EQ(board->take_fault("open:/dev/video0"), 0);
}

// Opening creates the framebuffer file at its full size and the sysfs uevent for character device
// 81:7.
TEST_F(BoardStateTest, CreatesTheFilesDevicesNeed) {
    auto board = open();
    EXPECT_EQ(sim_test::read_file(root_.path() + "/.sim/fb").size(), kFbSize);
    EXPECT_EQ(sim_test::read_file(root_.path() + "/.sim/sys/dev/char/81:7/uevent"),
              "MAJOR=81\nMINOR=7\nDEVNAME=v4l-subdev2\n");
}

}  // namespace
}  // namespace tavrin_sim
