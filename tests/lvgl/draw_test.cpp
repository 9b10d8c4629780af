// Drawing: rectangles with radius and border, clip corner, images with alpha, turned images.
#include <gtest/gtest.h>

#include <vector>

#include "lvgl_env.h"

using namespace lvgl_test;

namespace {

class DrawTest : public LvglTest {
   protected:
    lv_obj_t *filled(lv_obj_t *parent, int x, int y, int w, int h, uint32_t color) {
        lv_obj_t *b = container(parent, (lv_coord_t)w, (lv_coord_t)h);
        lv_obj_set_pos(b, (lv_coord_t)x, (lv_coord_t)y);
        lv_obj_set_style_bg_opa(b, LV_OPA_COVER, 0);
        lv_obj_set_style_bg_color(b, lv_color_hex(color), 0);
        return b;
    }
    uint16_t at(int x, int y) { return display->px(x, y); }
};

// A 3 x 3 true-colour image with a different colour per pixel.
struct Img3x3 {
    std::vector<uint8_t> data;
    lv_img_dsc_t dsc;
    uint16_t color(int x, int y) const { return (uint16_t)(0x0841 * (y * 3 + x + 1)); }
    Img3x3() {
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 3; x++) {
                data.push_back((uint8_t)(color(x, y) & 0xFF));
                data.push_back((uint8_t)(color(x, y) >> 8));
            }
        dsc = {};
        dsc.header.cf = LV_IMG_CF_TRUE_COLOR;
        dsc.header.w = 3;
        dsc.header.h = 3;
        dsc.data_size = (uint32_t)data.size();
        dsc.data = data.data();
    }
};

TEST_F(DrawTest, ImageAlphaBlendsOverWhatIsBehind) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *img = lv_img_create(scr);
    lv_img_set_src(img, &test_img_alpha);
    lv_obj_set_pos(img, 4, 5);
    run_for(10);
    lv_obj_update_layout(img);
    EXPECT_EQ(lv_obj_get_width(img), 2);
    EXPECT_EQ(lv_obj_get_height(img), 1);
    EXPECT_EQ(at(4, 5), 0xFFFF);
    EXPECT_EQ(at(5, 5), 0x7BEF);  // White at alpha 128 over black: half of each channel, down
    EXPECT_EQ(at(6, 5), 0x0000);
}

TEST_F(DrawTest, ImageOpacityScalesThePixelAlpha) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *img = lv_img_create(scr);
    lv_img_set_src(img, &test_img_alpha);
    lv_obj_set_style_img_opa(img, 128, 0);
    run_for(10);
    EXPECT_EQ(at(0, 0), lv_color_mix(lv_color_white(), lv_color_black(), (255 * 128) >> 8).full);
    EXPECT_EQ(at(1, 0), lv_color_mix(lv_color_white(), lv_color_black(), (128 * 128) >> 8).full);
}

TEST_F(DrawTest, ImageTurnedBy180DegreesAroundItsCentre) {
    Img3x3 src;
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *img = lv_img_create(scr);
    lv_img_set_src(img, &src.dsc);
    lv_obj_set_pos(img, 10, 20);
    lv_img_set_angle(img, 1800);
    run_for(10);
    EXPECT_EQ(lv_img_get_angle(img), 1800);
    lv_point_t pivot;
    lv_img_get_pivot(img, &pivot);
    EXPECT_EQ(pivot.x, 1);
    EXPECT_EQ(pivot.y, 1);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(at(10 + x, 20 + y), src.color(2 - x, 2 - y)) << x << "," << y;
    EXPECT_EQ(lv_obj_get_width(img), 3);  // The layout size does not change
}

TEST_F(DrawTest, ImageAnglesWrapAndQuarterTurnsMapExactly) {
    Img3x3 src;
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *img = lv_img_create(scr);
    lv_img_set_src(img, &src.dsc);
    lv_img_set_angle(img, -2700);  // 90 degrees clockwise
    EXPECT_EQ(lv_img_get_angle(img), 900);
    run_for(10);
    // Turned clockwise: the left column becomes the top row, read bottom-up.
    EXPECT_EQ(at(0, 0), src.color(0, 2));
    EXPECT_EQ(at(2, 0), src.color(0, 0));
    EXPECT_EQ(at(2, 2), src.color(2, 0));
}

TEST_F(DrawTest, LargerImageObjectsRepeatTheImage) {
    Img3x3 src;
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *img = lv_img_create(scr);
    lv_img_set_src(img, &src.dsc);
    lv_obj_set_size(img, 5, 4);
    run_for(10);
    EXPECT_EQ(at(3, 0), src.color(0, 0));
    EXPECT_EQ(at(4, 3), src.color(1, 0));
    EXPECT_EQ(at(5, 0), 0x0000);
}

TEST_F(DrawTest, SmallerImageObjectsCropTheImage) {
    Img3x3 src;
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *img = lv_img_create(scr);
    lv_img_set_src(img, &src.dsc);
    lv_obj_set_size(img, 2, 2);
    run_for(10);
    EXPECT_EQ(at(1, 1), src.color(1, 1));
    EXPECT_EQ(at(2, 1), 0x0000);
    EXPECT_EQ(at(1, 2), 0x0000);
}

