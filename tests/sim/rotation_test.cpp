#include "rotation.h"

#include <gtest/gtest.h>

#include <vector>

#include "board.h"
#include "screenshot.h"

namespace tavrin_sim {
namespace {

// Corners of the upright screen and where the toolkit's 270-degree software
// rotation stores them in the 240 x 300 panel.
struct Corner {
    Point screen;
    Point panel;
};
const Corner kCorners[] = {
    {{0, 0}, {239, 0}},     {{299, 0}, {239, 299}},   {{0, 239}, {0, 0}},
    {{299, 239}, {0, 299}}, {{150, 120}, {119, 150}},
};

TEST(Rotation, ScreenPointsMapToThePanel) {
    for (const Corner &c : kCorners) {
        EXPECT_EQ(panel_pixel_for_screen(c.screen), c.panel) << c.screen.x << "," << c.screen.y;
    }
}

TEST(Rotation, ScreenshotUndoesTheRotation) {
    for (const Corner &c : kCorners) {
        std::vector<std::uint16_t> panel(kPanelWidth * kPanelHeight, 0);
        panel[c.panel.y * kPanelWidth + c.panel.x] = 0xf800;  // pure red
        const auto rgb = screen_rgb_from_panel(panel.data());
        const std::uint8_t *p = &rgb[(size_t(c.screen.y) * kScreenWidth + c.screen.x) * 3];
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
        size_t lit = 0;
        for (size_t i = 0; i < rgb.size(); i += 3)
            lit += rgb[i] != 0;
        EXPECT_EQ(lit, 1u);
    }
}

TEST(Rotation, Rgb565ExpandsToFullRange) {
    std::vector<std::uint16_t> panel(kPanelWidth * kPanelHeight, 0xffff);
    panel[0] = 0x07e0;  // green, at screen (0, 239)
    const auto rgb = screen_rgb_from_panel(panel.data());
    EXPECT_EQ(rgb[0], 255);
    const std::uint8_t *g = &rgb[(size_t(239) * kScreenWidth) * 3];
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(g[1], 255);
    EXPECT_EQ(g[2], 0);
}

TEST(TouchMapping, TheToolkitReadsBackTheScreenPoint) {
    // Raw values pass the driver's clamp to 0..299 x 0..239 and the
    // toolkit's rotation; every point left of x = 240 comes back exactly.
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kPanelWidth; ++x) {
            ASSERT_EQ(screen_for_touch_raw(touch_raw_for_screen({x, y})), (Point{x, y}))
                << x << "," << y;
        }
    }
}

TEST(TouchMapping, TheRightmostColumnsAreOutOfTheDriversReach) {
    // The driver clamps the raw Y (which carries screen x) to 239 before
    // the rotation, so screen x 240..299 lands on x 239.
    for (int x = kPanelWidth; x < kScreenWidth; ++x) {
        EXPECT_EQ(screen_for_touch_raw(touch_raw_for_screen({x, 100})), (Point{239, 100}));
        EXPECT_EQ(touch_raw_for_screen({x, 100}).y, x) << "the raw value itself is exact";
    }
}

}  // namespace
}  // namespace tavrin_sim
