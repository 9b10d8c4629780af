#include "lvgl_env.h"

#include <algorithm>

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

TestDisplay::TestDisplay(lv_coord_t hor_res, lv_coord_t ver_res, lv_disp_rot_t rot, uint32_t buf_px)
    : hor_res_(hor_res),
      ver_res_(ver_res),
      rot_(rot),
      buf_(buf_px),
      fb_((size_t)hor_res * ver_res, 0xDEAD) {
    lv_disp_draw_buf_init(&draw_buf_, buf_.data(), nullptr, buf_px);
    lv_disp_drv_init(&drv_);
    drv_.hor_res = hor_res;
    drv_.ver_res = ver_res;
    drv_.draw_buf = &draw_buf_;
    drv_.flush_cb = flush_cb;
    drv_.rotated = rot;
    drv_.sw_rotate = rot != LV_DISP_ROT_NONE;
    drv_.user_data = this;
    disp_ = lv_disp_drv_register(&drv_);
}

TestDisplay::~TestDisplay() {
    if (disp_)
        lv_disp_remove(disp_);
}

uint16_t TestDisplay::logical_px(int lx, int ly) const {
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
    int w = area->x2 - area->x1 + 1;
    for (int y = area->y1; y <= area->y2; y++) {
        for (int x = area->x1; x <= area->x2; x++) {
            uint16_t v = color_p[(y - area->y1) * w + (x - area->x1)].full;
            if (x >= 0 && y >= 0 && x < self->hor_res_ && y < self->ver_res_)
                self->fb_[(size_t)y * self->hor_res_ + x] = v;
        }
    }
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

void TestPointer::read_cb(lv_indev_drv_t *drv, lv_indev_data_t *data) {
    auto *self = static_cast<TestPointer *>(drv->user_data);
    data->point.x = (lv_coord_t)self->x_;
    data->point.y = (lv_coord_t)self->y_;
    data->state = self->pressed_ ? LV_INDEV_STATE_PRESSED : LV_INDEV_STATE_RELEASED;
}

void run_for(uint32_t ms, uint32_t step) {
    uint32_t end = g_tick + ms;
    while (g_tick < end) {
        g_tick += std::min(step, end - g_tick);
        lv_timer_handler();
    }
}

static void log_cb(lv_event_t *e) {
    auto *log = static_cast<EventLog *>(lv_event_get_user_data(e));
    log->codes.push_back(lv_event_get_code(e));
}

void EventLog::attach(lv_obj_t *obj, lv_event_code_t filter) {
    lv_obj_add_event_cb(obj, log_cb, filter, this);
    objs.push_back(obj);
}

EventLog::~EventLog() {
    if (!lv_is_initialized())
        return;
    for (lv_obj_t *o : objs)
        if (lv_obj_is_valid(o))
            lv_obj_remove_event_cb_with_user_data(o, log_cb, this);
}

int EventLog::count(lv_event_code_t c) const {
    return (int)std::count(codes.begin(), codes.end(), c);
}

std::vector<lv_event_code_t> EventLog::input() const {
    std::vector<lv_event_code_t> r;
    for (lv_event_code_t c : codes)
        if (c >= LV_EVENT_PRESSED && c <= LV_EVENT_DEFOCUSED)
            r.push_back(c);
    return r;
}

}  // namespace lvgl_test

namespace lvgl_test {

void LvglTest::SetUp() {
    set_tick(1000);
    lv_init();
    display = new TestDisplay(hor_, ver_, rot_, buf_px_);
    pointer = new TestPointer();
    lv_disp_set_theme(display->disp(), lv_theme_basic_init(display->disp()));
}

void LvglTest::TearDown() {
    delete pointer;
    delete display;
    lv_deinit();
}

lv_obj_t *LvglTest::fresh_screen() {
    lv_obj_t *scr = lv_obj_create(nullptr);
    lv_obj_set_style_bg_color(scr, lv_color_hex(0x000000), 0);
    lv_obj_set_style_bg_opa(scr, 255, 0);
    lv_disp_load_scr(scr);
    run_for(20);
    display->flushes().clear();
    return scr;
}

lv_obj_t *LvglTest::container(lv_obj_t *parent, lv_coord_t w, lv_coord_t h) {
    lv_obj_t *c = lv_obj_create(parent);
    lv_obj_remove_style_all(c);
    lv_obj_clear_flag(c, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_size(c, w, h);
    return c;
}

}  // namespace lvgl_test
