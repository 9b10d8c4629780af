// Position, size and the layout pass; invalidation of object areas.
#include <vector>

#include "priv/obj.h"

namespace {

// A registered layout: the callback that places the children, plus its user data. A layout's ID is
// its index plus one, so ID 0 means no layout.
struct Layout {
    lv_layout_update_cb_t cb;
    void *user_data;
};
// Never destroyed: the UI thread may still run while the process exits.
std::vector<Layout> &layouts = *new std::vector<Layout>;

// Writes a local style coordinate with selector 0. The write is skipped when the same value is
// already set locally, so an unchanged position or size causes no style update.
void set_local_coord(lv_obj_t *obj, lv_style_prop_t prop, lv_coord_t value) {
    lv_style_value_t v{};
    lv_style_res_t res = lv_obj_get_local_style_prop(obj, prop, &v, 0);
    if (res == LV_STYLE_RES_FOUND && v.num == value)
        return;
    v.num = value;
    lv_obj_set_local_style_prop(obj, prop, v, 0);
}

// Width needed by the children and the object's own content, padding included.
lv_coord_t calc_content_width(lv_obj_t *obj) {
    // Scrolling to x 0 makes child coordinates be measured unscrolled, and lv_obj_refr_size
    // restores the original scroll afterwards. Both left and right padding include the border
    // width.
    lv_obj_scroll_to_x(obj, 0, LV_ANIM_OFF);
    lv_coord_t border_width = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    int32_t pad_right = lv_obj_get_style_pad_right(obj, LV_PART_MAIN) + border_width;
    int32_t pad_left = lv_obj_get_style_pad_left(obj, LV_PART_MAIN) + border_width;
    int32_t self_w = lv_obj_get_self_width(obj) + pad_left + pad_right;

    // LV_COORD_MIN marks that no child has been counted. If it is still there at the end, only the
    // object's own content width plus padding is returned.
    int32_t child_res = LV_COORD_MIN;
    for (uint32_t i = 0; i < obj->child_cnt; i++) {
        lv_obj_t *child = obj->children[i];
        if (lv_obj_has_flag_any(child, LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING))
            continue;
        if (!lv_obj_is_layout_positioned(child)) {
            switch (lv_obj_get_style_align(child, 0)) {
                case LV_ALIGN_DEFAULT:
                case LV_ALIGN_TOP_LEFT:
                case LV_ALIGN_BOTTOM_LEFT:
                case LV_ALIGN_LEFT_MID:
                    // The right edge measured from the object's left edge already includes the
                    // left padding. For example, obj x1 10 and child x2 109 give 100.
                    child_res = LV_MAX(child_res, child->coords.x2 - obj->coords.x1 + 1);
                    break;
                default:
                    // Other aligns would depend on this width; only unshifted ones count.
                    // (LVGL 8.3 checks the child's y offset here, not x.)
                    if (lv_obj_get_style_y(child, 0) == 0)
                        child_res = LV_MAX(child_res, lv_area_get_width(&child->coords) + pad_left);
            }
        } else {
            child_res = LV_MAX(child_res, child->coords.x2 - obj->coords.x1 + 1);
        }
    }
    // In the example, pad_right 5 gives 105, and the larger of that and self_w is returned.
    if (child_res != LV_COORD_MIN)
        child_res += pad_right;
    if (child_res == LV_COORD_MIN)
        return (lv_coord_t)self_w;
    return (lv_coord_t)LV_MAX(child_res, self_w);
}

lv_coord_t calc_content_height(lv_obj_t *obj) {
    // Mirrors calc_content_width on the vertical axis. Top-aligned children count by their bottom
    // edge; other aligns count only with a zero y offset, by their height plus the top padding.
    lv_obj_scroll_to_y(obj, 0, LV_ANIM_OFF);
    lv_coord_t border_width = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    int32_t pad_top = lv_obj_get_style_pad_top(obj, LV_PART_MAIN) + border_width;
    int32_t pad_bottom = lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN) + border_width;
    int32_t self_h = lv_obj_get_self_height(obj) + pad_top + pad_bottom;

    int32_t child_res = LV_COORD_MIN;
    for (uint32_t i = 0; i < obj->child_cnt; i++) {
        lv_obj_t *child = obj->children[i];
        if (lv_obj_has_flag_any(child, LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING))
            continue;
        if (!lv_obj_is_layout_positioned(child)) {
            switch (lv_obj_get_style_align(child, 0)) {
                case LV_ALIGN_DEFAULT:
                case LV_ALIGN_TOP_RIGHT:
                case LV_ALIGN_TOP_MID:
                case LV_ALIGN_TOP_LEFT:
                    child_res = LV_MAX(child_res, child->coords.y2 - obj->coords.y1 + 1);
                    break;
                default:
                    if (lv_obj_get_style_y(child, 0) == 0)
                        child_res = LV_MAX(child_res, lv_area_get_height(&child->coords) + pad_top);
            }
        } else {
            child_res = LV_MAX(child_res, child->coords.y2 - obj->coords.y1 + 1);
        }
    }
    if (child_res != LV_COORD_MIN)
        child_res += pad_bottom;
    if (child_res == LV_COORD_MIN)
        return (lv_coord_t)self_h;
    return (lv_coord_t)LV_MAX(child_res, self_h);
}

