// Headless LVGL for tests: a controllable tick, a display that flushes into memory,
// and a scripted pointer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lvgl.h"

namespace lvgl_test {

// The tick that custom_tick_get() returns.
void set_tick(uint32_t ms);
uint32_t tick();

struct Flush {
    lv_area_t area;
};

// A display whose flush_cb copies into a panel-sized framebuffer and records every area.
class TestDisplay {
   public:
    TestDisplay(lv_coord_t hor_res, lv_coord_t ver_res, lv_disp_rot_t rot, uint32_t buf_px);
    ~TestDisplay();
    TestDisplay(const TestDisplay &) = delete;
    TestDisplay &operator=(const TestDisplay &) = delete;

    lv_disp_t *disp() const { return disp_; }
    // Panel pixel (physical coordinates).
    uint16_t px(int x, int y) const { return fb_[(size_t)y * hor_res_ + x]; }
    // Pixel at logical (screen) coordinates, through the rotation.
    uint16_t logical_px(int lx, int ly) const;
    std::vector<Flush> &flushes() { return flushes_; }
    std::vector<uint16_t> &fb() { return fb_; }

   private:
    static void flush_cb(lv_disp_drv_t *drv, const lv_area_t *area, lv_color_t *color_p);
    lv_coord_t hor_res_, ver_res_;
    lv_disp_rot_t rot_;
    std::vector<lv_color_t> buf_;
    std::vector<uint16_t> fb_;
    std::vector<Flush> flushes_;
    lv_disp_draw_buf_t draw_buf_;
    lv_disp_drv_t drv_;
    lv_disp_t *disp_ = nullptr;
};

// A touch pointer reporting raw (panel) coordinates set by the test.
class TestPointer {
   public:
    TestPointer();
    ~TestPointer();
    TestPointer(const TestPointer &) = delete;
    TestPointer &operator=(const TestPointer &) = delete;
    lv_indev_t *indev() const { return indev_; }
    void set(int x, int y, bool pressed) {
        x_ = x;
        y_ = y;
        pressed_ = pressed;
    }

   private:
    static void read_cb(lv_indev_drv_t *drv, lv_indev_data_t *data);
    int x_ = 0, y_ = 0;
    bool pressed_ = false;
    lv_indev_drv_t drv_;
    lv_indev_t *indev_ = nullptr;
};

// Advances the tick in `step` ms slices up to `ms`, running the timer handler after each.
void run_for(uint32_t ms, uint32_t step = 5);

// Records the events an object receives, in order.
struct EventLog {
    EventLog() = default;
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;
    ~EventLog();  // Detaches from the objects still alive
    std::vector<lv_event_code_t> codes;
    std::vector<lv_obj_t *> objs;
    void attach(lv_obj_t *obj, lv_event_code_t filter = LV_EVENT_ALL);
    int count(lv_event_code_t c) const;
    // Input-related codes only (no drawing, layout or style traffic).
    std::vector<lv_event_code_t> input() const;
};

}  // namespace lvgl_test

extern "C" {
LV_FONT_DECLARE(test_font_8)
LV_IMG_DECLARE(test_img_alpha)
}

namespace lvgl_test {

// A fresh library per test: one display under the basic theme and one pointer.
class LvglTest : public ::testing::Test {
   protected:
    explicit LvglTest(lv_coord_t hor = 300, lv_coord_t ver = 240,
                      lv_disp_rot_t rot = LV_DISP_ROT_NONE, uint32_t buf_px = 300 * 240)
        : hor_(hor), ver_(ver), rot_(rot), buf_px_(buf_px) {}
    void SetUp() override;
    void TearDown() override;
    // A new screen, black, without padding, loaded and drawn once.
    lv_obj_t *fresh_screen();
    // A plain container (styles removed, not clickable or scrollable), as the product makes them.
    lv_obj_t *container(lv_obj_t *parent, lv_coord_t w, lv_coord_t h);

    lv_coord_t hor_, ver_;
    lv_disp_rot_t rot_;
    uint32_t buf_px_;
    TestDisplay *display = nullptr;
    TestPointer *pointer = nullptr;
};

}  // namespace lvgl_test
