// The product's own bring-up, on a host that may have neither a framebuffer
// nor the touch device: start-up goes on and leaves the screens ready.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdint>

#include "screen.h"
#include "ui.h"

namespace {

TEST(InitLvglTest, LeavesBootScreenActiveAndStartUpTextsOnHome) {
    init_lvgl();
    EXPECT_EQ(lv_disp_get_hor_res(nullptr), 300);
    EXPECT_EQ(lv_disp_get_ver_res(nullptr), 240);
    EXPECT_EQ(lv_scr_act(), ui_Boot_Screen);
    EXPECT_STREQ(lv_label_get_text(ui_Home_Content_Ip), "...");
    EXPECT_STREQ(lv_label_get_text(ui_Home_Header_Cloud_Status_Label), "0 active");
    EXPECT_EQ(ui_get_obj("ui_Home_Content_Ip"), ui_Home_Content_Ip);
    // The UI loop's step, under the lock the control thread shares.
    lvgl_lock();
    lv_timer_handler();
    lvgl_unlock();
    EXPECT_EQ(lv_scr_act(), ui_Boot_Screen);
}

uint64_t wall_clock_ms() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return ((uint64_t)tv.tv_sec * 1000000 + (uint64_t)tv.tv_usec) / 1000;
}

// The tick moves with the wall clock in milliseconds: its step, read between
// two clock readings, lies within them. Waits only for the tick's next step.
TEST(TickTest, CountsWallClockMilliseconds) {
    const uint64_t before_first = wall_clock_ms();
    const uint32_t first = custom_tick_get();
    const uint64_t after_first = wall_clock_ms();
    uint32_t later = first;
    uint64_t before = 0, after = 0;
    while (later == first && wall_clock_ms() - after_first < 2000) {
        before = wall_clock_ms();
        later = custom_tick_get();
        after = wall_clock_ms();
    }
    ASSERT_NE(later, first) << "the tick did not move in 2 s";
    EXPECT_GE(later - first, before - after_first);
    EXPECT_LE(later - first, after - before_first);
}

}  // namespace
