// The product's own bring-up, on a host that may have neither a framebuffer
// nor the touch device: start-up goes on and leaves the screens ready.
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(TickTest, CountsMillisecondsFromTheFirstCall) {
    uint32_t first = custom_tick_get();
    usleep(200000);
    uint32_t later = custom_tick_get();
    EXPECT_GE(later - first, 200u);
}

}  // namespace
