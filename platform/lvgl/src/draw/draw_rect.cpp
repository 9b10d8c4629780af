// Rectangles: background, background image, border and outline.
#include <cstring>

#include "draw/blend.h"

namespace {

// Rows of a thick border's straight sides shorter than this are drawn with the corners.
constexpr int32_t SPLIT_LIMIT = 50;

// When no masks apply and there are no corners, the background is one fill. Otherwise a radius
// mask is added for this call, and rows are blended through it.
void draw_bg(lv_draw_ctx_t *ctx, const lv_draw_rect_dsc_t *dsc, const lv_area_t *coords) {
    if (dsc->bg_opa <= LV_OPA_MIN)
        return;
    lv_area_t bg = *coords;
    // Under an opaque, thick, rounded border the background stops 1 px short to avoid
    // its anti-aliased edge showing through the border's.
    if (dsc->border_width > 1 && dsc->border_opa >= LV_OPA_MAX && dsc->radius != 0) {
        if (dsc->border_side & LV_BORDER_SIDE_LEFT)
            bg.x1++;
        if (dsc->border_side & LV_BORDER_SIDE_TOP)
            bg.y1++;
        if (dsc->border_side & LV_BORDER_SIDE_RIGHT)
            bg.x2--;
        if (dsc->border_side & LV_BORDER_SIDE_BOTTOM)
            bg.y2--;
    }
    lv_area_t clipped;
    if (!_lv_area_intersect(&clipped, &bg, ctx->clip_area))
        return;

    // any_mask is asked before the radius mask is added, so it sees only masks that were already
    // active.
    bool mask_any = draw::any_mask(&bg);
    draw::Blend b;
    b.color = dsc->bg_color;
    if (!mask_any && dsc->radius == 0) {
        b.area = &bg;
        b.opa = dsc->bg_opa;
        draw::blend(ctx, b);
        return;
    }

    // Near-opaque values are drawn as fully opaque.
    lv_opa_t opa = dsc->bg_opa >= LV_OPA_MAX ? (lv_opa_t)LV_OPA_COVER : dsc->bg_opa;
    int32_t short_side = LV_MIN(lv_area_get_width(&bg), lv_area_get_height(&bg));
    // The radius is capped at half the shorter side, so corners never overlap. For example, a
    // 40x20 box with radius 30 gets 10.
    int32_t rout = LV_MIN((int32_t)dsc->radius, short_side >> 1);
    int32_t clipped_w = lv_area_get_width(&clipped);
    uint8_t *mask = draw::scratch_mask((size_t)clipped_w);
    // The radius mask stays in the list until remove_mask at the end. apply_masks runs it together
    // with every other active mask.
    int16_t mask_id = draw::add_mask(draw::radius_mask(bg, rout, false), nullptr);

    lv_area_t blend_area;
    blend_area.x1 = clipped.x1;
    blend_area.x2 = clipped.x2;
    b.area = &blend_area;
    b.mask = mask;
    b.mask_area = &blend_area;
    b.opa = LV_OPA_COVER;

    // The corner rows: each top row's coverage is reused for the bottom row it mirrors.
    for (int32_t h = 0; h < rout; h++) {
        int32_t top_y = bg.y1 + h, bottom_y = bg.y2 - h;
        // A pair is skipped only when both its rows lie outside the clip.
        if (top_y < clipped.y1 && bottom_y > clipped.y2)
            continue;
        // Each corner row starts at the fill opacity, and the masks trim it.
        std::memset(mask, opa, (size_t)clipped_w);
        b.mask_res = draw::apply_masks(mask, clipped.x1, top_y, clipped_w);
        // FullCover is turned into Changed so that the blend still reads the mask, which holds opa
        // and not full coverage, while b.opa is full.
        if (b.mask_res == draw::MaskRes::FullCover)
            b.mask_res = draw::MaskRes::Changed;
        if (top_y >= clipped.y1) {
            blend_area.y1 = blend_area.y2 = (lv_coord_t)top_y;
            draw::blend(ctx, b);
        }
        if (bottom_y <= clipped.y2) {
            blend_area.y1 = blend_area.y2 = (lv_coord_t)bottom_y;
            draw::blend(ctx, b);
        }
    }

    // The middle band lies between the corner rows.
    lv_area_t center = bg;
    center.y1 = (lv_coord_t)(bg.y1 + rout);
    center.y2 = (lv_coord_t)(bg.y2 - rout);
    // When nothing masks the middle band, it is one plain fill at opa, and the blend limits it to
    // the clip.
    if (!draw::any_mask(&center)) {
        blend_area.y1 = center.y1;
        blend_area.y2 = center.y2;
        b.opa = opa;
        b.mask = nullptr;
        b.mask_res = draw::MaskRes::FullCover;
        draw::blend(ctx, b);
    } else {
        // Other masks cut the middle rows too: each row starts fully covered, goes through them
        // and blends once at the opacity, pixel by pixel (the 32-step mix) even where the masks
        // leave the whole row, as the board draws it.
        b.opa = opa;
        for (int32_t y = center.y1; y <= center.y2; y++) {
            std::memset(mask, LV_OPA_COVER, (size_t)clipped_w);
            b.mask_res = draw::apply_masks(mask, clipped.x1, y, clipped_w);
            if (b.mask_res == draw::MaskRes::FullCover)
                b.mask_res = draw::MaskRes::Changed;
            blend_area.y1 = blend_area.y2 = (lv_coord_t)y;
            draw::blend(ctx, b);
        }
    }
    // The radius mask is removed so that it does not cut later drawing.
    draw::remove_mask(mask_id);
}

// The ring between `outer` (radius rout) and `inner` (radius rin), as borders and outlines.
void draw_border_generic(lv_draw_ctx_t *ctx, const lv_area_t &outer, const lv_area_t &inner,
                         int32_t rout, int32_t rin, lv_color_t color, lv_opa_t opa) {
    opa = opa >= LV_OPA_COVER ? (lv_opa_t)LV_OPA_COVER : opa;
    bool mask_any = draw::any_mask(&outer);
    draw::Blend b;
    b.color = color;
    b.opa = opa;
    lv_area_t blend_area;
    b.area = &blend_area;

    // Without masks or corners, the ring is at most four rectangles: the top and bottom at full
    // width, and the sides between them.
    if (!mask_any && rout == 0 && rin == 0) {
        // Four plain rectangles.
        bool top = outer.y1 <= inner.y1, bottom = outer.y2 >= inner.y2;
        bool left = outer.x1 <= inner.x1, right = outer.x2 >= inner.x2;
        // A side is drawn when its outer edge is at or beyond the inner one. draw_border moves the
        // inner edge outward on sides without a border, so those sides drop out.
        if (top) {
            lv_area_set(&blend_area, outer.x1, outer.y1, outer.x2, (lv_coord_t)(inner.y1 - 1));
            draw::blend(ctx, b);
        }
        if (bottom) {
            lv_area_set(&blend_area, outer.x1, (lv_coord_t)(inner.y2 + 1), outer.x2, outer.y2);
            draw::blend(ctx, b);
        }
        // The side strips span only between the top and bottom strips, or reach the outer edge
        // where a strip is missing.
        lv_coord_t y1 = top ? inner.y1 : outer.y1, y2 = bottom ? inner.y2 : outer.y2;
        if (left) {
            lv_area_set(&blend_area, outer.x1, y1, (lv_coord_t)(inner.x1 - 1), y2);
            draw::blend(ctx, b);
        }
        if (right) {
            lv_area_set(&blend_area, (lv_coord_t)(inner.x2 + 1), y1, outer.x2, y2);
            draw::blend(ctx, b);
        }
        return;
    }

    lv_area_t draw_area;
    // The rounded or masked path works only on the visible part of the outer box.
    if (!_lv_area_intersect(&draw_area, &outer, ctx->clip_area))
        return;
    int32_t draw_w = lv_area_get_width(&draw_area);
    uint8_t *mask = draw::scratch_mask((size_t)draw_w);
    b.mask = mask;
    b.mask_area = &blend_area;
    // Radius masks for the outer edge (only when it is rounded) and for the inner edge are active
    // only for this call. apply_masks cuts each row with them, together with any other mask.
    int16_t rout_id =
        rout > 0 ? draw::add_mask(draw::radius_mask(outer, rout, false), nullptr) : -1;
    int16_t rin_id = draw::add_mask(draw::radius_mask(inner, rin, true), nullptr);

    // core spans the straight parts clear of the outer corners. Rows and columns outside it are
    // drawn through the masks.
    lv_area_t core;
    core.x1 = (lv_coord_t)LV_MAX(outer.x1 + rout, (int32_t)inner.x1);
    core.x2 = (lv_coord_t)LV_MIN(outer.x2 - rout, (int32_t)inner.x2);
    core.y1 = (lv_coord_t)LV_MAX(outer.y1 + rout, (int32_t)inner.y1);
    core.y2 = (lv_coord_t)LV_MIN(outer.y2 - rout, (int32_t)inner.y2);
    int32_t core_w = lv_area_get_width(&core);
    bool top = outer.y1 <= inner.y1, bottom = outer.y2 >= inner.y2;

    // Draws one row of the given columns: it starts fully covered, is cut by every active mask,
    // then is blended.
    auto masked_row = [&](int32_t x1, int32_t x2, int32_t y) {
        lv_area_set(&blend_area, (lv_coord_t)x1, (lv_coord_t)y, (lv_coord_t)x2, (lv_coord_t)y);
        int32_t n = x2 - x1 + 1;
        std::memset(mask, 0xFF, (size_t)n);
        b.mask_res = draw::apply_masks(mask, x1, y, n);
        draw::blend(ctx, b);
    };

    // With other masks present, every visible row goes through the masks. Rows beyond core are
    // skipped on a side that has no border.
    if (mask_any) {
        for (int32_t y = draw_area.y1; y <= draw_area.y2; y++) {
            if (!top && y < core.y1)
                continue;
            if (!bottom && y > core.y2)
                break;
            masked_row(draw_area.x1, draw_area.x2, y);
        }
    } else {
        bool left = outer.x1 <= inner.x1, right = outer.x2 >= inner.x2;
        // split_hor is false only for a full ring whose straight top and bottom are narrower than
        // SPLIT_LIMIT. For example, with core_w 30, the corner rows are drawn whole, straight part
        // included.
        bool split_hor = !(left && right && top && bottom && core_w < SPLIT_LIMIT);
        // The straight parts need no mask.
        b.mask_res = draw::MaskRes::FullCover;
        if (top && split_hor) {
            lv_area_set(&blend_area, core.x1, outer.y1, core.x2, (lv_coord_t)(inner.y1 - 1));
            draw::blend(ctx, b);
        }
        if (bottom && split_hor) {
            lv_area_set(&blend_area, core.x1, (lv_coord_t)(inner.y2 + 1), core.x2, outer.y2);
            draw::blend(ctx, b);
        }
        // When inner.x1 is at or past inner.x2, the side strips meet, so the middle rows are
        // blended as one block across the visible width.
        if (inner.x1 >= inner.x2 && left && right) {
            lv_area_set(&blend_area, draw_area.x1, core.y1, draw_area.x2, core.y2);
            draw::blend(ctx, b);
        } else {
            if (left) {
                lv_area_set(&blend_area, draw_area.x1, core.y1, (lv_coord_t)(inner.x1 - 1),
                            core.y2);
                draw::blend(ctx, b);
            }
            if (right) {
                lv_area_set(&blend_area, (lv_coord_t)(inner.x2 + 1), core.y1, draw_area.x2,
                            core.y2);
                draw::blend(ctx, b);
            }
        }
        if (!split_hor) {
            // Both corners of a row at once; the top rows' coverage is reused for the bottom.
            int32_t max_h = LV_MAX(rout, (int32_t)(inner.y1 - outer.y1));
            for (int32_t h = 0; h < max_h; h++) {
                int32_t top_y = outer.y1 + h, bottom_y = outer.y2 - h;
                if (top_y < draw_area.y1 && bottom_y > draw_area.y2)
                    continue;
                std::memset(mask, 0xFF, (size_t)draw_w);
                b.mask_res = draw::apply_masks(mask, draw_area.x1, top_y, draw_w);
                if (top_y >= draw_area.y1) {
                    lv_area_set(&blend_area, draw_area.x1, (lv_coord_t)top_y, draw_area.x2,
                                (lv_coord_t)top_y);
                    draw::blend(ctx, b);
                }
                if (bottom_y <= draw_area.y2) {
                    lv_area_set(&blend_area, draw_area.x1, (lv_coord_t)bottom_y, draw_area.x2,
                                (lv_coord_t)bottom_y);
                    draw::blend(ctx, b);
                }
            }
        } else {
            // The left corner columns end at lx2, limited to the visible part. Their rows above
            // and below core go through the masks; the right side works the same way.
            int32_t lx2 = LV_MIN((int32_t)draw_area.x2, core.x1 - 1);
            if (lx2 >= draw_area.x1) {
                // A corner is drawn when either side that meets at it is present.
                if (left || top)
                    for (int32_t y = draw_area.y1; y < core.y1; y++)
                        masked_row(draw_area.x1, lx2, y);
                if (left || bottom)
                    for (int32_t y = core.y2 + 1; y <= draw_area.y2; y++)
                        masked_row(draw_area.x1, lx2, y);
            }
            int32_t rx1 = LV_MAX((int32_t)draw_area.x1, core.x2 + 1);
            if (rx1 <= draw_area.x2) {
                if (right || top)
                    for (int32_t y = draw_area.y1; y < core.y1; y++)
                        masked_row(rx1, draw_area.x2, y);
                if (right || bottom)
                    for (int32_t y = core.y2 + 1; y <= draw_area.y2; y++)
                        masked_row(rx1, draw_area.x2, y);
            }
        }
    }
    draw::remove_mask(rin_id);
    if (rout_id >= 0)
        draw::remove_mask(rout_id);
}

void draw_bg_img(lv_draw_ctx_t *ctx, const lv_draw_rect_dsc_t *dsc, const lv_area_t *coords) {
    if (dsc->bg_img_src == nullptr || dsc->bg_img_opa <= LV_OPA_MIN)
        return;
    lv_area_t clip;
    if (!_lv_area_intersect(&clip, coords, ctx->clip_area))
        return;
    const lv_area_t *clip_ori = ctx->clip_area;
    // The clip is narrowed to coords for this call, so a centred or tiled image is cut at the
    // object's edge; it is restored at the end.
    ctx->clip_area = &clip;

    lv_img_src_t src_type = lv_img_src_get_type(dsc->bg_img_src);
    if (src_type == LV_IMG_SRC_SYMBOL) {
        lv_point_t size;
        // A symbol background is text centred in the object, in bg_img_symbol_font or the default
        // font.
        const lv_font_t *font = (const lv_font_t *)dsc->bg_img_symbol_font;
        if (font == nullptr)
            font = LV_FONT_DEFAULT;
        lv_txt_get_size(&size, (const char *)dsc->bg_img_src, font, 0, 0, LV_COORD_MAX,
                        LV_TEXT_FLAG_NONE);
        lv_area_t a;
        // For example, in an area 100 wide, text 30 wide starts at x1 + 35.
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
        // Only an image whose header can be read and whose size is not zero is drawn.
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
                // Tiles start at the top-left corner and step by the image size, and the last row
                // and column are cut by the narrowed clip. For example, coords 100 wide with an
                // image 30 wide put tiles at 0, 30, 60 and 90, and the last tile reaches 119.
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
    // When border_post is set, this call does nothing.
    if (dsc->border_opa <= LV_OPA_MIN || dsc->border_width == 0 ||
        dsc->border_side == LV_BORDER_SIDE_NONE || dsc->border_post)
        return;
    int32_t short_side = LV_MIN(lv_area_get_width(coords), lv_area_get_height(coords));
    // The radius is capped at half the shorter side.
    int32_t rout = LV_MIN((int32_t)dsc->radius, short_side >> 1);
    int32_t bw = dsc->border_width;
    // Sides without a border: the inner edge lies past the outer one, so nothing is drawn there.
    lv_area_t inner = *coords;
    // For example, with no left side, bw 3 and rout 5, inner.x1 is x1 - 8, which lies left of the
    // outer edge.
    inner.x1 =
        (lv_coord_t)(inner.x1 + ((dsc->border_side & LV_BORDER_SIDE_LEFT) ? bw : -(bw + rout)));
    inner.x2 =
        (lv_coord_t)(inner.x2 - ((dsc->border_side & LV_BORDER_SIDE_RIGHT) ? bw : -(bw + rout)));
    inner.y1 =
        (lv_coord_t)(inner.y1 + ((dsc->border_side & LV_BORDER_SIDE_TOP) ? bw : -(bw + rout)));
    inner.y2 =
        (lv_coord_t)(inner.y2 - ((dsc->border_side & LV_BORDER_SIDE_BOTTOM) ? bw : -(bw + rout)));
    // The inner radius is what is left of the outer one past the border, or 0 when the border is
    // wider. For example, radius 10 and width 3 give 7.
    int32_t rin = LV_MAX(0, rout - bw);
    draw_border_generic(ctx, *coords, inner, rout, rin, dsc->border_color, dsc->border_opa);
}

void draw_outline(lv_draw_ctx_t *ctx, const lv_draw_rect_dsc_t *dsc, const lv_area_t *coords) {
    if (dsc->outline_opa <= LV_OPA_MIN || dsc->outline_width == 0)
        return;
    // One pixel closer, so that no background shows between the object and a zero pad.
    lv_area_t inner = *coords;
    // For example, with pad 0 and width 2, inner is coords shrunk by 1 and outer is coords grown
    // by 1.
    lv_area_increase(&inner, (lv_coord_t)(dsc->outline_pad - 1),
                     (lv_coord_t)(dsc->outline_pad - 1));
    lv_area_t outer = inner;
    lv_area_increase(&outer, dsc->outline_width, dsc->outline_width);
    int32_t short_side = LV_MIN(lv_area_get_width(&inner), lv_area_get_height(&inner));
    // The inner radius follows the object's radius, capped at half the inner box. The outer radius
    // adds the width, so the ring stays the same thickness through the corners.
    int32_t rin = LV_MIN((int32_t)dsc->radius, short_side >> 1);
    int32_t rout = rin + dsc->outline_width;
    draw_border_generic(ctx, outer, inner, rout, rin, dsc->outline_color, dsc->outline_opa);
}

}  // namespace

extern "C" {

// Everything starts at zero; then an opaque white background, black border, outline and shadow
// colours, and borders on all sides are set.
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
    // Areas less than one pixel wide or tall draw nothing.
    if (lv_area_get_height(coords) < 1 || lv_area_get_width(coords) < 1)
        return;
    // The call order sets the stacking: background, then its image, then the border, with the
    // outline on top.
    draw_bg(ctx, dsc, coords);
    draw_bg_img(ctx, dsc, coords);
    draw_border(ctx, dsc, coords);
    draw_outline(ctx, dsc, coords);
}

}  // extern "C"
