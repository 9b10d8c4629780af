/*
 * Sets up and tears down the shared fixture, and records events. SetUp sets the tick, starts the
 * library, then builds the display and pointer and gives the display the basic theme; TearDown
 * deletes them and deinitialises the library. EventLog registers one callback per attached object
 * with itself as user data, so each event code lands in its codes vector in arrival order, and its
 * destructor removes those callbacks from objects that are still valid.
 */
#include "lvgl_env.h"

#include <algorithm>

namespace lvgl_test {

static void log_cb(lv_event_t *e) {
    auto *log = static_cast<EventLog *>(lv_event_get_user_data(e));
    log->codes.push_back(lv_event_get_code(e));
}

void EventLog::attach(lv_obj_t *obj, lv_event_code_t filter) {
    lv_obj_add_event_cb(obj, log_cb, filter, this);
    objs.push_back(obj);
}

// Skips detaching once the library is down, because TearDown runs lv_deinit before a log held by
// the fixture is destroyed.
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

// Relies on the input codes lying in one run from PRESSED to DEFOCUSED.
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
    // Drops the flushes from loading, so a test sees only drawing that comes after it starts.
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
