// Sizes and positions: flex rows and columns, grow, gaps, content sizing, percentages,
// alignment, checked against rectangles worked out by hand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lvgl_env.h"

using namespace lvgl_test;

namespace {

// Screen coordinates with inclusive ends: a 30 px wide item at x 10 spans 10 to 39.
struct Rect {
    int x1, y1, x2, y2;
    bool operator==(const Rect &o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};

std::ostream &operator<<(std::ostream &os, const Rect &r) {
    return os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

// Reads coordinates as they stand, so each test updates the layout before calling it.
Rect coords(const lv_obj_t *o) {
    lv_area_t a;
    lv_obj_get_coords(o, &a);
    return {a.x1, a.y1, a.x2, a.y2};
}

class LayoutTest : public LvglTest {
   protected:
    // A 200 x 50 flex row at (10, 20) of the screen with three items of the given sizes.
    std::vector<lv_obj_t *> row(lv_flex_align_t main, lv_flex_align_t cross, lv_flex_align_t track,
                                std::vector<std::pair<int, int>> sizes) {
        lv_obj_t *scr = fresh_screen();
        cont = container(scr, 200, 50);
        lv_obj_set_pos(cont, 10, 20);
        lv_obj_set_flex_flow(cont, LV_FLEX_FLOW_ROW);
        lv_obj_set_flex_align(cont, main, cross, track);
        // 10 px between items along the row.
        lv_obj_set_style_pad_column(cont, 10, 0);
        std::vector<lv_obj_t *> items;
        for (auto [w, h] : sizes)
            items.push_back(container(cont, (lv_coord_t)w, (lv_coord_t)h));
        // Runs the layout now instead of at the next timer pass, so coordinates can be read at
        // once.
        lv_obj_update_layout(scr);
        return items;
    }
    // The row built by the last row() call, kept so tests can rerun its layout after changing
    // items.
    lv_obj_t *cont = nullptr;
};

struct MainCase {
    lv_flex_align_t place;
    // Expected left edges relative to the container's left edge at x 10, one per item.
    std::vector<int> xs;
};

void PrintTo(const MainCase &c, std::ostream *os) {
    *os << "place " << (int)c.place;
}

class FlexMainPlace : public LayoutTest, public ::testing::WithParamInterface<MainCase> {};

// Three 30 px items with 10 px gaps leave 90 px free in 200.
TEST_P(FlexMainPlace, ItemsOfARow) {
    // Cross and track START keep every item at the top, y 20 to 39.
    auto items = row(GetParam().place, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                     {{30, 20}, {30, 20}, {30, 20}});
    for (size_t i = 0; i < items.size(); i++) {
        EXPECT_EQ(coords(items[i]),
                  (Rect{10 + GetParam().xs[i], 20, 10 + GetParam().xs[i] + 29, 39}))
            << i;
    }
}

// With 90 px free: CENTER and END shift by 45 and 90; SPACE_BETWEEN adds 45 to each gap (0, 85,
// 170); SPACE_AROUND gives each item 30 split 15 a side (15, 85, 155); SPACE_EVENLY makes four
// spaces of 90 / 4 = 22, dropping the remainder (22, 84, 146).
INSTANTIATE_TEST_SUITE_P(Places, FlexMainPlace,
                         ::testing::Values(MainCase{LV_FLEX_ALIGN_START, {0, 40, 80}},
                                           MainCase{LV_FLEX_ALIGN_CENTER, {45, 85, 125}},
                                           MainCase{LV_FLEX_ALIGN_END, {90, 130, 170}},
                                           MainCase{LV_FLEX_ALIGN_SPACE_BETWEEN, {0, 85, 170}},
                                           MainCase{LV_FLEX_ALIGN_SPACE_AROUND, {15, 85, 155}},
                                           MainCase{LV_FLEX_ALIGN_SPACE_EVENLY, {22, 84, 146}}));

TEST_F(LayoutTest, SpaceBetweenWithOneItemCentres) {
    auto items =
        row(LV_FLEX_ALIGN_SPACE_BETWEEN, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START, {{30, 20}});
    // A lone item under SPACE_BETWEEN sits at (200 - 30) / 2 = 85.
    EXPECT_EQ(coords(items[0]), (Rect{10 + 85, 20, 10 + 85 + 29, 39}));
}

TEST_F(LayoutTest, CrossPlaceCentresAgainstTheTallestItemRoundedUpToEven) {
    auto items =
        row(LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_START, {{30, 20}, {30, 31}});
    // Track 31 rounds up to 32: (32 - 20) / 2 = 6 and (32 - 31) / 2 = 0.
    EXPECT_EQ(coords(items[0]).y1, 20 + 6);
    EXPECT_EQ(coords(items[1]).y1, 20 + 0);
}

TEST_F(LayoutTest, TrackPlaceCentresTheRowInTheContainer) {
    auto items =
        row(LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_END, LV_FLEX_ALIGN_CENTER, {{30, 20}, {30, 31}});
    // The track (31 high) sits at (50 - 31) / 2 = 9; END puts the short item at its bottom.
    EXPECT_EQ(coords(items[1]).y1, 20 + 9);
    EXPECT_EQ(coords(items[0]).y1, 20 + 9 + 11);
}

TEST_F(LayoutTest, ColumnWithGrowSharesTheFreeSpaceInChildOrder) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *col = container(scr, 100, 201);
    lv_obj_set_flex_flow(col, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_style_pad_row(col, 5, 0);
    lv_obj_t *fixed = container(col, 100, 40);
    lv_obj_t *g1 = container(col, 100, 10);
    // The column is 100 wide, so 50 % gives g2 a width of 50; grow changes only heights in a
    // column.
    lv_obj_t *g2 = container(col, LV_PCT(50), 10);
    lv_obj_set_flex_grow(g1, 1);
    lv_obj_set_flex_grow(g2, 2);
    lv_obj_update_layout(scr);
    // Fixed 40 and three gaps: 151 free. 151/3 = 50 for g1, then 101/2 = 50, twice, for g2.
    EXPECT_EQ(coords(fixed), (Rect{0, 0, 99, 39}));
    EXPECT_EQ(coords(g1), (Rect{0, 45, 99, 94}));
    EXPECT_EQ(coords(g2), (Rect{0, 100, 49, 199}));
}

TEST_F(LayoutTest, GrowRespectsMaxSizeAndRedistributes) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *r = container(scr, 200, 20);
    lv_obj_set_flex_flow(r, LV_FLEX_FLOW_ROW);
    lv_obj_t *a = container(r, 10, 20);
    lv_obj_t *b = container(r, 10, 20);
    lv_obj_set_flex_grow(a, 1);
    lv_obj_set_flex_grow(b, 1);
    lv_obj_set_style_max_width(a, 50, 0);
    lv_obj_update_layout(scr);
    // An equal split would give 100 each; a stops at its 50 px maximum and b takes the remaining
    // 150.
    EXPECT_EQ(lv_obj_get_width(a), 50);
    EXPECT_EQ(lv_obj_get_width(b), 150);
    // No column gap is set, so b starts right where a ends.
    EXPECT_EQ(coords(b).x1, 50);
}

TEST_F(LayoutTest, ContentSizedFlexColumnIncludesPaddingAndGaps) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *col = container(scr, LV_SIZE_CONTENT, LV_SIZE_CONTENT);
    lv_obj_set_pos(col, 3, 4);
    lv_obj_set_style_pad_left(col, 5, 0);
    lv_obj_set_style_pad_right(col, 7, 0);
    lv_obj_set_style_pad_top(col, 2, 0);
    lv_obj_set_style_pad_bottom(col, 1, 0);
    lv_obj_set_style_pad_row(col, 6, 0);
    lv_obj_set_flex_flow(col, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(col, LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_CENTER);
    lv_obj_t *a = container(col, 30, 20);
    lv_obj_t *b = container(col, 40, 10);
    lv_obj_update_layout(scr);
    // Width is 5 + 40 + 7 = 52 from the widest item; height is 2 + 20 + 6 + 10 + 1 = 39 from both
    // items and one gap.
    EXPECT_EQ(coords(col), (Rect{3, 4, 3 + 5 + 40 + 7 - 1, 4 + 2 + 20 + 6 + 10 + 1 - 1}));
    // Cross CENTER places the narrow item inside the widest; tracks start left (content width).
    EXPECT_EQ(coords(a), (Rect{3 + 5 + 5, 4 + 2, 3 + 5 + 5 + 29, 4 + 2 + 19}));
    // b starts below a's 20 px and the 6 px gap, 26 under the content top.
    EXPECT_EQ(coords(b), (Rect{3 + 5, 4 + 2 + 26, 3 + 5 + 39, 4 + 2 + 26 + 9}));
}

TEST_F(LayoutTest, PercentIsOfTheParentsContentBox) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *p = container(scr, 200, 100);
    lv_obj_set_style_pad_all(p, 10, 0);
    lv_obj_set_style_border_width(p, 3, 0);
    lv_obj_t *c = container(p, LV_PCT(50), LV_PCT(100));
    lv_obj_update_layout(scr);
    // Content box: 200 - 20 - 6 = 174 wide, 100 - 20 - 6 = 74 high; origin at 13,13.
    EXPECT_EQ(coords(c), (Rect{13, 13, 13 + 87 - 1, 13 + 74 - 1}));
    // get_x is measured from the parent's content origin, so a child placed there reads 0.
    EXPECT_EQ(lv_obj_get_x(c), 0);
    EXPECT_EQ(lv_obj_get_content_width(p), 174);
}

TEST_F(LayoutTest, PercentOfAContentSizedParentCollapsesToOwnPadding) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *p = container(scr, LV_SIZE_CONTENT, 50);
    lv_obj_t *c = container(p, LV_PCT(100), 10);
    lv_obj_set_style_pad_hor(c, 4, 0);
    lv_obj_update_layout(scr);
    // The parent's width comes from the child and the child's 100 % from the parent; the child
    // ends up with just its 4 + 4 padding, and the parent follows at 8.
    EXPECT_EQ(lv_obj_get_width(c), 8);
    EXPECT_EQ(lv_obj_get_width(p), 8);
}

