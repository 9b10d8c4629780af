// Styles attached to objects, the property lookup with state precedence, and refreshing.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "priv/obj.h"

namespace {

// While false, lv_obj_refresh_style returns at once, so style changes cause no redraw, layout or
// child refresh.
bool style_refr = true;

void refresh_children_style(lv_obj_t *obj) {
    for (uint32_t i = 0; i < obj->child_cnt; i++) {
        lv_obj_t *child = obj->children[i];
        // Each descendant, depth first, is invalidated before and after STYLE_CHANGED. Both the
        // area it covered and the one it covers once handlers react get redrawn.
        lv_obj_invalidate(child);
        lv_event_send(child, LV_EVENT_STYLE_CHANGED, nullptr);
        lv_obj_invalidate(child);
        refresh_children_style(child);
    }
}

lv_style_res_t get_prop_core(const lv_obj_t *obj, lv_part_t part, lv_style_prop_t prop,
                             lv_style_value_t *v) {
    // weight is the numeric state of the best match so far. -1 lets a default-state style (state
    // 0) still win.
    int32_t weight = -1;
    lv_state_t state = obj->state;
    lv_state_t state_inv = (lv_state_t)~state;
    lv_style_value_t value_tmp;
    lv_style_value_t best;
    best.ptr = nullptr;
    for (uint32_t i = 0; i < obj->style_cnt; i++) {
        const ObjStyle &os = obj->styles[i];
        if (os.is_trans)
            continue;  // No transitions are run by this build
        lv_part_t part_act = lv_obj_style_get_selector_part(os.selector);
        lv_state_t state_act = lv_obj_style_get_selector_state(os.selector);
        // The part must match exactly. The selector's states must be a subset of the object's
        // states.
        if (part_act != part)
            continue;
        // The style may only name states the object is in.
        if (state_act & state_inv)
            continue;
        // A larger state value wins. Equal values keep the earlier entry, which is the local style
        // or the most recently added one. Example: object in states 1|32: a 32 style beats a 1
        // style, and an exact 33 returns at once.
        if ((int32_t)state_act <= weight)
            continue;
        if (lv_style_get_prop(os.style, prop, &value_tmp) == LV_STYLE_RES_FOUND) {
            if (state_act == state) {
                *v = value_tmp;
                return LV_STYLE_RES_FOUND;
            }
            weight = state_act;
            best = value_tmp;
        }
    }
    if (weight >= 0) {
        *v = best;
        return LV_STYLE_RES_FOUND;
    }
    return LV_STYLE_RES_NOT_FOUND;
}

lv_style_t *get_local_style(lv_obj_t *obj, lv_style_selector_t selector) {
    for (uint32_t i = 0; i < obj->style_cnt; i++)
        if (obj->styles[i].is_local && obj->styles[i].selector == selector)
            return obj->styles[i].style;

    // Local styles go after the transitions and before every added style.
    uint32_t i = 0;
    // A new, zero-filled style is allocated and inserted at index i by growing the array and
    // shifting the tail up one slot. is_local marks it as owned by the object, so it is freed with
    // it.
    while (i < obj->style_cnt && obj->styles[i].is_trans)
        i++;
    obj->style_cnt++;
    obj->styles = (ObjStyle *)std::realloc(obj->styles, obj->style_cnt * sizeof(ObjStyle));
    std::memmove(&obj->styles[i + 1], &obj->styles[i], (obj->style_cnt - i - 1) * sizeof(ObjStyle));
    auto *style = (lv_style_t *)std::calloc(1, sizeof(lv_style_t));
    obj->styles[i].style = style;
    obj->styles[i].selector = selector;
    obj->styles[i].is_local = 1;
    obj->styles[i].is_trans = 0;
    return style;
}

// True as soon as the style holds any one of the listed properties.
bool style_has_any(const lv_style_t *style, std::initializer_list<lv_style_prop_t> props) {
    lv_style_value_t v;
    for (lv_style_prop_t p : props)
        if (lv_style_get_prop(style, p, &v) == LV_STYLE_RES_FOUND)
            return true;
    return false;
}

}  // namespace

