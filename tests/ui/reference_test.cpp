// The ten screens drawn by our toolkit next to the same screens drawn by LVGL 8.3.11 itself
// (reference/README.md says how those pictures were made; this test draws the same way).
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

// Limits for a static frame: anti-aliasing may differ in a few pixels, by a few steps.
constexpr double MAX_DIFFERENT_SHARE = 0.005;
constexpr int MAX_CHANNEL_DIFF = 16;

// The product's panel and draw buffer; frames are still, so the host's tick stays put.
lvgl_test::TestDisplay *display = nullptr;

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
    static void SetUpTestSuite() {
        lv_init();
        display = new lvgl_test::TestDisplay(PANEL_W, PANEL_H, LV_DISP_ROT_270, DRAW_BUF_PX);
        // The screens as they are built, before the product sets any text.
        ui_init();
    }
};

TEST_P(ReferenceTest, DrawsLikeLvgl) {
    const Case &c = GetParam();
    int w = 0, h = 0;
    std::vector<Rgb> ref = read_png(std::string(REFERENCE_DIR) + "/" + c.name + ".png", &w, &h);
    ASSERT_EQ(w, SCREEN_W) << "reference picture missing or unreadable";
    ASSERT_EQ(h, SCREEN_H);

    lv_scr_load(*c.screen);
    lv_obj_invalidate(*c.screen);
    lv_refr_now(nullptr);

    int different = 0, worst = 0, worst_x = 0, worst_y = 0;
    int x1 = SCREEN_W, y1 = SCREEN_H, x2 = -1, y2 = -1;
    for (int y = 0; y < SCREEN_H; y++) {
        for (int x = 0; x < SCREEN_W; x++) {
            Rgb a = shown(x, y), b = ref[(size_t)y * SCREEN_W + x];
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (d == 0) {
                continue;
            }
            different++;
            x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
            if (d > worst) {
                worst = d, worst_x = x, worst_y = y;
            }
        }
    }
    double share = (double)different / (SCREEN_W * SCREEN_H);
    RecordProperty("different_pixels", different);
    RecordProperty("worst_channel_diff", worst);
    printf("%-32s %5d pixels differ (%.2f%%), worst %3d at (%d, %d), within (%d,%d)-(%d,%d)\n",
           c.name, different, share * 100, worst, worst_x, worst_y, x1, y1, x2, y2);
    EXPECT_LE(share, MAX_DIFFERENT_SHARE) << different << " pixels differ";
    EXPECT_LE(worst, MAX_CHANNEL_DIFF) << "at (" << worst_x << ", " << worst_y << ")";
}

INSTANTIATE_TEST_SUITE_P(Screens, ReferenceTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             return std::string(i.param.name);
                         });

}  // namespace