// Children are visited first, so a content-sized parent measures children whose sizes are already
// refreshed. An object with layout_inv clear is skipped, but its subtree is still visited. Size is
// refreshed before position because alignment uses the new size. The layout callback runs last,
// only on objects with children; an ID of 0 or above the registered count runs no callback.
void layout_update_core(lv_obj_t *obj) {
    for (uint32_t i = 0; i < obj->child_cnt; i++)
        layout_update_core(obj->children[i]);
    if (!obj->layout_inv)
        return;
    obj->layout_inv = 0;
    lv_obj_refr_size(obj);
    lv_obj_refr_pos(obj);
    if (obj->child_cnt > 0) {
        uint32_t layout_id = lv_obj_get_style_layout(obj, LV_PART_MAIN);
        if (layout_id > 0 && layout_id <= layouts.size())
            layouts[layout_id - 1].cb(obj, layouts[layout_id - 1].user_data);
    }
}

}  // namespace

// Empties the registry and releases its storage. Until layouts are registered again, any nonzero
// layout ID stored in a style is out of range and runs no callback.
void lv_layout_deinit(void) {
    layouts.clear();
    layouts.shrink_to_fit();
}

extern "C" {

// Returns the new count, which is the ID, so the first registration gets 1. IDs are not reused
// while the registry lives.
uint32_t lv_layout_register(lv_layout_update_cb_t cb, void *user_data) {
    layouts.push_back({cb, user_data});
    return (uint32_t)layouts.size();
}

void lv_obj_set_x(lv_obj_t *obj, lv_coord_t x) {
    set_local_coord(obj, LV_STYLE_X, x);
}
void lv_obj_set_y(lv_obj_t *obj, lv_coord_t y) {
    set_local_coord(obj, LV_STYLE_Y, y);
}
void lv_obj_set_pos(lv_obj_t *obj, lv_coord_t x, lv_coord_t y) {
    lv_obj_set_x(obj, x);
    lv_obj_set_y(obj, y);
}
void lv_obj_set_width(lv_obj_t *obj, lv_coord_t w) {
    set_local_coord(obj, LV_STYLE_WIDTH, w);
}
void lv_obj_set_height(lv_obj_t *obj, lv_coord_t h) {
    set_local_coord(obj, LV_STYLE_HEIGHT, h);
}
void lv_obj_set_size(lv_obj_t *obj, lv_coord_t w, lv_coord_t h) {
    lv_obj_set_width(obj, w);
    lv_obj_set_height(obj, h);
}

// The given width is the content area; the padding and the border on both sides are added. For
// example, w 100 with pads 10 and 10 and border 2 sets 124.
void lv_obj_set_content_width(lv_obj_t *obj, lv_coord_t w) {
    lv_coord_t l = lv_obj_get_style_pad_left(obj, LV_PART_MAIN);
    lv_coord_t r = lv_obj_get_style_pad_right(obj, LV_PART_MAIN);
    lv_coord_t b = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    lv_obj_set_width(obj, (lv_coord_t)(w + l + r + 2 * b));
}

void lv_obj_set_content_height(lv_obj_t *obj, lv_coord_t h) {
    lv_coord_t t = lv_obj_get_style_pad_top(obj, LV_PART_MAIN);
    lv_coord_t bo = lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN);
    lv_coord_t b = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    lv_obj_set_height(obj, (lv_coord_t)(h + t + bo + 2 * b));
}

// Unlike the coordinate setters, this always writes the style and marks the layout dirty, even
// when the value is unchanged.
void lv_obj_set_layout(lv_obj_t *obj, uint32_t layout) {
    lv_style_value_t v{};
    v.num = (int32_t)layout;
    lv_obj_set_local_style_prop(obj, LV_STYLE_LAYOUT, v, 0);
    lv_obj_mark_layout_as_dirty(obj);
}

void lv_obj_set_align(lv_obj_t *obj, lv_align_t align) {
    lv_obj_set_style_align(obj, align, 0);
}

// The offsets are stored as x and y and are added after the align shift in lv_obj_refr_pos.
void lv_obj_align(lv_obj_t *obj, lv_align_t align, lv_coord_t x_ofs, lv_coord_t y_ofs) {
    lv_obj_set_style_align(obj, align, 0);
    lv_obj_set_pos(obj, x_ofs, y_ofs);
}

