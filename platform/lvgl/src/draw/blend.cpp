// Blending into the draw buffer and the stack of radius masks.
#include "draw/blend.h"

#include <cstring>
#include <vector>

namespace {

struct RadiusMask {
    int16_t id;
    lv_area_t area;
    int32_t radius;
    bool inv;
    void *custom_id;
};

// Never destroyed: the UI thread may still run while the process exits.
std::vector<RadiusMask> &masks = *new std::vector<RadiusMask>;
int16_t next_mask_id = 0;

std::vector<uint8_t> &mask_line = *new std::vector<uint8_t>;
std::vector<uint8_t> &mask_tmp = *new std::vector<uint8_t>;
std::vector<uint8_t> &alpha_line = *new std::vector<uint8_t>;
std::vector<lv_color_t> &color_line = *new std::vector<lv_color_t>;

inline lv_color_t *buf_px(lv_draw_ctx_t *ctx, int32_t x, int32_t y) {
    auto *buf = (lv_color_t *)ctx->buf;
    int32_t stride = lv_area_get_width(ctx->buf_area);
    return &buf[(y - ctx->buf_area->y1) * stride + (x - ctx->buf_area->x1)];
}

// Share (0..16) of the 4x4 sub-samples of pixel (x, y) inside the circle at (cx8, cy8)/8.
inline int32_t corner_samples(int32_t x, int32_t y, int32_t cx8, int32_t cy8, int64_t r8sq) {
    int32_t cnt = 0;
    for (int32_t j = 0; j < 4; j++) {
        int64_t dy = (int64_t)(8 * y + 2 * j + 1) - cy8;
        for (int32_t i = 0; i < 4; i++) {
            int64_t dx = (int64_t)(8 * x + 2 * i + 1) - cx8;
            if (dx * dx + dy * dy <= r8sq)
                cnt++;
        }
    }
    return cnt;
}

}  // namespace

