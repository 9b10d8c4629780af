// The toolkit tests' fixture: a fresh library per test on the headless host
// (lvgl_host.h), and a log of the events objects receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lvgl.h"
#include "lvgl_host.h"

namespace lvgl_test {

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