TEST_F(DrawTest, RoundedCornersAreAntiAliased) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *b = filled(scr, 0, 0, 32, 32, 0xFFFFFF);
    lv_obj_set_style_radius(b, 10000, 0);  // Limited to 16: a circle
    run_for(10);
    EXPECT_EQ(at(0, 0), 0x0000);
    EXPECT_EQ(at(31, 31), 0x0000);
    EXPECT_EQ(at(16, 16), 0xFFFF);
    EXPECT_EQ(at(16, 0), 0xFFFF);
    EXPECT_EQ(at(0, 16), 0xFFFF);
    int partial = 0;
    for (int i = 0; i < 16; i++)
        if (at(i, i) != 0x0000 && at(i, i) != 0xFFFF)
            partial++;
    EXPECT_GE(partial, 1);
    // The shape is symmetric.
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(at(i, 3), at(31 - i, 3));
        EXPECT_EQ(at(i, 3), at(i, 28));
    }
}

// A radius-8 corner of #262626 on black, as LVGL 8.3.11 draws it on the Network screen (read
// from its picture in tests/ui/reference): the same for a rounded background and for a child
// clipped by a rounded parent; the other corners are its mirror images.
TEST_F(DrawTest, RoundedCornerCoverageMatchesLvgl) {
    const uint16_t corner[8][8] = {
        {0x0000, 0x0000, 0x0000, 0x0000, 0x0020, 0x10A2, 0x18E3, 0x2124},
        {0x0000, 0x0000, 0x0000, 0x1082, 0x2124, 0x2124, 0x2124, 0x2124},
        {0x0000, 0x0000, 0x18C3, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124},
        {0x0000, 0x1082, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124},
        {0x0020, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124},
        {0x10A2, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124},
        {0x18E3, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124},
        {0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124, 0x2124},
    };
    for (bool clip_corner : {false, true}) {
        lv_obj_t *scr = fresh_screen();
        if (clip_corner) {
            lv_obj_t *c = container(scr, 60, 40);
            lv_obj_set_style_radius(c, 8, 0);
            lv_obj_set_style_clip_corner(c, true, 0);
            filled(c, 0, 0, 60, 40, 0x262626);
        } else {
            lv_obj_set_style_radius(filled(scr, 0, 0, 60, 40, 0x262626), 8, 0);
        }
        run_for(10);
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                SCOPED_TRACE(testing::Message() << "clip corner " << clip_corner
                                                << ", corner pixel (" << x << ", " << y << ")");
                EXPECT_EQ(at(x, y), corner[y][x]);
                EXPECT_EQ(at(59 - x, y), corner[y][x]);
                EXPECT_EQ(at(x, 39 - y), corner[y][x]);
                EXPECT_EQ(at(59 - x, 39 - y), corner[y][x]);
            }
        }
    }
}

TEST_F(DrawTest, BorderIsDrawnInsideTheObject) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *b = filled(scr, 10, 10, 20, 20, 0x0000FF);
    lv_obj_set_style_border_width(b, 2, 0);
    lv_obj_set_style_border_color(b, lv_color_hex(0xFF0000), 0);
    run_for(10);
    EXPECT_EQ(at(10, 10), 0xF800);
    EXPECT_EQ(at(11, 20), 0xF800);
    EXPECT_EQ(at(12, 12), 0x001F);
    EXPECT_EQ(at(29, 29), 0xF800);
    EXPECT_EQ(at(27, 27), 0x001F);
    EXPECT_EQ(at(9, 10), 0x0000);
}

TEST_F(DrawTest, BorderSidesLimitWhereTheBorderIs) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *b = filled(scr, 10, 10, 20, 20, 0x0000FF);
    lv_obj_set_style_border_width(b, 1, 0);
    lv_obj_set_style_border_color(b, lv_color_hex(0xFF0000), 0);
    lv_obj_set_style_border_side(b, LV_BORDER_SIDE_BOTTOM, 0);
    run_for(10);
    EXPECT_EQ(at(15, 29), 0xF800);
    EXPECT_EQ(at(15, 10), 0x001F);
    EXPECT_EQ(at(10, 15), 0x001F);
}

TEST_F(DrawTest, TranslucentBackgroundsBlend) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *b = filled(scr, 0, 0, 10, 10, 0xFFFFFF);
    lv_obj_set_style_bg_opa(b, 24, 0);
    run_for(10);
    EXPECT_EQ(at(5, 5), lv_color_mix(lv_color_white(), lv_color_black(), 24).full);
}

