// The framebuffer and evdev drivers, with the device calls replaced where no device exists.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <linux/fb.h>
#include <linux/input.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/os_calls.h"
#include "lv_drivers/display/fbdev.h"
#include "lv_drivers/indev/evdev.h"
#include "lvgl_env.h"
#include "test_names.h"

using namespace lvgl_test;

namespace {

// A fake /dev/fb0: 240 x 300 at 16 bpp, rows padded to 250 pixels, drawn at an offset.
struct FakeFb {
    // The hooks are captureless lambdas, so they can convert to plain function pointers; they
    // reach the current fake only through this pointer, so just one FakeFb may exist at a time.
    static FakeFb *self;
    std::vector<uint16_t> mem;
    fb_var_screeninfo var = {};
    fb_fix_screeninfo fix = {};
    // A test sets one of these to nonzero to make the matching device call fail.
    int fail_open = 0, fail_blank = 0, fail_fix = 0, fail_var = 0, fail_mmap = 0;
    std::string opened;
    int open_flags = 0;

    // The memory is 250 pixels wide and 310 rows tall, larger than the visible 240 x 300, and it
    // is filled with 0xAAAA. Any pixel the driver never wrote therefore still reads 0xAAAA.
    FakeFb() {
        var.xres = 240;
        var.yres = 300;
        var.bits_per_pixel = 16;
        var.xoffset = 2;
        var.yoffset = 1;
        fix.line_length = 250 * 2;
        fix.smem_len = 250 * 2 * 310;
        mem.assign(250 * 310, 0xAAAA);
        self = this;
        // Records the path and flags, then returns a nonnegative value that the driver treats as
        // its descriptor.
        lv_drv_os.open = [](const char *path, int flags) {
            self->opened = path;
            self->open_flags = flags;
            if (self->fail_open) {
                errno = ENOENT;
                return -1;
            }
            return 42;
        };
        // Answers only the three framebuffer requests the driver makes; any other request fails
        // with -1.
        lv_drv_os.ioctl = [](int, unsigned long req, void *arg) {
            if (req == FBIOBLANK)
                return self->fail_blank ? (errno = EINVAL, -1) : 0;
            if (req == FBIOGET_FSCREENINFO) {
                if (self->fail_fix)
                    return errno = EIO, -1;
                std::memcpy(arg, &self->fix, sizeof(self->fix));
                return 0;
            }
            if (req == FBIOGET_VSCREENINFO) {
                if (self->fail_var)
                    return errno = EIO, -1;
                std::memcpy(arg, &self->var, sizeof(self->var));
                return 0;
            }
            return -1;
        };
        // Hands back the vector's storage only when the requested length is exactly smem_len.
        lv_drv_os.mmap = [](void *, size_t len, int, int, int, off_t) -> void * {
            if (self->fail_mmap || len != self->fix.smem_len)
                return errno = ENOMEM, MAP_FAILED;
            return self->mem.data();
        };
        lv_drv_os.munmap = [](void *, size_t) { return 0; };
        lv_drv_os.close = [](int) { return 0; };
    }
    // fbdev_exit runs while the fake munmap and close are still installed, and only then are the
    // real calls restored.
    ~FakeFb() {
        fbdev_exit();
        lv_drv_os_reset();
        self = nullptr;
    }
    // Turns visible coordinates into an index into the padded memory using the offsets: at(10, 20)
    // reads (20 + 1) * 250 + 12 = 5262.
    uint16_t at(int x, int y) const { return mem[(size_t)(y + 1) * 250 + (x + 2)]; }
};
FakeFb *FakeFb::self = nullptr;

class FbdevTest : public LvglTest {
   protected:
    // Flushes a w x h area of consecutive pixel values starting at `first`.
    void flush(lv_coord_t x1, lv_coord_t y1, lv_coord_t x2, lv_coord_t y2, uint16_t first) {
        // Pixels are numbered in row-major order, so in a 3-wide area the second row starts at
        // first + 3.
        std::vector<lv_color_t> px((size_t)(x2 - x1 + 1) * (y2 - y1 + 1));
        for (size_t i = 0; i < px.size(); i++)
            px[i].full = (uint16_t)(first + i);
        lv_area_t a = {x1, y1, x2, y2};
        lv_disp_drv_t *drv = display->disp()->driver;
        // Set beforehand so the check below proves that fbdev_flush itself cleared it.
        drv->draw_buf->flushing = 1;
        fbdev_flush(drv, &a, px.data());
        EXPECT_EQ(drv->draw_buf->flushing, 0);  // Always acknowledged
    }
    std::string init_messages() {
        // Returns whatever fbdev_init printed to stderr; an empty string means the setup
        // succeeded.
        testing::internal::CaptureStderr();
        fbdev_init();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(FbdevTest, CopiesRowsAtTheOffsetIntoTheMappedMemory) {
    FakeFb fb;
    EXPECT_EQ(init_messages(), "");
    EXPECT_EQ(fb.opened, "/dev/fb0");
    EXPECT_EQ(fb.open_flags & O_ACCMODE, O_RDWR);
    // A 3 x 2 area: row 20 gets 100 to 102 and row 21 gets 103 to 105, while the columns on either
    // side keep the sentinel.
    flush(10, 20, 12, 21, 100);
    EXPECT_EQ(fb.at(10, 20), 100);
    EXPECT_EQ(fb.at(12, 20), 102);
    EXPECT_EQ(fb.at(10, 21), 103);
    EXPECT_EQ(fb.at(12, 21), 105);
    EXPECT_EQ(fb.at(13, 20), 0xAAAA);
    EXPECT_EQ(fb.at(9, 20), 0xAAAA);
    uint32_t w = 0, h = 0;
    fbdev_get_sizes(&w, &h, nullptr);
    EXPECT_EQ(w, 240u);
    EXPECT_EQ(h, 300u);
}

TEST_F(FbdevTest, ClipsToTheVisibleResolution) {
    FakeFb fb;
    init_messages();
    // Only columns 238 and 239 of rows 298 and 299 are visible. The area is 4 wide, so row 299
    // starts at value 4.
    flush(238, 298, 241, 301, 0);  // 4 x 4, half outside
    EXPECT_EQ(fb.at(238, 298), 0);
    EXPECT_EQ(fb.at(239, 298), 1);
    EXPECT_EQ(fb.at(238, 299), 4);
    EXPECT_EQ(fb.at(239, 299), 5);
    // Column 240 lies inside the padded row but past xres, and it must stay untouched.
    EXPECT_EQ(fb.mem[(size_t)(298 + 1) * 250 + 242], 0xAAAA);
    // A 4 x 2 area: row -1 takes 10 to 13, and row 0 takes 14 to 17 at x = -2 to 1, so x = 0 gets
    // 16.
    flush(-2, -1, 1, 0, 10);  // Clipped on the left and top
    EXPECT_EQ(fb.at(0, 0), 16);
    EXPECT_EQ(fb.at(1, 0), 17);
}

TEST_F(FbdevTest, ThirtyTwoBitFramebuffersGetWidenedPixels) {
    FakeFb fb;
    fb.var.bits_per_pixel = 32;
    fb.var.xoffset = 0;
    fb.var.yoffset = 0;
    init_messages();
    flush(1, 0, 1, 0, 0xF800);  // Pure red
    uint32_t px;
    // With the offsets at zero, bytes 4 to 7 are pixel (1, 0). The expected value has full alpha
    // and the 5-bit red widened to 0xFF.
    std::memcpy(&px, reinterpret_cast<uint8_t *>(fb.mem.data()) + 4, 4);
    EXPECT_EQ(px, 0xFFFF0000u);
}

TEST_F(FbdevTest, AreasEntirelyOutsideAreOnlyAcknowledged) {
    FakeFb fb;
    init_messages();
    std::vector<uint16_t> before = fb.mem;
    // Each area starts exactly at xres or at yres, so no pixel of it is visible.
    flush(240, 0, 250, 5, 0);
    flush(0, 300, 5, 305, 0);
    EXPECT_EQ(fb.mem, before);
}

struct FailCase {
    // A pointer to the FakeFb flag that makes one call fail.
    int FakeFb::*fail;
    const char *message;
    // Whether the driver still ends up with mapped memory, so flushes change it.
    bool mapped;
};

void PrintTo(const FailCase &c, std::ostream *os) {
    *os << plain(c.message);
}

class FbdevFailures : public FbdevTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FbdevFailures, ArePrintedAndLeaveFlushesHarmless) {
    FakeFb fb;
    fb.*(GetParam().fail) = 1;
    std::string err = init_messages();
    // rfind at position 0 is a prefix test. The ": " check requires further detail after the
    // message.
    EXPECT_EQ(err.rfind(GetParam().message, 0), 0u) << err;
    EXPECT_NE(err.find(": "), std::string::npos);
    std::vector<uint16_t> before = fb.mem;
    flush(0, 0, 3, 3, 0);
    // Flushing must write exactly when mapping succeeded, and must do nothing otherwise.
    EXPECT_EQ(fb.mem != before, GetParam().mapped);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FbdevFailures,
    ::testing::Values(
        FailCase{&FakeFb::fail_open, "Error: cannot open framebuffer device", false},
        FailCase{&FakeFb::fail_blank, "ioctl(FBIOBLANK)", true},  // Goes on without unblanking
        FailCase{&FakeFb::fail_fix, "Error reading fixed information", false},
        FailCase{&FakeFb::fail_var, "Error reading variable information", false},
        FailCase{&FakeFb::fail_mmap, "Error: failed to map framebuffer device to memory", false}));

TEST_F(FbdevTest, DrivesTheRotatedDisplayEndToEnd) {
    FakeFb fb;
    init_messages();
    // Replaces the fixture's display with one that flushes through fbdev_flush. lv_deinit and
    // SetUp at the end rebuild the fixture's state, so its own TearDown still finds the
    // environment it expects.
    TearDown();
    set_tick(1000);
    lv_init();
    // 144000 pixels cover the panel's 240 * 300 = 72000 twice over. The buffers are static, which
    // keeps about 288 KB off the stack.
    static lv_color_t buf[144000];
    static lv_disp_draw_buf_t draw_buf;
    static lv_disp_drv_t drv;
    lv_disp_draw_buf_init(&draw_buf, buf, nullptr, 144000);
    lv_disp_drv_init(&drv);
    drv.hor_res = 240;
    drv.ver_res = 300;
    drv.draw_buf = &draw_buf;
    drv.flush_cb = fbdev_flush;
    // The driver stays in panel orientation; LVGL rotates in software, so the logical screen is
    // 300 x 240.
    drv.rotated = LV_DISP_ROT_270;
    drv.sw_rotate = 1;
    lv_disp_drv_register(&drv);
    lv_obj_t *scr = lv_obj_create(nullptr);
    lv_obj_set_style_bg_color(scr, lv_color_hex(0x000000), 0);
    lv_obj_t *dot = lv_obj_create(scr);
    lv_obj_remove_style_all(dot);
    lv_obj_set_size(dot, 1, 1);
    lv_obj_set_pos(dot, 299, 0);
    lv_obj_set_style_bg_opa(dot, LV_OPA_COVER, 0);
    lv_obj_set_style_bg_color(dot, lv_color_hex(0xFFFFFF), 0);
    lv_disp_load_scr(scr);
    run_for(10);
    EXPECT_EQ(fb.at(239, 299), 0xFFFF);  // Logical top right is the panel's bottom right
    EXPECT_EQ(fb.at(0, 0), 0x0000);
    lv_deinit();
    SetUp();
}

// The evdev driver reading a FIFO standing in for /dev/input/event1.
class EvdevTest : public LvglTest {
   protected:
    // The size and rotation are passed on to LvglTest, which creates the display that evdev clamps
    // against.
    explicit EvdevTest(lv_coord_t hor = 300, lv_coord_t ver = 240,
                       lv_disp_rot_t rot = LV_DISP_ROT_NONE)
        : LvglTest(hor, ver, rot) {}
    void SetUp() override {
        LvglTest::SetUp();
        char tmpl[] = "/tmp/evdev_test.XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/event1";
        // A FIFO lets the test write raw input_event records that evdev reads as if from a device.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        ASSERT_TRUE(evdev_set_file(path.data()));
        // evdev_set_file must already have opened the read end: on a FIFO with no reader, a
        // nonblocking open for writing fails.
        writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        lv_indev_drv_init(&drv);
        drv.type = LV_INDEV_TYPE_POINTER;
        // Binding the driver to the fixture's display gives evdev the resolution it clamps points
        // to.
        drv.disp = display->disp();
    }
    void TearDown() override {
        close(writer);
        // Detaches evdev from the FIFO before the FIFO and its directory are removed.
        evdev_set_file(nullptr);
        unlink(path.c_str());
        rmdir(dir.c_str());
        LvglTest::TearDown();
    }
    void send(uint16_t type, uint16_t code, int32_t value) {
        input_event ev = {};
        ev.type = type;
        ev.code = code;
        ev.value = value;
        // A failing ASSERT here only returns from this helper; the calling test goes on.
        ASSERT_EQ(write(writer, &ev, sizeof(ev)), (ssize_t)sizeof(ev));
    }
    lv_indev_data_t read() {
        // Zeroed first, so any field that evdev_read leaves alone reads as 0 or released.
        lv_indev_data_t d = {};
        evdev_read(&drv, &d);
        return d;
    }
    std::string dir, path;
    int writer = -1;
    lv_indev_drv_t drv;
};

TEST_F(EvdevTest, AbsolutePositionsAndTouchButton) {
    send(EV_ABS, ABS_X, 100);
    send(EV_ABS, ABS_Y, 50);
    send(EV_KEY, BTN_TOUCH, 1);
    send(EV_SYN, SYN_REPORT, 0);
    lv_indev_data_t d = read();
    EXPECT_EQ(d.state, LV_INDEV_STATE_PRESSED);
    EXPECT_EQ(d.point.x, 100);
    EXPECT_EQ(d.point.y, 50);
    send(EV_KEY, BTN_TOUCH, 0);
    d = read();
    EXPECT_EQ(d.state, LV_INDEV_STATE_RELEASED);
    // Releasing changes only the state; the point is the one last reported.
    EXPECT_EQ(d.point.x, 100);  // The last position stays
}

TEST_F(EvdevTest, MultiTouchTrackingAndAllPendingEventsAreDrained) {
    send(EV_ABS, ABS_MT_TRACKING_ID, 0);
    send(EV_ABS, ABS_MT_POSITION_X, 10);
    send(EV_ABS, ABS_MT_POSITION_Y, 20);
    // The later X replaces the earlier one because a single read drains every pending event.
    send(EV_ABS, ABS_MT_POSITION_X, 30);
    lv_indev_data_t d = read();
    EXPECT_EQ(d.state, LV_INDEV_STATE_PRESSED);
    EXPECT_EQ(d.point.x, 30);
    EXPECT_EQ(d.point.y, 20);
    // A tracking id of -1 ends the contact and reads as released.
    send(EV_ABS, ABS_MT_TRACKING_ID, -1);
    EXPECT_EQ(read().state, LV_INDEV_STATE_RELEASED);
}

TEST_F(EvdevTest, RelativeMotionMovesAndPositionsAreClampedToTheDisplay) {
    send(EV_REL, REL_X, 20);
    send(EV_REL, REL_Y, 5);
    send(EV_REL, REL_X, -5);
    send(EV_KEY, BTN_MOUSE, 1);
    lv_indev_data_t d = read();
    // Relative moves add up: 20 - 5 = 15.
    EXPECT_EQ(d.point.x, 15);
    EXPECT_EQ(d.point.y, 5);
    EXPECT_EQ(d.state, LV_INDEV_STATE_PRESSED);
    send(EV_ABS, ABS_X, 5000);
    send(EV_ABS, ABS_Y, -7);
    d = read();
    // Clamped to hor - 1 = 299, and the negative Y to 0.
    EXPECT_EQ(d.point.x, 299);
    EXPECT_EQ(d.point.y, 0);
}

// The appliance's panel is 240 x 300, shown turned by 270 degrees: raw
// points are panel coordinates and reach the whole of its long side.
class EvdevOnRotatedPanel : public EvdevTest {
   protected:
    EvdevOnRotatedPanel() : EvdevTest(240, 300, LV_DISP_ROT_270) {}
};

TEST_F(EvdevOnRotatedPanel, PointsAreClampedToThePanelNotToTheRotatedScreen) {
    send(EV_ABS, ABS_X, 239);
    send(EV_ABS, ABS_Y, 299);
    send(EV_KEY, BTN_TOUCH, 1);
    lv_indev_data_t d = read();
    // Points reach (239, 299) on the 240 x 300 panel, although the rotated screen is only 240
    // tall.
    EXPECT_EQ(d.point.x, 239);
    EXPECT_EQ(d.point.y, 299);
    send(EV_ABS, ABS_X, 400);
    send(EV_ABS, ABS_Y, 400);
    d = read();
    EXPECT_EQ(d.point.x, 239);
    EXPECT_EQ(d.point.y, 299);
}

TEST_F(EvdevTest, ChangingTheFileForgetsTheState) {
    send(EV_ABS, ABS_X, 100);
    send(EV_KEY, BTN_TOUCH, 1);
    read();
    // Setting the same path again still clears the pressed state and the last point.
    ASSERT_TRUE(evdev_set_file(path.data()));
    lv_indev_data_t d = read();
    EXPECT_EQ(d.state, LV_INDEV_STATE_RELEASED);
    EXPECT_EQ(d.point.x, 0);
}

TEST_F(EvdevTest, AMissingDeviceIsSilentAndNeverPresses) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    std::string missing = dir + "/nothing";
    // A path that does not exist makes evdev_set_file return false without printing anything, and
    // later reads report released.
    EXPECT_FALSE(evdev_set_file(missing.data()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    lv_indev_data_t d = read();
    EXPECT_EQ(d.state, LV_INDEV_STATE_RELEASED);
}

TEST(Evdev, InitOpensTheConfiguredDeviceWithoutBlocking) {
    // Static because the captureless lambda below can refer only to objects with static storage.
    static std::string opened;
    static int flags = 0;
    lv_drv_os.open = [](const char *p, int f) {
        opened = p;
        flags = f;
        errno = ENOENT;
        return -1;
    };
    evdev_init();
    // The real calls are restored right after the call, before any check can fail.
    lv_drv_os_reset();
    EXPECT_EQ(opened, "/dev/input/event1");
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
    EXPECT_TRUE(flags & O_NONBLOCK);
    EXPECT_TRUE(flags & O_NOCTTY);
    EXPECT_TRUE(flags & O_CLOEXEC);
}

}  // namespace