// Aligns once to base's current coordinates and stores the result as a plain top-left position, so
// moving base later does not move obj. obj must have a parent, and a null base means the parent.
// The layout is updated first so the coordinates read here are current.
void lv_obj_align_to(lv_obj_t *obj, const lv_obj_t *base, lv_align_t align, lv_coord_t x_ofs,
                     lv_coord_t y_ofs) {
    lv_obj_update_layout(obj);
    if (base == nullptr)
        base = obj->parent;
    lv_obj_t *parent = obj->parent;
    lv_area_t a = obj->coords;
    lv_area_align(&base->coords, &a, align, x_ofs, y_ofs);
    lv_coord_t pborder = lv_obj_get_style_border_width(parent, LV_PART_MAIN);
    lv_coord_t pleft = (lv_coord_t)(lv_obj_get_style_pad_left(parent, LV_PART_MAIN) + pborder);
    lv_coord_t ptop = (lv_coord_t)(lv_obj_get_style_pad_top(parent, LV_PART_MAIN) + pborder);
    // Inverts lv_obj_move_to for a non-floating child. With parent x1 0, pad_left 10, border 0 and
    // no scroll, an aligned x1 of 50 gives x 40, which move_to maps back to 50.
    lv_coord_t x = (lv_coord_t)(a.x1 - parent->coords.x1 + lv_obj_get_scroll_x(parent) - pleft);
    lv_coord_t y = (lv_coord_t)(a.y1 - parent->coords.y1 + lv_obj_get_scroll_y(parent) - ptop);
    // TOP_LEFT stops lv_obj_refr_pos from adding an align shift on top of the computed position.
    lv_obj_set_style_align(obj, LV_ALIGN_TOP_LEFT, 0);
    lv_obj_set_pos(obj, x, y);
}

// The parent's layout ID is not checked against the registry here, so any nonzero value counts.
bool lv_obj_is_layout_positioned(const lv_obj_t *obj) {
    if (lv_obj_has_flag_any(obj,
                            LV_OBJ_FLAG_IGNORE_LAYOUT | LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING))
        return false;
    lv_obj_t *parent = obj->parent;
    if (parent == nullptr)
        return false;
    return lv_obj_get_style_layout(parent, LV_PART_MAIN) != 0;
}

// lv_obj_update_layout polls the screen flag. Resuming the refresh timer lets a paused display
// pick up the pending layout.
void lv_obj_mark_layout_as_dirty(lv_obj_t *obj) {
    if (obj == nullptr)
        return;
    obj->layout_inv = 1;
    lv_obj_t *scr = lv_obj_get_screen(obj);
    scr->scr_layout_inv = 1;
    lv_disp_t *disp = lv_obj_get_disp(scr);
    if (disp && disp->refr_timer)
        lv_timer_resume(disp->refr_timer);
}

// obj only selects the screen; the whole screen tree is updated. The static flag makes any call
// made during a pass, for example from a layout callback or a size event, return without doing
// anything.
void lv_obj_update_layout(const lv_obj_t *obj) {
    static bool mutex = false;
    if (mutex || obj == nullptr)
        return;
    mutex = true;
    lv_obj_t *scr = lv_obj_get_screen(obj);
    // Resizing may dirty other objects; repeat until the screen is clean.
    int guard = 0;
    // Each pass clears the screen flag first, so an object dirtied during the pass sets it again
    // and triggers another pass. The guard caps this at 1000 passes.
    while (scr->scr_layout_inv && guard++ < 1000) {
        scr->scr_layout_inv = 0;
        layout_update_core(scr);
    }
    mutex = false;
}

// Percent limits are resolved against ref_width, and then the width is clamped. For example, with
// ref 200 and a max of 50%, a width of 150 becomes 100.
lv_coord_t lv_clamp_width(lv_coord_t width, lv_coord_t min_width, lv_coord_t max_width,
                          lv_coord_t ref_width) {
    int32_t mn = min_width, mx = max_width;
    if (LV_COORD_IS_PCT(min_width))
        mn = (ref_width * LV_COORD_GET_PCT(min_width)) / 100;
    if (LV_COORD_IS_PCT(max_width))
        mx = (ref_width * LV_COORD_GET_PCT(max_width)) / 100;
    return (lv_coord_t)LV_CLAMP(mn, (int32_t)width, mx);
}

lv_coord_t lv_clamp_height(lv_coord_t height, lv_coord_t min_height, lv_coord_t max_height,
                           lv_coord_t ref_height) {
    return lv_clamp_width(height, min_height, max_height, ref_height);
}

