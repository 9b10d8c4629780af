// Blending a colour or a row of pixels into the draw buffer, through an optional coverage mask.
#pragma once

#include "draw/mask.h"
#include "lvgl.h"

namespace draw {

struct Blend {
    const lv_area_t *area = nullptr;  // absolute area to blend (clipped to the clip area)
    lv_color_t color{};               // the colour, when `src` is null
    const lv_color_t *src = nullptr;  // pixels laid out over `area`, or null
    const uint8_t *mask = nullptr;    // coverage laid out over `mask_area`, or null
    const lv_area_t *mask_area = nullptr;
    MaskRes mask_res = MaskRes::FullCover;  // FullCover: `mask` is ignored
    lv_opa_t opa = LV_OPA_COVER;
};

void blend(lv_draw_ctx_t *ctx, const Blend &b);

// A scratch line that grows as needed and is never shrunk; `slot` picks one of a few.
uint8_t *scratch_mask(size_t n, int slot = 0);
lv_color_t *scratch_colors(size_t n);

}  // namespace draw
