// Drawing of the base object: background, border, clip-corner mask and scrollbars.
#include "priv/obj.h"

namespace {

// Opacity of a part once the object's and its ancestors' `opa` are applied.
lv_opa_t scale_opa(lv_opa_t v, lv_opa_t opa) {
    // Scales v by opa/256 using a shift, and returns v unchanged when opa is at or above
    // LV_OPA_MAX. For example, v 200 with opa 128 gives (200 * 128) >> 8 = 100.
    return opa >= LV_OPA_MAX ? v : (lv_opa_t)((v * opa) >> 8);
}

// Handles LV_EVENT_DRAW_MAIN. When clip_corner is set and the radius is nonzero, the background
// image is held back from the first rectangle draw. It is drawn again only after the radius mask
// is pushed, so the image is cut to the rounded corners.
void draw_main(lv_obj_t *obj, lv_draw_ctx_t *draw_ctx) {
    lv_draw_rect_dsc_t draw_dsc;
    lv_draw_rect_dsc_init(&draw_dsc);
    // A border drawn after the children is not drawn here.
    if (lv_obj_get_style_border_post(obj, LV_PART_MAIN))
        draw_dsc.border_post = 1;
    // border_post was set before this call, so the init skips reading the border's opacity, side
    // and color for this pass.
    lv_obj_init_draw_rect_dsc(obj, LV_PART_MAIN, &draw_dsc);
    // Transform width and height grow the drawn area on each side. For example, coords 0..99 with
    // a transform width of 5 become -5..104.
    lv_coord_t w = lv_obj_get_style_transform_width(obj, LV_PART_MAIN);
    lv_coord_t h = lv_obj_get_style_transform_height(obj, LV_PART_MAIN);
    lv_area_t coords = obj->coords;
    lv_area_increase(&coords, w, h);

    // Corner clipping only matters with a rounded radius. With radius 0 no mask is pushed, and the
    // image stays in the first lv_draw_rect call.
    bool clip_corner = lv_obj_get_style_clip_corner(obj, LV_PART_MAIN) && draw_dsc.radius != 0;
    const void *bg_img = draw_dsc.bg_img_src;
    // bg_img keeps the source so the image can be drawn later, under the mask.
    if (clip_corner)
        draw_dsc.bg_img_src = nullptr;
    lv_draw_rect(draw_ctx, &draw_dsc, &coords);

    if (clip_corner) {
        // The mask stays while the children are drawn; DRAW_POST removes it.
        lv_draw_mask_add_radius(&obj->coords, draw_dsc.radius, false, obj);
        // The mask covers obj->coords, not the transform-enlarged area. The mask is keyed by obj,
        // and clip_mask_pushed tells draw_post that there is one to remove.
        obj->clip_mask_pushed = 1;
        if (bg_img) {
            // This copy sets every other layer to transparent, so only the image is drawn. The
            // background, border, outline and shadow from the first call are not painted twice.
            lv_draw_rect_dsc_t img_dsc = draw_dsc;
            img_dsc.bg_img_src = bg_img;
            img_dsc.bg_opa = LV_OPA_TRANSP;
            img_dsc.border_opa = LV_OPA_TRANSP;
            img_dsc.outline_opa = LV_OPA_TRANSP;
            img_dsc.shadow_opa = LV_OPA_TRANSP;
            lv_draw_rect(draw_ctx, &img_dsc, &coords);
        }
    }
}

// Scrollbars are drawn before the corner mask is removed, so they are clipped to the rounded
// corners as well. A post border is drawn after the removal, on top of the children.
void draw_post(lv_obj_t *obj, lv_draw_ctx_t *draw_ctx) {
    lv_obj_draw_scrollbar(obj, draw_ctx);
    if (obj->clip_mask_pushed) {
        lv_draw_mask_remove_custom(obj);
        obj->clip_mask_pushed = 0;
    }
    // Presetting the other opacities to transparent makes lv_obj_init_draw_rect_dsc skip reading
    // those styles. border_post is not set here, so the border styles are read.
    if (lv_obj_get_style_border_post(obj, LV_PART_MAIN)) {
        lv_draw_rect_dsc_t draw_dsc;
        lv_draw_rect_dsc_init(&draw_dsc);
        draw_dsc.bg_opa = LV_OPA_TRANSP;
        draw_dsc.bg_img_opa = LV_OPA_TRANSP;
        draw_dsc.outline_opa = LV_OPA_TRANSP;
        draw_dsc.shadow_opa = LV_OPA_TRANSP;
        lv_obj_init_draw_rect_dsc(obj, LV_PART_MAIN, &draw_dsc);
        // These are cleared again after the init so that only the border is left to draw.
        draw_dsc.bg_opa = LV_OPA_TRANSP;
        draw_dsc.bg_img_src = nullptr;
        draw_dsc.outline_opa = LV_OPA_TRANSP;
        draw_dsc.border_post = 0;
        lv_coord_t w = lv_obj_get_style_transform_width(obj, LV_PART_MAIN);
        lv_coord_t h = lv_obj_get_style_transform_height(obj, LV_PART_MAIN);
        lv_area_t coords = obj->coords;
        lv_area_increase(&coords, w, h);
        lv_draw_rect(draw_ctx, &draw_dsc, &coords);
    }
}

}  // namespace

