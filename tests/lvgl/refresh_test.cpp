// Redrawing: invalid areas, strips, software rotation by 270 degrees, partial redraws.
#include <gtest/gtest.h>

#include <vector>

#include "lvgl_env.h"

using namespace lvgl_test;

namespace {

// Inclusive flush rectangle in panel coordinates, for comparing recorded flushes.
struct Area {
    int x1, y1, x2, y2;
    bool operator==(const Area &o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};
std::ostream &operator<<(std::ostream &os, const Area &a) {
    return os << "(" << a.x1 << "," << a.y1 << ")-(" << a.x2 << "," << a.y2 << ")";
}
// Converts one recorded flush to an Area for comparison and printing.
Area area_of(const Flush &f) {
    return {f.area.x1, f.area.y1, f.area.x2, f.area.y2};
}

// The product's panel: 240 x 300, turned by 270 degrees in software, one 144000 px buffer.
class RotatedTest : public LvglTest {
   protected:
    RotatedTest() : LvglTest(240, 300, LV_DISP_ROT_270, 144000) {}

    // An opaque filled rectangle at logical (x, y), so its pixels are exactly the given colour.
    lv_obj_t *box(lv_obj_t *parent, int x, int y, int w, int h, uint32_t color) {
        lv_obj_t *b = container(parent, (lv_coord_t)w, (lv_coord_t)h);
        lv_obj_set_pos(b, (lv_coord_t)x, (lv_coord_t)y);
        lv_obj_set_style_bg_opa(b, LV_OPA_COVER, 0);
        lv_obj_set_style_bg_color(b, lv_color_hex(color), 0);
        return b;
    }
};

// Turning by 270 swaps the panel's sides: logical width 300, height 240.
TEST_F(RotatedTest, LogicalResolutionIsTheTurnedPanel) {
    EXPECT_EQ(lv_disp_get_hor_res(nullptr), 300);
    EXPECT_EQ(lv_disp_get_ver_res(nullptr), 240);
    lv_obj_t *scr = fresh_screen();
    EXPECT_EQ(lv_obj_get_width(scr), 300);
    EXPECT_EQ(lv_obj_get_height(scr), 240);
}

TEST_F(RotatedTest, AFullScreenIsFlushedInTurnedChunks) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_invalidate(scr);
    run_for(10);
    auto &f = display->flushes();
    // 240 logical rows of 300 px, 10 KB (17 rows) per turned chunk: 14 of 17 rows and one of 2.
    ASSERT_EQ(f.size(), 15u);
    // Logical rows 0 to 16 land on panel columns 223 to 239, each across all 300 panel rows; the
    // last chunk holds rows 238 and 239 as columns 0 and 1.
    EXPECT_EQ(area_of(f[0]), (Area{223, 0, 239, 299}));
    EXPECT_EQ(area_of(f[1]), (Area{206, 0, 222, 299}));
    EXPECT_EQ(area_of(f[14]), (Area{0, 0, 1, 299}));
}

TEST_F(RotatedTest, OnlyTheFinalChunkOfARefreshIsTheLastFlush) {
    lv_obj_t *scr = fresh_screen();
    // static so the capture-free lambda, usable as a plain flush callback, can reach it.
    static std::vector<bool> last;
    last.clear();
    lv_disp_drv_t *drv = display->disp()->driver;
    auto *original = drv->flush_cb;
    // The replacement reports each flush ready itself, or the refresh would wait on a flush that
    // never finishes.
    drv->flush_cb = [](lv_disp_drv_t *d, const lv_area_t *, lv_color_t *) {
        last.push_back(lv_disp_flush_is_last(d));
        lv_disp_flush_ready(d);
    };
    lv_obj_invalidate(scr);
    run_for(10);
    // Restored so the display helper's own callback records flushes again.
    drv->flush_cb = original;
    ASSERT_EQ(last.size(), 15u);
    for (size_t i = 0; i + 1 < last.size(); i++)
        EXPECT_FALSE(last[i]) << i;
    // Only the fifteenth chunk is marked last.
    EXPECT_TRUE(last.back());
}

TEST_F(RotatedTest, PixelsLandAtThePanelPositionOfTheirLogicalPlace) {
    lv_obj_t *scr = fresh_screen();
    // The box covers logical x 5 to 14 and y 7 to 26.
    box(scr, 5, 7, 10, 20, 0xFF0000);
    run_for(10);
    // Logical (lx, ly) is panel (239 - ly, lx).
    EXPECT_EQ(display->px(239 - 7, 5), 0xF800);
    // The opposite corner (14, 26) is red; one step below, right of and above the box is black;
    // 0xF800 is the 16-bit form of the box's red.
    EXPECT_EQ(display->px(239 - 26, 14), 0xF800);
    EXPECT_EQ(display->px(239 - 27, 14), 0x0000);
    EXPECT_EQ(display->px(239 - 26, 15), 0x0000);
    EXPECT_EQ(display->px(239 - 6, 5), 0x0000);
}

TEST_F(RotatedTest, ATallAreaIsFlushedAsASquareThenTheRest) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *b = box(scr, 5, 7, 10, 20, 0xFF0000);
    run_for(10);
    // Only the flushes caused by the colour change are counted.
    display->flushes().clear();
    lv_obj_set_style_bg_color(b, lv_color_hex(0x00FF00), 0);
    run_for(10);
    auto &f = display->flushes();
    // 10 wide, 20 high: the first 10 rows turn in place as a square, then the other 10.
    ASSERT_EQ(f.size(), 2u);
    // Rows 7 to 16 land on panel columns 223 to 232 and rows 17 to 26 on 213 to 222, both over
    // panel rows 5 to 14.
    EXPECT_EQ(area_of(f[0]), (Area{223, 5, 232, 14}));
    EXPECT_EQ(area_of(f[1]), (Area{213, 5, 222, 14}));
    // logical_px reads the panel back through the turn, so these checks are in logical
    // coordinates.
    EXPECT_EQ(display->logical_px(5, 7), 0x07E0);
    EXPECT_EQ(display->logical_px(14, 26), 0x07E0);
}