// Computes the size from the styles, or keeps the current size on axes a layout owns, and then
// applies it. Objects without a parent are never resized here. Returns true only when the size
// changed, after the events, redraw, scroll readjustment and extended draw size have been handled.
bool lv_obj_refr_size(lv_obj_t *obj) {
    // Axes owned by a layout (flex grow) keep their size.
    if (obj->w_layout && obj->h_layout)
        return false;
    lv_obj_t *parent = obj->parent;
    if (parent == nullptr)
        return false;

    // The scroll offsets are saved because measuring the content scrolls to 0.
    lv_coord_t sl_ori = lv_obj_get_scroll_left(obj);
    bool w_is_content = false;
    int32_t w;
    if (obj->w_layout) {
        w = lv_obj_get_width(obj);
    } else {
        w = lv_obj_get_style_width(obj, LV_PART_MAIN);
        w_is_content = w == LV_SIZE_CONTENT;
        bool w_is_pct = LV_COORD_IS_PCT(w);
        lv_coord_t parent_w = lv_obj_get_content_width(parent);
        if (w_is_content) {
            w = calc_content_width(obj);
        } else if (w_is_pct) {
            // A percent of a content-sized parent would be circular: use the own padding only.
            if (parent->w_layout == 0 && lv_obj_get_style_width(parent, 0) == LV_SIZE_CONTENT) {
                lv_coord_t border_w = lv_obj_get_style_border_width(obj, 0);
                w = lv_obj_get_style_pad_left(obj, 0) + lv_obj_get_style_pad_right(obj, 0) +
                    2 * border_w;
            } else {
                // For example, 50% of a parent content width of 300 gives 150, before min and max
                // clamping.
                w = (LV_COORD_GET_PCT(w) * parent_w) / 100;
            }
        }
        w = lv_clamp_width((lv_coord_t)w, lv_obj_get_style_min_width(obj, LV_PART_MAIN),
                           lv_obj_get_style_max_width(obj, LV_PART_MAIN), parent_w);
    }

    lv_coord_t st_ori = lv_obj_get_scroll_top(obj);
    bool h_is_content = false;
    int32_t h;
    if (obj->h_layout) {
        h = lv_obj_get_height(obj);
    } else {
        h = lv_obj_get_style_height(obj, LV_PART_MAIN);
        h_is_content = h == LV_SIZE_CONTENT;
        bool h_is_pct = LV_COORD_IS_PCT(h);
        lv_coord_t parent_h = lv_obj_get_content_height(parent);
        if (h_is_content) {
            h = calc_content_height(obj);
        } else if (h_is_pct) {
            if (parent->h_layout == 0 && lv_obj_get_style_height(parent, 0) == LV_SIZE_CONTENT) {
                lv_coord_t border_w = lv_obj_get_style_border_width(obj, 0);
                h = lv_obj_get_style_pad_top(obj, 0) + lv_obj_get_style_pad_bottom(obj, 0) +
                    2 * border_w;
            } else {
                h = (LV_COORD_GET_PCT(h) * parent_h) / 100;
            }
        }
        h = lv_clamp_height((lv_coord_t)h, lv_obj_get_style_min_height(obj, LV_PART_MAIN),
                            lv_obj_get_style_max_height(obj, LV_PART_MAIN), parent_h);
    }

    // Measuring the content scrolled to 0; restore the scroll position.
    if (w_is_content || h_is_content)
        lv_obj_scroll_to(obj, sl_ori, st_ori, LV_ANIM_OFF);

    // An unchanged size returns before any invalidation or event.
    if (lv_obj_get_width(obj) == w && lv_obj_get_height(obj) == h)
        return false;

    lv_obj_invalidate(obj);
    lv_area_t ori = obj->coords;
    lv_area_t parent_fit_area;
    lv_obj_get_content_coords(parent, &parent_fit_area);
    // on1 records whether the old area was inside the parent's content area. The parent's
    // scrollbars are invalidated up front if the object was outside. They are invalidated again
    // afterwards if it was inside before or is inside now.
    bool on1 = _lv_area_is_in(&ori, &parent_fit_area, 0);
    if (!on1)
        lv_obj_scrollbar_invalidate(parent);

    // y1 stays fixed. Horizontally, in RTL the right edge x2 stays put and x1 moves; otherwise x1
    // stays and x2 moves.
    obj->coords.y2 = (lv_coord_t)(obj->coords.y1 + h - 1);
    if (lv_obj_get_style_base_dir(obj, LV_PART_MAIN) == LV_BASE_DIR_RTL)
        obj->coords.x1 = (lv_coord_t)(obj->coords.x2 - w + 1);
    else
        obj->coords.x2 = (lv_coord_t)(obj->coords.x1 + w - 1);

    // SIZE_CHANGED carries the old coordinates. Invalidating again after the events covers the new
    // area.
    lv_event_send(obj, LV_EVENT_SIZE_CHANGED, &ori);
    lv_event_send(parent, LV_EVENT_CHILD_CHANGED, obj);
    lv_obj_invalidate(obj);
    lv_obj_readjust_scroll(obj, LV_ANIM_OFF);

    bool on2 = _lv_area_is_in(&obj->coords, &parent_fit_area, 0);
    if (on1 || (!on1 && on2))
        lv_obj_scrollbar_invalidate(parent);
    lv_obj_refresh_ext_draw_size(obj);
    return true;
}