namespace draw {

int32_t clamp_radius(const lv_area_t &a, int32_t r) {
    int32_t w = lv_area_get_width(&a), h = lv_area_get_height(&a);
    int32_t max_r = LV_MIN(w, h) / 2;
    if (r > max_r)
        r = max_r;
    return r < 0 ? 0 : r;
}

Cover rrect_row(const lv_area_t &a, int32_t r, int32_t y, int32_t x1, int32_t x2, uint8_t *out) {
    int32_t n = x2 - x1 + 1;
    if (y < a.y1 || y > a.y2 || x2 < a.x1 || x1 > a.x2) {
        std::memset(out, 0, (size_t)n);
        return Cover::None;
    }
    bool corner_row = r > 0 && (y < a.y1 + r || y > a.y2 - r);
    if (!corner_row) {
        if (x1 >= a.x1 && x2 <= a.x2) {
            std::memset(out, 0xFF, (size_t)n);
            return Cover::Full;
        }
        for (int32_t x = x1; x <= x2; x++)
            out[x - x1] = (x >= a.x1 && x <= a.x2) ? 0xFF : 0;
        return Cover::Mixed;
    }
    int32_t cy8 = y < a.y1 + r ? 8 * (a.y1 + r) : 8 * (a.y2 + 1 - r);
    int64_t r8sq = (int64_t)(8 * r) * (8 * r);
    for (int32_t x = x1; x <= x2; x++) {
        uint8_t v;
        if (x < a.x1 || x > a.x2) {
            v = 0;
        } else if (x >= a.x1 + r && x <= a.x2 - r) {
            v = 0xFF;
        } else {
            int32_t cx8 = x < a.x1 + r ? 8 * (a.x1 + r) : 8 * (a.x2 + 1 - r);
            v = (uint8_t)(corner_samples(x, y, cx8, cy8, r8sq) * 255 / 16);
        }
        out[x - x1] = v;
    }
    return Cover::Mixed;
}

bool apply_masks(int32_t y, int32_t x1, int32_t x2, uint8_t *mask, bool *touched) {
    if (masks.empty())
        return true;
    size_t n = (size_t)(x2 - x1 + 1);
    if (mask_tmp.size() < n)
        mask_tmp.resize(n);
    bool any = false;
    for (const RadiusMask &m : masks) {
        Cover c = rrect_row(m.area, m.radius, y, x1, x2, mask_tmp.data());
        if (!m.inv && c == Cover::Full)
            continue;
        if (m.inv && c == Cover::None)
            continue;
        if (!m.inv && c == Cover::None) {
            std::memset(mask, 0, n);
            if (touched)
                *touched = true;
            return false;
        }
        for (size_t i = 0; i < n; i++) {
            uint32_t k = m.inv ? 255U - mask_tmp[i] : mask_tmp[i];
            mask[i] = (uint8_t)((mask[i] * k + 127) / 255);
        }
        any = true;
    }
    if (touched && any)
        *touched = true;
    return true;
}

uint8_t *scratch_mask(size_t n) {
    if (mask_line.size() < n)
        mask_line.resize(n);
    return mask_line.data();
}
lv_color_t *scratch_colors(size_t n) {
    if (color_line.size() < n)
        color_line.resize(n);
    return color_line.data();
}
uint8_t *scratch_alpha(size_t n) {
    if (alpha_line.size() < n)
        alpha_line.resize(n);
    return alpha_line.data();
}

void blend_fill(lv_draw_ctx_t *ctx, int32_t y, int32_t x1, int32_t x2, lv_color_t color,
                lv_opa_t opa, const uint8_t *mask) {
    if (opa <= LV_OPA_MIN || x2 < x1)
        return;
    size_t n = (size_t)(x2 - x1 + 1);
    // Combine the given coverage with the global masks in a private line.
    std::vector<uint8_t> &line = mask_line;
    if (!masks.empty()) {
        if (line.size() < n)
            line.resize(n);
        if (mask != line.data()) {
            if (mask)
                std::memcpy(line.data(), mask, n);
            else
                std::memset(line.data(), 0xFF, n);
        }
        if (!apply_masks(y, x1, x2, line.data(), nullptr))
            return;
        mask = line.data();
    }
    lv_color_t *d = buf_px(ctx, x1, y);
    if (mask == nullptr) {
        if (opa >= LV_OPA_MAX) {
            for (size_t i = 0; i < n; i++)
                d[i] = color;
        } else {
            for (size_t i = 0; i < n; i++)
                d[i] = lv_color_mix(color, d[i], opa);
        }
        return;
    }
    for (size_t i = 0; i < n; i++) {
        uint32_t m = mask[i];
        if (opa < LV_OPA_MAX)
            m = (m * opa) >> 8;
        if (m >= LV_OPA_MAX)
            d[i] = color;
        else if (m > LV_OPA_MIN)
            d[i] = lv_color_mix(color, d[i], (uint8_t)m);
    }
}

void blend_map(lv_draw_ctx_t *ctx, int32_t y, int32_t x1, int32_t x2, const lv_color_t *src,
               const uint8_t *alpha, lv_opa_t opa) {
    if (opa <= LV_OPA_MIN || x2 < x1)
        return;
    size_t n = (size_t)(x2 - x1 + 1);
    const uint8_t *mask = nullptr;
    if (!masks.empty()) {
        if (mask_tmp.size() < n)
            mask_tmp.resize(n);
        uint8_t *m = scratch_mask(n);
        std::memset(m, 0xFF, n);
        if (!apply_masks(y, x1, x2, m, nullptr))
            return;
        mask = m;
    }
    lv_color_t *d = buf_px(ctx, x1, y);
    for (size_t i = 0; i < n; i++) {
        uint32_t a = alpha ? alpha[i] : 255;
        if (mask)
            a = (a * mask[i] + 127) / 255;
        if (opa < LV_OPA_MAX)
            a = (a * opa) >> 8;
        if (a >= LV_OPA_MAX)
            d[i] = src[i];
        else if (a > LV_OPA_MIN)
            d[i] = lv_color_mix(src[i], d[i], (uint8_t)a);
    }
}

void fill_area(lv_draw_ctx_t *ctx, const lv_area_t &area, int32_t radius, lv_color_t color,
               lv_opa_t opa) {
    lv_area_t draw;
    if (!_lv_area_intersect(&draw, &area, ctx->clip_area))
        return;
    int32_t r = clamp_radius(area, radius);
    size_t n = (size_t)lv_area_get_width(&draw);
    uint8_t *m = scratch_mask(n);
    for (int32_t y = draw.y1; y <= draw.y2; y++) {
        if (r == 0) {
            blend_fill(ctx, y, draw.x1, draw.x2, color, opa, nullptr);
            continue;
        }
        Cover c = rrect_row(area, r, y, draw.x1, draw.x2, m);
        if (c == Cover::None)
            continue;
        blend_fill(ctx, y, draw.x1, draw.x2, color, opa, c == Cover::Full ? nullptr : m);
    }
}

}  // namespace draw

extern "C" {

int16_t lv_draw_mask_add_radius(const lv_area_t *rect, lv_coord_t radius, bool inv,
                                void *custom_id) {
    RadiusMask m;
    m.id = next_mask_id++;
    m.area = *rect;
    m.radius = draw::clamp_radius(*rect, radius);
    m.inv = inv;
    m.custom_id = custom_id;
    masks.push_back(m);
    return m.id;
}

void lv_draw_mask_remove_id(int16_t id) {
    for (size_t i = 0; i < masks.size(); i++)
        if (masks[i].id == id) {
            masks.erase(masks.begin() + (long)i);
            return;
        }
}

void lv_draw_mask_remove_custom(void *custom_id) {
    for (size_t i = 0; i < masks.size();) {
        if (masks[i].custom_id == custom_id)
            masks.erase(masks.begin() + (long)i);
        else
            i++;
    }
}

bool lv_draw_mask_is_any(const lv_area_t *a) {
    if (a == nullptr)
        return !masks.empty();
    for (const RadiusMask &m : masks) {
        // A mask matters unless the area is inside its rounded shape.
        if (m.inv || !_lv_area_is_in(a, &m.area, (lv_coord_t)m.radius))
            return true;
    }
    return false;
}

uint8_t lv_draw_mask_get_cnt(void) {
    return (uint8_t)masks.size();
}

}  // extern "C"
