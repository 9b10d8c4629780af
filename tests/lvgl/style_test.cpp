// Style lookup: state precedence, local over theme styles, inheritance, removal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>

#include "lvgl_env.h"

using namespace lvgl_test;

namespace {

// Adds nothing to LvglTest: each test starts from a fresh library with a 300 x 240 display under
// the basic theme.
class StyleTest : public LvglTest {};

// Parts and states are enumerators of two distinct unnamed enumerations, as in LVGL 8.3, so
// code built here meets the same C++20 rule as against the real headers: `|` must not mix
// them. Macros or one shared enumeration would hide that rule from the host build.
static_assert(std::is_enum_v<decltype(LV_PART_MAIN)> && std::is_enum_v<decltype(LV_STATE_DEFAULT)>);
static_assert(!std::is_same_v<decltype(LV_PART_MAIN), decltype(LV_STATE_DEFAULT)>);
// The ANY masks share their own kind's enumeration, so combining one with a part or a state of the
// same kind mixes no types.
static_assert(std::is_same_v<decltype(LV_PART_ANY), decltype(LV_PART_MAIN)>);
static_assert(std::is_same_v<decltype(LV_STATE_ANY), decltype(LV_STATE_DEFAULT)>);
// A state fits in 16 bits and a part sits above it, so a 32-bit selector carries both.
static_assert(std::is_same_v<lv_part_t, uint32_t> && std::is_same_v<lv_state_t, uint16_t> &&
              std::is_same_v<lv_style_selector_t, uint32_t>);
// Parts use bits 16 to 19 and states the low 16 bits, so part | state never overlaps: scrollbar
// while pressed is 0x010000 | 0x0020 = 0x010020.
static_assert(LV_PART_SCROLLBAR == 0x010000 && LV_PART_ANY == 0x0F0000 &&
              LV_STATE_PRESSED == 0x0020 && LV_STATE_USER_1 == 0x1000 && LV_STATE_ANY == 0xFFFF);

// Takes plain integer types, so each enumerator converts on the way in and the | joins two
// integers, not two enumerations.
constexpr lv_style_selector_t selector(lv_part_t part, lv_state_t state) {
    return part | state;
}

// Raw 16-bit value of the main part's background colour, so expectations can be written as RGB565
// words.
uint16_t bg(lv_obj_t *o) {
    return lv_obj_get_style_bg_color(o, LV_PART_MAIN).full;
}

TEST_F(StyleTest, StateStylesApplyOnlyWhileTheObjectIsInThatState) {
    lv_obj_t *btn = lv_btn_create(fresh_screen());
    lv_obj_set_style_bg_color(btn, lv_color_hex(0x262626),
                              selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(btn, lv_color_hex(0x2E2E2E),
                              selector(LV_PART_MAIN, LV_STATE_PRESSED));
    // 0x262626 packs to 5-6-5 as red 0x26 >> 3 = 4, green 0x26 >> 2 = 9 and blue 4, giving (4 <<
    // 11) | (9 << 5) | 4 = 0x2124.
    EXPECT_EQ(bg(btn), 0x2124);
    lv_obj_add_state(btn, LV_STATE_PRESSED);
    // The pressed value 0x2E2E2E packs likewise to 5, 11, 5 = 0x2965; clearing the state brings
    // the default value back, so the state style never replaced it.
    EXPECT_EQ(bg(btn), 0x2965);
    lv_obj_clear_state(btn, LV_STATE_PRESSED);
    EXPECT_EQ(bg(btn), 0x2124);
}

// One parameter: the states added to a fresh object, and the colour its text should then resolve
// to, compared after the same lv_color_hex packing.
struct PrecedenceCase {
    lv_state_t state;
    uint32_t expected;
};

// Lets gtest show a case by its state in hex in failure messages.
void PrintTo(const PrecedenceCase &c, std::ostream *os) {
    *os << "state " << std::hex << (unsigned)c.state;
}

class StylePrecedence : public LvglTest, public ::testing::WithParamInterface<PrecedenceCase> {};

// Among the styles whose states the object has, the highest state value wins.
TEST_P(StylePrecedence, HighestMatchingStateWins) {
    lv_obj_t *o = lv_obj_create(fresh_screen());
    lv_obj_set_style_text_color(o, lv_color_hex(0x111111), LV_STATE_DEFAULT);
    lv_obj_set_style_text_color(o, lv_color_hex(0x222222), LV_STATE_PRESSED);
    lv_obj_set_style_text_color(o, lv_color_hex(0x333333), LV_STATE_USER_1);
    // This style needs CHECKED and PRESSED at once; either state alone does not match it.
    lv_obj_set_style_text_color(o, lv_color_hex(0x444444), LV_STATE_CHECKED | LV_STATE_PRESSED);
    lv_obj_add_state(o, GetParam().state);
    EXPECT_EQ(lv_obj_get_style_text_color(o, LV_PART_MAIN).full,
              lv_color_hex(GetParam().expected).full);
}

// Read against the four styles above: CHECKED alone matches only the default. PRESSED with USER_1
// picks USER_1, the higher value (0x1000 over 0x0020). USER_2 matches only the default. The
// three-state case shows USER_1 outranking the CHECKED | PRESSED style.
INSTANTIATE_TEST_SUITE_P(
    States, StylePrecedence,
    ::testing::Values(PrecedenceCase{LV_STATE_DEFAULT, 0x111111},
                      PrecedenceCase{LV_STATE_PRESSED, 0x222222},
                      PrecedenceCase{LV_STATE_CHECKED, 0x111111},
                      PrecedenceCase{LV_STATE_PRESSED | LV_STATE_USER_1, 0x333333},
                      PrecedenceCase{LV_STATE_CHECKED | LV_STATE_PRESSED, 0x444444},
                      PrecedenceCase{LV_STATE_CHECKED | LV_STATE_PRESSED | LV_STATE_USER_1,
                                     0x333333},
                      PrecedenceCase{LV_STATE_USER_2, 0x111111}));

TEST_F(StyleTest, LocalStylesOverrideTheTheme) {
    lv_obj_t *o = lv_obj_create(fresh_screen());
    EXPECT_EQ(bg(o), 0xFFFF);  // The basic theme's white
    EXPECT_EQ(lv_obj_get_style_bg_opa(o, LV_PART_MAIN), LV_OPA_COVER);
    // The local style, set with selector 0 (main part, default state), overrides the theme's
    // white.
    lv_obj_set_style_bg_color(o, lv_color_hex(0x000000), 0);
    EXPECT_EQ(bg(o), 0x0000);
}

TEST_F(StyleTest, BasicThemeStylesPerClass) {
    lv_obj_t *scr = lv_obj_create(nullptr);
    lv_obj_t *obj = lv_obj_create(scr);
    lv_obj_t *btn = lv_btn_create(scr);
    lv_obj_t *label = lv_label_create(scr);
    // Both sides go through lv_color_hex, so the check compares the theme's value after the same
    // 16-bit packing.
    EXPECT_EQ(bg(scr), lv_color_hex(0xF5F5F5).full);
    EXPECT_EQ(lv_obj_get_style_text_color(scr, 0).full, lv_color_hex(0x616161).full);
    EXPECT_EQ(bg(obj), 0xFFFF);
    EXPECT_EQ(bg(btn), lv_color_hex(0x9E9E9E).full);
    EXPECT_EQ(lv_obj_get_style_bg_opa(label, 0), LV_OPA_TRANSP);
    EXPECT_EQ(lv_obj_get_style_radius(btn, 0), 0);
    EXPECT_EQ(lv_obj_get_style_pad_left(obj, 0), 0);
    // Text colour is inherited from the screen.
    EXPECT_EQ(lv_obj_get_style_text_color(label, 0).full, lv_color_hex(0x616161).full);
    // Width is read from the scrollbar part, which the theme styles apart from the main part.
    EXPECT_EQ(lv_obj_get_style_width(obj, LV_PART_SCROLLBAR), 2);
    lv_obj_del(scr);
}

// The label sits two levels below outer; inner sets nothing, so the lookup walks up through it to
// outer.
TEST_F(StyleTest, InheritedPropertiesComeFromTheNearestAncestorThatSetsThem) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *outer = container(scr, 100, 100);
    lv_obj_t *inner = container(outer, 50, 50);
    lv_obj_t *label = lv_label_create(inner);
    lv_obj_set_style_text_color(outer, lv_color_hex(0xFF0000), 0);
    lv_obj_set_style_text_font(outer, &test_font_8, 0);
    // 0xFF0000 packs to red 31 << 11 = 0xF800.
    EXPECT_EQ(lv_obj_get_style_text_color(label, 0).full, 0xF800);
    EXPECT_EQ(lv_obj_get_style_text_font(label, 0), &test_font_8);
    // Non-inherited properties fall back to their defaults instead.
    lv_obj_set_style_radius(outer, 5, 0);
    EXPECT_EQ(lv_obj_get_style_radius(label, 0), 0);
}

TEST_F(StyleTest, RemoveStyleAllDropsThemeAndLocalStylesButKeepsFlagsAndState) {
    lv_obj_t *o = lv_obj_create(fresh_screen());
    lv_obj_set_size(o, 40, 30);
    lv_obj_set_style_pad_left(o, 7, 0);
    lv_obj_set_style_bg_color(o, lv_color_hex(0x123456), LV_STATE_PRESSED);
    lv_obj_add_state(o, LV_STATE_USER_1);
    lv_obj_remove_style_all(o);
    lv_obj_update_layout(o);
    // The 40 x 30 size was stored as a local style, so removing all styles returns the object to
    // its class's default size.
    EXPECT_EQ(lv_obj_get_width(o), LV_DPI_DEF);  // The class default
    EXPECT_EQ(lv_obj_get_height(o), LV_DPI_DEF);
    EXPECT_EQ(lv_obj_get_style_pad_left(o, 0), 0);
    EXPECT_EQ(lv_obj_get_style_bg_opa(o, 0), LV_OPA_TRANSP);
    lv_obj_add_state(o, LV_STATE_PRESSED);
    EXPECT_EQ(bg(o), 0xFFFF);  // The default white, no pressed style left
    // Flags and states are kept on the object rather than in styles, so remove_style_all leaves
    // them as they were.
    EXPECT_TRUE(lv_obj_has_flag(o, LV_OBJ_FLAG_CLICKABLE));
    EXPECT_TRUE(lv_obj_has_flag(o, LV_OBJ_FLAG_SCROLLABLE));
    EXPECT_TRUE(lv_obj_has_state(o, LV_STATE_USER_1));
}

// With every style removed, each getter returns the property's built-in default.
TEST_F(StyleTest, DefaultsWithoutAnyStyle) {
    lv_obj_t *o = lv_obj_create(fresh_screen());
    lv_obj_remove_style_all(o);
    EXPECT_EQ(lv_obj_get_style_bg_opa(o, 0), 0);
    EXPECT_EQ(lv_obj_get_style_border_opa(o, 0), 255);
    EXPECT_EQ(lv_obj_get_style_text_opa(o, 0), 255);
    EXPECT_EQ(lv_obj_get_style_bg_img_opa(o, 0), 255);
    EXPECT_EQ(lv_obj_get_style_max_width(o, 0), LV_COORD_MAX);
    // 256 is the unit zoom, meaning no scaling.
    EXPECT_EQ(lv_obj_get_style_transform_zoom(o, 0), 256);
    EXPECT_EQ(lv_obj_get_style_border_side(o, 0), LV_BORDER_SIDE_FULL);
    EXPECT_EQ(lv_obj_get_style_text_font(o, 0), &lv_font_montserrat_14);
}

TEST_F(StyleTest, SelectorPartsAreSeparate) {
    lv_obj_t *o = lv_obj_create(fresh_screen());
    lv_obj_set_style_bg_color(o, lv_color_hex(0xFF0000), LV_PART_SCROLLBAR);
    EXPECT_EQ(bg(o), 0xFFFF);
    EXPECT_EQ(lv_obj_get_style_bg_color(o, LV_PART_SCROLLBAR).full, 0xF800);
}

// Styles added later are searched first, so b's 9 hides a's 3 until b is removed.
TEST_F(StyleTest, AddedStylesNewestFirstAndStyleValuesShared) {
    lv_obj_t *o = lv_obj_create(fresh_screen());
    lv_style_t a, b;
    lv_style_init(&a);
    lv_style_init(&b);
    lv_style_set_radius(&a, 3);
    lv_style_set_radius(&b, 9);
    lv_obj_add_style(o, &a, 0);
    lv_obj_add_style(o, &b, 0);
    EXPECT_EQ(lv_obj_get_style_radius(o, 0), 9);
    lv_obj_remove_style(o, &b, 0);
    EXPECT_EQ(lv_obj_get_style_radius(o, 0), 3);
    // Both styles live on the stack while the object points to them, so they are detached before
    // their contents are reset and they go out of scope.
    lv_obj_remove_style_all(o);
    lv_style_reset(&a);
    lv_style_reset(&b);
}

// check_type demands the exact class, while has_class also accepts a base class: a button is not
// exactly an lv_obj but derives from one.
TEST_F(StyleTest, ClassChecks) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *btn = lv_btn_create(scr);
    lv_obj_t *label = lv_label_create(scr);
    lv_obj_t *img = lv_img_create(scr);
    EXPECT_TRUE(lv_obj_check_type(btn, &lv_btn_class));
    EXPECT_FALSE(lv_obj_check_type(btn, &lv_obj_class));
    EXPECT_TRUE(lv_obj_has_class(btn, &lv_obj_class));
    EXPECT_TRUE(lv_obj_check_type(label, &lv_label_class));
    EXPECT_TRUE(lv_obj_check_type(img, &lv_img_class));
    EXPECT_FALSE(lv_obj_check_type(nullptr, &lv_obj_class));
    EXPECT_EQ(lv_obj_get_class(scr), &lv_obj_class);
}