// Resolves style x and y into coordinates relative to the parent's content area and moves there;
// objects placed by a layout are left alone. Percent x and y use the parent's content size, and
// percent translations use the object's own size, so the size must be current before this runs.
void lv_obj_refr_pos(lv_obj_t *obj) {
    if (lv_obj_is_layout_positioned(obj))
        return;  // The layout places it
    lv_obj_t *parent = obj->parent;
    int32_t x = lv_obj_get_style_x(obj, LV_PART_MAIN);
    int32_t y = lv_obj_get_style_y(obj, LV_PART_MAIN);
    if (parent == nullptr) {
        lv_obj_move_to(obj, (lv_coord_t)x, (lv_coord_t)y);
        return;
    }
    int32_t pw = lv_obj_get_content_width(parent);
    int32_t ph = lv_obj_get_content_height(parent);
    if (LV_COORD_IS_PCT(x))
        x = (pw * LV_COORD_GET_PCT(x)) / 100;
    if (LV_COORD_IS_PCT(y))
        y = (ph * LV_COORD_GET_PCT(y)) / 100;

    int32_t tr_x = lv_obj_get_style_translate_x(obj, LV_PART_MAIN);
    int32_t tr_y = lv_obj_get_style_translate_y(obj, LV_PART_MAIN);
    int32_t w = lv_obj_get_width(obj);
    int32_t h = lv_obj_get_height(obj);
    if (LV_COORD_IS_PCT(tr_x))
        tr_x = (w * LV_COORD_GET_PCT(tr_x)) / 100;
    if (LV_COORD_IS_PCT(tr_y))
        tr_y = (h * LV_COORD_GET_PCT(tr_y)) / 100;
    x += tr_x;
    y += tr_y;

    lv_align_t align = lv_obj_get_style_align(obj, LV_PART_MAIN);
    // The default align follows the parent's base direction, so in RTL objects start at the top
    // right.
    if (align == LV_ALIGN_DEFAULT)
        align = lv_obj_get_style_base_dir(parent, LV_PART_MAIN) == LV_BASE_DIR_RTL
                    ? LV_ALIGN_TOP_RIGHT
                    : LV_ALIGN_TOP_LEFT;
    // Adds the align shift. For example, LV_ALIGN_CENTER with content width 300 and width 100 adds
    // 150 - 50 = 100 to x. TOP_LEFT and unlisted values add nothing.
    switch (align) {
        case LV_ALIGN_TOP_MID:
            x += pw / 2 - w / 2;
            break;
        case LV_ALIGN_TOP_RIGHT:
            x += pw - w;
            break;
        case LV_ALIGN_LEFT_MID:
            y += ph / 2 - h / 2;
            break;
        case LV_ALIGN_BOTTOM_LEFT:
            y += ph - h;
            break;
        case LV_ALIGN_BOTTOM_MID:
            x += pw / 2 - w / 2;
            y += ph - h;
            break;
        case LV_ALIGN_BOTTOM_RIGHT:
            x += pw - w;
            y += ph - h;
            break;
        case LV_ALIGN_RIGHT_MID:
            x += pw - w;
            y += ph / 2 - h / 2;
            break;
        case LV_ALIGN_CENTER:
            x += pw / 2 - w / 2;
            y += ph / 2 - h / 2;
            break;
        default:
            break;
    }
    lv_obj_move_to(obj, (lv_coord_t)x, (lv_coord_t)y);
}

