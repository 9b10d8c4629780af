// Event sending: user callbacks, class handlers and bubbling to the parents.
#include <cstdlib>
#include <cstring>

#include "priv/obj.h"

namespace {

// Each lv_event_send pushes its stack-local event here and pops it on return. This lets
// _lv_event_mark_deleted reach every event in flight, nested sends included.
lv_event_t *event_head = nullptr;  // Events being sent, innermost first
// Custom event ids are handed out above the built-in codes. lv_event_deinit resets the count.
uint32_t last_registered_id = _LV_EVENT_LAST;

// CHILD_CREATED and CHILD_DELETED always go to the parent unless bubbling was stopped. Other codes
// need the EVENT_BUBBLE flag on the current target, and the drawing, size, style, refresh and
// delete codes listed below never bubble.
bool is_bubbled(lv_event_t *e) {
    if (e->stop_bubbling)
        return false;
    switch (e->code) {
        case LV_EVENT_CHILD_CREATED:
        case LV_EVENT_CHILD_DELETED:
            return true;
        default:
            break;
    }
    if (!lv_obj_has_flag(e->current_target, LV_OBJ_FLAG_EVENT_BUBBLE))
        return false;
    switch (e->code) {
        case LV_EVENT_HIT_TEST:
        case LV_EVENT_COVER_CHECK:
        case LV_EVENT_REFR_EXT_DRAW_SIZE:
        case LV_EVENT_DRAW_MAIN_BEGIN:
        case LV_EVENT_DRAW_MAIN:
        case LV_EVENT_DRAW_MAIN_END:
        case LV_EVENT_DRAW_POST_BEGIN:
        case LV_EVENT_DRAW_POST:
        case LV_EVENT_DRAW_POST_END:
        case LV_EVENT_DRAW_PART_BEGIN:
        case LV_EVENT_DRAW_PART_END:
        case LV_EVENT_REFRESH:
        case LV_EVENT_DELETE:
        case LV_EVENT_CHILD_CHANGED:
        case LV_EVENT_SIZE_CHANGED:
        case LV_EVENT_STYLE_CHANGED:
        case LV_EVENT_GET_SELF_SIZE:
            return false;
        default:
            return true;
    }
}

// Runs the callbacks of one phase (preprocess or normal). False if processing must stop.
bool run_user_cbs(lv_event_t *e, bool preprocess, lv_res_t *res) {
    // The count is read again on each pass, so callbacks added during the loop are reached too.
    // The descriptor is copied first, so the callback in hand stays usable even if the array is
    // reallocated.
    for (uint32_t i = 0; i < e->current_target->event_dsc_cnt; i++) {
        lv_event_dsc_t dsc = e->current_target->event_dsc[i];
        if (dsc.cb == nullptr)
            continue;
        uint32_t filter = (uint32_t)dsc.filter;
        // The PREPROCESS bit picks the pass and the rest of the filter is the code. Example:
        // CLICKED|PREPROCESS runs only in the first pass and only for CLICKED; ALL matches every
        // code.
        bool is_pre = (filter & LV_EVENT_PREPROCESS) != 0;
        if (is_pre != preprocess)
            continue;
        uint32_t code = filter & ~(uint32_t)LV_EVENT_PREPROCESS;
        if (code != LV_EVENT_ALL && code != (uint32_t)e->code)
            continue;
        e->user_data = dsc.user_data;
        dsc.cb(e);
        if (e->stop_processing) {
            *res = LV_RES_OK;
            return false;
        }
        // The object is gone, so its descriptor array must not be read again: INV tells callers to
        // stop touching it.
        if (e->deleted) {
            *res = LV_RES_INV;
            return false;
        }
    }
    return true;
}

// Processing order: input device feedback, preprocess callbacks, class handler, normal callbacks,
// then the same steps again on the parent while the event bubbles. stop_processing ends it with OK
// and no bubbling. A deletion ends it with INV.
lv_res_t send_core(lv_event_t *e) {
    lv_indev_t *indev_act = lv_indev_get_act();
    if (indev_act && indev_act->driver->feedback_cb) {
        indev_act->driver->feedback_cb(indev_act->driver, (uint8_t)e->code);
        if (e->stop_processing)
            return LV_RES_OK;
        if (e->deleted)
            return LV_RES_INV;
    }

    lv_res_t res = LV_RES_OK;
    if (!run_user_cbs(e, true, &res))
        return res;

    res = lv_obj_event_base(nullptr, e);
    if (res != LV_RES_OK)
        return res;

    if (!run_user_cbs(e, false, &res))
        return res;

    if (e->current_target->parent && is_bubbled(e)) {
        // The same event object travels up. target keeps the original object and current_target
        // moves to the parent.
        e->current_target = e->current_target->parent;
        if (send_core(e) != LV_RES_OK)
            return LV_RES_INV;
    }
    return LV_RES_OK;
}

}  // namespace