TEST_F(StyleTest, DefaultFlagsPerClass) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *obj = lv_obj_create(scr);
    lv_obj_t *btn = lv_btn_create(scr);
    lv_obj_t *label = lv_label_create(scr);
    lv_obj_t *img = lv_img_create(scr);
    // has_flag with several flags requires all of them; has_flag_any is true if any one of them is
    // set.
    EXPECT_TRUE(lv_obj_has_flag(scr, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE));
    EXPECT_FALSE(lv_obj_has_flag_any(
        scr, LV_OBJ_FLAG_PRESS_LOCK | LV_OBJ_FLAG_GESTURE_BUBBLE | LV_OBJ_FLAG_SCROLL_CHAIN));
    EXPECT_TRUE(lv_obj_has_flag(
        obj, LV_OBJ_FLAG_PRESS_LOCK | LV_OBJ_FLAG_GESTURE_BUBBLE | LV_OBJ_FLAG_SCROLL_CHAIN));
    EXPECT_FALSE(lv_obj_has_flag(obj, LV_OBJ_FLAG_EVENT_BUBBLE));
    EXPECT_FALSE(lv_obj_has_flag(btn, LV_OBJ_FLAG_SCROLLABLE));
    EXPECT_TRUE(lv_obj_has_flag(btn, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLL_ON_FOCUS));
    EXPECT_FALSE(lv_obj_has_flag(label, LV_OBJ_FLAG_CLICKABLE));
    EXPECT_FALSE(lv_obj_has_flag(img, LV_OBJ_FLAG_CLICKABLE));
    EXPECT_TRUE(lv_obj_has_flag(img, LV_OBJ_FLAG_ADV_HITTEST));
    // A newly created label carries the default text "Text".
    EXPECT_STREQ(lv_label_get_text(label), "Text");
}

}  // namespace
