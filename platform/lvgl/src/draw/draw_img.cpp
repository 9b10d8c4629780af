// Images from descriptors: true colour with and without alpha, chroma key, alpha-only;
// drawn straight or turned and zoomed around a pivot.
#include <cstring>

#include "draw/blend.h"

namespace {

// Everything the pixel readers need: the descriptor whose data holds the pixels, its colour
// format, its size in pixels, and the colour that alpha-only images are painted in.
struct Source {
    const lv_img_dsc_t *dsc;
    lv_img_cf_t cf;
    int32_t w, h;
    lv_color_t recolor;
};

// Colour and alpha of source pixel (x, y), which must be inside the image.
inline void read_px(const Source &s, int32_t x, int32_t y, lv_color_t *c, uint8_t *a) {
    // i is the pixel's row-major index, and each format scales it by its own pixel size. For
    // example, with w = 10, pixel (3, 2) has i = 23, so a 2-byte format reads bytes 46 and 47.
    const uint8_t *d = s.dsc->data;
    int32_t i = y * s.w + x;
    switch (s.cf) {
        case LV_IMG_CF_TRUE_COLOR:
        case LV_IMG_CF_RGB565:
            // The two bytes are joined with the low byte first to form the 16-bit colour.
            c->full = (uint16_t)(d[i * 2] | (d[i * 2 + 1] << 8));
            *a = 255;
            break;
        case LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED:
            // A pixel whose colour equals LV_COLOR_CHROMA_KEY becomes fully transparent; every
            // other pixel is opaque.
            c->full = (uint16_t)(d[i * 2] | (d[i * 2 + 1] << 8));
            *a = c->full == LV_COLOR_CHROMA_KEY.full ? 0 : 255;
            break;
        case LV_IMG_CF_TRUE_COLOR_ALPHA:
            // Each pixel takes three bytes: colour low byte, colour high byte, then alpha.
            c->full = (uint16_t)(d[i * 3] | (d[i * 3 + 1] << 8));
            *a = d[i * 3 + 2];
            break;
        case LV_IMG_CF_RGB565A8:
            // The alpha plane follows all w*h*2 colour bytes, one byte per pixel. In a 4x2 image,
            // the alpha of pixel 5 is at byte 16 + 5 = 21.
            c->full = (uint16_t)(d[i * 2] | (d[i * 2 + 1] << 8));
            *a = d[s.w * s.h * 2 + i];
            break;
        // Every pixel takes the recolour colour, and only the stored alpha byte varies.
        case LV_IMG_CF_ALPHA_8BIT:
            *c = s.recolor;
            *a = d[i];
            break;
        // Any other format reads as transparent black. supported() keeps such formats out of
        // lv_draw_img.
        default:
            c->full = 0;
            *a = 0;
            break;
    }
}

// Lists the formats read_px decodes; lv_draw_img draws nothing for any other format.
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

// `n` pixels of source row y from column x, as colours and alpha.
void convert_row(const Source &s, int32_t x, int32_t y, int32_t n, lv_color_t *c, uint8_t *a) {
    const uint8_t *d = s.dsc->data;
    int32_t i0 = y * s.w + x;
    // Formats with a fixed stride are read in a tight loop or copied straight; all other formats
    // go pixel by pixel through read_px.
    switch (s.cf) {
        case LV_IMG_CF_TRUE_COLOR_ALPHA: {
            const uint8_t *p = d + i0 * 3;
            for (int32_t i = 0; i < n; i++, p += 3) {
                c[i].full = (uint16_t)(p[0] | (p[1] << 8));
                a[i] = p[2];
            }
            break;
        }
        case LV_IMG_CF_TRUE_COLOR:
        case LV_IMG_CF_RGB565:
            // n pixels are n*2 bytes copied into the colour buffer, and every alpha is set to 255.
            std::memcpy(c, d + i0 * 2, (size_t)n * 2);
            std::memset(a, 0xFF, (size_t)n);
            break;
        default:
            for (int32_t i = 0; i < n; i++)
                read_px(s, x + i, y, &c[i], &a[i]);
            break;
    }
}

// Source position of destination pixels in 1/256 px: rotation by the angle (interpolated
// between whole degrees) and the inverse zoom, around the pivot.
struct Transform {
    // angle is the draw angle negated, in tenths of a degree, and zoom is the inverse of the draw
    // zoom in 1/256, so that a destination pixel maps back to its source. For example, a draw zoom
    // of 512 (2x) gives 128, which is half a source pixel per destination pixel.
    int32_t angle, zoom;
    int32_t sinma, cosma;  // in 1/1024
    lv_point_t pivot;
};

Transform make_transform(const lv_draw_img_dsc_t *dsc) {
    Transform t;
    t.angle = -dsc->angle;
    // A zoom of 0 is treated as 1, so there is no division by zero; this gives the largest
    // inverse, 65536.
    t.zoom = (256 * 256) / (dsc->zoom ? dsc->zoom : 1);
    t.pivot = dsc->pivot;
    // lv_trigo_sin takes whole degrees, so sine and cosine are interpolated linearly between
    // degree lo and degree hi, weighted by the tenths in rem. For example, 125 gives lo 12, hi 13
    // and rem 5, which is the mean of the values at 12 and 13 degrees.
    int32_t lo = t.angle / 10, hi = lo + 1, rem = t.angle - lo * 10;
    int32_t s1 = lv_trigo_sin((int16_t)lo), s2 = lv_trigo_sin((int16_t)hi);
    // Cosine is read as the sine 90 degrees further on.
    int32_t c1 = lv_trigo_sin((int16_t)(lo + 90)), c2 = lv_trigo_sin((int16_t)(hi + 90));
    // The result is shifted down from lv_trigo_sin's LV_TRIGO_SHIFT fixed point to 1/1024.
    t.sinma = ((s1 * (10 - rem) + s2 * rem) / 10) >> (LV_TRIGO_SHIFT - 10);
    t.cosma = ((c1 * (10 - rem) + c2 * rem) / 10) >> (LV_TRIGO_SHIFT - 10);
    return t;
}

// Maps a destination pixel, given relative to the image's top-left corner, to its source position
// in 1/256 px.
void source_point(const Transform &t, int32_t x, int32_t y, int32_t *xs, int32_t *ys) {
    // With no rotation and no zoom, the source position is the pixel itself, scaled to 1/256.
    if (t.angle == 0 && t.zoom == LV_IMG_ZOOM_NONE) {
        *xs = x * 256;
        *ys = y * 256;
        return;
    }
    // Rotation and zoom act around the pivot: coordinates are taken relative to the pivot, and the
    // pivot is added back in 1/256 afterwards.
    x -= t.pivot.x;
    y -= t.pivot.y;
    // With zoom only, t.zoom already gives 1/256 per pixel: at 2x, t.zoom is 128, so 10 px right
    // of the pivot maps to 1280, which is 5 source px. The 1/1024 sine and cosine become 1/256
    // through >> 2, or through >> 10 once multiplied by the zoom.
    if (t.angle == 0) {
        *xs = x * t.zoom + t.pivot.x * 256;
        *ys = y * t.zoom + t.pivot.y * 256;
    } else if (t.zoom == LV_IMG_ZOOM_NONE) {
        *xs = ((t.cosma * x - t.sinma * y) >> 2) + t.pivot.x * 256;
        *ys = ((t.sinma * x + t.cosma * y) >> 2) + t.pivot.y * 256;
    } else {
        *xs = (((t.cosma * x - t.sinma * y) * t.zoom) >> 10) + t.pivot.x * 256;
        *ys = (((t.sinma * x + t.cosma * y) * t.zoom) >> 10) + t.pivot.y * 256;
    }
}

// One destination row (image-relative x1..x2 at y) of a turned or zoomed image. Each pixel
// samples the source pixel it falls in and, with anti-aliasing, leans towards the horizontal
// and the vertical neighbour on the side it falls.
void transform_row(const Source &s, const Transform &t, bool aa, int32_t x1, int32_t x2, int32_t y,
                   lv_color_t *cbuf, uint8_t *abuf) {
    // Only the two ends of the row are transformed. The pixels between are stepped linearly, which
    // matches the mapping because it is linear along a row.
    int32_t xs1, ys1, xs2, ys2;
    source_point(t, x1, y, &xs1, &ys1);
    source_point(t, x2, y, &xs2, &ys2);
    int32_t n = x2 - x1 + 1;
    int32_t xstep = 0, ystep = 0;
    if (n > 1) {
        // The steps carry 8 extra fraction bits, so rounding does not build up along long rows.
        // For example, ends 2560 apart (10 px) over n = 21 give xstep = 32768, which is half a
        // pixel per step.
        xstep = (256 * (xs2 - xs1)) / (n - 1);
        ystep = (256 * (ys2 - ys1)) / (n - 1);
    }
    // Sample at the pixel's centre.
    xs1 += 0x80;
    ys1 += 0x80;
    for (int32_t i = 0; i < n; i++) {
        int32_t xs = xs1 + ((xstep * i) >> 8);
        int32_t ys = ys1 + ((ystep * i) >> 8);
        int32_t xi = xs >> 8, yi = ys >> 8;
        // A pixel that falls outside the source gets alpha 0, and its colour is not written.
        if (xi < 0 || xi >= s.w || yi < 0 || yi >= s.h) {
            abuf[i] = 0;
            continue;
        }
        if (!aa) {
            read_px(s, xi, yi, &cbuf[i], &abuf[i]);
            continue;
        }
        // xf and yf are the position inside the source pixel. Each one picks the neighbour on its
        // side and becomes a weight of 0 at the centre, rising to 254 at the edge. For example, xf
        // = 0x40 picks the left neighbour with weight 126.
        int32_t xf = xs & 0xFF, yf = ys & 0xFF;
        int32_t xn, yn;
        if (xf < 0x80) {
            xn = -1;
            xf = (0x7F - xf) * 2;
        } else {
            xn = 1;
            xf = (xf - 0x80) * 2;
        }
        if (yf < 0x80) {
            yn = -1;
            yf = (0x7F - yf) * 2;
        } else {
            yn = 1;
            yf = (yf - 0x80) * 2;
        }
        lv_color_t c_base;
        uint8_t a_base;
        read_px(s, xi, yi, &c_base, &a_base);
        // Mixing needs both neighbours inside the image; otherwise the edge branch below fades the
        // pixel.
        if (xi + xn >= 0 && xi + xn < s.w && yi + yn >= 0 && yi + yn < s.h) {
            lv_color_t c_hor, c_ver;
            uint8_t a_hor, a_ver;
            read_px(s, xi + xn, yi, &c_hor, &a_hor);
            read_px(s, xi, yi + yn, &c_ver, &a_ver);
            // Each neighbour's alpha is moved toward the base alpha by its weight, and the pixel's
            // alpha is the mean of the two results.
            if (a_ver != a_base)
                a_ver = (uint8_t)((a_ver * yf + a_base * (0x100 - yf)) >> 8);
            if (a_hor != a_base)
                a_hor = (uint8_t)((a_hor * xf + a_base * (0x100 - xf)) >> 8);
            abuf[i] = (uint8_t)((a_ver + a_hor) >> 1);
            // When the alpha is 0, cbuf[i] keeps whatever it held before.
            if (abuf[i] == 0)
                continue;
            // If the colours differ, each neighbour is mixed with the base by its weight and the
            // two mixes are averaged.
            if (c_base.full == c_ver.full && c_base.full == c_hor.full) {
                cbuf[i] = c_base;
            } else {
                c_ver = lv_color_mix(c_ver, c_base, (uint8_t)yf);
                c_hor = lv_color_mix(c_hor, c_base, (uint8_t)xf);
                cbuf[i] = lv_color_mix(c_hor, c_ver, LV_OPA_50);
            }
        } else {
            // At the image's edge the pixel fades out towards the outside.
            cbuf[i] = c_base;
            // The fade uses the weight of the side that runs off the image, and the horizontal
            // side is tested first.
            if ((xi == 0 && xn < 0) || (xi == s.w - 1 && xn > 0))
                abuf[i] = (uint8_t)((a_base * (0xFF - xf)) >> 8);
            else if ((yi == 0 && yn < 0) || (yi == s.h - 1 && yn > 0))
                abuf[i] = (uint8_t)((a_base * (0xFF - yf)) >> 8);
            else
                abuf[i] = 0;
        }
    }
}

// Draws the part of the image inside the clip area row by row: pixels converted (or
// transformed), recoloured, cut by the active masks and blended.
void draw_rows(lv_draw_ctx_t *ctx, const Source &s, const lv_area_t &coords,
               const lv_draw_img_dsc_t *dsc, bool transformed) {
    // Rows span the whole clip width. lv_draw_img narrows ctx->clip_area to the image's visible
    // part before it calls this.
    const lv_area_t &clip = *ctx->clip_area;
    bool masked = draw::any_mask(&clip);
    int32_t w = lv_area_get_width(&clip);
    // Both lines hold one clip row. Slot 2 keeps this alpha line apart from slot 1, used for
    // letters, and slot 0, used for rectangles.
    lv_color_t *colors = draw::scratch_colors((size_t)w);
    uint8_t *alpha = draw::scratch_mask((size_t)w, 2);
    Transform t{};
    if (transformed)
        t = make_transform(dsc);
    // The recolour is premultiplied once, so each pixel needs a single mix: the recolour weighted
    // by recolor_opa plus the pixel weighted by 255 - recolor_opa.
    uint16_t premult[3] = {0, 0, 0};
    lv_opa_t recolor_inv = 0;
    if (dsc->recolor_opa > LV_OPA_MIN) {
        lv_color_premult(dsc->recolor, dsc->recolor_opa, premult);
        recolor_inv = (lv_opa_t)(255 - dsc->recolor_opa);
    }
    draw::Blend b;
    lv_area_t row;
    b.area = &row;
    b.src = colors;
    b.mask = alpha;
    b.mask_area = &row;
    b.opa = dsc->opa;
    // Untransformed true-colour rows are fully opaque, so the blend ignores their alpha line.
    // Every other format, and any transform (which leaves out-of-image pixels at 0), needs it.
    b.mask_res = (s.cf != LV_IMG_CF_TRUE_COLOR || transformed) ? draw::MaskRes::Changed
                                                               : draw::MaskRes::FullCover;
    for (int32_t y = clip.y1; y <= clip.y2; y++) {
        lv_area_set(&row, clip.x1, (lv_coord_t)y, clip.x2, (lv_coord_t)y);
        if (transformed) {
            transform_row(s, t, dsc->antialias, clip.x1 - coords.x1, clip.x2 - coords.x1,
                          y - coords.y1, colors, alpha);
        } else {
            // The source column is the clip's offset into the image, which is never negative here
            // because the clip lies inside coords.
            convert_row(s, clip.x1 - coords.x1, y - coords.y1, w, colors, alpha);
        }
        if (dsc->recolor_opa > LV_OPA_MIN)
            for (int32_t i = 0; i < w; i++)
                colors[i] = lv_color_mix_premult(premult, colors[i], recolor_inv);
        if (masked) {
            // The active masks cut the alpha line in place. Once a row reports a change, mask_res
            // stays Changed for every later row.
            draw::MaskRes r = draw::apply_masks(alpha, clip.x1, y, w);
            if (r == draw::MaskRes::Transp) {
                // A fully transparent result is written into the line as zeros, so that the blend
                // reads them.
                std::memset(alpha, 0, (size_t)w);
                b.mask_res = draw::MaskRes::Changed;
            } else if (r == draw::MaskRes::Changed) {
                b.mask_res = draw::MaskRes::Changed;
            }
        }
        draw::blend(ctx, b);
    }
}

}  // namespace

