// Blending into the draw buffer. The rounding follows the board's library: masked and image
// pixels mix in 32 steps (lv_color_mix); a colour over many pixels at partial opacity mixes
// premultiplied, with the opacity first rounded the same way.
#include "draw/blend.h"

#include <cstring>
#include <vector>

namespace {

// Never destroyed: the UI thread may still run while the process exits.
std::vector<uint8_t> *mask_lines = new std::vector<uint8_t>[3];
// Grows to the largest request and never shrinks; a resize may move the data, so a pointer from
// scratch_colors holds only until a call with a larger n.
std::vector<lv_color_t> &color_line = *new std::vector<lv_color_t>;

void fill_color(lv_color_t *d, int32_t n, lv_color_t color) {
    // The colour's bits are repeated in each 16-bit quarter of v, so one 8-byte copy writes four
    // pixels; n=10 takes two copies and two single stores.
    uint64_t v = (uint64_t)color.full * 0x0001000100010001ULL;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        std::memcpy(d + i, &v, sizeof(v));
    for (; i < n; i++)
        d[i] = color;
}

void fill_normal(lv_color_t *dest, int32_t w, int32_t h, int32_t dest_stride, lv_color_t color,
                 lv_opa_t opa, const uint8_t *mask, int32_t mask_stride) {
    if (mask == nullptr) {
        if (opa >= LV_OPA_MAX) {
            // One row filled, the others copied from it.
            fill_color(dest, w, color);
            for (int32_t y = 1; y < h; y++)
                std::memcpy(dest + y * dest_stride, dest, (size_t)w * sizeof(lv_color_t));
            return;
        }
        // The result is kept for runs of equal pixels. The kept value starts as the colour over
        // black mixed the 32-step way, so black met before any other pixel gets that.
        lv_color_t last_dest = lv_color_black();
        lv_color_t last_res = lv_color_mix(color, last_dest, opa);
#if LV_COLOR_MIX_ROUND_OFS == 0
        // Same opacity steps as lv_color_mix; at 248..252 the step is 256, which wraps to 0.
        opa = (lv_opa_t)((((uint32_t)opa + 4) >> 3) << 3);
#endif
        // Where that rounding applies, opa 100 becomes (104>>3)<<3 = 104. The premultiplied colour
        // is computed once, so each new destination value costs one lv_color_mix_premult.
        uint16_t premult[3];
        lv_color_premult(color, opa, premult);
        lv_opa_t opa_inv = (lv_opa_t)(255 - opa);
        for (int32_t y = 0; y < h; y++, dest += dest_stride) {
            for (int32_t x = 0; x < w; x++) {
                if (last_dest.full != dest[x].full) {
                    last_dest = dest[x];
                    last_res = lv_color_mix_premult(premult, dest[x], opa_inv);
                }
                dest[x] = last_res;
            }
        }
        return;
    }
    // At full opacity the mask value alone is the opacity.
    if (opa >= LV_OPA_MAX) {
        for (int32_t y = 0; y < h; y++, dest += dest_stride, mask += mask_stride) {
            int32_t x = 0;
            // Whole words of zero or full coverage are the common case.
            for (; x + 4 <= w; x += 4) {
                uint32_t m4;
                std::memcpy(&m4, mask + x, 4);
                if (m4 == 0)
                    continue;
                if (m4 == 0xFFFFFFFFU) {
                    dest[x] = dest[x + 1] = dest[x + 2] = dest[x + 3] = color;
                    continue;
                }
                for (int32_t k = x; k < x + 4; k++)
                    dest[k] =
                        mask[k] == LV_OPA_COVER ? color : lv_color_mix(color, dest[k], mask[k]);
            }
            for (; x < w; x++)
                dest[x] = mask[x] == LV_OPA_COVER ? color : lv_color_mix(color, dest[x], mask[x]);
        }
        return;
    }
    // The mask scales the opacity: mask 128 with opa 200 gives 100. Results are reused while both
    // the mask value and the destination repeat. last_mask starts at 0 and zero masks are skipped,
    // so the first covered pixel always recomputes.
    lv_color_t last_dest = dest[0];
    lv_color_t last_res = dest[0];
    uint8_t last_mask = LV_OPA_TRANSP;
    lv_opa_t opa_tmp = LV_OPA_TRANSP;
    for (int32_t y = 0; y < h; y++, dest += dest_stride, mask += mask_stride) {
        for (int32_t x = 0; x < w; x++) {
            uint8_t m = mask[x];
            if (m == 0)
                continue;
            if (m != last_mask)
                opa_tmp = m == LV_OPA_COVER ? opa : (lv_opa_t)(((uint32_t)m * opa) >> 8);
            if (m != last_mask || last_dest.full != dest[x].full) {
                last_res = opa_tmp == LV_OPA_COVER ? color : lv_color_mix(color, dest[x], opa_tmp);
                last_mask = m;
                last_dest = dest[x];
            }
            dest[x] = last_res;
        }
    }
}

void map_normal(lv_color_t *dest, int32_t w, int32_t h, int32_t dest_stride, const lv_color_t *src,
                int32_t src_stride, lv_opa_t opa, const uint8_t *mask, int32_t mask_stride) {
    if (mask == nullptr) {
        for (int32_t y = 0; y < h; y++, dest += dest_stride, src += src_stride) {
            // At full opacity, each row is copied whole.
            if (opa >= LV_OPA_MAX) {
                std::memcpy(dest, src, (size_t)w * sizeof(lv_color_t));
            } else {
                for (int32_t x = 0; x < w; x++)
                    dest[x] = lv_color_mix(src[x], dest[x], opa);
            }
        }
        return;
    }
    for (int32_t y = 0; y < h; y++, dest += dest_stride, src += src_stride, mask += mask_stride) {
        if (opa > LV_OPA_MAX) {
            for (int32_t x = 0; x < w; x++) {
                uint8_t m = mask[x];
                if (m == 0)
                    continue;
                dest[x] = m == LV_OPA_COVER ? src[x] : lv_color_mix(src[x], dest[x], m);
            }
        } else {
            for (int32_t x = 0; x < w; x++) {
                uint8_t m = mask[x];
                if (m == 0)
                    continue;
                // Mask values near full use opa unchanged; smaller ones scale it: opa 200 with
                // mask 64 gives 50.
                lv_opa_t o = m >= LV_OPA_MAX ? opa : (lv_opa_t)(((uint32_t)opa * m) >> 8);
                dest[x] = lv_color_mix(src[x], dest[x], o);
            }
        }
    }
}

}  // namespace

