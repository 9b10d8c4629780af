// The HDMI receiver sub-device as a process on the board sees it.
#include <gtest/gtest.h>
#include <linux/v4l2-subdev.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/klog.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "device_test_support.h"
#include "edid.h"

namespace sim_test {
namespace {

constexpr const char *kSubdev = "/dev/v4l-subdev2";

Fd open_subdev(int flags = O_RDWR) {
    return Fd(::open(kSubdev, flags));
}

void subscribe(int fd) {
    v4l2_event_subscription sub{};
    sub.type = V4L2_EVENT_SOURCE_CHANGE;
    ASSERT_EQ(::ioctl(fd, VIDIOC_SUBSCRIBE_EVENT, &sub), 0) << std::strerror(errno);
}

short poll_events(int fd, short events, int timeout_ms) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, timeout_ms) > 0 ? p.revents : 0;
}

std::string kernel_log() {
    std::string buf(64 * 1024, '\0');
    const int n = klogctl(3, buf.data(), static_cast<int>(buf.size()));
    buf.resize(n > 0 ? n : 0);
    return buf;
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct TimingsCase {
    const char *mode;
    unsigned width, height;
    unsigned long long pixelclock;
};

void PrintTo(const TimingsCase &c, std::ostream *os) {
    *os << c.mode;
}

class QueryDvTimings : public testing::TestWithParam<TimingsCase> {};

TEST_P(QueryDvTimings, FollowsTheInputSetByTheTool) {
    const TimingsCase &c = GetParam();
    ASSERT_EQ(board_tool("signal", {c.mode}).status, 0);
    Fd fd = open_subdev();
    ASSERT_GE(fd.get(), 0) << std::strerror(errno);
    v4l2_dv_timings t{};
    ASSERT_EQ(::ioctl(fd.get(), VIDIOC_QUERY_DV_TIMINGS, &t), 0) << std::strerror(errno);
    EXPECT_EQ(t.type, V4L2_DV_BT_656_1120);
    EXPECT_EQ(t.bt.width, c.width);
    EXPECT_EQ(t.bt.height, c.height);
    EXPECT_EQ(t.bt.pixelclock, c.pixelclock);
}

INSTANTIATE_TEST_SUITE_P(Modes, QueryDvTimings,
                         testing::Values(TimingsCase{"640x480p60", 640, 480, 25175000},
                                         TimingsCase{"1280x720p60", 1280, 720, 74250000},
                                         TimingsCase{"1920x1080p60", 1920, 1080, 148500000},
                                         TimingsCase{"3840x2160p30", 3840, 2160, 297000000}),
                         [](const auto &info) {
                             return std::string("m") + std::to_string(info.index);
                         });

TEST(Subdev, QueryFailsWithTheReasonThereIsNoPicture) {
    Fd fd = open_subdev();
    const std::pair<const char *, int> cases[] = {
        {"none", ENOLINK}, {"nolock", ENOLCK}, {"range", ERANGE}};
    for (const auto &[mode, error] : cases) {
        ASSERT_EQ(board_tool("signal", {mode}).status, 0);
        v4l2_dv_timings t{};
        const IoResult r = io(fd.get(), VIDIOC_QUERY_DV_TIMINGS, &t);
        EXPECT_EQ(r.result, -1) << mode;
        EXPECT_EQ(r.error, error) << mode;
    }
}

TEST(Subdev, IsACharacterDeviceThatIsNotAVideoNode) {
    struct stat st {};
    ASSERT_EQ(::stat(kSubdev, &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(major(st.st_rdev), 81u);
    Fd fd = open_subdev();
    struct stat fst {};
    ASSERT_EQ(::fstat(fd.get(), &fst), 0);
    EXPECT_EQ(fst.st_rdev, st.st_rdev);
    v4l2_subdev_capability subcap{};
    EXPECT_EQ(::ioctl(fd.get(), VIDIOC_SUBDEV_QUERYCAP, &subcap), 0);
    v4l2_capability cap{};
    EXPECT_EQ(io(fd.get(), VIDIOC_QUERYCAP, &cap).error, ENOTTY);
}

TEST(SubdevEvents, NonBlockingDequeueWithoutEventFails) {
    Fd fd = open_subdev(O_RDWR | O_NONBLOCK);
    subscribe(fd.get());
    v4l2_event ev{};
    EXPECT_EQ(io(fd.get(), VIDIOC_DQEVENT, &ev).error, ENOENT);
}

TEST(SubdevEvents, BlockingDequeueWaitsForTheNextEvent) {
    Fd fd = open_subdev();
    subscribe(fd.get());
    auto waiter = std::async(std::launch::async, [&] {
        v4l2_event ev{};
        const IoResult r = io(fd.get(), VIDIOC_DQEVENT, &ev);
        return std::pair{r, ev};
    });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_EQ(board_tool("signal", {"1280x720p60"}).status, 0);
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [r, ev] = waiter.get();
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(ev.type, V4L2_EVENT_SOURCE_CHANGE);
    EXPECT_EQ(ev.u.src_change.changes, V4L2_EVENT_SRC_CH_RESOLUTION);
    EXPECT_EQ(ev.sequence, 0u);
    EXPECT_GT(ev.timestamp.tv_sec + ev.timestamp.tv_nsec, 0);
}

TEST(SubdevEvents, EventsBeforeTheSubscriptionAreNotDelivered) {
    Fd fd = open_subdev(O_RDWR | O_NONBLOCK);
    ASSERT_EQ(board_tool("event").status, 0);
    subscribe(fd.get());
    v4l2_event ev{};
    EXPECT_EQ(io(fd.get(), VIDIOC_DQEVENT, &ev).error, ENOENT);
}

TEST(SubdevEvents, PollShowsAPendingEventAsPriority) {
    Fd fd = open_subdev(O_RDWR | O_NONBLOCK);
    subscribe(fd.get());
    EXPECT_EQ(poll_events(fd.get(), POLLPRI, 0), 0);
    ASSERT_EQ(board_tool("event").status, 0);
    EXPECT_TRUE(poll_events(fd.get(), POLLPRI, 20000) & POLLPRI);
    v4l2_event ev{};
    ASSERT_EQ(::ioctl(fd.get(), VIDIOC_DQEVENT, &ev), 0);
    EXPECT_EQ(poll_events(fd.get(), POLLPRI, 0), 0) << "readiness goes with the event";
}

TEST(SubdevEvents, EventsOfOneHandleMergeAndCountInTheSequence) {
    Fd fd = open_subdev(O_RDWR | O_NONBLOCK);
    subscribe(fd.get());
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(board_tool("event").status, 0);
    v4l2_event ev{};
    ASSERT_EQ(::ioctl(fd.get(), VIDIOC_DQEVENT, &ev), 0);
    EXPECT_EQ(ev.sequence, 2u);
    EXPECT_EQ(ev.pending, 0u);
    EXPECT_EQ(io(fd.get(), VIDIOC_DQEVENT, &ev).error, ENOENT);
}

TEST(SubdevEvents, EachOpenFileGetsItsOwnCopy) {
    Fd a = open_subdev(O_RDWR | O_NONBLOCK), b = open_subdev(O_RDWR | O_NONBLOCK);
    subscribe(a.get());
    subscribe(b.get());
    ASSERT_EQ(board_tool("event").status, 0);
    v4l2_event ev{};
    EXPECT_EQ(::ioctl(a.get(), VIDIOC_DQEVENT, &ev), 0);
    EXPECT_EQ(::ioctl(b.get(), VIDIOC_DQEVENT, &ev), 0);
}

TEST(SubdevEvents, ABlockedDequeueOutlivesACloseOfItsDescriptor) {
    Fd fd = open_subdev();
    subscribe(fd.get());
    const int raw = fd.get();
    auto waiter = std::async(std::launch::async, [raw] {
        v4l2_event ev{};
        return io(raw, VIDIOC_DQEVENT, &ev);
    });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    fd.reset();
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_EQ(board_tool("event").status, 0);
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(waiter.get().result, 0);
}

TEST(SubdevEdid, ReadsTheBuiltinEdid) {
    Fd fd = open_subdev();
    std::vector<std::uint8_t> bytes(256);
    v4l2_edid e{0, 0, 2, {}, bytes.data()};
    ASSERT_EQ(::ioctl(fd.get(), VIDIOC_SUBDEV_G_EDID, &e), 0);
    EXPECT_EQ(e.blocks, 2u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), tavrin_sim::builtin_edid().begin()));
}

TEST(SubdevEdid, AWrittenEdidIsReadBackAndLowersTheCount) {
    Fd fd = open_subdev();
    std::vector<std::uint8_t> one(tavrin_sim::builtin_edid().begin(),
                                  tavrin_sim::builtin_edid().begin() + 128);
    one[126] = 0;  // no extension
    v4l2_edid set{0, 0, 1, {}, one.data()};
    ASSERT_EQ(::ioctl(fd.get(), VIDIOC_SUBDEV_S_EDID, &set), 0);
    std::vector<std::uint8_t> back(256, 0);
    v4l2_edid get{0, 0, 2, {}, back.data()};
    ASSERT_EQ(::ioctl(fd.get(), VIDIOC_SUBDEV_G_EDID, &get), 0);
    EXPECT_EQ(get.blocks, 1u);
    EXPECT_TRUE(std::equal(one.begin(), one.end(), back.begin()));
    v4l2_edid too_many{0, 0, 3, {}, back.data()};
    EXPECT_EQ(io(fd.get(), VIDIOC_SUBDEV_S_EDID, &too_many).error, E2BIG);
    EXPECT_EQ(too_many.blocks, 2u);
    EXPECT_GE(board_counter("edid_writes"), 1);
    EXPECT_GE(board_counter("edid_reads"), 1);
    // The board's own EDID back, for the tests that read it.
    std::vector<std::uint8_t> builtin(tavrin_sim::builtin_edid().begin(),
                                      tavrin_sim::builtin_edid().end());
    v4l2_edid restore{0, 0, 2, {}, builtin.data()};
    EXPECT_EQ(::ioctl(fd.get(), VIDIOC_SUBDEV_S_EDID, &restore), 0);
}

TEST(SubdevLog, StatusReportGoesToTheKernelLog) {
    ASSERT_EQ(board_tool("signal", {"800x600p60"}).status, 0);
    Fd fd = open_subdev();
    const std::string before = kernel_log();
    ASSERT_EQ(::ioctl(fd.get(), VIDIOC_LOG_STATUS, nullptr), 0);
    const std::string after = kernel_log();
    EXPECT_EQ(count(after, "START STATUS"), count(before, "START STATUS") + 1);
    const size_t start = after.rfind("START STATUS");
    ASSERT_NE(start, std::string::npos);
    const std::string report = after.substr(after.rfind('<', start));
    EXPECT_NE(report.find("800x600p60.32"), std::string::npos) << report;
    EXPECT_NE(report.find("\n<4>"), std::string::npos);
    EXPECT_NE(report.find("END STATUS"), std::string::npos);
    EXPECT_EQ(board_tool("log").out, after) << "the tool prints the same log";
}

TEST(KernelLog, ReadAllHandsOutRecentWholeLines) {
    EXPECT_EQ(klogctl(10, nullptr, 0), 128 * 1024);
    // The newest line, the receiver's notice that the input is gone, is 93
    // bytes: it fits whole, the line before it does not.
    ASSERT_EQ(board_tool("signal", {"none"}).status, 0);
    char small[100];
    const int n = klogctl(3, small, sizeof small);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 100);
    EXPECT_EQ(small[0], '<');
    EXPECT_EQ(small[n - 1], '\n');
    EXPECT_EQ(klogctl(3, nullptr, 10), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST(Faults, FailNamedIoctlsForTheGivenCount) {
    Fd fd = open_subdev();
    ASSERT_EQ(board_tool("signal", {"1920x1080p60"}).status, 0);
    ASSERT_EQ(board_tool("fail", {"VIDIOC_QUERY_DV_TIMINGS", "EIO", "2"}).status, 0);
    v4l2_dv_timings t{};
    EXPECT_EQ(io(fd.get(), VIDIOC_QUERY_DV_TIMINGS, &t).error, EIO);
    EXPECT_EQ(io(fd.get(), VIDIOC_QUERY_DV_TIMINGS, &t).error, EIO);
    EXPECT_EQ(io(fd.get(), VIDIOC_QUERY_DV_TIMINGS, &t).result, 0);
}

TEST(Faults, FailOpenAndKlogUntilCleared) {
    ASSERT_EQ(board_tool("fail", {"open:/dev/v4l-subdev2", "ENOENT"}).status, 0);
    errno = 0;
    EXPECT_LT(::open(kSubdev, O_RDWR), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_GE(open_subdev().get(), 0) << "one failure only";

    ASSERT_EQ(board_tool("fail", {"klogctl", "EPERM", "-1"}).status, 0);
    // Room for any line, whatever the log holds last.
    char buf[4096];
    for (int i = 0; i < 3; ++i) {
        errno = 0;
        EXPECT_EQ(klogctl(3, buf, sizeof buf), -1);
        EXPECT_EQ(errno, EPERM);
    }
    ASSERT_EQ(board_tool("fail", {"klogctl", "EPERM", "0"}).status, 0);
    EXPECT_GT(klogctl(3, buf, sizeof buf), 0);
}

TEST(Stats, CountOpensAndCalls) {
    const long long opens = board_counter("/dev/v4l-subdev2");
    const long long queries = board_counter("VIDIOC_G_DV_TIMINGS");
    Fd fd = open_subdev();
    v4l2_dv_timings t{};
    ASSERT_EQ(::ioctl(fd.get(), VIDIOC_G_DV_TIMINGS, &t), 0);
    const RunResult stats = board_tool("stats");
    EXPECT_NE(stats.out.find("\"open_now\":{\"/dev/v4l-subdev2\":1"), std::string::npos)
        << stats.out;
    EXPECT_EQ(board_counter("/dev/v4l-subdev2"), opens + 1);
    EXPECT_EQ(board_counter("VIDIOC_G_DV_TIMINGS"), queries + 1);
    fd.reset();
    EXPECT_NE(board_tool("stats").out.find("\"open_now\":{\"/dev/v4l-subdev2\":0"),
              std::string::npos);
}

TEST(Descriptors, ADuplicateIsTheSameDevice) {
    Fd fd = open_subdev(O_RDWR | O_NONBLOCK);
    subscribe(fd.get());
    Fd copy(::dup(fd.get()));
    ASSERT_GE(copy.get(), 0);
    fd.reset();
    ASSERT_EQ(board_tool("event").status, 0);
    v4l2_event ev{};
    EXPECT_EQ(::ioctl(copy.get(), VIDIOC_DQEVENT, &ev), 0) << std::strerror(errno);
}

}  // namespace
}  // namespace sim_test
