/*
 * Maps points between the upright screen, the panel framebuffer and the raw touch coordinates,
 * using the 270-degree rotation.
 */
#include "rotation.h"

#include <algorithm>

#include "board.h"

namespace tavrin_sim {

Point panel_pixel_for_screen(Point screen) {
    return {kPanelWidth - 1 - screen.y, screen.x};
}

Point touch_raw_for_screen(Point screen) {
    return {kPanelWidth - 1 - screen.y, screen.x};
}

Point screen_for_touch_raw(Point raw) {
    const int rx = std::clamp(raw.x, 0, kScreenWidth - 1);
    const int ry = std::clamp(raw.y, 0, kScreenHeight - 1);
    // For example, raw (5, 20) reads as screen (20, kPanelWidth - 1 - 5).
    return {ry, kPanelWidth - 1 - rx};
}

}  // namespace tavrin_sim
