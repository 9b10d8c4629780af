// The screens drawn by our toolkit next to the same screens drawn by LVGL 8.3.11 itself: the ten
// still screens, and frames half way through the animated screen changes (reference/README.md
// and reference/transitions/README.md say how those pictures were made; this test draws the
// same way).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "lvgl.h"
#include "lvgl_host.h"
#include "ui.h"

namespace {

constexpr int PANEL_W = 240, PANEL_H = 300;    // the panel, as wired
constexpr int SCREEN_W = 300, SCREEN_H = 240;  // upright, as the screens are laid out
constexpr uint32_t DRAW_BUF_PX = 144000;       // the product's draw buffer

// Limits for a still frame: anti-aliasing may differ in a few pixels, by a few steps.
constexpr double MAX_DIFFERENT_SHARE = 0.005;
constexpr int MAX_CHANNEL_DIFF = 16;
// Limit for a frame in the middle of a screen change: few pixels off by more than a few steps.
constexpr double MAX_FAR_OFF_SHARE = 0.01;

// The product's panel and draw buffer, and a pointer for the gestures.
lvgl_test::TestDisplay *display = nullptr;
lvgl_test::TestPointer *pointer = nullptr;

// One toolkit for the whole program. Each case builds the screens anew (ui_init only, as the
// pictures were made), so what an earlier case did to them does not carry over.
void start() {
    if (display != nullptr) {
        return;
    }
    lv_init();
    display = new lvgl_test::TestDisplay(PANEL_W, PANEL_H, LV_DISP_ROT_270, DRAW_BUF_PX);
    pointer = new lvgl_test::TestPointer();
}

struct Rgb {
    uint8_t r, g, b;
};

// Upright logical pixel (x, y) lies at panel pixel (239 - y, x); RGB565 widened to 8 bits by
// repeating the top bits.
Rgb shown(int x, int y) {
    uint16_t c = display->logical_px(x, y);
    unsigned r5 = c >> 11, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    return Rgb{(uint8_t)(r5 << 3 | r5 >> 2), (uint8_t)(g6 << 2 | g6 >> 4),
               (uint8_t)(b5 << 3 | b5 >> 2)};
}

// An 8-bit RGB picture; empty if the file cannot be read.
std::vector<Rgb> read_png(const std::string &path, int *w, int *h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<Rgb> px((size_t)image.width * image.height);
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    *w = (int)image.width;
    *h = (int)image.height;
    return px;
}

struct Difference {
    int different = 0;  // pixels differing at all
    int far_off = 0;    // pixels differing by more than MAX_CHANNEL_DIFF in a channel
    int worst = 0, worst_x = 0, worst_y = 0;
    double share() const { return (double)different / (SCREEN_W * SCREEN_H); }
    double far_off_share() const { return (double)far_off / (SCREEN_W * SCREEN_H); }
};

// What the panel shows now against the picture `file` (relative to the reference folder); the
// figures are printed and recorded under `name`.
Difference compare_with(const std::string &file, const char *name) {
    Difference d;
    int w = 0, h = 0;
    std::vector<Rgb> ref = read_png(std::string(REFERENCE_DIR) + "/" + file, &w, &h);
    EXPECT_EQ(w, SCREEN_W) << "reference picture " << file << " missing or unreadable";
    EXPECT_EQ(h, SCREEN_H);
    if (w != SCREEN_W || h != SCREEN_H) {
        d.different = d.far_off = SCREEN_W * SCREEN_H;
        return d;
    }
    int x1 = SCREEN_W, y1 = SCREEN_H, x2 = -1, y2 = -1;
    for (int y = 0; y < SCREEN_H; y++) {
        for (int x = 0; x < SCREEN_W; x++) {
            Rgb a = shown(x, y), b = ref[(size_t)y * SCREEN_W + x];
            int c = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (c == 0) {
                continue;
            }
            d.different++;
            d.far_off += c > MAX_CHANNEL_DIFF;
            x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
            if (c > d.worst) {
                d.worst = c, d.worst_x = x, d.worst_y = y;
            }
        }
    }
    ::testing::Test::RecordProperty("different_pixels", d.different);
    ::testing::Test::RecordProperty("far_off_pixels", d.far_off);
    ::testing::Test::RecordProperty("worst_channel_diff", d.worst);
    printf(
        "%-32s %5d pixels differ (%.2f%%), %5d by more than %d (%.2f%%), worst %3d at (%d, %d), "
        "within (%d,%d)-(%d,%d)\n",
        name, d.different, d.share() * 100, d.far_off, MAX_CHANNEL_DIFF, d.far_off_share() * 100,
        d.worst, d.worst_x, d.worst_y, x1, y1, x2, y2);
    return d;
}

struct Case {
    const char *name;
    lv_obj_t **screen;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

const Case cases[] = {
    {"ui_Boot_Screen", &ui_Boot_Screen},
    {"ui_Home_Screen", &ui_Home_Screen},
    {"ui_Settings_Overview_Screen", &ui_Settings_Overview_Screen},
    {"ui_Status_Screen", &ui_Status_Screen},
    {"ui_About_Screen", &ui_About_Screen},
    {"ui_Reset_Device_Screen", &ui_Reset_Device_Screen},
    {"ui_Network_Screen", &ui_Network_Screen},
    {"ui_Manual_Dhcp_Wizard_Screen", &ui_Manual_Dhcp_Wizard_Screen},
    {"ui_Network_Setup_Failed_Screen", &ui_Network_Setup_Failed_Screen},
    {"ui_No_Network_Screen", &ui_No_Network_Screen},
};

class ReferenceTest : public ::testing::TestWithParam<Case> {
   protected:
    static void SetUpTestSuite() { start(); }
    // The screens as they are built, before the product sets any text.
    void SetUp() override { ui_init(); }
};

TEST_P(ReferenceTest, DrawsLikeLvgl) {
    const Case &c = GetParam();
    lv_scr_load(*c.screen);
    lv_obj_invalidate(*c.screen);
    lv_refr_now(nullptr);

    Difference d = compare_with(std::string(c.name) + ".png", c.name);
    EXPECT_LE(d.share(), MAX_DIFFERENT_SHARE) << d.different << " pixels differ";
    EXPECT_LE(d.worst, MAX_CHANNEL_DIFF) << "at (" << d.worst_x << ", " << d.worst_y << ")";
}

INSTANTIATE_TEST_SUITE_P(Screens, ReferenceTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             return std::string(i.param.name);
                         });

// Screen changes, caught half way the way the transition pictures were: the start screen loaded,
// the product's own event callbacks driven by a scripted pointer, one timer run a step with the
// tick 10 ms further each step.

constexpr uint32_t STEP_MS = 10;
constexpr int FRAME_STEP = 10;  // 100 ms into a 200 ms change
constexpr int SWIPE_MOVES = 8, SWIPE_MOVE_PX = 15;
constexpr int CLICK_HOLD_STEPS = 5;

enum class Gesture { SwipeLeft, SwipeRight, Click };

struct Transition {
    const char *name;  // the picture, without .png
    lv_obj_t **from;
    Gesture gesture;
    lv_obj_t **target;  // clicked, for Click
    lv_obj_t **to;
    // The incoming screen at the frame, as the pictures' table gives it: its x (where the last
    // timer run laid it out; the animation has moved its style on since) and its local opa.
    int to_x;
    int to_opa;
    // Clicked (and released) earlier in the run the pictures were taken in, before this frame.
    lv_obj_t **clicked_before;
};

void PrintTo(const Transition &t, std::ostream *os) {
    *os << t.name;
}

// The pictures were taken in one run through the product's navigations, numbered in order. By
// nav_20 that run had gone back from the Network screen with its back button, which is built
// pressed: the click's release left it in its default state (#262626, not #2E2E2E).
const Transition transitions[] = {
    {"nav_00", &ui_Boot_Screen, Gesture::SwipeLeft, nullptr, &ui_Settings_Overview_Screen, 165,
     LV_OPA_COVER, nullptr},
    {"nav_19", &ui_Network_Setup_Failed_Screen, Gesture::SwipeLeft, nullptr,
     &ui_Settings_Overview_Screen, 165, LV_OPA_COVER, nullptr},
    {"nav_21", &ui_No_Network_Screen, Gesture::SwipeLeft, nullptr, &ui_Settings_Overview_Screen,
     165, LV_OPA_COVER, nullptr},
    {"nav_12", &ui_Reset_Device_Screen, Gesture::SwipeRight, nullptr, &ui_Settings_Overview_Screen,
     0, 127, nullptr},
    {"nav_20", &ui_Network_Setup_Failed_Screen, Gesture::Click,
     &ui_Network_Setup_Failed_Content_Button, &ui_Network_Screen, 0, 127,
     &ui_Network_Header_Back_Button},
};

// The touch controller reports panel coordinates; logical (x, y) lies at panel (239 - y, x).
void set_pointer(int x, int y, bool down) {
    pointer->set(PANEL_W - 1 - y, x, down);
}

void step() {
    lvgl_test::set_tick(lvgl_test::tick() + STEP_MS);
    lv_timer_handler();
}

// The centre of an object, laid out.
lv_point_t centre_of(lv_obj_t *obj) {
    lv_obj_update_layout(obj);
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    return lv_point_t{(lv_coord_t)((a.x1 + a.x2) / 2), (lv_coord_t)((a.y1 + a.y2) / 2)};
}

// Sets the scripted pointer for step `i` (from 0) of the gesture; false once the script is over.
bool script(Gesture gesture, lv_obj_t *target, int i) {
    if (gesture == Gesture::Click) {
        lv_point_t c = centre_of(target);
        set_pointer(c.x, c.y, i < CLICK_HOLD_STEPS);
        return i < CLICK_HOLD_STEPS;
    }
    int dx = gesture == Gesture::SwipeLeft ? -SWIPE_MOVE_PX : SWIPE_MOVE_PX;
    set_pointer(SCREEN_W / 2 + dx * std::min(i, SWIPE_MOVES), SCREEN_H / 2, true);
    return i < SWIPE_MOVES;
}

// Steps until no screen change is under way, then once more with the pointer lifted.
void settle() {
    for (int i = 0; i < 100 && lv_disp_get_scr_prev(nullptr) != nullptr; i++) {
        step();
    }
    ASSERT_EQ(lv_disp_get_scr_prev(nullptr), nullptr);
    set_pointer(0, 0, false);
    step();
}

class TransitionTest : public ::testing::TestWithParam<Transition> {
   protected:
    static void SetUpTestSuite() { start(); }
    void SetUp() override {
        settle();
        ui_init();
    }
};

TEST_P(TransitionTest, DrawsLikeLvglHalfWay) {
    const Transition &t = GetParam();
    if (t.clicked_before != nullptr) {
        lv_scr_load(lv_obj_get_screen(*t.clicked_before));
        for (int i = 0; script(Gesture::Click, *t.clicked_before, i); i++) {
            step();
        }
        step();
        settle();
    }
    lv_scr_load(*t.from);

    // Step 0 is the first step after which the change is under way.
    int i = 0;
    for (; i < 100 && lv_disp_get_scr_prev(nullptr) == nullptr; i++) {
        script(t.gesture, t.target != nullptr ? *t.target : nullptr, i);
        step();
    }
    ASSERT_EQ(lv_disp_get_scr_prev(nullptr), *t.from) << "the gesture changed no screen";
    ASSERT_EQ(lv_scr_act(), *t.to);
    for (int s = 1; s <= FRAME_STEP; s++, i++) {
        script(t.gesture, t.target != nullptr ? *t.target : nullptr, i);
        step();
    }
    EXPECT_EQ(lv_obj_get_x(*t.to), t.to_x);
    EXPECT_EQ(lv_obj_get_style_opa(*t.to, LV_PART_MAIN), t.to_opa);
    lv_obj_invalidate(lv_scr_act());
    lv_refr_now(nullptr);

    Difference d = compare_with(std::string("transitions/") + t.name + ".png", t.name);
    EXPECT_LE(d.far_off_share(), MAX_FAR_OFF_SHARE)
        << d.far_off << " pixels differ by more than " << MAX_CHANNEL_DIFF;
}

INSTANTIATE_TEST_SUITE_P(HalfWay, TransitionTest, ::testing::ValuesIn(transitions),
                         [](const ::testing::TestParamInfo<Transition> &i) {
                             return std::string(i.param.name);
                         });

}  // namespace
