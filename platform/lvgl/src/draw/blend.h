// Pixel blending into the draw buffer, with the active masks applied.
#pragma once

#include "lvgl.h"

namespace draw {

// Coverage of row `y`, pixels x1..x2, by a rectangle with rounded corners (radius already
// limited to half the shorter side). Writes `out` and tells whether it is uniform.
enum class Cover { None, Full, Mixed };
Cover rrect_row(const lv_area_t &a, int32_t r, int32_t y, int32_t x1, int32_t x2, uint8_t *out);

// Limits a radius to what the area can hold.
int32_t clamp_radius(const lv_area_t &a, int32_t r);

// Multiplies `mask` (x1..x2 of row y) by every active mask. Returns false if all of it is hidden.
bool apply_masks(int32_t y, int32_t x1, int32_t x2, uint8_t *mask, bool *touched);

// A row-sized scratch line; grown as needed, never shrunk.
uint8_t *scratch_mask(size_t n);
lv_color_t *scratch_colors(size_t n);
uint8_t *scratch_alpha(size_t n);

// Blends `color` into row y, x1..x2 (absolute, inside the buffer and the clip area).
// `mask` holds the coverage per pixel, or is null for full coverage; `opa` scales it.
void blend_fill(lv_draw_ctx_t *ctx, int32_t y, int32_t x1, int32_t x2, lv_color_t color,
                lv_opa_t opa, const uint8_t *mask);

// Blends source pixels (and their alpha, or null for opaque) into row y, x1..x2.
void blend_map(lv_draw_ctx_t *ctx, int32_t y, int32_t x1, int32_t x2, const lv_color_t *src,
               const uint8_t *alpha, lv_opa_t opa);

// Fills a whole area, optionally with rounded corners.
void fill_area(lv_draw_ctx_t *ctx, const lv_area_t &area, int32_t radius, lv_color_t color,
               lv_opa_t opa);

}  // namespace draw