// x and y are relative to the parent's content area, inside its padding and border, and
// non-floating children also follow the parent's scroll. For example, parent x1 20, pad_left 10,
// scroll_x 5, border 2 and x 40 give an absolute x1 of 67; a floating child would get 72.
void lv_obj_move_to(lv_obj_t *obj, lv_coord_t x, lv_coord_t y) {
    lv_obj_t *parent = obj->parent;
    int32_t ax = x, ay = y;
    if (parent) {
        lv_coord_t pad_left = lv_obj_get_style_pad_left(parent, LV_PART_MAIN);
        lv_coord_t pad_top = lv_obj_get_style_pad_top(parent, LV_PART_MAIN);
        if (lv_obj_has_flag(obj, LV_OBJ_FLAG_FLOATING)) {
            ax += pad_left + parent->coords.x1;
            ay += pad_top + parent->coords.y1;
        } else {
            ax += pad_left + parent->coords.x1 - lv_obj_get_scroll_x(parent);
            ay += pad_top + parent->coords.y1 - lv_obj_get_scroll_y(parent);
        }
        lv_coord_t border_width = lv_obj_get_style_border_width(parent, LV_PART_MAIN);
        ax += border_width;
        ay += border_width;
    }
    // Only the top left is compared. The whole area is shifted, so width and height stay the same.
    lv_coord_t dx = (lv_coord_t)(ax - obj->coords.x1);
    lv_coord_t dy = (lv_coord_t)(ay - obj->coords.y1);
    if (dx == 0 && dy == 0)
        return;

    lv_obj_invalidate(obj);
    lv_area_t parent_fit_area;
    bool on1 = false;
    if (parent) {
        lv_obj_get_content_coords(parent, &parent_fit_area);
        on1 = _lv_area_is_in(&obj->coords, &parent_fit_area, 0);
        if (!on1)
            lv_obj_scrollbar_invalidate(parent);
    }
    lv_area_move(&obj->coords, dx, dy);
    // Child coordinates are absolute, so the whole subtree is shifted by the same delta.
    lv_obj_move_children_by(obj, dx, dy, false);
    if (parent)
        lv_event_send(parent, LV_EVENT_CHILD_CHANGED, obj);
    lv_obj_invalidate(obj);
    if (parent) {
        bool on2 = _lv_area_is_in(&obj->coords, &parent_fit_area, 0);
        if (on1 || (!on1 && on2))
            lv_obj_scrollbar_invalidate(parent);
    }
}

// ignore_floating applies only to direct children. A skipped floating child keeps its whole
// subtree in place, and deeper levels always move.
void lv_obj_move_children_by(lv_obj_t *obj, lv_coord_t x_diff, lv_coord_t y_diff,
                             bool ignore_floating) {
    for (uint32_t i = 0; i < obj->child_cnt; i++) {
        lv_obj_t *child = obj->children[i];
        if (ignore_floating && lv_obj_has_flag(child, LV_OBJ_FLAG_FLOATING))
            continue;
        lv_area_move(&child->coords, x_diff, y_diff);
        lv_obj_move_children_by(child, x_diff, y_diff, false);
    }
}

void lv_obj_get_coords(const lv_obj_t *obj, lv_area_t *coords) {
    *coords = obj->coords;
}

// For non-floating children this inverts lv_obj_move_to: the absolute x1 becomes an offset from
// the parent's content area plus its scroll. Without a parent, the absolute x1 is returned.
lv_coord_t lv_obj_get_x(const lv_obj_t *obj) {
    lv_obj_t *parent = obj->parent;
    if (!parent)
        return obj->coords.x1;
    return (lv_coord_t)(obj->coords.x1 - parent->coords.x1 + lv_obj_get_scroll_x(parent) -
                        lv_obj_get_style_pad_left(parent, LV_PART_MAIN) -
                        lv_obj_get_style_border_width(parent, LV_PART_MAIN));
}

// Width counts both edge pixels, so the result is one past the right edge. For example, x 10 with
// width 100 gives 110, while the last column is 109.
lv_coord_t lv_obj_get_x2(const lv_obj_t *obj) {
    return (lv_coord_t)(lv_obj_get_x(obj) + lv_obj_get_width(obj));
}

lv_coord_t lv_obj_get_y(const lv_obj_t *obj) {
    lv_obj_t *parent = obj->parent;
    if (!parent)
        return obj->coords.y1;
    return (lv_coord_t)(obj->coords.y1 - parent->coords.y1 + lv_obj_get_scroll_y(parent) -
                        lv_obj_get_style_pad_top(parent, LV_PART_MAIN) -
                        lv_obj_get_style_border_width(parent, LV_PART_MAIN));
}

lv_coord_t lv_obj_get_y2(const lv_obj_t *obj) {
    return (lv_coord_t)(lv_obj_get_y(obj) + lv_obj_get_height(obj));
}
// Returns the style value as it was set, before align and percent resolution.
lv_coord_t lv_obj_get_x_aligned(const lv_obj_t *obj) {
    return lv_obj_get_style_x(obj, LV_PART_MAIN);
}
lv_coord_t lv_obj_get_y_aligned(const lv_obj_t *obj) {
    return lv_obj_get_style_y(obj, LV_PART_MAIN);
}
lv_coord_t lv_obj_get_width(const lv_obj_t *obj) {
    return lv_area_get_width(&obj->coords);
}
lv_coord_t lv_obj_get_height(const lv_obj_t *obj) {
    return lv_area_get_height(&obj->coords);
}

// The result is not clamped, so padding and borders wider than the object give a negative value.
lv_coord_t lv_obj_get_content_width(const lv_obj_t *obj) {
    lv_coord_t left = lv_obj_get_style_pad_left(obj, LV_PART_MAIN);
    lv_coord_t right = lv_obj_get_style_pad_right(obj, LV_PART_MAIN);
    lv_coord_t border = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    return (lv_coord_t)(lv_obj_get_width(obj) - left - right - 2 * border);
}