struct AlignCase {
    lv_align_t align;
    int x, y;  // Expected top-left relative to the parent
};

void PrintTo(const AlignCase &c, std::ostream *os) {
    *os << "align " << (int)c.align;
}

class AlignOffsets : public LayoutTest, public ::testing::WithParamInterface<AlignCase> {};

// A 20 x 10 child with offset (19, -5) in a 100 x 50 parent without layout.
TEST_P(AlignOffsets, AddsTheOffsetToTheAlignedPosition) {
    lv_obj_t *scr = fresh_screen();
    // p sits at the screen origin, so positions relative to it equal the absolute coordinates
    // checked below.
    lv_obj_t *p = container(scr, 100, 50);
    lv_obj_t *c = container(p, 20, 10);
    lv_obj_align(c, GetParam().align, 19, -5);
    lv_obj_update_layout(scr);
    EXPECT_EQ(coords(c), (Rect{GetParam().x, GetParam().y, GetParam().x + 19, GetParam().y + 9}));
}

// CENTER gives (100 - 20) / 2 + 19 = 59 and (50 - 10) / 2 - 5 = 15; BOTTOM_RIGHT gives 80 + 19 =
// 99 and 40 - 5 = 35, past the parent's right edge.
INSTANTIATE_TEST_SUITE_P(Aligns, AlignOffsets,
                         ::testing::Values(AlignCase{LV_ALIGN_TOP_LEFT, 19, -5},
                                           AlignCase{LV_ALIGN_CENTER, 59, 15},
                                           AlignCase{LV_ALIGN_LEFT_MID, 19, 15},
                                           AlignCase{LV_ALIGN_BOTTOM_RIGHT, 99, 35},
                                           AlignCase{LV_ALIGN_TOP_MID, 59, -5}));

