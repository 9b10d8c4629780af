// Images from descriptors: true colour with and without alpha, chroma key, alpha-only;
// drawn straight or turned and zoomed around a pivot.
#include <cstring>

#include "draw/blend.h"

namespace {

struct Source {
    const lv_img_dsc_t *dsc;
    lv_img_cf_t cf;
    int32_t w, h;
    lv_color_t recolor;
};

// Colour and alpha of source pixel (x, y), which must be inside the image.
inline void read_px(const Source &s, int32_t x, int32_t y, lv_color_t *c, uint8_t *a) {
    const uint8_t *d = s.dsc->data;
    int32_t i = y * s.w + x;
    switch (s.cf) {
        case LV_IMG_CF_TRUE_COLOR:
        case LV_IMG_CF_RGB565:
            c->full = (uint16_t)(d[i * 2] | (d[i * 2 + 1] << 8));
            *a = 255;
            break;
        case LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED:
            c->full = (uint16_t)(d[i * 2] | (d[i * 2 + 1] << 8));
            *a = c->full == LV_COLOR_CHROMA_KEY.full ? 0 : 255;
            break;
        case LV_IMG_CF_TRUE_COLOR_ALPHA:
            c->full = (uint16_t)(d[i * 3] | (d[i * 3 + 1] << 8));
            *a = d[i * 3 + 2];
            break;
        case LV_IMG_CF_RGB565A8:
            c->full = (uint16_t)(d[i * 2] | (d[i * 2 + 1] << 8));
            *a = d[s.w * s.h * 2 + i];
            break;
        case LV_IMG_CF_ALPHA_8BIT:
            *c = s.recolor;
            *a = d[i];
            break;
        default:
            c->full = 0;
            *a = 0;
            break;
    }
}

bool supported(lv_img_cf_t cf) {
    switch (cf) {
        case LV_IMG_CF_TRUE_COLOR:
        case LV_IMG_CF_RGB565:
        case LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED:
        case LV_IMG_CF_TRUE_COLOR_ALPHA:
        case LV_IMG_CF_RGB565A8:
        case LV_IMG_CF_ALPHA_8BIT:
            return true;
        default:
            return false;
    }
}

inline lv_color_t mix_px(lv_color_t a, lv_color_t b, uint32_t wa) {
    return lv_color_mix(a, b, (uint8_t)wa);
}

void draw_straight(lv_draw_ctx_t *ctx, const Source &s, const lv_area_t &coords,
                   const lv_area_t &draw, lv_opa_t opa) {
    size_t n = (size_t)lv_area_get_width(&draw);
    lv_color_t *colors = draw::scratch_colors(n);
    uint8_t *alpha = draw::scratch_alpha(n);
    bool opaque = s.cf == LV_IMG_CF_TRUE_COLOR || s.cf == LV_IMG_CF_RGB565;
    for (int32_t y = draw.y1; y <= draw.y2; y++) {
        int32_t sy = y - coords.y1;
        for (int32_t x = draw.x1; x <= draw.x2; x++)
            read_px(s, x - coords.x1, sy, &colors[x - draw.x1], &alpha[x - draw.x1]);
        draw::blend_map(ctx, y, draw.x1, draw.x2, colors, opaque ? nullptr : alpha, opa);
    }
}

// Each destination pixel is mapped back into the source; quarter turns without zoom map exactly.
void draw_transformed(lv_draw_ctx_t *ctx, const Source &s, const lv_area_t &coords,
                      const lv_area_t &draw, const lv_draw_img_dsc_t *dsc) {
    size_t n = (size_t)lv_area_get_width(&draw);
    lv_color_t *colors = draw::scratch_colors(n);
    uint8_t *alpha = draw::scratch_alpha(n);
    int32_t angle = dsc->angle % 3600;
    if (angle < 0)
        angle += 3600;
    int32_t zoom = dsc->zoom ? dsc->zoom : 1;
    int32_t px = dsc->pivot.x, py = dsc->pivot.y;
    bool exact = angle % 900 == 0 && zoom == LV_IMG_ZOOM_NONE;
    int32_t sinv = lv_trigo_sin((int16_t)(angle / 10));
    int32_t cosv = lv_trigo_cos((int16_t)(angle / 10));

    for (int32_t y = draw.y1; y <= draw.y2; y++) {
        int32_t dy = y - coords.y1 - py;
        for (int32_t x = draw.x1; x <= draw.x2; x++) {
            int32_t dx = x - coords.x1 - px;
            lv_color_t c;
            uint8_t a = 0;
            c.full = 0;
            if (exact) {
                int32_t sx, sy;
                switch (angle / 900) {
                    case 0:
                        sx = dx;
                        sy = dy;
                        break;
                    case 1:
                        sx = dy;
                        sy = -dx;
                        break;
                    case 2:
                        sx = -dx;
                        sy = -dy;
                        break;
                    default:
                        sx = -dy;
                        sy = dx;
                        break;
                }
                sx += px;
                sy += py;
                if (sx >= 0 && sy >= 0 && sx < s.w && sy < s.h)
                    read_px(s, sx, sy, &c, &a);
            } else {
                // Source position in 1/256 px: inverse rotation, then inverse zoom.
                int64_t rx = ((int64_t)cosv * dx + (int64_t)sinv * dy);
                int64_t ry = ((int64_t)-sinv * dx + (int64_t)cosv * dy);
                int64_t sx256 =
                    (int64_t)px * 256 + (rx * 256 * 256) / ((int64_t)LV_TRIGO_SIN_MAX * zoom);
                int64_t sy256 =
                    (int64_t)py * 256 + (ry * 256 * 256) / ((int64_t)LV_TRIGO_SIN_MAX * zoom);
                int32_t sx = (int32_t)(sx256 >> 8), sy = (int32_t)(sy256 >> 8);
                if (!dsc->antialias) {
                    if (sx >= 0 && sy >= 0 && sx < s.w && sy < s.h)
                        read_px(s, sx, sy, &c, &a);
                } else {
                    // Bilinear mix of the four neighbours; outside pixels are transparent.
                    uint32_t fx = (uint32_t)(sx256 & 0xFF), fy = (uint32_t)(sy256 & 0xFF);
                    lv_color_t cc[4];
                    uint8_t aa[4];
                    for (int k = 0; k < 4; k++) {
                        int32_t qx = sx + (k & 1), qy = sy + (k >> 1);
                        cc[k].full = 0;
                        aa[k] = 0;
                        if (qx >= 0 && qy >= 0 && qx < s.w && qy < s.h)
                            read_px(s, qx, qy, &cc[k], &aa[k]);
                    }
                    uint32_t w0 = (256 - fx) * (256 - fy), w1 = fx * (256 - fy),
                             w2 = (256 - fx) * fy, w3 = fx * fy;
                    uint32_t asum = (aa[0] * w0 + aa[1] * w1 + aa[2] * w2 + aa[3] * w3) >> 16;
                    a = (uint8_t)asum;
                    if (a > 0) {
                        uint32_t t0 = aa[0] * w0 >> 8, t1 = aa[1] * w1 >> 8, t2 = aa[2] * w2 >> 8,
                                 t3 = aa[3] * w3 >> 8;
                        lv_color_t top =
                            (t0 + t1) ? mix_px(cc[0], cc[1], t0 * 255 / (t0 + t1)) : cc[0];
                        lv_color_t bot =
                            (t2 + t3) ? mix_px(cc[2], cc[3], t2 * 255 / (t2 + t3)) : cc[2];
                        uint32_t tt = t0 + t1, tb = t2 + t3;
                        c = (tt + tb) ? mix_px(top, bot, tt * 255 / (tt + tb)) : top;
                    }
                }
            }
            colors[x - draw.x1] = c;
            alpha[x - draw.x1] = a;
        }
        draw::blend_map(ctx, y, draw.x1, draw.x2, colors, alpha, dsc->opa);
    }
}

}  // namespace

