// Loading screens: immediately and with MOVE_LEFT and FADE_IN animations.
#include <gtest/gtest.h>

#include "lvgl_env.h"

using namespace lvgl_test;

namespace {

class ScreenLoadTest : public LvglTest {
   protected:
    void SetUp() override {
        LvglTest::SetUp();
        old_scr = coloured(0xFF0000);
        lv_disp_load_scr(old_scr);
        run_for(20);
        new_scr = coloured(0x0000FF);
        old_log.attach(old_scr);
        new_log.attach(new_scr);
    }
    using LvglTest::container;
    lv_obj_t *coloured(uint32_t c) {
        lv_obj_t *s = lv_obj_create(nullptr);
        lv_obj_set_style_bg_color(s, lv_color_hex(c), 0);
        return s;
    }
    lv_obj_t *old_scr = nullptr;
    lv_obj_t *new_scr = nullptr;
    EventLog old_log, new_log;
};

TEST_F(ScreenLoadTest, ImmediateLoadSwitchesAtOnceAndKeepsTheOldScreen) {
    lv_scr_load(new_scr);
    EXPECT_EQ(lv_scr_act(), new_scr);
    EXPECT_EQ(new_log.count(LV_EVENT_SCREEN_LOAD_START), 1);
    EXPECT_EQ(new_log.count(LV_EVENT_SCREEN_LOADED), 1);
    EXPECT_EQ(old_log.count(LV_EVENT_SCREEN_UNLOAD_START), 1);
    EXPECT_EQ(old_log.count(LV_EVENT_SCREEN_UNLOADED), 1);
    run_for(10);
    EXPECT_EQ(display->px(150, 120), 0x001F);
    EXPECT_TRUE(lv_obj_is_valid(old_scr));
}

TEST_F(ScreenLoadTest, LoadingTheActiveScreenDoesNothing) {
    lv_scr_load(old_scr);
    EXPECT_EQ(old_log.count(LV_EVENT_SCREEN_LOADED), 0);
}

TEST_F(ScreenLoadTest, MoveLeftSlidesTheNewScreenInOver200ms) {
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_MOVE_LEFT, 200, 0, false);
    // Until the first animation step the old screen is still the active one.
    EXPECT_EQ(lv_scr_act(), old_scr);
    EXPECT_EQ(lv_obj_get_style_x(new_scr, 0), 300);
    EXPECT_EQ(old_log.count(LV_EVENT_SCREEN_UNLOAD_START), 1);
    run_for(10);
    EXPECT_EQ(lv_scr_act(), new_scr);
    EXPECT_EQ(lv_disp_get_scr_prev(nullptr), old_scr);
    EXPECT_EQ(new_log.count(LV_EVENT_SCREEN_LOAD_START), 1);

    run_for(90);  // About 100 ms into the animation: both screens half way, in step
    lv_coord_t new_x = lv_obj_get_style_x(new_scr, 0), old_x = lv_obj_get_style_x(old_scr, 0);
    EXPECT_EQ(new_x - old_x, 300);
    EXPECT_NEAR(new_x, 150, 20);
    run_for(10);
    EXPECT_EQ(display->px(100, 120), 0xF800);
    EXPECT_EQ(display->px(200, 120), 0x001F);
    EXPECT_EQ(new_log.count(LV_EVENT_SCREEN_LOADED), 0);

    run_for(150);
    EXPECT_EQ(lv_disp_get_scr_prev(nullptr), nullptr);
    EXPECT_EQ(lv_scr_act(), new_scr);
    EXPECT_EQ(new_log.count(LV_EVENT_SCREEN_LOADED), 1);
    EXPECT_EQ(old_log.count(LV_EVENT_SCREEN_UNLOADED), 1);
    lv_obj_update_layout(old_scr);
    EXPECT_EQ(lv_obj_get_x(new_scr), 0);
    EXPECT_EQ(lv_obj_get_x(old_scr), -300);  // Stays where the animation left it
    EXPECT_TRUE(lv_obj_is_valid(old_scr));
    EXPECT_EQ(display->px(0, 0), 0x001F);
    EXPECT_EQ(display->px(299, 239), 0x001F);
}

TEST_F(ScreenLoadTest, InputIsIgnoredWhileTheAnimationRuns) {
    EventLog scr_log;
    scr_log.attach(old_scr);
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_MOVE_LEFT, 200, 0, false);
    pointer->set(100, 100, true);
    run_for(100);
    EXPECT_EQ(new_log.count(LV_EVENT_PRESSED), 0);
    EXPECT_EQ(scr_log.count(LV_EVENT_PRESSED), 0);
    run_for(150);
    EXPECT_EQ(new_log.count(LV_EVENT_PRESSED), 1);
    pointer->set(100, 100, false);
    run_for(10);
}