namespace draw {

// slot picks one of three buffers that grow only; a pointer holds until its slot grows.
uint8_t *scratch_mask(size_t n, int slot) {
    std::vector<uint8_t> &v = mask_lines[slot];
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

lv_color_t *scratch_colors(size_t n) {
    if (color_line.size() < n)
        color_line.resize(n);
    return color_line.data();
}

void blend(lv_draw_ctx_t *ctx, const Blend &b) {
    // Nearly transparent draws and fully transparent masks do nothing.
    if (b.opa <= LV_OPA_MIN)
        return;
    if (b.mask && b.mask_res == MaskRes::Transp)
        return;
    // A full-cover mask is treated as no mask, which selects the faster paths.
    const uint8_t *mask = b.mask_res == MaskRes::FullCover ? nullptr : b.mask;
    lv_area_t area;
    if (!_lv_area_intersect(&area, b.area, ctx->clip_area))
        return;
    const lv_area_t &buf_area = *ctx->buf_area;
    int32_t dest_stride = lv_area_get_width(&buf_area);
    // The buffer holds buf_area row by row. Area (10,25) in buf_area (0,20)-(99,39) starts
    // 100*5+10 = 510 pixels in.
    lv_color_t *dest = (lv_color_t *)ctx->buf + (int32_t)dest_stride * (area.y1 - buf_area.y1) +
                       (area.x1 - buf_area.x1);
    int32_t w = lv_area_get_width(&area), h = lv_area_get_height(&area);
    int32_t mask_stride = 0;
    if (mask) {
        mask_stride = lv_area_get_width(b.mask_area);
        // The mask is offset the same way within mask_area, using its own width as stride.
        mask += mask_stride * (area.y1 - b.mask_area->y1) + (area.x1 - b.mask_area->x1);
    }
    if (b.src == nullptr) {
        fill_normal(dest, w, h, dest_stride, b.color, b.opa, mask, mask_stride);
    } else {
        // The source image spans b.area, so its width is the stride.
        int32_t src_stride = lv_area_get_width(b.area);
        const lv_color_t *src =
            b.src + src_stride * (area.y1 - b.area->y1) + (area.x1 - b.area->x1);
        map_normal(dest, w, h, dest_stride, src, src_stride, b.opa, mask, mask_stride);
    }
}

}  // namespace draw
