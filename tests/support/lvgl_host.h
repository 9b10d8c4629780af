// Headless LVGL host shared by the toolkit tests, the screen tests and the
// screen benchmark: a tick the caller advances, a display that flushes into
// memory, and a pointer the caller moves.
//
// Linking this module supplies LVGL's custom_tick_get: a program that uses it
// must not also link the product's bring-up (app/screen.cpp), which supplies
// the wall-clock tick.
#pragma once

#include <cstdint>
#include <vector>

#include "lvgl.h"

namespace lvgl_test {

// The tick that custom_tick_get() returns; it moves only when set or run.
void set_tick(uint32_t ms);
uint32_t tick();

// Advances the tick in `step` ms slices up to `ms`, running the timer handler
// after each.
void run_for(uint32_t ms, uint32_t step = 5);

struct Flush {
    lv_area_t area;
};

// A display whose flush_cb copies into a panel-sized framebuffer and records
// every area.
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

// A touch pointer reporting raw (panel) coordinates set by the caller.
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
    // How many times the toolkit has read the pointer.
    unsigned reads() const { return reads_; }

   private:
    static void read_cb(lv_indev_drv_t *drv, lv_indev_data_t *data);
    int x_ = 0, y_ = 0;
    bool pressed_ = false;
    unsigned reads_ = 0;
    lv_indev_drv_t drv_;
    lv_indev_t *indev_ = nullptr;
};

}  // namespace lvgl_test