void lv_event_deinit(void) {
    event_head = nullptr;
    last_registered_id = _LV_EVENT_LAST;
}

extern "C" {

// A null object is ignored with OK. Any other result comes from send_core, and the event is popped
// whatever the result.
lv_res_t lv_event_send(lv_obj_t *obj, lv_event_code_t event_code, void *param) {
    if (obj == nullptr)
        return LV_RES_OK;
    lv_event_t e;
    std::memset(&e, 0, sizeof(e));
    e.target = obj;
    e.current_target = obj;
    e.code = event_code;
    e.param = param;
    e.prev = event_head;
    event_head = &e;
    lv_res_t res = send_core(&e);
    event_head = e.prev;
    return res;
}

// Calls the event handler of the class above `class_p` (or of the target's own class).
lv_res_t lv_obj_event_base(const lv_obj_class_t *class_p, lv_event_t *e) {
    // With nullptr the search starts at the current target's own class, otherwise at the base of
    // class_p. Classes without a handler are skipped. Example: a class whose own base has no
    // handler falls through to that base's base.
    const lv_obj_class_t *base = class_p ? class_p->base_class : e->current_target->class_p;
    while (base && base->event_cb == nullptr)
        base = base->base_class;
    if (base == nullptr)
        return LV_RES_OK;
    base->event_cb(base, e);
    if (e->deleted)
        return LV_RES_INV;
    return LV_RES_OK;
}

// Flags every in-flight event whose target or current target is obj, so the callback loops and
// bubbling stop on their next check.
void _lv_event_mark_deleted(lv_obj_t *obj) {
    for (lv_event_t *e = event_head; e; e = e->prev) {
        if (e->current_target == obj || e->target == obj)
            e->deleted = 1;
    }
}

lv_obj_t *lv_event_get_target(lv_event_t *e) {
    return e->target;
}
lv_obj_t *lv_event_get_current_target(lv_event_t *e) {
    return e->current_target;
}
lv_event_code_t lv_event_get_code(lv_event_t *e) {
    // Strips the PREPROCESS bit, so a callback sees the plain code in either pass.
    return (lv_event_code_t)((uint32_t)e->code & ~(uint32_t)LV_EVENT_PREPROCESS);
}
void *lv_event_get_param(lv_event_t *e) {
    return e->param;
}
void *lv_event_get_user_data(lv_event_t *e) {
    return e->user_data;
}
void lv_event_stop_bubbling(lv_event_t *e) {
    e->stop_bubbling = 1;
}
void lv_event_stop_processing(lv_event_t *e) {
    e->stop_processing = 1;
}
uint32_t lv_event_register_id(void) {
    // The first call returns _LV_EVENT_LAST + 1.
    return ++last_registered_id;
}

// realloc may move the array. A descriptor pointer returned earlier can stop being valid once
// another callback is added or removed.
lv_event_dsc_t *lv_obj_add_event_cb(lv_obj_t *obj, lv_event_cb_t event_cb, lv_event_code_t filter,
                                    void *user_data) {
    obj->event_dsc_cnt++;
    obj->event_dsc =
        (lv_event_dsc_t *)std::realloc(obj->event_dsc, obj->event_dsc_cnt * sizeof(lv_event_dsc_t));
    lv_event_dsc_t *d = &obj->event_dsc[obj->event_dsc_cnt - 1];
    d->cb = event_cb;
    d->filter = filter;
    d->user_data = user_data;
    return d;
}

// Shifts the following descriptors down one place. The array is freed when it becomes empty, and
// the result is always true.
static bool remove_dsc_at(lv_obj_t *obj, uint32_t i) {
    std::memmove(&obj->event_dsc[i], &obj->event_dsc[i + 1],
                 (obj->event_dsc_cnt - i - 1) * sizeof(lv_event_dsc_t));
    obj->event_dsc_cnt--;
    if (obj->event_dsc_cnt == 0) {
        std::free(obj->event_dsc);
        obj->event_dsc = nullptr;
    }
    return true;
}

// Only the first match is removed. A null callback matches any descriptor, so it removes the first
// one whatever it is.
bool lv_obj_remove_event_cb(lv_obj_t *obj, lv_event_cb_t event_cb) {
    for (uint32_t i = 0; i < obj->event_dsc_cnt; i++)
        if (event_cb == nullptr || obj->event_dsc[i].cb == event_cb)
            return remove_dsc_at(obj, i);
    return false;
}

bool lv_obj_remove_event_cb_with_user_data(lv_obj_t *obj, lv_event_cb_t event_cb,
                                           const void *user_data) {
    for (uint32_t i = 0; i < obj->event_dsc_cnt; i++)
        if ((event_cb == nullptr || obj->event_dsc[i].cb == event_cb) &&
            obj->event_dsc[i].user_data == user_data)
            return remove_dsc_at(obj, i);
    return false;
}

bool lv_obj_remove_event_dsc(lv_obj_t *obj, lv_event_dsc_t *event_dsc) {
    for (uint32_t i = 0; i < obj->event_dsc_cnt; i++)
        if (&obj->event_dsc[i] == event_dsc)
            return remove_dsc_at(obj, i);
    return false;
}

void *lv_obj_get_event_user_data(lv_obj_t *obj, lv_event_cb_t event_cb) {
    for (uint32_t i = 0; i < obj->event_dsc_cnt; i++)
        if (obj->event_dsc[i].cb == event_cb)
            return obj->event_dsc[i].user_data;
    return nullptr;
}

lv_indev_t *lv_event_get_indev(lv_event_t *e) {
    switch (e->code) {
        case LV_EVENT_PRESSED:
        case LV_EVENT_PRESSING:
        case LV_EVENT_PRESS_LOST:
        case LV_EVENT_SHORT_CLICKED:
        case LV_EVENT_LONG_PRESSED:
        case LV_EVENT_LONG_PRESSED_REPEAT:
        case LV_EVENT_CLICKED:
        case LV_EVENT_RELEASED:
        case LV_EVENT_SCROLL_BEGIN:
        case LV_EVENT_SCROLL_END:
        case LV_EVENT_SCROLL:
        case LV_EVENT_GESTURE:
        case LV_EVENT_KEY:
        case LV_EVENT_FOCUSED:
        case LV_EVENT_DEFOCUSED:
        case LV_EVENT_LEAVE:
            return (lv_indev_t *)e->param;
        default:
            return nullptr;
    }
}

lv_draw_ctx_t *lv_event_get_draw_ctx(lv_event_t *e) {
    switch (e->code) {
        case LV_EVENT_DRAW_MAIN_BEGIN:
        case LV_EVENT_DRAW_MAIN:
        case LV_EVENT_DRAW_MAIN_END:
        case LV_EVENT_DRAW_POST_BEGIN:
        case LV_EVENT_DRAW_POST:
        case LV_EVENT_DRAW_POST_END:
            return (lv_draw_ctx_t *)e->param;
        default:
            return nullptr;
    }
}

const lv_area_t *lv_event_get_old_size(lv_event_t *e) {
    return e->code == LV_EVENT_SIZE_CHANGED ? (const lv_area_t *)e->param : nullptr;
}

// Gives 0 for other codes or when no key was passed.
uint32_t lv_event_get_key(lv_event_t *e) {
    if (e->code != LV_EVENT_KEY)
        return 0;
    auto *k = (uint32_t *)e->param;
    return k ? *k : 0;
}

void lv_event_set_ext_draw_size(lv_event_t *e, lv_coord_t size) {
    if (e->code != LV_EVENT_REFR_EXT_DRAW_SIZE)
        return;
    // Keeps the largest size asked for by any handler. Example: requests of 5 and 3 leave 5.
    auto *cur = (lv_coord_t *)e->param;
    *cur = LV_MAX(*cur, size);
}

lv_point_t *lv_event_get_self_size_info(lv_event_t *e) {
    return e->code == LV_EVENT_GET_SELF_SIZE ? (lv_point_t *)e->param : nullptr;
}

lv_hit_test_info_t *lv_event_get_hit_test_info(lv_event_t *e) {
    return e->code == LV_EVENT_HIT_TEST ? (lv_hit_test_info_t *)e->param : nullptr;
}

const lv_area_t *lv_event_get_cover_area(lv_event_t *e) {
    if (e->code != LV_EVENT_COVER_CHECK)
        return nullptr;
    return ((lv_cover_check_info_t *)e->param)->area;
}

void lv_event_set_cover_res(lv_event_t *e, lv_cover_res_t res) {
    if (e->code != LV_EVENT_COVER_CHECK)
        return;
    auto *p = (lv_cover_check_info_t *)e->param;
    // Cover results are ordered, and only a larger value replaces the current one.
    if (res > p->res)
        p->res = res;  // Never go from "masked" back to "cover"
}

}  // extern "C"