TEST_F(LayoutTest, FlexIgnoresAlignAndOffsetsOfItems) {
    auto items =
        row(LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START, {{30, 20}, {30, 20}});
    // The align and offset are stored on the item, yet the flex row still puts it first at (10,
    // 20).
    lv_obj_align(items[0], LV_ALIGN_CENTER, 75, -33);
    lv_obj_update_layout(cont);
    EXPECT_EQ(coords(items[0]), (Rect{10, 20, 39, 39}));
}

TEST_F(LayoutTest, HiddenItemsTakeNoSpace) {
    auto items = row(LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                     {{30, 20}, {30, 20}, {30, 20}});
    lv_obj_add_flag(items[1], LV_OBJ_FLAG_HIDDEN);
    lv_obj_update_layout(cont);
    // The hidden item and its gap drop out, so item 2 follows item 0 at 30 + 10 = 40.
    EXPECT_EQ(coords(items[2]).x1, 10 + 40);
}

TEST_F(LayoutTest, ContentSizeOfANonLayoutParentUsesCentredChildrenWithoutOffset) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *btn = lv_btn_create(scr);
    lv_obj_set_width(btn, 120);
    lv_obj_set_style_pad_top(btn, 20, 0);
    lv_obj_set_style_pad_bottom(btn, 20, 0);
    lv_obj_t *c = container(btn, 30, 12);
    lv_obj_align(c, LV_ALIGN_LEFT_MID, 0, 0);
    lv_obj_update_layout(scr);
    // Content height is pad 20, child 12 and pad 20; the 12 px child fills its 12 px content area,
    // so LEFT_MID centring puts it at the top, y 20.
    EXPECT_EQ(lv_obj_get_height(btn), 20 + 12 + 20);
    EXPECT_EQ(coords(c).y1, 20);
}