// LV_EVENT_DRAW_MAIN goes to draw_main, and every other code delivered to this handler runs
// draw_post.
void lv_obj_draw_event(lv_event_t *e) {
    lv_obj_t *obj = lv_event_get_target(e);
    lv_draw_ctx_t *draw_ctx = lv_event_get_draw_ctx(e);
    if (lv_event_get_code(e) == LV_EVENT_DRAW_MAIN)
        draw_main(obj, draw_ctx);
    else
        draw_post(obj, draw_ctx);
}

// Both scrollbars share one descriptor built from the LV_PART_SCROLLBAR styles. The function
// returns early when both areas are empty, or when background, border, outline and shadow are all
// at or below LV_OPA_MIN. An empty area is skipped while the other is still drawn.
void lv_obj_draw_scrollbar(lv_obj_t *obj, lv_draw_ctx_t *draw_ctx) {
    lv_area_t hor_area, ver_area;
    lv_obj_get_scrollbar_area(obj, &hor_area, &ver_area);
    if (lv_area_get_size(&hor_area) == 0 && lv_area_get_size(&ver_area) == 0)
        return;
    lv_draw_rect_dsc_t draw_dsc;
    lv_draw_rect_dsc_init(&draw_dsc);
    lv_obj_init_draw_rect_dsc(obj, LV_PART_SCROLLBAR, &draw_dsc);
    if (draw_dsc.bg_opa <= LV_OPA_MIN && draw_dsc.border_opa <= LV_OPA_MIN &&
        draw_dsc.outline_opa <= LV_OPA_MIN && draw_dsc.shadow_opa <= LV_OPA_MIN)
        return;
    if (lv_area_get_size(&hor_area) > 0)
        lv_draw_rect(draw_ctx, &draw_dsc, &hor_area);
    if (lv_area_get_size(&ver_area) > 0)
        lv_draw_rect(draw_ctx, &draw_dsc, &ver_area);
}

// Fills draw_dsc for one part from its styles. A layer whose opacity is already LV_OPA_TRANSP on
// entry is left out without reading its styles, which is how callers switch layers off. A set
// border_post does the same for the border. Colors and other details are read only when the
// layer's opacity is above LV_OPA_MIN.
void lv_obj_init_draw_rect_dsc(lv_obj_t *obj, uint32_t part, lv_draw_rect_dsc_t *draw_dsc) {
    lv_opa_t opa = lv_obj_get_style_opa_recursive(obj, part);
    // For parts other than LV_PART_MAIN, a nearly invisible combined opacity makes every layer
    // transparent and leaves the rest of the descriptor as the caller set it. The main part
    // continues and is scaled at the end.
    if (part != LV_PART_MAIN && opa <= LV_OPA_MIN) {
        draw_dsc->bg_opa = LV_OPA_TRANSP;
        draw_dsc->bg_img_opa = LV_OPA_TRANSP;
        draw_dsc->border_opa = LV_OPA_TRANSP;
        draw_dsc->outline_opa = LV_OPA_TRANSP;
        draw_dsc->shadow_opa = LV_OPA_TRANSP;
        return;
    }
    draw_dsc->radius = lv_obj_get_style_radius(obj, part);

    if (draw_dsc->bg_opa != LV_OPA_TRANSP) {
        draw_dsc->bg_opa = lv_obj_get_style_bg_opa(obj, part);
        if (draw_dsc->bg_opa > LV_OPA_MIN) {
            draw_dsc->bg_color = lv_obj_get_style_bg_color(obj, part);
            draw_dsc->bg_grad_dir = lv_obj_get_style_bg_grad_dir(obj, part);
            draw_dsc->bg_grad_color = lv_obj_get_style_bg_grad_color(obj, part);
        }
    }
    draw_dsc->border_width = lv_obj_get_style_border_width(obj, part);
    if (draw_dsc->border_width && !draw_dsc->border_post) {
        if (draw_dsc->border_opa != LV_OPA_TRANSP) {
            draw_dsc->border_opa = lv_obj_get_style_border_opa(obj, part);
            if (draw_dsc->border_opa > LV_OPA_MIN) {
                draw_dsc->border_side = lv_obj_get_style_border_side(obj, part);
                draw_dsc->border_color = lv_obj_get_style_border_color(obj, part);
            }
        }
    }
    draw_dsc->outline_width = lv_obj_get_style_outline_width(obj, part);
    if (draw_dsc->outline_width) {
        if (draw_dsc->outline_opa != LV_OPA_TRANSP) {
            draw_dsc->outline_opa = lv_obj_get_style_outline_opa(obj, part);
            if (draw_dsc->outline_opa > LV_OPA_MIN) {
                draw_dsc->outline_pad = lv_obj_get_style_outline_pad(obj, part);
                draw_dsc->outline_color = lv_obj_get_style_outline_color(obj, part);
            }
        }
    }
    if (draw_dsc->bg_img_opa != LV_OPA_TRANSP) {
        draw_dsc->bg_img_src = lv_obj_get_style_bg_img_src(obj, part);
        if (draw_dsc->bg_img_src) {
            draw_dsc->bg_img_opa = lv_obj_get_style_bg_img_opa(obj, part);
            if (draw_dsc->bg_img_opa > LV_OPA_MIN) {
                if (lv_img_src_get_type(draw_dsc->bg_img_src) == LV_IMG_SRC_SYMBOL) {
                    draw_dsc->bg_img_symbol_font = lv_obj_get_style_text_font(obj, part);
                    draw_dsc->bg_img_recolor = lv_obj_get_style_text_color(obj, part);
                } else {
                    draw_dsc->bg_img_recolor = lv_obj_get_style_bg_img_recolor(obj, part);
                    draw_dsc->bg_img_recolor_opa = lv_obj_get_style_bg_img_recolor_opa(obj, part);
                    draw_dsc->bg_img_tiled = lv_obj_get_style_bg_img_tiled(obj, part);
                }
            }
        }
    }
    draw_dsc->shadow_width = lv_obj_get_style_shadow_width(obj, part);
    // Unlike the other layers, the shadow is read only when its incoming opacity is above
    // LV_OPA_MIN. An incoming value at or below that skips the shadow.
    if (draw_dsc->shadow_width && draw_dsc->shadow_opa > LV_OPA_MIN) {
        draw_dsc->shadow_opa = lv_obj_get_style_shadow_opa(obj, part);
        draw_dsc->shadow_color = lv_obj_get_style_shadow_color(obj, part);
    }

    // The combined opacity of the object and its ancestors scales every layer. For example, a
    // border_opa of 200 under an opa of 128 becomes 100.
    if (opa < LV_OPA_MAX) {
        draw_dsc->bg_opa = scale_opa(draw_dsc->bg_opa, opa);
        draw_dsc->bg_img_opa = scale_opa(draw_dsc->bg_img_opa, opa);
        draw_dsc->border_opa = scale_opa(draw_dsc->border_opa, opa);
        draw_dsc->shadow_opa = scale_opa(draw_dsc->shadow_opa, opa);
        draw_dsc->outline_opa = scale_opa(draw_dsc->outline_opa, opa);
    }
}

