// Rectangles: background, background image, border and outline.
#include <cstring>

#include "draw/blend.h"

namespace {

// Draws the ring between `outer` (radius r_out) and `inner` (radius r_in).
void draw_ring(lv_draw_ctx_t *ctx, const lv_area_t &outer, int32_t r_out, const lv_area_t &inner,
               int32_t r_in, lv_color_t color, lv_opa_t opa) {
    lv_area_t draw;
    if (!_lv_area_intersect(&draw, &outer, ctx->clip_area))
        return;
    size_t n = (size_t)lv_area_get_width(&draw);
    uint8_t *m = draw::scratch_mask(n);
    uint8_t *in = draw::scratch_alpha(n);
    for (int32_t y = draw.y1; y <= draw.y2; y++) {
        draw::Cover co = draw::rrect_row(outer, r_out, y, draw.x1, draw.x2, m);
        if (co == draw::Cover::None)
            continue;
        draw::Cover ci = draw::rrect_row(inner, r_in, y, draw.x1, draw.x2, in);
        if (ci == draw::Cover::Full)
            continue;
        for (size_t i = 0; i < n; i++)
            m[i] = (uint8_t)((m[i] * (255U - in[i]) + 127) / 255);
        draw::blend_fill(ctx, y, draw.x1, draw.x2, color, opa, m);
    }
}

void draw_bg(lv_draw_ctx_t *ctx, const lv_draw_rect_dsc_t *dsc, const lv_area_t *coords) {
    if (dsc->bg_opa <= LV_OPA_MIN)
        return;
    lv_area_t bg = *coords;
    int32_t r = draw::clamp_radius(*coords, dsc->radius);
    // Under an opaque, thick, rounded border the background stops 1 px short to avoid
    // its anti-aliased edge showing through the border's.
    if (dsc->border_width > 1 && dsc->border_opa >= LV_OPA_MAX && r != 0) {
        if (dsc->border_side & LV_BORDER_SIDE_TOP)
            bg.y1++;
        if (dsc->border_side & LV_BORDER_SIDE_BOTTOM)
            bg.y2--;
        if (dsc->border_side & LV_BORDER_SIDE_LEFT)
            bg.x1++;
        if (dsc->border_side & LV_BORDER_SIDE_RIGHT)
            bg.x2--;
        r = draw::clamp_radius(bg, r);
    }
    draw::fill_area(ctx, bg, r, dsc->bg_color, dsc->bg_opa);
}

void draw_bg_img(lv_draw_ctx_t *ctx, const lv_draw_rect_dsc_t *dsc, const lv_area_t *coords) {
    if (dsc->bg_img_src == nullptr || dsc->bg_img_opa <= LV_OPA_MIN)
        return;
    lv_area_t clip;
    if (!_lv_area_intersect(&clip, coords, ctx->clip_area))
        return;
    const lv_area_t *clip_ori = ctx->clip_area;
    ctx->clip_area = &clip;

    lv_img_src_t src_type = lv_img_src_get_type(dsc->bg_img_src);
    if (src_type == LV_IMG_SRC_SYMBOL) {
        lv_point_t size;
        const lv_font_t *font = (const lv_font_t *)dsc->bg_img_symbol_font;
        if (font == nullptr)
            font = LV_FONT_DEFAULT;
        lv_txt_get_size(&size, (const char *)dsc->bg_img_src, font, 0, 0, LV_COORD_MAX,
                        LV_TEXT_FLAG_NONE);
        lv_area_t a;
        a.x1 = (lv_coord_t)(coords->x1 + lv_area_get_width(coords) / 2 - size.x / 2);
        a.x2 = (lv_coord_t)(a.x1 + size.x - 1);
        a.y1 = (lv_coord_t)(coords->y1 + lv_area_get_height(coords) / 2 - size.y / 2);
        a.y2 = (lv_coord_t)(a.y1 + size.y - 1);
        lv_draw_label_dsc_t label_dsc;
        lv_draw_label_dsc_init(&label_dsc);
        label_dsc.color = dsc->bg_img_recolor;
        label_dsc.font = font;
        label_dsc.opa = dsc->bg_img_opa;
        lv_draw_label(ctx, &label_dsc, &a, (const char *)dsc->bg_img_src, nullptr);
    } else if (src_type == LV_IMG_SRC_VARIABLE) {
        lv_img_header_t header;
        if (lv_img_decoder_get_info(dsc->bg_img_src, &header) == LV_RES_OK && header.w &&
            header.h) {
            lv_draw_img_dsc_t img_dsc;
            lv_draw_img_dsc_init(&img_dsc);
            img_dsc.recolor = dsc->bg_img_recolor;
            img_dsc.recolor_opa = dsc->bg_img_recolor_opa;
            img_dsc.opa = dsc->bg_img_opa;
            int32_t iw = header.w, ih = header.h;
            if (!dsc->bg_img_tiled) {
                // Centred on the whole object, padding and border included.
                lv_area_t a;
                a.x1 = (lv_coord_t)(coords->x1 + lv_area_get_width(coords) / 2 - iw / 2);
                a.y1 = (lv_coord_t)(coords->y1 + lv_area_get_height(coords) / 2 - ih / 2);
                a.x2 = (lv_coord_t)(a.x1 + iw - 1);
                a.y2 = (lv_coord_t)(a.y1 + ih - 1);
                lv_draw_img(ctx, &img_dsc, &a, dsc->bg_img_src);
            } else {
                lv_area_t a;
                for (int32_t y = coords->y1; y <= coords->y2; y += ih) {
                    for (int32_t x = coords->x1; x <= coords->x2; x += iw) {
                        lv_area_set(&a, (lv_coord_t)x, (lv_coord_t)y, (lv_coord_t)(x + iw - 1),
                                    (lv_coord_t)(y + ih - 1));
                        lv_draw_img(ctx, &img_dsc, &a, dsc->bg_img_src);
                    }
                }
            }
        }
    }
    ctx->clip_area = clip_ori;
}

void draw_border(lv_draw_ctx_t *ctx, const lv_draw_rect_dsc_t *dsc, const lv_area_t *coords) {
    if (dsc->border_opa <= LV_OPA_MIN || dsc->border_width == 0 ||
        dsc->border_side == LV_BORDER_SIDE_NONE)
        return;
    int32_t r_out = draw::clamp_radius(*coords, dsc->radius);
    int32_t bw = dsc->border_width;
    lv_area_t inner = *coords;
    // Sides without a border: push the inner edge past the outer one so nothing is drawn there.
    inner.x1 =
        (lv_coord_t)(inner.x1 + ((dsc->border_side & LV_BORDER_SIDE_LEFT) ? bw : -(bw + r_out)));
    inner.x2 =
        (lv_coord_t)(inner.x2 - ((dsc->border_side & LV_BORDER_SIDE_RIGHT) ? bw : -(bw + r_out)));
    inner.y1 =
        (lv_coord_t)(inner.y1 + ((dsc->border_side & LV_BORDER_SIDE_TOP) ? bw : -(bw + r_out)));
    inner.y2 =
        (lv_coord_t)(inner.y2 - ((dsc->border_side & LV_BORDER_SIDE_BOTTOM) ? bw : -(bw + r_out)));
    int32_t r_in = LV_MAX(0, r_out - bw);
    if (inner.x1 > inner.x2 || inner.y1 > inner.y2) {
        draw::fill_area(ctx, *coords, r_out, dsc->border_color, dsc->border_opa);
        return;
    }
    r_in = draw::clamp_radius(inner, r_in);
    draw_ring(ctx, *coords, r_out, inner, r_in, dsc->border_color, dsc->border_opa);
}

void draw_outline(lv_draw_ctx_t *ctx, const lv_draw_rect_dsc_t *dsc, const lv_area_t *coords) {
    if (dsc->outline_opa <= LV_OPA_MIN || dsc->outline_width == 0)
        return;
    lv_area_t inner = *coords;
    lv_area_increase(&inner, dsc->outline_pad, dsc->outline_pad);
    lv_area_t outer = inner;
    lv_area_increase(&outer, dsc->outline_width, dsc->outline_width);
    int32_t r_in = draw::clamp_radius(inner, dsc->radius);
    int32_t r_out = draw::clamp_radius(outer, r_in + dsc->outline_width);
    draw_ring(ctx, outer, r_out, inner, r_in, dsc->outline_color, dsc->outline_opa);
}

}  // namespace