void lv_obj_style_free_all(lv_obj_t *obj) {
    for (uint32_t i = 0; i < obj->style_cnt; i++) {
        // Only local and transition styles belong to the object. Styles passed to lv_obj_add_style
        // stay the caller's and are not freed.
        if (obj->styles[i].is_local || obj->styles[i].is_trans) {
            lv_style_reset(obj->styles[i].style);
            std::free(obj->styles[i].style);
        }
    }
    std::free(obj->styles);
    obj->styles = nullptr;
    obj->style_cnt = 0;
}

extern "C" {

void lv_obj_add_style(lv_obj_t *obj, lv_style_t *style, lv_style_selector_t selector) {
    // Newer styles go before the older added ones, after the transitions and local styles.
    uint32_t i = 0;
    while (i < obj->style_cnt && (obj->styles[i].is_trans || obj->styles[i].is_local))
        i++;
    // Inserting at the front of the added styles makes the newest one win ties in get_prop_core
    // over older ones with the same state.
    obj->style_cnt++;
    obj->styles = (ObjStyle *)std::realloc(obj->styles, obj->style_cnt * sizeof(ObjStyle));
    std::memmove(&obj->styles[i + 1], &obj->styles[i], (obj->style_cnt - i - 1) * sizeof(ObjStyle));
    obj->styles[i].style = style;
    obj->styles[i].selector = selector;
    obj->styles[i].is_local = 0;
    obj->styles[i].is_trans = 0;
    lv_obj_refresh_style(obj, selector, LV_STYLE_PROP_ANY);
}

void lv_obj_remove_style(lv_obj_t *obj, lv_style_t *style, lv_style_selector_t selector) {
    lv_state_t selector_state = lv_obj_style_get_selector_state(selector);
    lv_part_t selector_part = lv_obj_style_get_selector_part(selector);
    lv_style_prop_t prop = LV_STYLE_PROP_ANY;
    // A style with a single property narrows the refresh to that property; otherwise every
    // property is refreshed.
    if (style && style->prop_cnt == 1)
        prop = style->props[0];

    bool deleted = false;
    uint32_t i = 0;
    while (i < obj->style_cnt) {
        lv_state_t state_act = lv_obj_style_get_selector_state(obj->styles[i].selector);
        lv_part_t part_act = lv_obj_style_get_selector_part(obj->styles[i].selector);
        // Entries match by state and part, either of which may be the ANY wildcard, and by style,
        // where null matches any. i advances only on a mismatch, because after a removal the next
        // entry has shifted into slot i.
        if ((state_act != selector_state && selector_state != LV_STATE_ANY) ||
            (part_act != selector_part && selector_part != LV_PART_ANY) ||
            (style && style != obj->styles[i].style)) {
            i++;
            continue;
        }
        if (obj->styles[i].is_trans || obj->styles[i].is_local) {
            lv_style_reset(obj->styles[i].style);
            std::free(obj->styles[i].style);
        }
        std::memmove(&obj->styles[i], &obj->styles[i + 1],
                     (obj->style_cnt - i - 1) * sizeof(ObjStyle));
        obj->style_cnt--;
        deleted = true;
    }
    // An emptied array is freed so the object holds no allocation.
    if (obj->style_cnt == 0) {
        std::free(obj->styles);
        obj->styles = nullptr;
    }
    // The refresh uses the selector's part, which can be LV_PART_ANY and so refresh every part.
    if (deleted && prop != LV_STYLE_PROP_INV)
        lv_obj_refresh_style(obj, selector_part, prop);
}

void lv_obj_report_style_change(lv_style_t *style) {
    uint32_t cnt;
    lv_disp_t **list = lv_disp_list(&cnt);
    for (uint32_t d = 0; d < cnt; d++) {
        for (uint32_t s = 0; s < list[d]->screen_cnt; s++) {
            lv_obj_tree_walk_post(list[d]->screens[s], [&](lv_obj_t *o) {
                for (uint32_t i = 0; i < o->style_cnt; i++) {
                    // Post-order walk over every screen of every display. Each object using the
                    // style, or every object that has any style when style is null, is refreshed
                    // once, for the part of its first matching entry.
                    if (style == nullptr || o->styles[i].style == style) {
                        lv_obj_refresh_style(o,
                                             lv_obj_style_get_selector_part(o->styles[i].selector),
                                             LV_STYLE_PROP_ANY);
                        break;
                    }
                }
            });
        }
    }
}

void lv_obj_enable_style_refresh(bool en) {
    style_refr = en;
}

void lv_obj_refresh_style(lv_obj_t *obj, lv_part_t part, lv_style_prop_t prop) {
    if (!style_refr)
        return;
    lv_obj_invalidate(obj);

    bool is_layout_refr = lv_style_prop_has_flag(prop, LV_STYLE_PROP_LAYOUT_REFR);
    bool is_ext_draw = lv_style_prop_has_flag(prop, LV_STYLE_PROP_EXT_DRAW);
    bool is_inheritable = lv_style_prop_has_flag(prop, LV_STYLE_PROP_INHERIT);

    // A layout property marks the object dirty for MAIN/ANY changes, or whenever its width or
    // height is LV_SIZE_CONTENT.
    if (is_layout_refr) {
        if (part == LV_PART_ANY || part == LV_PART_MAIN ||
            lv_obj_get_style_height(obj, 0) == LV_SIZE_CONTENT ||
            lv_obj_get_style_width(obj, 0) == LV_SIZE_CONTENT) {
            lv_event_send(obj, LV_EVENT_STYLE_CHANGED, nullptr);
            lv_obj_mark_layout_as_dirty(obj);
        }
    }
    // Main-part changes can alter the object's size, so the parent's layout must be redone.
    if ((part == LV_PART_ANY || part == LV_PART_MAIN) &&
        (prop == LV_STYLE_PROP_ANY || is_layout_refr)) {
        if (obj->parent)
            lv_obj_mark_layout_as_dirty(obj->parent);
    }
    if (prop == LV_STYLE_PROP_ANY || is_ext_draw)
        lv_obj_refresh_ext_draw_size(obj);
    // Invalidated again after the extra draw size is refreshed, so a grown area is redrawn too.
    lv_obj_invalidate(obj);

    // Children are refreshed for any-property changes or inheritable layout/draw ones, but never
    // for scrollbar changes.
    if (prop == LV_STYLE_PROP_ANY || (is_inheritable && (is_ext_draw || is_layout_refr))) {
        if (part != LV_PART_SCROLLBAR)
            refresh_children_style(obj);
    }
}

lv_style_value_t lv_obj_get_style_prop(const lv_obj_t *obj, lv_part_t part, lv_style_prop_t prop) {
    lv_style_value_t value_act;
    value_act.ptr = nullptr;
    bool inheritable = lv_style_prop_has_flag(prop, LV_STYLE_PROP_INHERIT);
    lv_style_res_t found = LV_STYLE_RES_NOT_FOUND;
    const lv_obj_t *o = obj;
    while (o) {
        found = get_prop_core(o, part, prop, &value_act);
        if (found == LV_STYLE_RES_FOUND)
            break;
        if (!inheritable)
            break;
        // Inherited properties look at the MAIN part first, then at the parent.
        if (part != LV_PART_MAIN) {
            part = LV_PART_MAIN;
            continue;
        }
        // Search order: own part, then own MAIN part for inheritable properties, then each
        // ancestor's MAIN part. A non-inheritable property stops after the first object and part.
        o = o->parent;
    }
    if (found == LV_STYLE_RES_FOUND)
        return value_act;

    // o is non-null here only for non-inheritable lookups. MAIN width and height then fall back to
    // the first nonzero class default up the base-class chain, or 0.
    if (part == LV_PART_MAIN && (prop == LV_STYLE_WIDTH || prop == LV_STYLE_HEIGHT) && o) {
        const lv_obj_class_t *cls = o->class_p;
        while (cls) {
            if ((prop == LV_STYLE_WIDTH ? cls->width_def : cls->height_def) != 0)
                break;
            cls = cls->base_class;
        }
        value_act.num = cls ? (prop == LV_STYLE_WIDTH ? cls->width_def : cls->height_def) : 0;
        return value_act;
    }
    return lv_style_prop_get_default(prop);
}

void lv_obj_set_local_style_prop(lv_obj_t *obj, lv_style_prop_t prop, lv_style_value_t value,
                                 lv_style_selector_t selector) {
    // Creates the local style for this exact selector on first use, then refreshes only that
    // property on the selector's part.
    lv_style_t *style = get_local_style(obj, selector);
    lv_style_set_prop(style, prop, value);
    lv_obj_refresh_style(obj, lv_obj_style_get_selector_part(selector), prop);
}

lv_style_res_t lv_obj_get_local_style_prop(lv_obj_t *obj, lv_style_prop_t prop,
                                           lv_style_value_t *value, lv_style_selector_t selector) {
    // Only the local style with exactly this selector is read; added styles and other states are
    // not searched.
    for (uint32_t i = 0; i < obj->style_cnt; i++) {
        if (obj->styles[i].is_local && obj->styles[i].selector == selector)
            return lv_style_get_prop(obj->styles[i].style, prop, value);
    }
    return LV_STYLE_RES_NOT_FOUND;
}

bool lv_obj_remove_local_style_prop(lv_obj_t *obj, lv_style_prop_t prop,
                                    lv_style_selector_t selector) {
    uint32_t i;
    for (i = 0; i < obj->style_cnt; i++)
        if (obj->styles[i].is_local && obj->styles[i].selector == selector)
            break;
    // No local style for the selector returns false. A local style emptied of properties stays
    // attached.
    if (i == obj->style_cnt)
        return false;
    bool res = lv_style_remove_prop(obj->styles[i].style, prop);
    if (res)
        lv_obj_refresh_style(obj, lv_obj_style_get_selector_part(selector), prop);
    return res;
}

// How much the look changes between two states: a style valid in only one of them decides.
_lv_style_state_cmp_t _lv_obj_style_state_compare(lv_obj_t *obj, lv_state_t state1,
                                                  lv_state_t state2) {
    _lv_style_state_cmp_t res = _LV_STYLE_STATE_CMP_SAME;
    for (uint32_t i = 0; i < obj->style_cnt; i++) {
        if (obj->styles[i].is_trans)
            continue;
        lv_state_t state_act = lv_obj_style_get_selector_state(obj->styles[i].selector);
        // A style is valid in a state when its selector's states are a subset of it. Only styles
        // valid in exactly one of the two states count.
        bool valid1 = !(state_act & ~state1);
        bool valid2 = !(state_act & ~state2);
        if (valid1 == valid2)
            continue;
        const lv_style_t *style = obj->styles[i].style;
        // Any layout-affecting property decides at once as the strongest difference.
        if (style_has_any(style, {LV_STYLE_PAD_TOP,         LV_STYLE_PAD_BOTTOM,
                                  LV_STYLE_PAD_LEFT,        LV_STYLE_PAD_RIGHT,
                                  LV_STYLE_PAD_COLUMN,      LV_STYLE_PAD_ROW,
                                  LV_STYLE_LAYOUT,          LV_STYLE_TRANSLATE_X,
                                  LV_STYLE_TRANSLATE_Y,     LV_STYLE_WIDTH,
                                  LV_STYLE_HEIGHT,          LV_STYLE_MIN_WIDTH,
                                  LV_STYLE_MAX_WIDTH,       LV_STYLE_MIN_HEIGHT,
                                  LV_STYLE_MAX_HEIGHT,      LV_STYLE_BORDER_WIDTH,
                                  LV_STYLE_TRANSFORM_ANGLE, LV_STYLE_TRANSFORM_ZOOM,
                                  LV_STYLE_TEXT_FONT,       LV_STYLE_TEXT_LETTER_SPACE,
                                  LV_STYLE_TEXT_LINE_SPACE}))
            return _LV_STYLE_STATE_CMP_DIFF_LAYOUT;
        // Properties that change the extra draw area raise the result to DIFF_DRAW_PAD, even over
        // an earlier REDRAW. Any other difference yields REDRAW only if nothing stronger was
        // found.
        if (style_has_any(
                style, {LV_STYLE_TRANSFORM_WIDTH, LV_STYLE_TRANSFORM_HEIGHT, LV_STYLE_OUTLINE_OPA,
                        LV_STYLE_OUTLINE_PAD, LV_STYLE_OUTLINE_WIDTH, LV_STYLE_SHADOW_WIDTH,
                        LV_STYLE_SHADOW_OPA, LV_STYLE_SHADOW_OFS_X, LV_STYLE_SHADOW_OFS_Y,
                        LV_STYLE_SHADOW_SPREAD, LV_STYLE_LINE_WIDTH}))
            res = _LV_STYLE_STATE_CMP_DIFF_DRAW_PAD;
        else if (res == _LV_STYLE_STATE_CMP_SAME)
            res = _LV_STYLE_STATE_CMP_DIFF_REDRAW;
    }
    return res;
}

// The product of the `opa` of the part and of the object's ancestors.
lv_opa_t lv_obj_get_style_opa_recursive(const lv_obj_t *obj, lv_part_t part) {
    lv_opa_t opa_obj = lv_obj_get_style_opa(obj, part);
    if (opa_obj <= LV_OPA_MIN)
        return LV_OPA_TRANSP;
    uint32_t opa_final = LV_OPA_COVER;
    // Values at or above LV_OPA_MAX leave the product unchanged. Lower ones multiply it with >> 8
    // standing in for / 255: 128 then 128 gives 127, then 63.
    if (opa_obj < LV_OPA_MAX)
        opa_final = (opa_final * opa_obj) >> 8;
    // A non-main part is followed by the same object's MAIN part, then the ancestors; the MAIN
    // part goes straight to the parent. Any opacity at or below LV_OPA_MIN makes the result fully
    // transparent.
    if (part != LV_PART_MAIN)
        part = LV_PART_MAIN;
    else
        obj = obj->parent;
    while (obj) {
        opa_obj = lv_obj_get_style_opa(obj, part);
        if (opa_obj <= LV_OPA_MIN)
            return LV_OPA_TRANSP;
        if (opa_obj < LV_OPA_MAX)
            opa_final = (opa_final * opa_obj) >> 8;
        obj = obj->parent;
    }
    // The product snaps to transparent or cover at the ends of the range.
    if (opa_final <= LV_OPA_MIN)
        return LV_OPA_TRANSP;
    if (opa_final >= LV_OPA_MAX)
        return LV_OPA_COVER;
    return (lv_opa_t)opa_final;
}

static void fade_anim_cb(void *obj, int32_t v) {
    // Each animation step writes a local opa for selector 0, so the last value stays on the object
    // after the fade.
    lv_obj_set_style_opa((lv_obj_t *)obj, (lv_opa_t)v, 0);
}

void lv_obj_fade_in(lv_obj_t *obj, uint32_t time, uint32_t delay) {
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, obj);
    lv_anim_set_values(&a, 0, LV_OPA_COVER);
    lv_anim_set_exec_cb(&a, fade_anim_cb);
    lv_anim_set_time(&a, time);
    lv_anim_set_delay(&a, delay);
    lv_anim_start(&a);
}