TEST_F(ScreenLoadTest, FadeInBlendsTheNewScreenOverTheOld) {
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_FADE_IN, 200, 0, false);
    EXPECT_EQ(lv_obj_get_style_opa(new_scr, 0), 0);
    run_for(100);
    lv_opa_t mid = lv_obj_get_style_opa(new_scr, 0);
    EXPECT_GT(mid, 64);
    EXPECT_LT(mid, 192);
    uint16_t px = display->px(150, 120);
    EXPECT_NE(px, 0xF800);
    EXPECT_NE(px, 0x001F);
    EXPECT_EQ(lv_obj_get_x(new_scr), 0);
    run_for(150);
    EXPECT_EQ(lv_scr_act(), new_scr);
    EXPECT_EQ(lv_disp_get_scr_prev(nullptr), nullptr);
    EXPECT_EQ(lv_obj_get_style_opa(new_scr, 0), LV_OPA_COVER);
    EXPECT_EQ(display->px(150, 120), 0x001F);
    EXPECT_TRUE(lv_obj_is_valid(old_scr));
}

// The fading screen's opacity is not inherited: a child keeps its own opacity, 255, and is
// drawn at that times its ancestors' (about the screen's), not at the screen's squared.
TEST_F(ScreenLoadTest, FadeInDrawsChildrenAtTheScreensOpacity) {
    lv_obj_set_style_bg_color(old_scr, lv_color_black(), 0);
    lv_obj_set_style_bg_color(new_scr, lv_color_black(), 0);
    lv_obj_t *child = lv_obj_create(new_scr);
    lv_obj_remove_style_all(child);
    lv_obj_set_style_bg_color(child, lv_color_white(), 0);
    lv_obj_set_style_bg_opa(child, LV_OPA_COVER, 0);
    lv_obj_set_size(child, 20, 20);
    lv_obj_set_pos(child, 10, 10);
    run_for(10);
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_FADE_IN, 200, 0, false);
    run_for(100);
    int mid = lv_obj_get_style_opa(new_scr, 0);
    ASSERT_GT(mid, 64);
    ASSERT_LT(mid, 192);
    EXPECT_EQ(lv_obj_get_style_opa(child, 0), LV_OPA_COVER);
    lv_refr_now(nullptr);
    int green = (display->px(20, 20) >> 5) & 0x3F;  // white over black: green shows the opacity
    EXPECT_NEAR(green, mid * 63 / 255, 2) << "screen opacity " << mid;
    run_for(150);
    EXPECT_EQ(display->px(20, 20), 0xFFFF);
}

// Half way through a fade every drawn part of the new screen and of all its descendants is blended
// on its own at the product of its and its ancestors' opa (not the subtree once as a layer, and
// not with the opa inherited); backgrounds take that opacity once, letters twice. Red channel
// only, in RGB565's 5 bits; mixing rounds down:
//   screen opa 127: 255 * 127 >> 8 = 126 for the screen and each descendant of opa 255, so each
//   background (bg_opa 255) blends at 255 * 126 >> 8 = 125;
//   old screen black:                              0
//   new screen red 31 at 125 over it:              31 * 125 / 255 = 15.2 -> 15
//   black child at 125 over that:                  15 * 130 / 255 = 7.6 -> 7
//   black grandchild at 125 over the child:         7 * 130 / 255 = 3.6 -> 3
//   black child of own opa 128: 126 * 128 >> 8 = 63, its background 255 * 63 >> 8 = 62:
//                                                  15 * 193 / 255 = 11.4 -> 11
//   black text (text_opa 255, so 255 * 126 >> 8 = 125) of a label on the screen, a pixel the
//   glyph fully covers: the coverage becomes 125, and the blend at 125 makes that
//   125 * 125 >> 8 = 61, which mixes in 32 steps, (61 + 4) >> 3 = 8 of them:
//                                                  15 - 15 * 8 / 32 = 11.25 -> 11
// As one layer the child and the grandchild would be 0 (black over black at 127); with the
// screen's opa inherited they would be 11 and 9; with the own opa ignored the last would be 7;
// with the text's opacity taken once, like a background's, it would be 7.
TEST_F(ScreenLoadTest, HalfWayThroughAFadeEachPartBlendsAtItsAncestorsOpacity) {
    lv_obj_set_style_bg_color(old_scr, lv_color_black(), 0);
    lv_obj_set_style_bg_color(new_scr, lv_color_hex(0xFF0000), 0);
    lv_obj_t *child = container(new_scr, 100, 100);
    lv_obj_set_pos(child, 10, 10);
    lv_obj_t *grandchild = container(child, 20, 20);
    lv_obj_set_pos(grandchild, 20, 20);
    lv_obj_t *half = container(new_scr, 40, 40);
    lv_obj_set_pos(half, 150, 10);
    lv_obj_set_style_opa(half, 128, 0);
    for (lv_obj_t *o : {child, grandchild, half}) {
        lv_obj_set_style_bg_color(o, lv_color_black(), 0);
        lv_obj_set_style_bg_opa(o, LV_OPA_COVER, 0);
    }
    lv_obj_t *label = lv_label_create(new_scr);
    lv_obj_set_style_text_font(label, &test_font_8, 0);  // 4 x 8 boxes from the label's top left
    lv_obj_set_style_text_color(label, lv_color_black(), 0);
    lv_label_set_text(label, "A");
    lv_obj_set_pos(label, 200, 100);
    run_for(10);

    // Slow enough that the animation, stepped every 10 ms, passes through every opacity.
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_FADE_IN, 4000, 0, false);
    for (int i = 0; i < 400 && lv_obj_get_style_opa(new_scr, 0) < 127; i++)
        run_for(10);
    ASSERT_EQ(lv_obj_get_style_opa(new_scr, 0), 127);
    lv_refr_now(nullptr);

    struct Probe {
        const char *what;
        int x, y;
        uint16_t red5;
    };
    const Probe probes[] = {
        {"new screen", 5, 5, 15},       {"child", 15, 15, 7},
        {"grandchild", 35, 35, 3},      {"child of opa 128", 160, 20, 11},
        {"label's text", 201, 103, 11}, {"new screen right of the children", 250, 200, 15},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(display->px(p.x, p.y), p.red5 << 11) << p.what;
}