extern "C" {

void lv_draw_rect_dsc_init(lv_draw_rect_dsc_t *dsc) {
    std::memset(dsc, 0, sizeof(*dsc));
    dsc->bg_color = lv_color_white();
    dsc->bg_grad_color = lv_color_black();
    dsc->border_color = lv_color_black();
    dsc->shadow_color = lv_color_black();
    dsc->bg_grad_color_stop = 0xFF;
    dsc->bg_img_opa = LV_OPA_COVER;
    dsc->bg_opa = LV_OPA_COVER;
    dsc->outline_opa = LV_OPA_COVER;
    dsc->border_opa = LV_OPA_COVER;
    dsc->shadow_opa = LV_OPA_COVER;
    dsc->border_side = LV_BORDER_SIDE_FULL;
}

// Shadows are not drawn by this renderer; the product's theme sets none.
void lv_draw_rect(lv_draw_ctx_t *ctx, const lv_draw_rect_dsc_t *dsc, const lv_area_t *coords) {
    if (lv_area_get_height(coords) < 1 || lv_area_get_width(coords) < 1)
        return;
    draw_bg(ctx, dsc, coords);
    draw_bg_img(ctx, dsc, coords);
    if (!dsc->border_post)
        draw_border(ctx, dsc, coords);
    draw_outline(ctx, dsc, coords);
}

}  // extern "C"