// Text opacity is checked both before and after scaling by the inherited opacity. Returning at
// either check leaves color, font, spacing and align as the caller set them. For example, text_opa
// 200 under opa 128 becomes 100 and the rest is filled.
void lv_obj_init_draw_label_dsc(lv_obj_t *obj, uint32_t part, lv_draw_label_dsc_t *draw_dsc) {
    draw_dsc->opa = lv_obj_get_style_text_opa(obj, part);
    if (draw_dsc->opa <= LV_OPA_MIN)
        return;
    lv_opa_t opa = lv_obj_get_style_opa_recursive(obj, part);
    if (opa < LV_OPA_MAX)
        draw_dsc->opa = scale_opa(draw_dsc->opa, opa);
    if (draw_dsc->opa <= LV_OPA_MIN)
        return;
    draw_dsc->color = lv_obj_get_style_text_color(obj, part);
    draw_dsc->letter_space = lv_obj_get_style_text_letter_space(obj, part);
    draw_dsc->line_space = lv_obj_get_style_text_line_space(obj, part);
    draw_dsc->decor = lv_obj_get_style_text_decor(obj, part);
    draw_dsc->font = lv_obj_get_style_text_font(obj, part);
    draw_dsc->align = lv_obj_get_style_text_align(obj, part);
}

// Uses the same two-step opacity check as the label init. Angle and zoom are reset to none, and
// the pivot is the object's center relative to its own top left. For example, a 100 by 41 object
// gives pivot (50, 20).
void lv_obj_init_draw_img_dsc(lv_obj_t *obj, uint32_t part, lv_draw_img_dsc_t *draw_dsc) {
    draw_dsc->opa = lv_obj_get_style_img_opa(obj, part);
    if (draw_dsc->opa <= LV_OPA_MIN)
        return;
    lv_opa_t opa = lv_obj_get_style_opa_recursive(obj, part);
    if (opa < LV_OPA_MAX)
        draw_dsc->opa = scale_opa(draw_dsc->opa, opa);
    if (draw_dsc->opa <= LV_OPA_MIN)
        return;
    draw_dsc->angle = 0;
    draw_dsc->zoom = LV_IMG_ZOOM_NONE;
    draw_dsc->pivot.x = (lv_coord_t)(lv_area_get_width(&obj->coords) / 2);
    draw_dsc->pivot.y = (lv_coord_t)(lv_area_get_height(&obj->coords) / 2);
    draw_dsc->recolor_opa = lv_obj_get_style_img_recolor_opa(obj, part);
    draw_dsc->recolor = lv_obj_get_style_img_recolor(obj, part);
}
