// The base object class: flags, states, and the class event handler.
#include <cstdlib>
#include <cstring>

#include "priv/obj.h"

namespace {

// Guards lv_init and lv_deinit against running twice.
bool initialized = false;

// A new child starts at its parent's top-left content corner, that is, after padding and shifted
// by the parent's scroll, with zero size, because coordinates are inclusive. For example, a parent
// y1 of 100, pad_top 10 and a scroll top of 30 give y1 80 and y2 79.
void obj_constructor(const lv_obj_class_t *, lv_obj_t *obj) {
    lv_obj_t *parent = obj->parent;
    if (parent) {
        lv_coord_t sl = lv_obj_get_scroll_left(parent);
        lv_coord_t st = lv_obj_get_scroll_top(parent);
        obj->coords.y1 =
            (lv_coord_t)(parent->coords.y1 + lv_obj_get_style_pad_top(parent, LV_PART_MAIN) - st);
        obj->coords.y2 = (lv_coord_t)(obj->coords.y1 - 1);
        obj->coords.x1 =
            (lv_coord_t)(parent->coords.x1 + lv_obj_get_style_pad_left(parent, LV_PART_MAIN) - sl);
        obj->coords.x2 = (lv_coord_t)(obj->coords.x1 - 1);
    }
    obj->flags = LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SNAPPABLE | LV_OBJ_FLAG_CLICK_FOCUSABLE |
                 LV_OBJ_FLAG_SCROLLABLE | LV_OBJ_FLAG_SCROLL_ELASTIC | LV_OBJ_FLAG_SCROLL_MOMENTUM |
                 LV_OBJ_FLAG_SCROLL_WITH_ARROW;
    // Only screens keep presses to themselves and end the chains of scrolls and gestures.
    if (parent)
        obj->flags |=
            LV_OBJ_FLAG_PRESS_LOCK | LV_OBJ_FLAG_SCROLL_CHAIN | LV_OBJ_FLAG_GESTURE_BUBBLE;
}

// Style refresh is off while all styles are removed, so removal does not trigger a refresh per
// style. Only the children pointer array and the event list are freed here; the child objects
// themselves are not deleted in this function.
void obj_destructor(const lv_obj_class_t *, lv_obj_t *obj) {
    _lv_event_mark_deleted(obj);
    lv_obj_enable_style_refresh(false);
    lv_obj_remove_style_all(obj);
    lv_obj_enable_style_refresh(true);
    lv_obj_style_free_all(obj);
    lv_anim_del(obj, nullptr);
    std::free(obj->children);
    obj->children = nullptr;
    obj->child_cnt = 0;
    std::free(obj->event_dsc);
    obj->event_dsc = nullptr;
    obj->event_dsc_cnt = 0;
}

// Decides whether obj fully covers info->area, so that anything drawn beneath it can be skipped.
// MASKED is sticky, as it returns at once. Rounded clipping gives MASKED. The area must lie inside
// the coordinates grown by the transform size and allowing for the radius, and both the background
// opacity and the inherited opacity must reach LV_OPA_MAX. Otherwise the result is NOT_COVER.
void cover_check(lv_obj_t *obj, lv_cover_check_info_t *info) {
    if (info->res == LV_COVER_RES_MASKED)
        return;
    if (lv_obj_get_style_clip_corner(obj, LV_PART_MAIN)) {
        info->res = LV_COVER_RES_MASKED;
        return;
    }
    lv_coord_t r = lv_obj_get_style_radius(obj, LV_PART_MAIN);
    lv_coord_t w = lv_obj_get_style_transform_width(obj, LV_PART_MAIN);
    lv_coord_t h = lv_obj_get_style_transform_height(obj, LV_PART_MAIN);
    lv_area_t coords = obj->coords;
    lv_area_increase(&coords, w, h);
    if (!_lv_area_is_in(info->area, &coords, r)) {
        info->res = LV_COVER_RES_NOT_COVER;
        return;
    }
    if (lv_obj_get_style_bg_opa(obj, LV_PART_MAIN) < LV_OPA_MAX) {
        info->res = LV_COVER_RES_NOT_COVER;
        return;
    }
    if (lv_obj_get_style_opa_recursive(obj, LV_PART_MAIN) < LV_OPA_MAX) {
        info->res = LV_COVER_RES_NOT_COVER;
        return;
    }
    info->res = LV_COVER_RES_COVER;
}

void obj_event(const lv_obj_class_t *, lv_event_t *e) {
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t *obj = lv_event_get_current_target(e);
    switch (code) {
        case LV_EVENT_PRESSED:
            lv_obj_add_state(obj, LV_STATE_PRESSED);
            break;
        case LV_EVENT_RELEASED: {
            lv_obj_clear_state(obj, LV_STATE_PRESSED);
            auto *indev = (lv_indev_t *)lv_event_get_param(e);
            // The toggle is skipped when the release ends a scroll. A release sent without a
            // device (null param) still toggles. VALUE_CHANGED follows with a null param.
            if (lv_obj_has_flag(obj, LV_OBJ_FLAG_CHECKABLE) &&
                (indev == nullptr || lv_indev_get_scroll_obj(indev) == nullptr)) {
                if (!(lv_obj_get_state(obj) & LV_STATE_CHECKED))
                    lv_obj_add_state(obj, LV_STATE_CHECKED);
                else
                    lv_obj_clear_state(obj, LV_STATE_CHECKED);
                lv_event_send(obj, LV_EVENT_VALUE_CHANGED, nullptr);
            }
            break;
        }
        case LV_EVENT_PRESS_LOST:
            lv_obj_clear_state(obj, LV_STATE_PRESSED);
            break;
        case LV_EVENT_FOCUSED:
            if (lv_obj_has_flag(obj, LV_OBJ_FLAG_SCROLL_ON_FOCUS))
                lv_obj_scroll_to_view_recursive(obj, LV_ANIM_ON);
            lv_obj_add_state(obj, LV_STATE_FOCUSED);
            lv_obj_clear_state(obj, LV_STATE_EDITED);
            break;
        case LV_EVENT_DEFOCUSED:
            lv_obj_clear_state(obj, LV_STATE_FOCUSED | LV_STATE_EDITED | LV_STATE_FOCUS_KEY);
            break;
        case LV_EVENT_SIZE_CHANGED: {
            // A new size moves every child. The object's own layout is marked dirty only if it
            // uses a layout or align.
            if (lv_obj_get_style_layout(obj, LV_PART_MAIN) ||
                lv_obj_get_style_align(obj, LV_PART_MAIN))
                lv_obj_mark_layout_as_dirty(obj);
            for (uint32_t i = 0; i < obj->child_cnt; i++)
                lv_obj_mark_layout_as_dirty(obj->children[i]);
            break;
        }
        case LV_EVENT_CHILD_CHANGED: {
            lv_coord_t w = lv_obj_get_style_width(obj, LV_PART_MAIN);
            lv_coord_t h = lv_obj_get_style_height(obj, LV_PART_MAIN);
            // Content-sized objects must be measured again when a child changes.
            if (lv_obj_get_style_layout(obj, LV_PART_MAIN) ||
                lv_obj_get_style_align(obj, LV_PART_MAIN) || w == LV_SIZE_CONTENT ||
                h == LV_SIZE_CONTENT)
                lv_obj_mark_layout_as_dirty(obj);
            break;
        }
        case LV_EVENT_STYLE_CHANGED:
            for (uint32_t i = 0; i < obj->child_cnt; i++)
                lv_obj_mark_layout_as_dirty(obj->children[i]);
            break;
        case LV_EVENT_REFR_EXT_DRAW_SIZE: {
            lv_coord_t d = lv_obj_calculate_ext_draw_size(obj, LV_PART_MAIN);
            lv_event_set_ext_draw_size(e, d);
            break;
        }
        case LV_EVENT_COVER_CHECK:
            cover_check(obj, (lv_cover_check_info_t *)lv_event_get_param(e));
            break;
        case LV_EVENT_DRAW_MAIN:
        case LV_EVENT_DRAW_POST:
            lv_obj_draw_event(e);
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" {

// The root class, with no base class, and the default size of LV_DPI_DEF on both axes.
const lv_obj_class_t lv_obj_class = {
    .base_class = nullptr,
    .constructor_cb = obj_constructor,
    .destructor_cb = obj_destructor,
    .user_data = nullptr,
    .event_cb = obj_event,
    .width_def = LV_DPI_DEF,
    .height_def = LV_DPI_DEF,
    .editable = LV_OBJ_CLASS_EDITABLE_FALSE,
    .group_def = LV_OBJ_CLASS_GROUP_DEF_FALSE,
    .instance_size = sizeof(lv_obj_t),
};

void lv_init(void) {
    // Repeated calls do nothing until lv_deinit clears the flag.
    if (initialized)
        return;
    _lv_timer_core_init();
    _lv_anim_core_init();
    lv_flex_init();
    initialized = true;
}

// Frees everything the library holds: displays with their screens, input devices,
// timers, animations, themes and registered layouts and properties.
void lv_deinit(void) {
    // Does nothing if lv_init never ran. initialized is cleared at the end, so lv_init can run
    // again.
    if (!initialized)
        return;
    lv_indev_deinit_all();
    lv_disp_deinit_all();
    lv_anim_deinit();
    lv_timer_deinit();
    lv_theme_basic_deinit();
    lv_theme_default_deinit();
    lv_layout_deinit();
    lv_style_deinit();
    lv_event_deinit();
    initialized = false;
}

bool lv_is_initialized(void) {
    return initialized;
}

lv_obj_t *lv_obj_create(lv_obj_t *parent) {
    // The object is allocated and attached first, and only then initialised, which runs the
    // constructors.
    lv_obj_t *obj = lv_obj_class_create_obj(&lv_obj_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_obj_add_flag(lv_obj_t *obj, lv_obj_flag_t f) {
    // Whether the object is placed by the layout is checked before and after the change. If that
    // changes, or a layout flag is touched, the parent's layout is marked dirty.
    bool was_on_layout = lv_obj_is_layout_positioned(obj);
    // Hidden objects are not invalidated, so invalidate before hiding.
    if (f & LV_OBJ_FLAG_HIDDEN)
        lv_obj_invalidate(obj);
    obj->flags |= f;
    if (was_on_layout != lv_obj_is_layout_positioned(obj) ||
        (f & (LV_OBJ_FLAG_LAYOUT_1 | LV_OBJ_FLAG_LAYOUT_2)))
        lv_obj_mark_layout_as_dirty(obj->parent);
    if (f & LV_OBJ_FLAG_SCROLLABLE)
        lv_obj_scrollbar_invalidate(obj);
}

void lv_obj_clear_flag(lv_obj_t *obj, lv_obj_flag_t f) {
    bool was_on_layout = lv_obj_is_layout_positioned(obj);
    // Scrollbars are invalidated while SCROLLABLE is still set, so their old area is still
    // redrawn.
    if (f & LV_OBJ_FLAG_SCROLLABLE)
        lv_obj_scrollbar_invalidate(obj);
    obj->flags &= ~f;
    if (f & LV_OBJ_FLAG_HIDDEN) {
        // Unhiding invalidates after the flag is cleared, because hidden objects are not redrawn.
        lv_obj_invalidate(obj);
        if (lv_obj_is_layout_positioned(obj)) {
            lv_obj_mark_layout_as_dirty(obj->parent);
            lv_obj_mark_layout_as_dirty(obj);
        }
    }
    if (was_on_layout != lv_obj_is_layout_positioned(obj) ||
        (f & (LV_OBJ_FLAG_LAYOUT_1 | LV_OBJ_FLAG_LAYOUT_2)))
        lv_obj_mark_layout_as_dirty(obj->parent);
}

bool lv_obj_has_flag(const lv_obj_t *obj, lv_obj_flag_t f) {
    // True only if all bits in f are set. lv_obj_has_flag_any needs just one.
    return (obj->flags & f) == f;
}
bool lv_obj_has_flag_any(const lv_obj_t *obj, lv_obj_flag_t f) {
    return (obj->flags & f) != 0;
}

// If the old and new states style the object the same, only the value is stored, with no redraw.
// Otherwise the object is invalidated before the change, for its old look, and again after it, for
// the new one.
static void set_state(lv_obj_t *obj, lv_state_t new_state) {
    if (obj->state == new_state)
        return;
    lv_state_t prev_state = obj->state;
    _lv_style_state_cmp_t cmp = _lv_obj_style_state_compare(obj, prev_state, new_state);
    if (cmp == _LV_STYLE_STATE_CMP_SAME) {
        obj->state = new_state;
        return;
    }
    lv_obj_invalidate(obj);
    obj->state = new_state;
    if (cmp == _LV_STYLE_STATE_CMP_DIFF_LAYOUT) {
        // A difference that affects layout needs a full style refresh.
        lv_obj_refresh_style(obj, LV_PART_ANY, LV_STYLE_PROP_ANY);
    } else if (cmp == _LV_STYLE_STATE_CMP_DIFF_DRAW_PAD) {
        lv_obj_invalidate(obj);
        lv_obj_refresh_ext_draw_size(obj);
    } else {
        lv_obj_invalidate(obj);
    }
}

void lv_obj_add_state(lv_obj_t *obj, lv_state_t state) {
    set_state(obj, (lv_state_t)(obj->state | state));
}
void lv_obj_clear_state(lv_obj_t *obj, lv_state_t state) {
    set_state(obj, (lv_state_t)(obj->state & ~state));
}
lv_state_t lv_obj_get_state(const lv_obj_t *obj) {
    return obj->state;
}
bool lv_obj_has_state(const lv_obj_t *obj, lv_state_t state) {
    // True if any bit is set, unlike lv_obj_has_flag, which needs all of them.
    return (obj->state & state) != 0;
}
void lv_obj_set_user_data(lv_obj_t *obj, void *user_data) {
    obj->user_data = user_data;
}
void *lv_obj_get_user_data(lv_obj_t *obj) {
    return obj->user_data;
}

}  // extern "C"
