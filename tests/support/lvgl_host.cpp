/*
 * Provides an LVGL host for tests: a manually driven clock, a display that flushes into an
 * in-memory framebuffer, and a pointer input that reports test-set state. LVGL reads time through
 * custom_tick_get, which returns g_tick. run_for advances g_tick and runs lv_timer_handler after
 * each step, so refresh and input reads happen only inside run_for. TestDisplay and TestPointer
 * register drivers whose user_data points back at the object, which is how the static callbacks
 * find their state.
 */
#include "lvgl_host.h"

#include <algorithm>
#include <cstring>

namespace {
uint32_t g_tick = 0;
}

extern "C" uint32_t custom_tick_get(void) {
    return g_tick;
}

namespace lvgl_test {

void set_tick(uint32_t ms) {
    g_tick = ms;
}

uint32_t tick() {
    return g_tick;
}

// Each step adds step ms but never passes end, then lets LVGL run its timers. run_for(25, 10)
// advances by 10, 10, then 5, with three handler calls.
void run_for(uint32_t ms, uint32_t step) {
    uint32_t end = g_tick + ms;
    while (g_tick < end) {
        g_tick += std::min(step, end - g_tick);
        lv_timer_handler();
    }
}

TestDisplay::TestDisplay(lv_coord_t hor_res, lv_coord_t ver_res, lv_disp_rot_t rot, uint32_t buf_px)
    : hor_res_(hor_res),
      ver_res_(ver_res),
      rot_(rot),
      buf_(buf_px),
      fb_((size_t)hor_res * ver_res, 0xDEAD) {
    // A single draw buffer of buf_px pixels, with no second buffer.
    lv_disp_draw_buf_init(&draw_buf_, buf_.data(), nullptr, buf_px);
    lv_disp_drv_init(&drv_);
    drv_.hor_res = hor_res;
    drv_.ver_res = ver_res;
    drv_.draw_buf = &draw_buf_;
    drv_.flush_cb = flush_cb;
    drv_.rotated = rot;
    drv_.sw_rotate = rot != LV_DISP_ROT_NONE;
    // The registered driver points into this object, so the object must stay at one address while
    // registered.
    drv_.user_data = this;
    disp_ = lv_disp_drv_register(&drv_);
}

TestDisplay::~TestDisplay() {
    if (disp_)
        lv_disp_remove(disp_);
}

uint16_t TestDisplay::logical_px(int lx, int ly) const {
    // Turns a logical coordinate into the pair passed to px according to the rotation. With
    // LV_DISP_ROT_180 on a 320×240 panel, logical (0,0) becomes (319,239).
    switch (rot_) {
        case LV_DISP_ROT_270:
            return px(hor_res_ - 1 - ly, lx);
        case LV_DISP_ROT_90:
            return px(ly, ver_res_ - 1 - lx);
        case LV_DISP_ROT_180:
            return px(hor_res_ - 1 - lx, ver_res_ - 1 - ly);
        default:
            return px(lx, ly);
    }
}

void TestDisplay::flush_cb(lv_disp_drv_t *drv, const lv_area_t *area, lv_color_t *color_p) {
    auto *self = static_cast<TestDisplay *>(drv->user_data);
    self->flushes_.push_back({*area});
    // Rows copied whole, clipped to the panel.
    const int w = area->x2 - area->x1 + 1;
    const int x1 = std::max<int>(area->x1, 0);
    const int x2 = std::min<int>(area->x2, self->hor_res_ - 1);
    for (int y = std::max<int>(area->y1, 0); y <= area->y2 && y < self->ver_res_ && x1 <= x2; y++) {
        const lv_color_t *row = color_p + (size_t)(y - area->y1) * w + (x1 - area->x1);
        // The byte count assumes 16-bit colour, which this assertion enforces at compile time.
        static_assert(sizeof(lv_color_t) == sizeof(uint16_t));
        std::memcpy(&self->fb_[(size_t)y * self->hor_res_ + x1], row,
                    (size_t)(x2 - x1 + 1) * sizeof(uint16_t));
    }
    // Tells LVGL the buffer is free again; without it LVGL would keep waiting on this flush.
    lv_disp_flush_ready(drv);
}

TestPointer::TestPointer() {
    lv_indev_drv_init(&drv_);
    drv_.type = LV_INDEV_TYPE_POINTER;
    drv_.read_cb = read_cb;
    drv_.user_data = this;
    indev_ = lv_indev_drv_register(&drv_);
}

TestPointer::~TestPointer() {
    if (indev_)
        lv_indev_delete(indev_);
}

// Reports whatever position and press state the test last set, and counts how many times LVGL
// polled.
void TestPointer::read_cb(lv_indev_drv_t *drv, lv_indev_data_t *data) {
    auto *self = static_cast<TestPointer *>(drv->user_data);
    data->point.x = (lv_coord_t)self->x_;
    data->point.y = (lv_coord_t)self->y_;
    data->state = self->pressed_ ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
    self->reads_++;
}

}  // namespace lvgl_test