// A translucent background that another mask (here a rounded parent's clip corner) cuts is
// blended once at its opacity, row by row through that mask, as LVGL 8.3.11 draws the Network
// screen's rows half way through its fade-in: the 32-step mix even where the mask covers a
// whole row. #262626 at 128 (16 steps: half way, rounding down) over (15, 31, 15) gives
// (9, 20, 9); with the opacity taken twice it would be (12, 25, 12), and mixed premultiplied, as
// an unmasked fill, (9, 19, 9).
TEST_F(DrawTest, TranslucentBackgroundsUnderAnotherMaskBlendOnce) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_set_style_bg_color(scr, lv_color_hex(0x787C78), 0);  // (15, 31, 15)
    lv_obj_t *c = container(scr, 60, 40);
    lv_obj_set_style_radius(c, 8, 0);
    lv_obj_set_style_clip_corner(c, true, 0);
    lv_obj_t *b = filled(c, 0, 0, 60, 40, 0x262626);
    lv_obj_set_style_bg_opa(b, 128, 0);
    run_for(10);
    EXPECT_EQ(at(30, 20), 0x4A89);  // A middle row: the parent's mask covers it whole
    EXPECT_EQ(at(30, 0), 0x4A89);   // A corner row of the parent, away from the corner
    EXPECT_EQ(at(0, 0), lv_color_hex(0x787C78).full);  // Cut off by the parent's corner
}

TEST_F(DrawTest, ClipCornerClipsTheChildrenToTheRoundedShape) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *c = container(scr, 40, 30);
    lv_obj_set_pos(c, 20, 20);
    lv_obj_set_style_radius(c, 8, 0);
    lv_obj_set_style_clip_corner(c, true, 0);
    filled(c, 0, 0, 40, 30, 0xFF0000);
    run_for(10);
    EXPECT_EQ(at(20, 20), 0x0000);
    EXPECT_EQ(at(59, 49), 0x0000);
    EXPECT_EQ(at(40, 35), 0xF800);
    EXPECT_EQ(at(28, 20), 0xF800);
}

TEST_F(DrawTest, WithoutClipCornerChildrenReachTheCorners) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *c = container(scr, 40, 30);
    lv_obj_set_style_radius(c, 8, 0);
    filled(c, 0, 0, 40, 30, 0xFF0000);
    run_for(10);
    EXPECT_EQ(at(0, 0), 0xF800);
}

TEST_F(DrawTest, BackgroundImageIsCentredAndObeysItsOpacity) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *c = container(scr, 6, 3);
    lv_obj_set_style_bg_img_src(c, &test_img_alpha, 0);
    run_for(10);
    // Centred: x = 6/2 - 2/2 = 2, y = 3/2 - 1/2 = 1.
    EXPECT_EQ(at(2, 1), 0xFFFF);
    EXPECT_EQ(at(3, 1), 0x7BEF);
    EXPECT_EQ(at(1, 1), 0x0000);
    lv_obj_set_style_bg_img_opa(c, 0, 0);
    run_for(10);
    EXPECT_EQ(at(2, 1), 0x0000);
}

TEST_F(DrawTest, ChildrenAreClippedToTheirParentUnlessOverflowIsVisible) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *p = container(scr, 10, 10);
    lv_obj_t *child = filled(p, 5, 5, 10, 10, 0xFF0000);
    run_for(10);
    EXPECT_EQ(at(9, 9), 0xF800);
    EXPECT_EQ(at(12, 12), 0x0000);
    lv_obj_add_flag(p, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    lv_obj_invalidate(child);
    lv_obj_invalidate(scr);
    run_for(10);
    EXPECT_EQ(at(12, 12), 0xF800);
}

TEST_F(DrawTest, HiddenObjectsAreNotDrawn) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *b = filled(scr, 0, 0, 10, 10, 0xFF0000);
    run_for(10);
    EXPECT_EQ(at(5, 5), 0xF800);
    lv_obj_add_flag(b, LV_OBJ_FLAG_HIDDEN);
    run_for(10);
    EXPECT_EQ(at(5, 5), 0x0000);
}

TEST_F(DrawTest, WithoutAnyCoveringObjectTheDisplayBackgroundShows) {
    lv_obj_t *scr = lv_obj_create(nullptr);
    lv_obj_remove_style_all(scr);
    lv_disp_load_scr(scr);
    run_for(10);
    EXPECT_EQ(at(100, 100), 0xFFFF);
}

}  // namespace

namespace {

TEST_F(DrawTest, OverflowingScrollableObjectsShowAScrollbar) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *tall = container(scr, 10, 480);  // Twice the screen's height
    (void)tall;
    run_for(10);
    // The basic theme's scrollbar: 2 px of #9E9E9E at the right edge, half the height.
    uint16_t grey = lv_color_hex(0x9E9E9E).full;
    EXPECT_EQ(at(299, 0), grey);
    EXPECT_EQ(at(298, 100), grey);
    EXPECT_EQ(at(297, 100), 0x0000);
    EXPECT_EQ(at(299, 200), 0x0000);
}

TEST_F(DrawTest, NotScrollableObjectsShowNoScrollbar) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_clear_flag(scr, LV_OBJ_FLAG_SCROLLABLE);
    container(scr, 10, 480);
    run_for(10);
    EXPECT_EQ(at(299, 0), 0x0000);
}

}  // namespace