extern "C" {

// Everything starts at zero (no angle, no recolour); then full opacity, no zoom and anti-aliasing
// are set.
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
    // A symbol source is text. It is drawn as a label in the default font, in the recolour colour
    // and at the image's opacity.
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

    // For a variable source, the pointer is the image descriptor itself.
    const auto *img = (const lv_img_dsc_t *)src;
    Source s{img, (lv_img_cf_t)img->header.cf, (int32_t)img->header.w, (int32_t)img->header.h,
             dsc->recolor};
    // Unsupported formats, a zero width or height, and missing data draw nothing.
    if (!supported(s.cf) || s.w == 0 || s.h == 0 || img->data == nullptr)
        return;
    // Never read past the data the descriptor declares.
    uint32_t need = lv_img_buf_get_img_size((lv_coord_t)s.w, (lv_coord_t)s.h, s.cf);
    if (need && img->data_size < need)
        return;

    bool transformed = dsc->angle != 0 || dsc->zoom != LV_IMG_ZOOM_NONE;
    lv_area_t bounds = *coords;
    if (transformed) {
        // A turned or zoomed image can reach past coords. Its box is computed relative to the
        // image and then moved onto coords.
        _lv_img_buf_get_transformed_area(&bounds, (lv_coord_t)s.w, (lv_coord_t)s.h, dsc->angle,
                                         dsc->zoom, &dsc->pivot);
        lv_area_move(&bounds, coords->x1, coords->y1);
    }
    lv_area_t clip;
    if (!_lv_area_intersect(&clip, &bounds, ctx->clip_area))
        return;
    const lv_area_t *clip_ori = ctx->clip_area;
    // The drawing below reads ctx->clip_area, so it is narrowed to the visible part for this call
    // and restored at the end.
    ctx->clip_area = &clip;
    bool masked = draw::any_mask(&clip);
    // The direct path needs opaque, untransformed pixels that nothing cuts or recolours.
    if (!masked && !transformed && dsc->recolor_opa == LV_OPA_TRANSP &&
        (s.cf == LV_IMG_CF_TRUE_COLOR || s.cf == LV_IMG_CF_RGB565)) {
        // Opaque pixels straight from the image.
        draw::Blend b;
        // The whole image area and its data are passed, and the blend limits them to the narrowed
        // clip area.
        b.area = coords;
        b.src = (const lv_color_t *)img->data;
        b.opa = dsc->opa;
        draw::blend(ctx, b);
    } else {
        draw_rows(ctx, s, *coords, dsc, transformed);
    }
    ctx->clip_area = clip_ori;
}

}  // extern "C"