TEST_F(RotatedTest, AsymmetricPatternSurvivesTheTurn) {
    lv_obj_t *scr = fresh_screen();
    // A red 3 x 1 bar, a blue 1 x 2 bar below its left end and one green corner pixel: a mirror or
    // a turn the wrong way would move at least one of them.
    box(scr, 0, 0, 3, 1, 0xFF0000);
    box(scr, 0, 1, 1, 2, 0x0000FF);
    box(scr, 299, 239, 1, 1, 0x00FF00);
    run_for(10);
    // Red logical row 0 runs down panel column 239; blue logical (0, 1) and (0, 2) sit at columns
    // 238 and 237; logical (1, 1) stays black; the far corner (299, 239) is panel (0, 299).
    EXPECT_EQ(display->px(239, 0), 0xF800);
    EXPECT_EQ(display->px(239, 2), 0xF800);
    EXPECT_EQ(display->px(238, 0), 0x001F);
    EXPECT_EQ(display->px(237, 0), 0x001F);
    EXPECT_EQ(display->px(238, 1), 0x0000);
    EXPECT_EQ(display->px(0, 299), 0x07E0);
}

TEST_F(RotatedTest, RotationCanBeChangedAtRunTime) {
    lv_obj_t *scr = fresh_screen();
    box(scr, 0, 0, 1, 1, 0xFF0000);
    // Turning by 90 instead of 270 keeps the logical size, so only the pixel mapping changes.
    lv_disp_set_rotation(nullptr, LV_DISP_ROT_90);
    run_for(10);
    EXPECT_EQ(lv_disp_get_hor_res(nullptr), 300);
    // Logical (lx, ly) is panel (ly, 299 - lx) when turned by 90 degrees.
    EXPECT_EQ(display->px(0, 299), 0xF800);
    EXPECT_EQ(display->px(0, 298), 0x0000);
}

