// The panel framebuffer and the touch controller, with the tool's
// screenshot and gestures.
#include <gtest/gtest.h>
#include <linux/fb.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <sys/time.h>

#include <chrono>
#include <future>
#include <vector>

#include "device_test_support.h"

namespace sim_test {
namespace {

// The fb_opens counter is read first, so the check at the end counts this test's own open only.
TEST(Framebuffer, DescribesA240By300Rgb565Panel) {
    const long long opens = board_counter("fb_opens");
    Fd fd(::open("/dev/fb0", O_RDWR));
    ASSERT_GE(fd.get(), 0) << std::strerror(errno);
    fb_fix_screeninfo fix{};
    ASSERT_EQ(::ioctl(fd.get(), FBIOGET_FSCREENINFO, &fix), 0);
    // 240 × 300 pixels at 2 bytes each is 144000 bytes; one row is 240 × 2 = 480 bytes.
    EXPECT_EQ(fix.smem_len, 240u * 300 * 2);
    EXPECT_EQ(fix.line_length, 480u);
    EXPECT_EQ(fix.visual, unsigned(FB_VISUAL_TRUECOLOR));
    fb_var_screeninfo var{};
    ASSERT_EQ(::ioctl(fd.get(), FBIOGET_VSCREENINFO, &var), 0);
    EXPECT_EQ(var.xres, 240u);
    EXPECT_EQ(var.yres, 300u);
    EXPECT_EQ(var.bits_per_pixel, 16u);
    EXPECT_EQ(var.red.offset, 11u);
    EXPECT_EQ(var.red.length, 5u);
    EXPECT_EQ(var.green.offset, 5u);
    EXPECT_EQ(var.green.length, 6u);
    EXPECT_EQ(var.blue.offset, 0u);
    EXPECT_EQ(var.blue.length, 5u);
    // Putting back the mode just read succeeds; a change of depth to 32 bits is refused with
    // EINVAL.
    EXPECT_EQ(::ioctl(fd.get(), FBIOPUT_VSCREENINFO, &var), 0) << "the same mode is accepted";
    var.bits_per_pixel = 32;
    EXPECT_EQ(io(fd.get(), FBIOPUT_VSCREENINFO, &var).error, EINVAL);
    EXPECT_EQ(::ioctl(fd.get(), FBIOBLANK, FB_BLANK_UNBLANK), 0);
    EXPECT_EQ(io(fd.get(), FBIOBLANK, 99).error, EINVAL);
    fb_var_screeninfo pan{};
    EXPECT_EQ(::ioctl(fd.get(), FBIOPAN_DISPLAY, &pan), 0);
    // The open at the top is the only one in this test, so the counter rises by exactly 1.
    EXPECT_EQ(board_counter("fb_opens"), opens + 1);
}

TEST(Framebuffer, ScreenshotShowsWhatWasDrawnUpright) {
    Fd fd(::open("/dev/fb0", O_RDWR));
    ASSERT_GE(fd.get(), 0);
    const size_t size = 240 * 300 * 2;
    void *map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    ASSERT_NE(map, MAP_FAILED) << std::strerror(errno);
    auto *panel = static_cast<std::uint16_t *>(map);
    // Clears the panel so every pixel not set below reads black in the screenshot.
    std::fill(panel, panel + 240 * 300, 0x0000);
    // The panel's first row, right end, is the top-left of the upright
    // screen; its first row, left end, is the bottom-left.
    panel[239] = 0xf800;            // red
    panel[0] = 0x001f;              // blue
    panel[299 * 240 + 0] = 0x07e0;  // green: bottom-right
    const std::string png = board_root() + "/shot.png";
    ASSERT_EQ(board_tool("screenshot", {png}).status, 0);
    const auto image = read_png(png);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 300);
    EXPECT_EQ(image->height, 240);
    auto rgb = [&](int x, int y) {
        const std::uint8_t *p = image->at(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Upright x is the panel row and upright y is 239 minus the panel column: panel[239] (row 0,
    // column 239) lands at (0,0) and panel[299*240] (row 299, column 0) at (299,239). 0xf800 fills
    // the five red bits, shown as 255.
    EXPECT_EQ(rgb(0, 0), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgb(0, 239), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgb(299, 239), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(rgb(150, 120), (std::vector<int>{0, 0, 0}));
    ::munmap(map, size);
}

TEST(Framebuffer, MappingBeyondTheMemoryIsRefused) {
    Fd fd(::open("/dev/fb0", O_RDWR));
    errno = 0;
    // 1 << 20 is 1048576 bytes, more than the 144000 the framebuffer has.
    EXPECT_EQ(::mmap(nullptr, 1 << 20, PROT_READ, MAP_SHARED, fd.get(), 0), MAP_FAILED);
    EXPECT_EQ(errno, EINVAL);
}

// Reads whole events in batches of up to 64 until at least `at_least` have arrived or wait_for
// gives up. It can return more than asked, or fewer on timeout, so callers check the size.
std::vector<input_event> read_events(int fd, size_t at_least) {
    std::vector<input_event> events;
    wait_for([&] {
        input_event buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // n / sizeof(input_event) counts whole events.
        if (n > 0)
            events.insert(events.end(), buf, buf + n / sizeof(input_event));
        return events.size() >= at_least;
    });
    return events;
}

// Returns the value of the last event with this type and code, or -1 when there is none.
int last_value(const std::vector<input_event> &events, int type, int code) {
    int value = -1;
    for (const input_event &e : events) {
        if (e.type == type && e.code == code)
            value = e.value;
    }
    return value;
}

TEST(Touch, TapArrivesAsRawEventsInThePanelsFrame) {
    Fd fd(::open("/dev/input/event1", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_GE(fd.get(), 0) << std::strerror(errno);
    input_event e{};
    errno = 0;
    // Nothing is queued yet, so a non-blocking read fails with EAGAIN instead of waiting.
    EXPECT_EQ(::read(fd.get(), &e, sizeof e), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(board_tool("tap", {"100", "50"}).status, 0);
    pollfd p{fd.get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1) << "the tool returns once the gesture is written";
    const auto events = read_events(fd.get(), 6);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, EV_ABS);
    EXPECT_EQ(events[0].code, ABS_X);
    // The tool's point (100, 50) is upright x, y; the panel reports x as 239 − 50 = 189 and y as
    // 100, the same turn as the screenshot.
    EXPECT_EQ(events[0].value, 239 - 50);
    EXPECT_EQ(events[1].code, ABS_Y);
    EXPECT_EQ(events[1].value, 100);
    EXPECT_EQ(events[2].type, EV_KEY);
    EXPECT_EQ(events[2].code, BTN_TOUCH);
    EXPECT_EQ(events[2].value, 1);
    EXPECT_EQ(events[3].type, EV_SYN);
    EXPECT_EQ(events[4].code, BTN_TOUCH);
    EXPECT_EQ(events[4].value, 0);
    EXPECT_EQ(events[5].type, EV_SYN);
    // Time from the first event to the release, in microseconds, from the kernel-style timestamps.
    const long long held_us = (events[4].time.tv_sec - events[0].time.tv_sec) * 1000000LL +
                              (events[4].time.tv_usec - events[0].time.tv_usec);
    EXPECT_GE(held_us, 50000) << "a tap holds about 60 ms";
    // The six events are all of the tap: the queue is empty afterwards.
    EXPECT_EQ(::poll(&p, 1, 0), 0);
}

// A felt tap holds its release until the press was read: a screen that
// reads late (here 150 ms, longer than the tap) still sees it pressed, as
// long as a tap lasts.
TEST(Touch, AFeltTapIsReleasedOnlyAfterItsPressWasRead) {
    Fd fd(::open("/dev/input/event1", O_RDONLY | O_NONBLOCK));
    // touch_events counts events written by the board; the press is four of them: X, Y, touch and
    // sync.
    const long long before = board_counter("touch_events");
    // Runs the tool on another thread because a felt tap does not return until its press has been
    // read.
    auto tool = std::async(std::launch::async, [] {
        return board_tool("tap", {"--felt", "100", "50"}).status;
    });
    // Waits for the press to be written; the next line then checks that no more than the press was
    // written.
    ASSERT_TRUE(wait_for([&] { return board_counter("touch_events") >= before + 4; }));
    ASSERT_EQ(board_counter("touch_events"), before + 4) << "the press was not written";
    // A late reader: the tool is still holding the finger down well after a
    // tap's 60 ms, for the press has not been read.
    EXPECT_EQ(tool.wait_for(std::chrono::milliseconds(150)), std::future_status::timeout)
        << "released before the press was read";
    // Still four after 150 ms: the release is held back while the press is unread.
    EXPECT_EQ(board_counter("touch_events"), before + 4) << "released before the press was read";
    // Reading the press is what lets the tool go on to the release.
    const auto pressed = read_events(fd.get(), 4);
    ASSERT_EQ(pressed.size(), 4u);
    // The time just after the press was read; the release must come at least 50 ms after this, not
    // after the press was written.
    timeval read_at{};
    ::gettimeofday(&read_at, nullptr);
    // get() waits for the tool, so the release is queued before it is read below.
    ASSERT_EQ(tool.get(), 0);
    const auto released = read_events(fd.get(), 2);
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].code, BTN_TOUCH);
    EXPECT_EQ(released[0].value, 0);
    const long long held_us = (released[0].time.tv_sec - read_at.tv_sec) * 1000000LL +
                              (released[0].time.tv_usec - read_at.tv_usec);
    // Measured from when the press was read, since the tool measures the hold from then.
    EXPECT_GE(held_us, 50000) << "a tap holds about 60 ms after it was felt";
}

// A buffer one byte short of an event is refused with EINVAL, even before anything is queued.
TEST(Touch, ReadsOnlyWholeEventsAndNeedsRoomForOne) {
    Fd fd(::open("/dev/input/event1", O_RDONLY | O_NONBLOCK));
    char small[sizeof(input_event) - 1];
    errno = 0;
    EXPECT_EQ(::read(fd.get(), small, sizeof small), -1);
    EXPECT_EQ(errno, EINVAL);
    ASSERT_EQ(board_tool("tap", {"10", "10"}).status, 0);
    // Room for one and a half events: one whole event is returned.
    input_event room[2];
    // 1.5 events of room: the read returns one whole event and leaves the rest queued.
    EXPECT_EQ(::read(fd.get(), room, sizeof(input_event) * 3 / 2), ssize_t(sizeof(input_event)));
}

TEST(Touch, SwipeMovesThroughTheScreen) {
    Fd fd(::open("/dev/input/event1", O_RDONLY | O_NONBLOCK));
    // From upright (250,120) to (50,120). Upright x is the panel's ABS_Y, so ABS_Y must fall
    // toward 50 and ABS_X stays put.
    ASSERT_EQ(board_tool("swipe", {"250", "120", "50", "120", "100"}).status, 0);
    const auto events = read_events(fd.get(), 4);
    // last_y starts above any panel value, so the first move passes the strictly-falling check.
    int reports = 0, last_y = 1000, moves = 0;
    for (const input_event &e : events) {
        reports += e.type == EV_SYN;
        if (e.type == EV_ABS && e.code == ABS_Y) {
            EXPECT_LT(e.value, last_y);
            last_y = e.value;
            ++moves;
        }
    }
    // The swipe ends at its end point exactly.
    EXPECT_EQ(last_y, 50);
    EXPECT_GE(moves, 10);
    // One sync per move, plus one for the release, which carries no ABS_Y change.
    EXPECT_EQ(reports, moves + 1);
    EXPECT_EQ(last_value(events, EV_KEY, BTN_TOUCH), 0);
    // The board counted at least as many events as were read here.
    EXPECT_GE(board_counter("touch_events"), long(events.size()));
}

// The fd is opened without O_NONBLOCK, so the read blocks until the tap arrives.
TEST(Touch, ABlockingReadWaitsForATouch) {
    Fd fd(::open("/dev/input/event1", O_RDONLY));
    auto reader = std::async(std::launch::async, [&] {
        input_event e{};
        return ::read(fd.get(), &e, sizeof e);
    });
    // No touch has been made yet, so the read is still waiting after 100 ms.
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ASSERT_EQ(board_tool("tap", {"1", "1"}).status, 0);
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(reader.get(), ssize_t(sizeof(input_event)));
}

// Answers the evdev queries a touch client makes before reading; the axis maxima are the panel's
// 240 by 300 pixels less one.
TEST(Touch, DescribesItselfAsATouchscreen) {
    Fd fd(::open("/dev/input/event1", O_RDONLY | O_NONBLOCK));
    char name[64] = {};
    EXPECT_GT(::ioctl(fd.get(), EVIOCGNAME(sizeof name), name), 0);
    EXPECT_STREQ(name, "Goodix Capacitive TouchScreen");
    unsigned long types = 0;
    ASSERT_GE(::ioctl(fd.get(), EVIOCGBIT(0, sizeof types), &types), 0);
    EXPECT_TRUE(types & (1ul << EV_ABS));
    EXPECT_TRUE(types & (1ul << EV_KEY));
    input_absinfo x{}, y{};
    ASSERT_EQ(::ioctl(fd.get(), EVIOCGABS(ABS_X), &x), 0);
    ASSERT_EQ(::ioctl(fd.get(), EVIOCGABS(ABS_Y), &y), 0);
    EXPECT_EQ(x.maximum, 239);
    EXPECT_EQ(y.maximum, 299);
    input_absinfo pressure{};
    // The device has no pressure axis, so asking for it fails with EINVAL.
    EXPECT_EQ(io(fd.get(), EVIOCGABS(ABS_PRESSURE), &pressure).error, EINVAL);
}

// The upright screen is 300 by 240, so x 300 and y 240 are just off it; negatives and non-numbers
// are refused as well, each with status 2.
TEST(Touch, ToolRejectsPointsOffTheScreen) {
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"300", "0"}, {"0", "240"}, {"-1", "5"}, {"a", "5"}}) {
        EXPECT_EQ(board_tool("tap", args).status, 2) << args[0] << "," << args[1];
    }
}

}  // namespace
}  // namespace sim_test
