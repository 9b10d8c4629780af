// Radius masks: the anti-aliased coverage of rectangles with rounded corners, and the list of
// masks that clip everything drawn while they are active (clip_corner).
#pragma once

#include "lvgl.h"

namespace draw {

enum class MaskRes { Transp, FullCover, Changed };

struct Circle;  // A quarter circle's edge coverage for one radius, cached

struct RadiusMask {
    lv_area_t rect;
    int32_t radius;  // already limited to half the shorter side
    bool outer;      // true: keeps what lies outside the rounded rectangle
    const Circle *circle;
};

RadiusMask radius_mask(const lv_area_t &rect, int32_t radius, bool outer);

// Multiplies `len` mask values of row `y`, starting at `x`, by the mask's coverage.
MaskRes apply_radius_mask(const RadiusMask &m, uint8_t *buf, int32_t x, int32_t y, int32_t len);

// The active masks, in slot order. `add_mask` returns the slot or -1 when all are taken.
int16_t add_mask(const RadiusMask &m, void *custom_id);
void remove_mask(int16_t id);
// Applies every active mask to the row; Transp as soon as one hides all of it.
MaskRes apply_masks(uint8_t *buf, int32_t x, int32_t y, int32_t len);
// Whether an active mask can change anything drawn in `a` (null: whether any is active).
bool any_mask(const lv_area_t *a);

}  // namespace draw
