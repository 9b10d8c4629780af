// The image widget: shows an image descriptor, tiled over its content box, optionally
// turned and zoomed around a pivot.
#include <cstdlib>
#include <cstring>

#include "priv/obj.h"

namespace {

// Valid only for objects made with lv_img_class, whose instance starts with lv_obj_t.
lv_img_t *as_img(const lv_obj_t *obj) {
    return (lv_img_t *)obj;
}

// The object's box after angle, zoom and pivot are applied, moved from object-relative to screen
// coordinates.
void transformed_obj_area(lv_obj_t *obj, lv_area_t *a) {
    lv_img_t *img = as_img(obj);
    _lv_img_buf_get_transformed_area(a, lv_obj_get_width(obj), lv_obj_get_height(obj),
                                     (int16_t)img->angle, img->zoom, &img->pivot);
    lv_area_move(a, obj->coords.x1, obj->coords.y1);
}

// Only symbol and file sources are copies made by lv_img_set_src and freed here; a variable source
// belongs to the caller.
void free_src(lv_img_t *img) {
    if (img->src_type == LV_IMG_SRC_SYMBOL || img->src_type == LV_IMG_SRC_FILE)
        std::free((void *)img->src);
    img->src = nullptr;
}

void img_constructor(const lv_obj_class_t *, lv_obj_t *obj) {
    lv_img_t *img = as_img(obj);
    img->src = nullptr;
    img->src_type = LV_IMG_SRC_UNKNOWN;
    img->cf = LV_IMG_CF_UNKNOWN;
    // The image size starts as the object's current size until a source sets it.
    img->w = lv_obj_get_width(obj);
    img->h = lv_obj_get_height(obj);
    img->angle = 0;
    img->zoom = LV_IMG_ZOOM_NONE;
    img->antialias = 1;
    img->offset.x = 0;
    img->offset.y = 0;
    img->pivot.x = 0;
    img->pivot.y = 0;
    img->obj_size_mode = LV_IMG_SIZE_MODE_VIRTUAL;
    // Not clickable by default; the advanced hit test lets LV_EVENT_HIT_TEST decide using the
    // transformed area.
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_add_flag(obj, LV_OBJ_FLAG_ADV_HITTEST);
}

void img_destructor(const lv_obj_class_t *, lv_obj_t *obj) {
    free_src(as_img(obj));
}

void draw_main(lv_obj_t *obj, lv_draw_ctx_t *draw_ctx) {
    lv_img_t *img = as_img(obj);
    // Nothing is drawn for an empty image or zero zoom, and only variable and symbol sources are
    // drawn.
    if (img->h == 0 || img->w == 0 || img->zoom == 0)
        return;
    if (img->src_type != LV_IMG_SRC_VARIABLE && img->src_type != LV_IMG_SRC_SYMBOL)
        return;

    lv_draw_img_dsc_t dsc;
    lv_draw_img_dsc_init(&dsc);
    lv_obj_init_draw_img_dsc(obj, LV_PART_MAIN, &dsc);
    // Skipped when the style opacity is at or below LV_OPA_MIN.
    if (dsc.opa <= LV_OPA_MIN)
        return;
    dsc.zoom = img->zoom;
    dsc.angle = (int16_t)img->angle;
    dsc.pivot = img->pivot;
    dsc.antialias = img->antialias;

    lv_area_t content;
    lv_obj_get_content_coords(obj, &content);
    // The area the turned or zoomed object covers, less the padding, limits the image.
    lv_coord_t bw = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    // Each side's inset is its padding plus the border width.
    lv_coord_t pleft = (lv_coord_t)(lv_obj_get_style_pad_left(obj, LV_PART_MAIN) + bw);
    lv_coord_t pright = (lv_coord_t)(lv_obj_get_style_pad_right(obj, LV_PART_MAIN) + bw);
    lv_coord_t ptop = (lv_coord_t)(lv_obj_get_style_pad_top(obj, LV_PART_MAIN) + bw);
    lv_coord_t pbottom = (lv_coord_t)(lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN) + bw);
    // The pivot is relative to the content box, so it is shifted by the left and top insets to
    // become relative to the object.
    lv_point_t bg_pivot = {(lv_coord_t)(img->pivot.x + pleft), (lv_coord_t)(img->pivot.y + ptop)};
    lv_area_t bg;
    _lv_img_buf_get_transformed_area(&bg, lv_obj_get_width(obj), lv_obj_get_height(obj),
                                     (int16_t)img->angle, img->zoom, &bg_pivot);
    lv_area_move(&bg, obj->coords.x1, obj->coords.y1);
    // The transformed object area shrunk by the insets; it is intersected with the current clip,
    // and nothing is drawn when the two do not overlap.
    lv_area_t clip = {(lv_coord_t)(bg.x1 + pleft), (lv_coord_t)(bg.y1 + ptop),
                      (lv_coord_t)(bg.x2 - pright), (lv_coord_t)(bg.y2 - pbottom)};
    if (!_lv_area_intersect(&clip, &clip, draw_ctx->clip_area))
        return;
    const lv_area_t *clip_ori = draw_ctx->clip_area;
    // The clip is replaced for the draws below and restored afterwards, so the draw context's clip
    // is unchanged when this returns.
    draw_ctx->clip_area = &clip;