void lv_obj_fade_out(lv_obj_t *obj, uint32_t time, uint32_t delay) {
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, obj);
    // Fade-out starts from the current opa, so a partly faded object does not jump back to opaque.
    lv_anim_set_values(&a, lv_obj_get_style_opa(obj, 0), LV_OPA_TRANSP);
    lv_anim_set_exec_cb(&a, fade_anim_cb);
    lv_anim_set_time(&a, time);
    lv_anim_set_delay(&a, delay);
    lv_anim_start(&a);
}

// Each helper stores the value into the union member named by a property's kind (numeric, pointer
// or color).
#define OBJ_SET_num(v, value) (v).num = (int32_t)(value)
#define OBJ_SET_ptr(v, value) (v).ptr = (const void *)(value)
#define OBJ_SET_color(v, value) (v).color = (value)
#define OBJ_STYLE_SETTER(UP, low, id, T, kind, flags)                                   \
    void lv_obj_set_style_##low(lv_obj_t *obj, T value, lv_style_selector_t selector) { \
        lv_style_value_t v;                                                             \
        v.ptr = nullptr;                                                                \
        OBJ_SET_##kind(v, value);                                                       \
        lv_obj_set_local_style_prop(obj, (lv_style_prop_t)LV_STYLE_##UP, v, selector);  \
    }
// Defines one lv_obj_set_style_<name> setter per built-in property. Each clears the value, fills
// its member and stores it as a local property for the selector.
LV_STYLE_BUILTIN_PROPS(OBJ_STYLE_SETTER)
#undef OBJ_STYLE_SETTER

}  // extern "C"
