// The image descriptors and fonts as the screens and LVGL read them.
#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <string>

#include "ui.h"
#include "ui_harness.h"

namespace {

using uitest::rgb565;

// One row per image descriptor: the size its header must report and, optionally, the exact colours
// it may use.
struct ImageCase {
    const char *name;
    const lv_img_dsc_t *img;
    int w, h;
    std::set<uint16_t> colours;  // of the pixels that are not transparent; empty: not checked
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const ImageCase &c, std::ostream *os) {
    *os << c.name;
}

const uint16_t WHITE = rgb565(0xFFFFFF);

// clang-format off
const ImageCase kImages[] = {
    {"boot-logo-2.png", &ui_img_1796371062, 153, 42, {}},
    {"back-caret.png", &ui_img_352891484, 8, 12, {0x1A7B}},
    {"tavrin.png", &ui_img_tavrin_png, 116, 32, {}},
    {"cloud.png", &ui_img_cloud_png, 23, 22, {WHITE}},
    {"usb.png", &ui_img_usb_png, 20, 20, {WHITE}},
    {"hdmi.png", &ui_img_hdmi_png, 20, 20, {WHITE}},
    {"back-icon.png", &ui_img_1318103182, 17, 17, {WHITE}},
    {"x-icon.png", &ui_img_2138704335, 25, 24, {0xEA28}},
    {"check-icon.png", &ui_img_536642073, 19, 14, {WHITE}},
    {"arrow-icon.png", &ui_img_1582207408, 21, 21, {WHITE}},
    {"ethernet.png", &ui_img_ethernet_png, 32, 32, {WHITE}},
    {"cloud_disconnected.png", &ui_img_cloud_disconnected_png, 22, 22, {WHITE}},
    {"d2.png", &ui_img_d2_png, 174, 49, {}},
};
// clang-format on

class ImageTest : public ::testing::TestWithParam<ImageCase> {};

// Each pixel is three bytes: a little-endian RGB565 colour, then an alpha byte. Every image must
// have at least one fully opaque pixel and one fully transparent pixel.
TEST_P(ImageTest, TrueColourWithAlphaOfExactSize) {
    const ImageCase &c = GetParam();
    EXPECT_EQ(c.img->header.cf, LV_IMG_CF_TRUE_COLOR_ALPHA);
    EXPECT_EQ((int)c.img->header.w, c.w);
    EXPECT_EQ((int)c.img->header.h, c.h);
    // For example, the 8 x 12 back caret is 96 pixels times 3, which is 288 bytes.
    EXPECT_EQ(c.img->data_size, (uint32_t)(c.w * c.h * 3));
    int opaque = 0;
    int transparent = 0;
    std::set<uint16_t> seen;
    for (int i = 0; i < c.w * c.h; i++) {
        uint8_t alpha = c.img->data[i * 3 + 2];
        opaque += alpha == 255;
        transparent += alpha == 0;
        // Partly transparent edge pixels count towards the colour set too, so a listed set means
        // every visible pixel has exactly that colour.
        if (alpha != 0) {
            seen.insert((uint16_t)(c.img->data[i * 3] | c.img->data[i * 3 + 1] << 8));
        }
    }
    EXPECT_GT(opaque, 0) << c.name;
    EXPECT_GT(transparent, 0) << c.name;
    if (!c.colours.empty()) {
        EXPECT_EQ(seen, c.colours) << c.name;
    }
}

// Test names allow only letters, digits and underscores, so "boot-logo-2.png" becomes
// "boot_logo_2_png".
INSTANTIATE_TEST_SUITE_P(Registry, ImageTest, ::testing::ValuesIn(kImages), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n) {
        if (!isalnum((unsigned char)ch))
            ch = '_';
    }
    return n;
});

// Each logo's left h x h part is taken as the blue square. The sample point (h/10, h/2), which is
// (3, 16) for the 116 x 32 logo, must be opaque blue. The rest of the width must hold more than 50
// opaque white pixels.
TEST(LogoTest, BlueSquareBesideWhiteWordmark) {
    for (const lv_img_dsc_t *img : {&ui_img_1796371062, &ui_img_tavrin_png, &ui_img_d2_png}) {
        int w = img->header.w;
        int h = img->header.h;
        auto at = [&](int x, int y) {
            const uint8_t *p = img->data + (y * w + x) * 3;
            return std::pair<uint16_t, uint8_t>((uint16_t)(p[0] | p[1] << 8), p[2]);
        };
        // The square's body, left of its white mark.
        EXPECT_EQ(at(h / 10, h / 2), std::make_pair(rgb565(0x1D4ED8), (uint8_t)255));
        int white = 0;
        for (int y = 0; y < h; y++) {
            for (int x = h; x < w; x++) {
                white += at(x, y) == std::make_pair(WHITE, (uint8_t)255);
            }
        }
        EXPECT_GT(white, 50);
    }
}

struct FontCase {
    const char *name;
    const lv_font_t *font;
    int line_height, base_line, underline_position, underline_thickness;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const FontCase &c, std::ostream *os) {
    *os << c.name;
}

class FontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontTest, MetricsAndFormat) {
    const FontCase &c = GetParam();
    EXPECT_EQ(c.font->line_height, c.line_height);
    EXPECT_EQ(c.font->base_line, c.base_line);
    EXPECT_EQ(c.font->underline_position, c.underline_position);
    EXPECT_EQ(c.font->underline_thickness, c.underline_thickness);
    EXPECT_EQ(c.font->fallback, nullptr);
    // The descriptor is read as LVGL's format-text font data, which must be 8 bits per pixel,
    // uncompressed, and use one tiny format-0 character map.
    auto *dsc = static_cast<const lv_font_fmt_txt_dsc_t *>(c.font->dsc);
    EXPECT_EQ(dsc->bpp, 8);
    EXPECT_EQ(dsc->bitmap_format, 0);
    EXPECT_EQ(dsc->kern_classes, 1);
    EXPECT_EQ(dsc->kern_scale, 16);
    // This is an ASSERT because cmaps[0] is read next and must exist.
    ASSERT_EQ(dsc->cmap_num, 1);
    EXPECT_EQ(dsc->cmaps[0].type, LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY);
    // The map starts at the space character and covers 95 codes, which is 0x20 through 0x7E, the
    // printable ASCII range.
    EXPECT_EQ(dsc->cmaps[0].range_start, 0x20u);
    EXPECT_EQ(dsc->cmaps[0].range_length, 95);
    EXPECT_EQ(dsc->cmaps[0].glyph_id_start, 1);
    lv_font_glyph_dsc_t g;
    // The glyph is looked up through LVGL itself, with no following letter (0), to show that the
    // map and glyph tables agree.
    EXPECT_TRUE(lv_font_get_glyph_dsc(c.font, &g, 'A', 0));
    EXPECT_GT(g.adv_w, 0);
    EXPECT_EQ(g.bpp, 8);
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontTest,
                         ::testing::Values(FontCase{"Bold_30", &ui_font_Font_Bold_30, 31, 6, -5, 2},
                                           FontCase{"Book_16", &ui_font_Font_Book_16, 17, 3, -2, 1},
                                           FontCase{"Book_18", &ui_font_Font_Book_18, 19, 3, -3, 1},
                                           FontCase{"Book_20", &ui_font_Font_Book_20, 20, 4, -3,
                                                    2}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