// The default environment: an unturned 300 x 240 display.
class PlainTest : public LvglTest {};

TEST_F(PlainTest, ChangingAFixedSizeLabelFlushesOnlyItsArea) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *label = lv_label_create(scr);
    lv_obj_set_style_text_font(label, &test_font_8, 0);
    // A fixed size keeps the label's area unchanged when the text changes, so one flush covers
    // both texts.
    lv_obj_set_size(label, 100, 20);
    lv_obj_set_pos(label, 10, 10);
    lv_label_set_text(label, "aa");
    run_for(10);
    display->flushes().clear();
    lv_label_set_text(label, "bbb");
    run_for(10);
    // The label and its extra draw area: a quarter of the 10 px line height around it.
    ASSERT_EQ(display->flushes().size(), 1u);
    // 10 to 109 by 10 to 29, widened by 10 / 4 = 2 on each side, gives 8 to 111 by 8 to 31.
    EXPECT_EQ(area_of(display->flushes()[0]), (Area{8, 8, 111, 31}));
}

TEST_F(PlainTest, AGrowingLabelFlushesItsOldAndNewArea) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *other = container(scr, 20, 20);
    lv_obj_set_pos(other, 200, 200);
    lv_obj_t *label = lv_label_create(scr);
    lv_obj_set_style_text_font(label, &test_font_8, 0);
    lv_obj_set_pos(label, 10, 10);
    lv_label_set_text(label, "aa");
    run_for(10);
    display->flushes().clear();
    lv_label_set_text(label, "aaaa");
    run_for(10);
    // Old 10 x 10 and new 20 x 10 areas (each with 2 px of extra draw area around) are joined
    // into the new one.
    ASSERT_EQ(display->flushes().size(), 1u);
    // The old padded area, 8 to 21 both ways, lies inside the new one, 8 to 31 by 8 to 21.
    EXPECT_EQ(area_of(display->flushes()[0]), (Area{8, 8, 31, 21}));
}

TEST_F(PlainTest, NothingIsFlushedWithoutChanges) {
    fresh_screen();
    run_for(100);
    // 100 ms with nothing changed gives no flush at all.
    EXPECT_TRUE(display->flushes().empty());
}

TEST_F(PlainTest, FarApartChangesAreFlushedSeparately) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *a = container(scr, 10, 10);
    lv_obj_t *b = container(scr, 10, 10);
    lv_obj_set_pos(b, 100, 100);
    run_for(10);
    display->flushes().clear();
    lv_obj_set_style_bg_opa(a, LV_OPA_COVER, 0);
    lv_obj_set_style_bg_opa(b, LV_OPA_COVER, 0);
    run_for(10);
    // Joining 0..9 with 100..109 would cover far more than the two areas, so each is flushed on
    // its own, in the order they were changed.
    ASSERT_EQ(display->flushes().size(), 2u);
    EXPECT_EQ(area_of(display->flushes()[0]), (Area{0, 0, 9, 9}));
    EXPECT_EQ(area_of(display->flushes()[1]), (Area{100, 100, 109, 109}));
}

TEST_F(PlainTest, OverlappingChangesAreJoined) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *a = container(scr, 20, 20);
    lv_obj_t *b = container(scr, 20, 20);
    lv_obj_set_pos(b, 10, 5);
    run_for(10);
    display->flushes().clear();
    lv_obj_set_style_bg_opa(a, LV_OPA_COVER, 0);
    lv_obj_set_style_bg_opa(b, LV_OPA_COVER, 0);
    run_for(10);
    ASSERT_EQ(display->flushes().size(), 1u);
    // Union of 0..19 by 0..19 and 10..29 by 5..24.
    EXPECT_EQ(area_of(display->flushes()[0]), (Area{0, 0, 29, 24}));
}