lv_coord_t lv_obj_get_content_height(const lv_obj_t *obj) {
    lv_coord_t top = lv_obj_get_style_pad_top(obj, LV_PART_MAIN);
    lv_coord_t bottom = lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN);
    lv_coord_t border = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    return (lv_coord_t)(lv_obj_get_height(obj) - top - bottom - 2 * border);
}

void lv_obj_get_content_coords(const lv_obj_t *obj, lv_area_t *area) {
    lv_coord_t border = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    *area = obj->coords;
    area->x1 = (lv_coord_t)(area->x1 + lv_obj_get_style_pad_left(obj, LV_PART_MAIN) + border);
    area->x2 = (lv_coord_t)(area->x2 - lv_obj_get_style_pad_right(obj, LV_PART_MAIN) - border);
    area->y1 = (lv_coord_t)(area->y1 + lv_obj_get_style_pad_top(obj, LV_PART_MAIN) + border);
    area->y2 = (lv_coord_t)(area->y2 - lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN) - border);
}

// Handlers of LV_EVENT_GET_SELF_SIZE fill the point, which starts at 0 and stays 0 if no handler
// sets it. Each call sends its own event.
lv_coord_t lv_obj_get_self_width(const lv_obj_t *obj) {
    lv_point_t p = {0, 0};
    lv_event_send((lv_obj_t *)obj, LV_EVENT_GET_SELF_SIZE, &p);
    return p.x;
}

lv_coord_t lv_obj_get_self_height(const lv_obj_t *obj) {
    lv_point_t p = {0, 0};
    lv_event_send((lv_obj_t *)obj, LV_EVENT_GET_SELF_SIZE, &p);
    return p.y;
}

// Only content-sized objects depend on their self size, so only they are marked dirty. Returns
// whether that happened.
bool lv_obj_refresh_self_size(lv_obj_t *obj) {
    lv_coord_t w_set = lv_obj_get_style_width(obj, LV_PART_MAIN);
    lv_coord_t h_set = lv_obj_get_style_height(obj, LV_PART_MAIN);
    if (w_set != LV_SIZE_CONTENT && h_set != LV_SIZE_CONTENT)
        return false;
    lv_obj_mark_layout_as_dirty(obj);
    return true;
}

// The area is clipped on a copy, so the caller's area is unchanged. Nothing is queued when there
// is no display, invalidation is off or no part of the area is visible.
void lv_obj_invalidate_area(const lv_obj_t *obj, const lv_area_t *area) {
    lv_disp_t *disp = lv_obj_get_disp(obj);
    if (!disp || !lv_disp_is_invalidation_enabled(disp))
        return;
    lv_area_t area_tmp = *area;
    if (!lv_obj_area_is_visible(obj, &area_tmp))
        return;
    _lv_inv_area(disp, &area_tmp);
}

// The extended draw size is included so that shadows and outlines drawn outside coords are also
// redrawn.
void lv_obj_invalidate(const lv_obj_t *obj) {
    lv_area_t obj_coords = obj->coords;
    lv_coord_t ext = _lv_obj_get_ext_draw_size(obj);
    lv_area_increase(&obj_coords, ext, ext);
    lv_obj_invalidate_area(obj, &obj_coords);
}

// Clips `area` to what the object's screen, ancestors and own bounds let show.
bool lv_obj_area_is_visible(const lv_obj_t *obj, lv_area_t *area) {
    // A hidden object, or a hidden ancestor, gives false. Only objects on the active screen, the
    // previous screen, the top layer or the system layer can be visible.
    if (lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN))
        return false;
    lv_obj_t *obj_scr = lv_obj_get_screen(obj);
    lv_disp_t *disp = lv_obj_get_disp(obj_scr);
    if (!disp)
        return false;
    if (obj_scr != disp->act_scr && obj_scr != disp->prev_scr && obj_scr != disp->top_layer &&
        obj_scr != disp->sys_layer)
        return false;
    if (!lv_obj_has_flag_any(obj, LV_OBJ_FLAG_OVERFLOW_VISIBLE)) {
        lv_area_t obj_coords = obj->coords;
        lv_coord_t ext = _lv_obj_get_ext_draw_size(obj);
        lv_area_increase(&obj_coords, ext, ext);
        if (!_lv_area_intersect(area, area, &obj_coords))
            return false;
    }
    // Ancestors clip with their plain coords, without their extended draw size, and only when
    // their overflow is not visible. The area is narrowed in place, and any empty intersection
    // returns false.
    for (lv_obj_t *par = obj->parent; par; par = par->parent) {
        if (lv_obj_has_flag(par, LV_OBJ_FLAG_HIDDEN))
            return false;
        if (!lv_obj_has_flag_any(par, LV_OBJ_FLAG_OVERFLOW_VISIBLE)) {
            if (!_lv_area_intersect(area, area, &par->coords))
                return false;
        }
    }
    return true;
}