    if (img->src_type == LV_IMG_SRC_SYMBOL) {
        lv_draw_label_dsc_t label_dsc;
        lv_draw_label_dsc_init(&label_dsc);
        lv_obj_init_draw_label_dsc(obj, LV_PART_MAIN, &label_dsc);
        // A symbol is drawn as text in the content box with the object's label style.
        lv_draw_label(draw_ctx, &label_dsc, &content, (const char *)img->src, nullptr);
    } else {
        // Larger boxes repeat the image from the top-left plus the offset.
        lv_area_t t;
        // The first tile starts at or above content.y1: a positive offset is moved up by one image
        // height. Example: h 50 and offset 20 give y1 = content.y1 - 30; offset -20 gives
        // content.y1 - 20.
        t.y1 = (lv_coord_t)(content.y1 + img->offset.y);
        if (t.y1 > content.y1)
            t.y1 = (lv_coord_t)(t.y1 - img->h);
        // Tiles repeat every img->h rows until they pass content.y2; the parts outside the clip
        // area set above are cut off.
        for (; t.y1 <= content.y2; t.y1 = (lv_coord_t)(t.y1 + img->h)) {
            t.y2 = (lv_coord_t)(t.y1 + img->h - 1);
            t.x1 = (lv_coord_t)(content.x1 + img->offset.x);
            if (t.x1 > content.x1)
                t.x1 = (lv_coord_t)(t.x1 - img->w);
            for (; t.x1 <= content.x2; t.x1 = (lv_coord_t)(t.x1 + img->w)) {
                // Tiles repeat every img->w columns within the row, starting at or left of
                // content.x1 as the rows do.
                t.x2 = (lv_coord_t)(t.x1 + img->w - 1);
                lv_draw_img(draw_ctx, &dsc, &t, img->src);
            }
        }
    }
    draw_ctx->clip_area = clip_ori;
}

