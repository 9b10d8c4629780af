// Scrolling by program and into view: directions, limits and animation.
#include <gtest/gtest.h>

#include "lvgl_env.h"

using namespace lvgl_test;

namespace {

// A 300 x 240 screen whose content reaches 71 px below it (and 50 px past its right edge), with
// a button only partly shown at its bottom.
class ScrollTest : public LvglTest {
   protected:
    void SetUp() override {
        LvglTest::SetUp();
        scr = fresh_screen();
        lv_obj_t *wide = container(scr, 350, 10);
        lv_obj_set_pos(wide, 0, 0);
        btn = lv_btn_create(scr);
        lv_obj_set_size(btn, 100, 91);
        lv_obj_set_pos(btn, 20, 220);  // rows 220..310: 20 of them shown
        run_for(10);
        log.attach(scr);
    }
    lv_obj_t *scr = nullptr;
    lv_obj_t *btn = nullptr;
    EventLog log;
};

TEST_F(ScrollTest, ScrollToTakesTheOffsetToReachWithinTheContent) {
    struct Case {
        lv_coord_t from, to, expect;
    } cases[] = {{71, 0, 0}, {71, 30, 30}, {0, 30, 30}, {0, 500, 71}, {30, -5, 0}};
    for (const Case &c : cases) {
        lv_obj_scroll_to_y(scr, c.from, LV_ANIM_OFF);
        ASSERT_EQ(lv_obj_get_scroll_y(scr), c.from);
        lv_obj_scroll_to_y(scr, c.to, LV_ANIM_OFF);
        EXPECT_EQ(lv_obj_get_scroll_y(scr), c.expect) << "from " << c.from << " to " << c.to;
    }
    lv_obj_scroll_to_x(scr, 40, LV_ANIM_OFF);
    EXPECT_EQ(lv_obj_get_scroll_x(scr), 40);
    lv_obj_scroll_to_x(scr, 10, LV_ANIM_OFF);
    EXPECT_EQ(lv_obj_get_scroll_x(scr), 10);
    lv_obj_scroll_to_x(scr, 90, LV_ANIM_OFF);
    EXPECT_EQ(lv_obj_get_scroll_x(scr), 50);
}

TEST_F(ScrollTest, AnimatedScrollToEasesToTheOffset) {
    lv_obj_scroll_to_y(scr, 71, LV_ANIM_ON);
    EXPECT_EQ(log.count(LV_EVENT_SCROLL_BEGIN), 1);
    run_for(100);
    lv_coord_t part = lv_obj_get_scroll_y(scr);
    EXPECT_GT(part, 0);
    EXPECT_LT(part, 71);
    run_for(400);
    EXPECT_EQ(lv_obj_get_scroll_y(scr), 71);
    EXPECT_EQ(log.count(LV_EVENT_SCROLL_END), 1);
}

// Pressing a button focuses it; a button scrolls itself into view when focused, animated.
TEST_F(ScrollTest, PressingAButtonScrollsItIntoViewGradually) {
    pointer->set(50, 230, true);
    run_for(10);
    ASSERT_TRUE(lv_obj_has_state(btn, LV_STATE_PRESSED));
    EXPECT_EQ(log.count(LV_EVENT_SCROLL_BEGIN), 1);
    EXPECT_LT(lv_obj_get_scroll_y(scr), 71);
    run_for(100);
    EXPECT_GT(lv_obj_get_scroll_y(scr), 0);
    EXPECT_LT(lv_obj_get_scroll_y(scr), 71);
    run_for(400);
    EXPECT_EQ(lv_obj_get_scroll_y(scr), 71);
    pointer->set(50, 230, false);
    run_for(10);
}

// A short tap that loads another screen stops the scroll where it got to: coming back shows the
// screen part-scrolled.
TEST_F(ScrollTest, AScreenLoadStopsTheScrollWhereItIs) {
    lv_obj_t *other = lv_obj_create(nullptr);
    lv_obj_add_event_cb(
        btn, [](lv_event_t *e) { lv_scr_load((lv_obj_t *)lv_event_get_user_data(e)); },
        LV_EVENT_CLICKED, other);
    pointer->set(50, 230, true);
    run_for(60);
    pointer->set(50, 230, false);
    run_for(10);
    ASSERT_EQ(lv_scr_act(), other);
    lv_coord_t stopped = lv_obj_get_scroll_y(scr);
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 71);
    run_for(500);
    EXPECT_EQ(lv_obj_get_scroll_y(scr), stopped);
    lv_scr_load(scr);
    run_for(10);
    EXPECT_EQ(lv_obj_get_scroll_y(scr), stopped);
}

}  // namespace