TEST_F(ScreenLoadTest, AutoDeleteRemovesTheOldScreenAtTheEnd) {
    old_log.objs.clear();  // The old screen goes away
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_MOVE_LEFT, 200, 0, true);
    run_for(100);
    EXPECT_TRUE(lv_obj_is_valid(old_scr));
    run_for(150);
    EXPECT_FALSE(lv_obj_is_valid(old_scr));
}

TEST_F(ScreenLoadTest, AutoDeleteWithoutAnimationDeletesAtOnce) {
    old_log.objs.clear();
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_NONE, 0, 0, true);
    EXPECT_FALSE(lv_obj_is_valid(old_scr));
    EXPECT_EQ(lv_scr_act(), new_scr);
}

TEST_F(ScreenLoadTest, ALoadDuringAnAnimationFinishesTheFirstOne) {
    lv_obj_t *third = coloured(0x00FF00);
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_MOVE_LEFT, 200, 0, false);
    run_for(50);
    lv_scr_load(third);
    EXPECT_EQ(lv_scr_act(), third);
    EXPECT_EQ(lv_disp_get_scr_prev(nullptr), nullptr);
    EXPECT_EQ(new_log.count(LV_EVENT_SCREEN_LOADED), 1);
    run_for(300);
    EXPECT_EQ(lv_scr_act(), third);
    EXPECT_EQ(display->px(150, 120), 0x07E0);
    // Input works again at once.
    EventLog log;
    log.attach(third);
    pointer->set(10, 10, true);
    run_for(10);
    pointer->set(10, 10, false);
    run_for(10);
    EXPECT_EQ(log.count(LV_EVENT_CLICKED), 1);
}

TEST_F(ScreenLoadTest, AScreenShownAgainIsMovedBackIntoPlace) {
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_MOVE_LEFT, 200, 0, false);
    run_for(250);
    lv_scr_load(old_scr);
    run_for(10);
    EXPECT_EQ(lv_obj_get_x(old_scr), 0);
    EXPECT_EQ(display->px(0, 0), 0xF800);
}

TEST_F(ScreenLoadTest, ADelayKeepsTheOldScreenActiveUntilItEnds) {
    lv_scr_load_anim(new_scr, LV_SCR_LOAD_ANIM_NONE, 0, 100, false);
    run_for(50);
    EXPECT_EQ(lv_scr_act(), old_scr);
    run_for(100);
    EXPECT_EQ(lv_scr_act(), new_scr);
}

TEST_F(ScreenLoadTest, ThemeChangesOnlyAffectNewObjects) {
    lv_obj_t *before = lv_obj_create(new_scr);
    lv_theme_t *th = lv_theme_default_get();
    lv_disp_set_theme(nullptr, th);
    lv_obj_t *after = lv_obj_create(new_scr);
    EXPECT_EQ(lv_obj_get_style_radius(before, 0), 0);
    EXPECT_EQ(lv_obj_get_style_radius(after, 0), 7);  // The default theme's small-display radius
    EXPECT_EQ(lv_obj_get_style_pad_left(after, 0), 13);
}

}  // namespace