TEST_F(PlainTest, ASmallBufferRendersInStrips) {
    // buf_px_ is read during setup, so the display is torn down and rebuilt with a 10 row buffer.
    TearDown();
    buf_px_ = 300 * 10;
    SetUp();
    lv_obj_t *scr = fresh_screen();
    lv_obj_invalidate(scr);
    run_for(10);
    // 240 rows in 10 row strips give 24 flushes, top to bottom.
    ASSERT_EQ(display->flushes().size(), 24u);
    EXPECT_EQ(area_of(display->flushes()[0]), (Area{0, 0, 299, 9}));
    EXPECT_EQ(area_of(display->flushes()[23]), (Area{0, 230, 299, 239}));
}

TEST_F(PlainTest, TheFirstScreenAppearsAtTheFirstTimerRun) {
    lv_obj_t *scr = lv_obj_create(nullptr);
    lv_obj_set_style_bg_color(scr, lv_color_hex(0x00FF00), 0);
    lv_disp_load_scr(scr);
    // A single timer pass, without run_for, already draws the loaded screen; 0x07E0 is its green
    // in 16-bit form.
    lv_timer_handler();
    EXPECT_EQ(display->px(150, 120), 0x07E0);
}

}  // namespace

// Every turn of the panel shows the logical picture pixel for pixel, through full and partial
// refreshes (wide strips turned in pieces, tall areas turned as a square and the rest).
class TurnedPanelTest : public LvglTest, public ::testing::WithParamInterface<lv_disp_rot_t> {
   protected:
    // GetParam is usable in the constructor, so each turn builds its own display.
    TurnedPanelTest() : LvglTest(240, 300, GetParam(), 144000) {}
};

TEST_P(TurnedPanelTest, ShowsEveryLogicalPixelAtItsPanelPlace) {
    lv_obj_t *scr = fresh_screen();
    int w = lv_disp_get_hor_res(nullptr), h = lv_disp_get_ver_res(nullptr);
    // The boxes touch edges and corners, and the 37 x 123 one is taller than wide, so a partial
    // redraw of it on a turned panel goes through the square-then-rest path.
    struct Box {
        int x, y, w, h;
        uint32_t color;
    } boxes[] = {
        {5, 7, 10, 20, 0xFF0000},           {0, 0, 3, 1, 0x0000FF},
        {w - 10, h - 10, 10, 10, 0x00FF00}, {100, 50, 37, 123, 0x123456},
        {0, h - 1, w, 1, 0xFFFF00},         {w - 1, 0, 1, h, 0xFF00FF},
    };
    std::vector<lv_obj_t *> objs;
    for (const Box &b : boxes) {
        lv_obj_t *o = container(scr, (lv_coord_t)b.w, (lv_coord_t)b.h);
        lv_obj_set_pos(o, (lv_coord_t)b.x, (lv_coord_t)b.y);
        lv_obj_set_style_bg_opa(o, LV_OPA_COVER, 0);
        lv_obj_set_style_bg_color(o, lv_color_hex(b.color), 0);
        objs.push_back(o);
    }
    // Later boxes win where they overlap, matching the drawing order; uncovered pixels must be 0,
    // and only the first five mismatches are reported so a broken turn does not flood the log.
    auto check = [&](const char *when) {
        int wrong = 0;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                uint16_t expect = 0;
                for (const Box &b : boxes)
                    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h)
                        expect = lv_color_hex(b.color).full;
                if (display->logical_px(x, y) != expect && wrong++ < 5)
                    ADD_FAILURE() << when << ": logical (" << x << ", " << y << ")";
            }
        }
    };
    lv_obj_invalidate(scr);
    run_for(10);
    check("full refresh");
    boxes[3].color = 0x654321;  // the tall box alone
    lv_obj_set_style_bg_color(objs[3], lv_color_hex(boxes[3].color), 0);
    // Only box 3 is repainted, but the whole picture is checked again, so every pixel outside it
    // must be unchanged.
    run_for(10);
    check("partial refresh");
}

// All four turns, with no turn as the baseline.
INSTANTIATE_TEST_SUITE_P(Turns, TurnedPanelTest,
                         ::testing::Values(LV_DISP_ROT_NONE, LV_DISP_ROT_90, LV_DISP_ROT_180,
                                           LV_DISP_ROT_270));