void img_event(const lv_obj_class_t *class_p, lv_event_t *e) {
    lv_event_code_t code = lv_event_get_code(e);
    // The base class handles the event first, and a non-OK result stops processing here.
    if (lv_obj_event_base(class_p, e) != LV_RES_OK)
        return;
    lv_obj_t *obj = lv_event_get_current_target(e);
    lv_img_t *img = as_img(obj);
    switch (code) {
        case LV_EVENT_STYLE_CHANGED:
            // Setting the same source again re-measures the symbol text with the new font and
            // spacing; no new copy is made because the pointer is unchanged.
            if (img->src_type == LV_IMG_SRC_SYMBOL)
                lv_img_set_src(obj, img->src);
            break;
        case LV_EVENT_REFR_EXT_DRAW_SIZE:
            // Only a turned or zoomed image can draw outside the object.
            if (img->angle || img->zoom != LV_IMG_ZOOM_NONE) {
                lv_area_t a;
                _lv_img_buf_get_transformed_area(&a, lv_obj_get_width(obj), lv_obj_get_height(obj),
                                                 (int16_t)img->angle, img->zoom, &img->pivot);
                lv_coord_t w = lv_obj_get_width(obj), h = lv_obj_get_height(obj);
                // The largest distance by which the transformed area sticks out past any side.
                // Example: width 100 with x1 -10 and x2 109 gives 10 on both sides.
                lv_coord_t ext = (lv_coord_t)LV_MAX4(-a.x1, -a.y1, a.x2 - (w - 1), a.y2 - (h - 1));
                if (ext > 0)
                    lv_event_set_ext_draw_size(e, ext);
            }
            break;
        case LV_EVENT_HIT_TEST: {
            auto *info = (lv_hit_test_info_t *)lv_event_get_param(e);
            // An exactly image-sized, transformed image is hit on its transformed area.
            if (img->w == lv_obj_get_width(obj) && img->h == lv_obj_get_height(obj) &&
                (img->zoom != LV_IMG_ZOOM_NONE || img->angle != 0 || img->pivot.x != img->w / 2 ||
                 img->pivot.y != img->h / 2)) {
                lv_area_t a;
                transformed_obj_area(obj, &a);
                info->res = _lv_area_is_point_on(&a, info->point, 0);
            } else {
                lv_area_t a;
                lv_obj_get_click_area(obj, &a);
                info->res = _lv_area_is_point_on(&a, info->point, 0);
            }
            break;
        }
        case LV_EVENT_GET_SELF_SIZE: {
            auto *p = (lv_point_t *)lv_event_get_param(e);
            // REAL reports the bounding size of the transformed image so that content sizing fits
            // the turned or zoomed image; otherwise the untransformed image size is reported.
            if (img->obj_size_mode == LV_IMG_SIZE_MODE_REAL) {
                lv_area_t a;
                _lv_img_buf_get_transformed_area(&a, img->w, img->h, (int16_t)img->angle, img->zoom,
                                                 &img->pivot);
                p->x = lv_area_get_width(&a);
                p->y = lv_area_get_height(&a);
            } else {
                p->x = img->w;
                p->y = img->h;
            }
            break;
        }
        case LV_EVENT_COVER_CHECK: {
            auto *info = (lv_cover_check_info_t *)lv_event_get_param(e);
            // A result that is already masked is left as it is.
            if (info->res == LV_COVER_RES_MASKED)
                break;
            // Only an unturned, opaque true-colour image has no holes.
            if (img->src_type != LV_IMG_SRC_VARIABLE ||
                (img->cf != LV_IMG_CF_TRUE_COLOR && img->cf != LV_IMG_CF_RAW) ||
                lv_obj_get_style_img_opa(obj, LV_PART_MAIN) != LV_OPA_COVER || img->angle != 0 ||
                img->zoom != LV_IMG_ZOOM_NONE)
                info->res = LV_COVER_RES_NOT_COVER;
            break;
        }
        case LV_EVENT_DRAW_MAIN:
            draw_main(obj, lv_event_get_draw_ctx(e));
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" {

const lv_obj_class_t lv_img_class = {
    .base_class = &lv_obj_class,
    .constructor_cb = img_constructor,
    .destructor_cb = img_destructor,
    .user_data = nullptr,
    .event_cb = img_event,
    .width_def = LV_SIZE_CONTENT,
    .height_def = LV_SIZE_CONTENT,
    .editable = LV_OBJ_CLASS_EDITABLE_INHERIT,
    .group_def = LV_OBJ_CLASS_GROUP_DEF_INHERIT,
    .instance_size = sizeof(lv_img_t),
};

lv_obj_t *lv_img_create(lv_obj_t *parent) {
    lv_obj_t *obj = lv_obj_class_create_obj(&lv_img_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_img_set_src(lv_obj_t *obj, const void *src) {
    // Invalidates the old area before the size may change; the new area is invalidated again at
    // the end.
    lv_obj_invalidate(obj);
    lv_img_t *img = as_img(obj);
    lv_img_src_t src_type = lv_img_src_get_type(src);
    // An unrecognised source clears the current one but leaves size, format and pivot as they
    // were.
    if (src_type == LV_IMG_SRC_UNKNOWN) {
        free_src(img);
        img->src_type = LV_IMG_SRC_UNKNOWN;
        return;
    }
    lv_img_header_t header;
    lv_img_decoder_get_info(src, &header);

    if (src_type == LV_IMG_SRC_VARIABLE) {
        // A new variable source releases a previous copied source; the variable itself is only
        // referenced, never copied.
        if (img->src != src)
            free_src(img);
        img->src = src;
    } else if (img->src != src) {
        // Paths and symbols are copied: the caller's text need not live on.
        size_t len = std::strlen((const char *)src) + 1;
        char *copy = (char *)std::malloc(len);
        std::memcpy(copy, src, len);
        free_src(img);
        img->src = copy;
    }
    img->src_type = src_type;

    if (src_type == LV_IMG_SRC_SYMBOL) {
        const lv_font_t *font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
        lv_coord_t letter_space = lv_obj_get_style_text_letter_space(obj, LV_PART_MAIN);
        lv_coord_t line_space = lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
        lv_point_t size;
        // With LV_COORD_MAX as the width, the symbol text breaks into lines only at newlines.
        lv_txt_get_size(&size, (const char *)img->src, font, letter_space, line_space, LV_COORD_MAX,
                        LV_TEXT_FLAG_NONE);
        header.w = (uint32_t)size.x;
        header.h = (uint32_t)size.y;
    }
    img->w = (lv_coord_t)header.w;
    img->h = (lv_coord_t)header.h;
    img->cf = header.cf;
    // A new source resets the pivot to the image centre, discarding any pivot set earlier.
    img->pivot.x = (lv_coord_t)(header.w / 2);
    img->pivot.y = (lv_coord_t)(header.h / 2);

    lv_obj_refresh_self_size(obj);
    if (img->angle || img->zoom != LV_IMG_ZOOM_NONE)
        lv_obj_refresh_ext_draw_size(obj);
    lv_obj_invalidate(obj);
}

void lv_img_set_offset_x(lv_obj_t *obj, lv_coord_t x) {
    lv_img_t *img = as_img(obj);
    // The remainder keeps the offset within (-w, w), which draw_main relies on to start tiling at
    // most one image left of the content box. Example: w 40 and x 100 give 20; x -50 gives -10.
    if (img->w)
        x = (lv_coord_t)(x % img->w);
    img->offset.x = x;
    lv_obj_invalidate(obj);
}

void lv_img_set_offset_y(lv_obj_t *obj, lv_coord_t y) {
    lv_img_t *img = as_img(obj);
    // The same remainder keeps the vertical offset within (-h, h) for the row tiling.
    if (img->h)
        y = (lv_coord_t)(y % img->h);
    img->offset.y = y;
    lv_obj_invalidate(obj);
}

// Invalidates the transformed area before and after a transform change.
static void change_transform(lv_obj_t *obj, void (*apply)(lv_img_t *, int32_t), int32_t v) {
    lv_img_t *img = as_img(obj);
    // The layout is updated first so that the old transformed area is computed from current
    // coordinates.
    lv_obj_update_layout(obj);
    lv_area_t a;
    transformed_obj_area(obj, &a);
    lv_obj_invalidate_area(obj, &a);
    apply(img, v);
    lv_disp_t *disp = lv_obj_get_disp(obj);
    // Invalidation is switched off while the extra draw size is refreshed, since the old and new
    // transformed areas are invalidated explicitly around it.
    if (disp)
        lv_disp_enable_invalidation(disp, false);
    lv_obj_refresh_ext_draw_size(obj);
    if (disp)
        lv_disp_enable_invalidation(disp, true);
    transformed_obj_area(obj, &a);
    lv_obj_invalidate_area(obj, &a);
}

void lv_img_set_angle(lv_obj_t *obj, int16_t angle) {
    // The angle is normalised into 0..3599: -450 % 3600 is -450, and adding 3600 gives 3150.
    int32_t a = angle % 3600;
    if (a < 0)
        a += 3600;
    if ((uint16_t)a == as_img(obj)->angle)
        return;
    change_transform(
        obj, [](lv_img_t *img, int32_t v) { img->angle = (uint16_t)v; }, a);
}

void lv_img_set_zoom(lv_obj_t *obj, uint16_t zoom) {
    if (zoom == as_img(obj)->zoom)
        return;
    // A zoom of 0 is raised to 1 so that draw_main, which skips zoom 0, still draws the image.
    if (zoom == 0)
        zoom = 1;
    change_transform(
        obj, [](lv_img_t *img, int32_t v) { img->zoom = (uint16_t)v; }, zoom);
}

void lv_img_set_pivot(lv_obj_t *obj, lv_coord_t x, lv_coord_t y) {
    lv_img_t *img = as_img(obj);
    if (img->pivot.x == x && img->pivot.y == y)
        return;
    // x and y travel packed in one int32_t, x in the high 16 bits and y in the low 16 bits, which
    // are sign-extended back. Example: x 10 and y -2 pack to 0x000AFFFE and unpack to 10 and -2.
    change_transform(
        obj,
        [](lv_img_t *i, int32_t v) {
            i->pivot.x = (lv_coord_t)(v >> 16);
            i->pivot.y = (lv_coord_t)(int16_t)(v & 0xFFFF);
        },
        ((int32_t)x << 16) | (uint16_t)y);
}

void lv_img_set_antialias(lv_obj_t *obj, bool antialias) {
    lv_img_t *img = as_img(obj);
    if (img->antialias == antialias)
        return;
    img->antialias = antialias;
    lv_obj_invalidate(obj);
}

void lv_img_set_size_mode(lv_obj_t *obj, lv_img_size_mode_t mode) {
    lv_img_t *img = as_img(obj);
    if (img->obj_size_mode == mode)
        return;
    img->obj_size_mode = mode;
    // The reported self size depends on the mode, so the object's self size is refreshed.
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

const void *lv_img_get_src(lv_obj_t *obj) {
    return as_img(obj)->src;
}
lv_coord_t lv_img_get_offset_x(lv_obj_t *obj) {
    return as_img(obj)->offset.x;
}
lv_coord_t lv_img_get_offset_y(lv_obj_t *obj) {
    return as_img(obj)->offset.y;
}
uint16_t lv_img_get_angle(lv_obj_t *obj) {
    return as_img(obj)->angle;
}
void lv_img_get_pivot(lv_obj_t *obj, lv_point_t *pivot) {
    *pivot = as_img(obj)->pivot;
}
uint16_t lv_img_get_zoom(lv_obj_t *obj) {
    return as_img(obj)->zoom;
}
bool lv_img_get_antialias(lv_obj_t *obj) {
    return as_img(obj)->antialias;
}
lv_img_size_mode_t lv_img_get_size_mode(lv_obj_t *obj) {
    return as_img(obj)->obj_size_mode;
}

}  // extern "C"