extern "C" {

void lv_draw_img_dsc_init(lv_draw_img_dsc_t *dsc) {
    std::memset(dsc, 0, sizeof(*dsc));
    dsc->recolor = lv_color_black();
    dsc->opa = LV_OPA_COVER;
    dsc->zoom = LV_IMG_ZOOM_NONE;
    dsc->antialias = 1;
}

void lv_draw_img(lv_draw_ctx_t *ctx, const lv_draw_img_dsc_t *dsc, const lv_area_t *coords,
                 const void *src) {
    if (src == nullptr || dsc->opa <= LV_OPA_MIN)
        return;
    lv_img_src_t type = lv_img_src_get_type(src);
    if (type == LV_IMG_SRC_SYMBOL) {
        lv_draw_label_dsc_t label_dsc;
        lv_draw_label_dsc_init(&label_dsc);
        label_dsc.color = dsc->recolor;
        label_dsc.opa = dsc->opa;
        lv_draw_label(ctx, &label_dsc, coords, (const char *)src, nullptr);
        return;
    }
    if (type != LV_IMG_SRC_VARIABLE)
        return;  // No file system in this build

    const auto *img = (const lv_img_dsc_t *)src;
    Source s{img, (lv_img_cf_t)img->header.cf, (int32_t)img->header.w, (int32_t)img->header.h,
             dsc->recolor};
    if (!supported(s.cf) || s.w == 0 || s.h == 0 || img->data == nullptr)
        return;
    // Never read past the data the descriptor declares.
    uint32_t need = lv_img_buf_get_img_size((lv_coord_t)s.w, (lv_coord_t)s.h, s.cf);
    if (need && img->data_size < need)
        return;

    bool transformed = dsc->angle != 0 || dsc->zoom != LV_IMG_ZOOM_NONE;
    lv_area_t bounds = *coords;
    if (transformed) {
        lv_area_t t;
        _lv_img_buf_get_transformed_area(&t, (lv_coord_t)s.w, (lv_coord_t)s.h, dsc->angle,
                                         dsc->zoom, &dsc->pivot);
        lv_area_move(&t, coords->x1, coords->y1);
        bounds = t;
    }
    lv_area_t draw;
    if (!_lv_area_intersect(&draw, &bounds, ctx->clip_area))
        return;
    if (transformed)
        draw_transformed(ctx, s, *coords, draw, dsc);
    else
        draw_straight(ctx, s, *coords, draw, dsc->opa);
}

}  // extern "C"
