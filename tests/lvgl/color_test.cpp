// RGB565 conversion and blending.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "lvgl.h"

namespace {

// One 24-bit colour and the RGB565 value both conversion routes must produce: 5 bits of red, 6 of
// green and 5 of blue.
struct HexCase {
    uint32_t rgb;
    uint16_t rgb565;
};

// GoogleTest finds this overload by argument lookup, so a failing case is named by its 24-bit
// colour rather than by the struct's raw bytes.
void PrintTo(const HexCase &c, std::ostream *os) {
    *os << std::hex << "0x" << c.rgb;
}

class ColorHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorHex, TakesTheTopBitsOfEachChannel) {
    EXPECT_EQ(lv_color_hex(GetParam().rgb).full, GetParam().rgb565);
    // Splits the 24-bit value into bytes so lv_color_make is checked against the same expected
    // value. For 0x808080: 0x80>>3 = 16, 0x80>>2 = 32, 0x80>>3 = 16, packed as 16<<11 | 32<<5 | 16
    // = 0x8410.
    uint8_t r = (uint8_t)(GetParam().rgb >> 16), g = (uint8_t)(GetParam().rgb >> 8),
            b = (uint8_t)GetParam().rgb;
    EXPECT_EQ(lv_color_make(r, g, b).full, GetParam().rgb565);
}

// The product's colours; 0x1D4ED8 is the 0x1A7B of the back caret.
INSTANTIATE_TEST_SUITE_P(Values, ColorHex,
                         ::testing::Values(HexCase{0x000000, 0x0000}, HexCase{0xFFFFFF, 0xFFFF},
                                           HexCase{0x1D4ED8, 0x1A7B}, HexCase{0x262626, 0x2124},
                                           HexCase{0x2E2E2E, 0x2965}, HexCase{0xDC2626, 0xD924},
                                           HexCase{0x22C55E, 0x262B}, HexCase{0x808080, 0x8410},
                                           HexCase{0x94A3B8, 0x9517}, HexCase{0x0707FF, 0x003F},
                                           HexCase{0xF80000, 0xF800}, HexCase{0x00FC00, 0x07E0}));

// Pure red fills the 5-bit red field to its maximum of 31, and the 2-byte size shows that the
// union holds one packed pixel.
TEST(Color, UnionFieldsFollowTheRgb565Layout) {
    lv_color_t c = lv_color_hex(0xFF0000);
    EXPECT_EQ(c.ch.red, 31);
    EXPECT_EQ(c.ch.green, 0);
    EXPECT_EQ(c.ch.blue, 0);
    EXPECT_EQ(sizeof(lv_color_t), 2u);
}

// Two 24-bit colours, the weight given to fg out of 255, and the expected RGB565 result.
struct MixCase {
    uint32_t fg, bg;
    uint8_t mix;
    uint16_t out;
};

void PrintTo(const MixCase &c, std::ostream *os) {
    *os << std::hex << "0x" << c.fg << " over 0x" << c.bg << std::dec << " mix " << (int)c.mix;
}

class ColorMix : public ::testing::TestWithParam<MixCase> {};

// White over black at mix 128 gives a weight of (128 + 4) / 8 = 16 of 32. Red is then 31*16/32 =
// 15, green 63*16/32 = 31 and blue 15, which packs to 0x7BEF. At mix 4 the single step keeps only
// green (63/32 = 1), giving 0x0020.
TEST_P(ColorMix, WeighsTheFirstColourByMix) {
    const MixCase &c = GetParam();
    EXPECT_EQ(lv_color_mix(lv_color_hex(c.fg), lv_color_hex(c.bg), c.mix).full, c.out);
}

// Without a rounding offset (8.3's default) the weight is rounded to 32 steps, (mix + 4) / 8,
// and each channel rounds down.
INSTANTIATE_TEST_SUITE_P(Values, ColorMix,
                         ::testing::Values(MixCase{0xFFFFFF, 0x000000, 255, 0xFFFF},
                                           MixCase{0xFFFFFF, 0x000000, 0, 0x0000},
                                           MixCase{0xFFFFFF, 0x000000, 128, 0x7BEF},
                                           MixCase{0xFF0000, 0x0000FF, 128, 0x780F},
                                           MixCase{0xFFFFFF, 0x000000, 3, 0x0000},
                                           MixCase{0xFFFFFF, 0x000000, 4, 0x0020},
                                           MixCase{0xFFFFFF, 0x000000, 251, 0xF7BE},
                                           MixCase{0xFFFFFF, 0x000000, 252, 0xFFFF},
                                           MixCase{0x000000, 0xFFFFFF, 128, 0x7BEF}));

// Both sides pass through lv_color_hex or the palette, so the comparison is of RGB565 values after
// the same rounding.
TEST(Color, PaletteShadesOfTheBasicTheme) {
    EXPECT_EQ(lv_palette_lighten(LV_PALETTE_GREY, 4).full, lv_color_hex(0xF5F5F5).full);
    EXPECT_EQ(lv_palette_lighten(LV_PALETTE_GREY, 2).full, lv_color_hex(0xE0E0E0).full);
    EXPECT_EQ(lv_palette_main(LV_PALETTE_GREY).full, lv_color_hex(0x9E9E9E).full);
    EXPECT_EQ(lv_palette_darken(LV_PALETTE_GREY, 2).full, lv_color_hex(0x616161).full);
}

}  // namespace