TEST_F(LayoutTest, GetXAndYAreRelativeToTheParentsContentOrigin) {
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *p = container(scr, 100, 100);
    lv_obj_set_pos(p, 50, 60);
    lv_obj_set_style_pad_left(p, 4, 0);
    lv_obj_set_style_pad_top(p, 6, 0);
    lv_obj_t *c = container(p, 10, 10);
    lv_obj_set_pos(c, 7, 8);
    lv_obj_update_layout(scr);
    EXPECT_EQ(lv_obj_get_x(c), 7);
    EXPECT_EQ(lv_obj_get_y(c), 8);
    // Relative reads give back the set position, while absolute coordinates add the parent's
    // position and its left padding.
    EXPECT_EQ(coords(c).x1, 50 + 4 + 7);
    EXPECT_EQ(lv_obj_get_x(scr), 0);
    // The default environment's screen is 300 x 240.
    EXPECT_EQ(lv_obj_get_width(scr), 300);
    EXPECT_EQ(lv_obj_get_height(scr), 240);
}

// Pins the special coordinate encodings of the 16-bit lv_coord_t, so any change to them fails here
// first.
TEST(LayoutEncoding, SpecialCoordinates) {
    EXPECT_EQ(LV_PCT(100), 0x2064);
    EXPECT_EQ(LV_PCT(50), 0x2032);
    EXPECT_EQ(LV_PCT(-10), 0x23F2);
    EXPECT_EQ(LV_SIZE_CONTENT, 10193);
    // A negative percentage is still recognised as a percentage, while LV_SIZE_CONTENT is not
    // counted as one.
    EXPECT_TRUE(LV_COORD_IS_PCT(LV_PCT(-10)));
    EXPECT_EQ(LV_COORD_GET_PCT(LV_PCT(-10)), -10);
    EXPECT_FALSE(LV_COORD_IS_PCT(LV_SIZE_CONTENT));
    EXPECT_EQ(LV_COORD_MAX, 8191);
    // The function form matches the macro.
    EXPECT_EQ(lv_pct(25), LV_PCT(25));
    EXPECT_EQ(sizeof(lv_coord_t), 2u);
}

}  // namespace
