// Text: measuring, wrapping, alignment, spacing, kerning and glyph decoding.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "lvgl_env.h"
#include "test_names.h"

using namespace lvgl_test;

namespace {

lv_coord_t width_of(const char *s, lv_coord_t letter_space = 0) {
    return lv_txt_get_width(s, (uint32_t)std::strlen(s), &test_font_8, letter_space,
                            LV_TEXT_FLAG_NONE);
}

TEST(TextMeasure, AdvancesKerningAndLetterSpace) {
    EXPECT_EQ(width_of("a"), 5);
    EXPECT_EQ(width_of("aa"), 10);
    EXPECT_EQ(width_of("AA"), 10);
    EXPECT_EQ(width_of("AV"), 9);   // Kerning classes: -1 px
    EXPECT_EQ(width_of("To"), 8);   // -2 px
    EXPECT_EQ(width_of("VA"), 10);  // No pair
    EXPECT_EQ(width_of("aaa", 2), 19);
    EXPECT_EQ(width_of("ii"), 4);
    EXPECT_EQ(width_of(""), 0);
}

struct SizeCase {
    const char *text;
    lv_coord_t max_w;
    lv_coord_t line_space;
    int w, h;
};

void PrintTo(const SizeCase &c, std::ostream *os) {
    *os << plain(c.text) << " in " << c.max_w;
}

class TextSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TextSize, LinesAndWidth) {
    lv_point_t p;
    const SizeCase &c = GetParam();
    lv_txt_get_size(&p, c.text, &test_font_8, 0, c.line_space, c.max_w, LV_TEXT_FLAG_NONE);
    EXPECT_EQ(p.x, c.w);
    EXPECT_EQ(p.y, c.h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSize,
    ::testing::Values(SizeCase{"", 100, 0, 0, 10},           // Empty text: one line
                      SizeCase{"aa aa aa", 100, 0, 40, 10},  // Fits
                      SizeCase{"aa aa aa", 22, 0, 15, 30},   // Wraps, keeps the space
                      SizeCase{"aa aa aa", 22, 3, 15, 36},   // Line space between lines
                      SizeCase{"a\nb", 100, 0, 5, 20},       // Newline
                      SizeCase{"a\n", 100, 0, 5, 20},        // Trailing newline
                      SizeCase{"a\r\nb", 100, 0, 5, 20},     // CR LF is one break
                      SizeCase{"aaaaaa", 12, 0, 10, 30},     // A long word is cut
                      SizeCase{"a-b", 100, 0, 15, 10}));

TEST(TextMeasure, MissingGlyphsTakeAPlaceholdersRoom) {
    // No glyph for U+00E9: a box of half the line height plus 2.
    EXPECT_EQ(width_of("\xC3\xA9"), 7);
    EXPECT_EQ(width_of("\x7F"), 7);  // DEL is not in the 0x20..0x7E map
}

class TextDrawTest : public LvglTest {
   protected:
    lv_obj_t *label(const char *text, lv_coord_t w, lv_text_align_t align = LV_TEXT_ALIGN_LEFT) {
        lv_obj_t *l = lv_label_create(scr);
        lv_obj_set_style_text_font(l, &test_font_8, 0);
        lv_obj_set_style_text_color(l, lv_color_white(), 0);
        lv_obj_set_style_text_align(l, align, 0);
        lv_obj_set_width(l, w);
        lv_label_set_text(l, text);
        run_for(10);
        return l;
    }
    // Columns lit on the glyph row `y` (within [0, n)).
    std::string row(int y, int n) {
        std::string s;
        for (int x = 0; x < n; x++)
            s += display->px(x, y) == 0xFFFF ? '#' : (display->px(x, y) ? '+' : '.');
        return s;
    }
    void SetUp() override {
        LvglTest::SetUp();
        scr = fresh_screen();
    }
    lv_obj_t *scr = nullptr;
};

struct AlignCase {
    lv_text_align_t align;
    const char *line0;
    const char *line2;
};

void PrintTo(const AlignCase &c, std::ostream *os) {
    *os << "align " << (int)c.align;
}

class TextAlign : public TextDrawTest, public ::testing::WithParamInterface<AlignCase> {};

// "aa aa aa" in 22 px: "aa " (15 px, space kept), "aa ", "aa" (10 px).
TEST_P(TextAlign, EachLineIsAlignedOnItsOwn) {
    lv_obj_t *l = label("aa aa aa", 22, GetParam().align);
    EXPECT_EQ(lv_obj_get_height(l), 30);
    EXPECT_EQ(row(0, 24), GetParam().line0);
    EXPECT_EQ(row(27, 24), GetParam().line2);
    EXPECT_EQ(row(8, 24), std::string(24, '.'));  // Rows 8 and 9 of a line are empty
}

INSTANTIATE_TEST_SUITE_P(
    Aligns, TextAlign,
    ::testing::Values(
        AlignCase{LV_TEXT_ALIGN_LEFT, "####.####...............", "####.####..............."},
        AlignCase{LV_TEXT_ALIGN_AUTO, "####.####...............", "####.####..............."},
        AlignCase{LV_TEXT_ALIGN_CENTER, "...####.####............", "......####.####........."},
        AlignCase{LV_TEXT_ALIGN_RIGHT, ".......####.####........", "............####.####..."}));

TEST_F(TextDrawTest, LineSpaceMovesTheNextLinesDown) {
    lv_obj_t *l = lv_label_create(scr);
    lv_obj_set_style_text_font(l, &test_font_8, 0);
    lv_obj_set_style_text_color(l, lv_color_white(), 0);
    lv_obj_set_style_text_line_space(l, 8, 0);
    lv_label_set_text(l, "a\na");
    run_for(10);
    EXPECT_EQ(lv_obj_get_height(l), 28);
    EXPECT_EQ(row(17, 5), ".....");
    EXPECT_EQ(row(18, 5), "####.");
}

TEST_F(TextDrawTest, KerningMovesTheFollowingGlyph) {
    lv_obj_t *l = label("AV", LV_SIZE_CONTENT);
    EXPECT_EQ(lv_obj_get_width(l), 9);
    EXPECT_EQ(row(0, 10), "########..");
    lv_label_set_text(l, "AA");
    run_for(10);
    EXPECT_EQ(row(0, 10), "####.####.");
}

TEST_F(TextDrawTest, LetterSpaceWidensTheText) {
    lv_obj_t *l = lv_label_create(scr);
    lv_obj_set_style_text_font(l, &test_font_8, 0);
    lv_obj_set_style_text_color(l, lv_color_white(), 0);
    lv_obj_set_style_text_letter_space(l, 2, 0);
    lv_label_set_text(l, "aa");
    run_for(10);
    EXPECT_EQ(lv_obj_get_width(l), 12);
    EXPECT_EQ(row(0, 13), "####...####..");
}

TEST_F(TextDrawTest, CoverageBlendsTheTextColour) {
    label("o", LV_SIZE_CONTENT);
    // 8-bit coverage 128 of white over black: half of each channel, rounded down.
    EXPECT_EQ(display->px(0, 0), 0x7BEF);
}

// Text below full opacity (text_opa under 253, here without any fade) takes its opacity twice,
// as on the board: the glyph's coverage is scaled by it (the opacity itself where the glyph
// covers the pixel fully), then the blend applies it again. White over black, at the top-left
// pixel of "a" (fully covered) or of "o" (coverage 128); masked pixels mix in 32 steps,
// (opa + 4) >> 3 of them, rounding down.
struct TextOpaCase {
    lv_opa_t text_opa;
    const char *text;
    uint16_t px;
};

void PrintTo(const TextOpaCase &c, std::ostream *os) {
    *os << "text_opa " << (int)c.text_opa << " on " << c.text;
}

class TextOpacity : public TextDrawTest, public ::testing::WithParamInterface<TextOpaCase> {};

TEST_P(TextOpacity, LettersTakeTheirOpacityTwice) {
    lv_obj_t *l = label(GetParam().text, LV_SIZE_CONTENT);
    lv_obj_set_style_text_opa(l, GetParam().text_opa, 0);
    run_for(10);
    EXPECT_EQ(display->px(0, 0), GetParam().px);
}

INSTANTIATE_TEST_SUITE_P(
    Opacities, TextOpacity,
    ::testing::Values(
        TextOpaCase{255, "a", 0xFFFF},
        TextOpaCase{253, "a", 0xFFFF},  // LV_OPA_MAX and above count as opaque
        // 252 * 252 >> 8 = 248: 31 steps, 31 -> 30, 63 -> 61 (taken once: 32 steps, white)
        TextOpaCase{252, "a", 0xF7BE},
        // 200 * 200 >> 8 = 156: 20 steps, 31 -> 19, 63 -> 39 (once: 25 steps, 24 and 49)
        TextOpaCase{200, "a", 0x9CF3},
        // 128 * 128 >> 8 = 64: 8 steps, 31 -> 7, 63 -> 15 (once: 16 steps, 15 and 31)
        TextOpaCase{128, "a", 0x39E7},
        // coverage 128 * 128 >> 8 = 64, then 64 * 128 >> 8 = 32: 4 steps, 31 -> 3, 63 -> 7
        // (once: 8 steps, 7 and 15)
        TextOpaCase{128, "o", 0x18E3}));

TEST_F(TextDrawTest, GlyphsSitOnTheBaseLine) {
    lv_obj_t *l = label("ag", LV_SIZE_CONTENT);
    EXPECT_EQ(lv_obj_get_height(l), 10);
    // 'a' ends on the base line (2 px above the line bottom); 'g' goes 2 px lower.
    EXPECT_EQ(row(7, 10), "####.####.");
    EXPECT_EQ(row(8, 10), ".....####.");
    EXPECT_EQ(row(9, 10), ".....####.");
}

TEST_F(TextDrawTest, ContentSizedLabelsDoNotWrap) {
    lv_obj_t *l =
        label("aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa aa", LV_SIZE_CONTENT);
    EXPECT_EQ(lv_obj_get_height(l), 10);
    EXPECT_EQ(lv_obj_get_width(l), 20 * 10 + 19 * 5);
}

TEST_F(TextDrawTest, PercentWidthLabelsWrapAtTheirWidth) {
    lv_obj_t *p = container(scr, 22, LV_SIZE_CONTENT);
    lv_obj_t *l = lv_label_create(p);
    lv_obj_set_style_text_font(l, &test_font_8, 0);
    lv_obj_set_width(l, LV_PCT(100));
    lv_label_set_text(l, "aa aa aa");
    lv_obj_update_layout(scr);
    EXPECT_EQ(lv_obj_get_height(l), 30);
    EXPECT_EQ(lv_obj_get_height(p), 30);
}

// Glyphs may reach a quarter line height (here 2 px) past the label's box, no further.
TEST_F(TextDrawTest, TextIsClippedAtTheExtraDrawArea) {
    struct Case {
        lv_label_long_mode_t mode;
        lv_coord_t width;
        const char *text;
        const char *row0;
    } cases[] = {
        {LV_LABEL_LONG_CLIP, 7, "aaa", "####.####....."},  // the third glyph starts past it
        {LV_LABEL_LONG_WRAP, 3, "a", "####.........."},    // a 4 px glyph in a 3 px box
    };
    for (const Case &c : cases) {
        lv_obj_t *l = lv_label_create(scr);
        lv_obj_set_style_text_font(l, &test_font_8, 0);
        lv_obj_set_style_text_color(l, lv_color_white(), 0);
        lv_obj_set_size(l, c.width, 10);
        lv_label_set_long_mode(l, c.mode);
        lv_label_set_text(l, c.text);
        run_for(10);
        EXPECT_EQ(row(0, 14), c.row0) << "long mode " << (int)c.mode;
        lv_obj_del(l);
        run_for(10);
    }
}

TEST_F(TextDrawTest, SetTextCopiesAndFormats) {
    lv_obj_t *l = lv_label_create(scr);
    char buf[8] = "abc";
    lv_label_set_text(l, buf);
    buf[0] = 'x';
    EXPECT_STREQ(lv_label_get_text(l), "abc");
    lv_label_set_text_fmt(l, "%d active", 2);
    EXPECT_STREQ(lv_label_get_text(l), "2 active");
    lv_label_set_text(l, lv_label_get_text(l));  // Its own text
    EXPECT_STREQ(lv_label_get_text(l), "2 active");
}

// A 4-bit font made at run time: one 2 x 2 glyph with nibbles F, 8, 0, 4.
struct Font4 {
    uint8_t bitmap[2] = {0xF8, 0x04};
    lv_font_fmt_txt_glyph_dsc_t glyphs[2] = {};
    lv_font_fmt_txt_cmap_t cmap = {};
    lv_font_fmt_txt_dsc_t dsc = {};
    lv_font_t font = {};
    Font4() {
        glyphs[1].bitmap_index = 0;
        glyphs[1].adv_w = 3 * 16;
        glyphs[1].box_w = 2;
        glyphs[1].box_h = 2;
        cmap.range_start = 'x';
        cmap.range_length = 1;
        cmap.glyph_id_start = 1;
        cmap.type = LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY;
        dsc.glyph_bitmap = bitmap;
        dsc.glyph_dsc = glyphs;
        dsc.cmaps = &cmap;
        dsc.cmap_num = 1;
        dsc.bpp = 4;
        dsc.kern_scale = 16;
        font.get_glyph_dsc = lv_font_get_glyph_dsc_fmt_txt;
        font.get_glyph_bitmap = lv_font_get_bitmap_fmt_txt;
        font.line_height = 2;
        font.base_line = 0;
        font.dsc = &dsc;
    }
};

TEST_F(TextDrawTest, FourBitGlyphsScaleEachNibble) {
    Font4 f;
    lv_obj_t *l = lv_label_create(scr);
    lv_obj_set_style_text_font(l, &f.font, 0);
    lv_obj_set_style_text_color(l, lv_color_white(), 0);
    lv_label_set_text(l, "x");
    run_for(10);
    EXPECT_EQ(display->px(0, 0), 0xFFFF);
    EXPECT_EQ(display->px(1, 0), lv_color_mix(lv_color_white(), lv_color_black(), 0x8 * 17).full);
    EXPECT_EQ(display->px(0, 1), 0x0000);
    EXPECT_EQ(display->px(1, 1), lv_color_mix(lv_color_white(), lv_color_black(), 0x4 * 17).full);
    lv_obj_del(l);
}

TEST(Fonts, BuiltInFontIsTheDefaultAndHasPrintableGlyphs) {
    lv_font_glyph_dsc_t g;
    EXPECT_EQ(LV_FONT_DEFAULT, &lv_font_montserrat_14);
    ASSERT_TRUE(lv_font_get_glyph_dsc(&lv_font_montserrat_14, &g, 'A', 0));
    EXPECT_GT(g.adv_w, 0);
    EXPECT_EQ(g.bpp, 4);
    EXPECT_NE(lv_font_get_glyph_bitmap(&lv_font_montserrat_14, 'A'), nullptr);
}

TEST(Fonts, LookupOutsideTheMapFailsAndTabsAreDoubleSpaces) {
    lv_font_glyph_dsc_t g;
    EXPECT_FALSE(lv_font_get_glyph_dsc(&test_font_8, &g, 0x1F, 0));
    EXPECT_FALSE(lv_font_get_glyph_dsc(&test_font_8, &g, 0x7F, 0));
    ASSERT_TRUE(lv_font_get_glyph_dsc(&test_font_8, &g, '\t', 0));
    EXPECT_EQ(g.adv_w, 10);
    ASSERT_TRUE(lv_font_get_glyph_dsc(&test_font_8, &g, '~', 0));
    EXPECT_EQ(g.resolved_font, &test_font_8);
}

}  // namespace