// Tests the whole extended area, so an object whose shadow alone is on screen still counts as
// visible.
bool lv_obj_is_visible(const lv_obj_t *obj) {
    lv_area_t a = obj->coords;
    lv_coord_t ext = _lv_obj_get_ext_draw_size(obj);
    lv_area_increase(&a, ext, ext);
    return lv_obj_area_is_visible(obj, &a);
}

// Grows the clickable area by size on every side. For example, 5 on a 100-wide object gives 110.
void lv_obj_set_ext_click_area(lv_obj_t *obj, lv_coord_t size) {
    obj->ext_click_pad = size;
}

void lv_obj_get_click_area(const lv_obj_t *obj, lv_area_t *area) {
    *area = obj->coords;
    lv_area_increase(area, obj->ext_click_pad, obj->ext_click_pad);
}

// Flag, state and area checks come first. With LV_OBJ_FLAG_ADV_HITTEST, handlers get the point and
// may clear res, which starts as true.
bool lv_obj_hit_test(lv_obj_t *obj, const lv_point_t *point) {
    if (!lv_obj_has_flag(obj, LV_OBJ_FLAG_CLICKABLE))
        return false;
    if (lv_obj_has_state(obj, LV_STATE_DISABLED))
        return false;
    lv_area_t a;
    lv_obj_get_click_area(obj, &a);
    if (!_lv_area_is_point_on(&a, point, 0))
        return false;
    if (lv_obj_has_flag(obj, LV_OBJ_FLAG_ADV_HITTEST)) {
        lv_hit_test_info_t info;
        info.point = point;
        info.res = true;
        lv_event_send(obj, LV_EVENT_HIT_TEST, &info);
        return info.res;
    }
    return true;
}

// Handlers report the needed size into s, which starts at 0. Invalidating both before and after
// the change redraws the old and the new extended areas, so a shrinking shadow leaves nothing
// behind.
void lv_obj_refresh_ext_draw_size(lv_obj_t *obj) {
    lv_coord_t s = 0;
    lv_event_send(obj, LV_EVENT_REFR_EXT_DRAW_SIZE, &s);
    if (s != obj->ext_draw_size) {
        lv_obj_invalidate(obj);
        obj->ext_draw_size = s;
        lv_obj_invalidate(obj);
    }
}

lv_coord_t _lv_obj_get_ext_draw_size(const lv_obj_t *obj) {
    return obj->ext_draw_size;
}

// Room drawn outside the object by shadow, outline and transform width/height.
lv_coord_t lv_obj_calculate_ext_draw_size(lv_obj_t *obj, uint32_t part) {
    // The shadow needs half its width plus one, plus its spread and the larger absolute offset.
    // For example, width 20, spread 2 and offsets -5 and 3 give 11 + 2 + 5 = 18. The outline needs
    // its pad plus its width.
    int32_t s = 0;
    lv_coord_t sh_width = lv_obj_get_style_shadow_width(obj, part);
    if (sh_width) {
        lv_opa_t sh_opa = lv_obj_get_style_shadow_opa(obj, part);
        if (sh_opa > LV_OPA_MIN) {
            sh_width = (lv_coord_t)(sh_width / 2 + 1);
            sh_width = (lv_coord_t)(sh_width + lv_obj_get_style_shadow_spread(obj, part));
            lv_coord_t sx = lv_obj_get_style_shadow_ofs_x(obj, part);
            lv_coord_t sy = lv_obj_get_style_shadow_ofs_y(obj, part);
            sh_width = (lv_coord_t)(sh_width + LV_MAX(LV_ABS(sx), LV_ABS(sy)));
            s = LV_MAX(s, (int32_t)sh_width);
        }
    }
    lv_coord_t outline_width = lv_obj_get_style_outline_width(obj, part);
    if (outline_width) {
        lv_opa_t outline_opa = lv_obj_get_style_outline_opa(obj, part);
        if (outline_opa > LV_OPA_MIN) {
            lv_coord_t pad = lv_obj_get_style_outline_pad(obj, part);
            s = LV_MAX(s, (int32_t)(pad + outline_width));
        }
    }
    // The larger transform size is added on top rather than taken as a maximum. For example, 18
    // with transform width 10 and height 4 gives 28.
    lv_coord_t w = lv_obj_get_style_transform_width(obj, part);
    lv_coord_t h = lv_obj_get_style_transform_height(obj, part);
    lv_coord_t wh = LV_MAX(w, h);
    if (wh > 0)
        s += wh;
    return (lv_coord_t)s;
}

}  // extern "C"
