// Style objects: property lists, property flags and defaults.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "priv/obj.h"

namespace {

// Flags of the properties registered at run time (flex), indexed from the first custom id.
// Never destroyed: the UI thread may still run while the process exits.
std::vector<uint8_t> &custom_prop_flags = *new std::vector<uint8_t>;

// One case per built-in property, generated from LV_STYLE_BUILTIN_PROPS. Unknown ids get no flags.
uint8_t builtin_flags(lv_style_prop_t prop) {
    switch (prop) {
#define FLAG_CASE(UP, low, id, T, kind, flags) \
    case LV_STYLE_##UP:                        \
        return (uint8_t)(flags);
        LV_STYLE_BUILTIN_PROPS(FLAG_CASE)
#undef FLAG_CASE
        default:
            return 0;
    }
}

}  // namespace

void lv_style_deinit(void) {
    // After clearing, new registrations are numbered again from the first custom id.
    custom_prop_flags.clear();
}

extern "C" {

void lv_style_init(lv_style_t *style) {
    std::memset(style, 0, sizeof(*style));
}

void lv_style_reset(lv_style_t *style) {
    // A const style's arrays are neither freed nor cleared. Any other style ends up as if freshly
    // initialised by lv_style_init.
    if (style->is_const)
        return;
    std::free(style->props);
    std::free(style->values);
    std::memset(style, 0, sizeof(*style));
}

// Every call appends a new entry, even with the same flag. The first registered id equals
// _LV_STYLE_NUM_BUILT_IN_PROPS, the next one is one more, and so on.
lv_style_prop_t lv_style_register_prop(uint8_t flag) {
    custom_prop_flags.push_back(flag);
    return (lv_style_prop_t)(_LV_STYLE_NUM_BUILT_IN_PROPS + custom_prop_flags.size() - 1);
}

lv_style_prop_t lv_style_get_num_custom_props(void) {
    return (lv_style_prop_t)custom_prop_flags.size();
}

uint8_t _lv_style_prop_lookup_flags(lv_style_prop_t prop) {
    // ANY stands for every flag, and INV for none.
    if (prop == LV_STYLE_PROP_ANY)
        return LV_STYLE_PROP_ALL;
    if (prop == LV_STYLE_PROP_INV)
        return 0;
    if (prop < _LV_STYLE_NUM_BUILT_IN_PROPS)
        return builtin_flags(prop);
    size_t idx = prop - _LV_STYLE_NUM_BUILT_IN_PROPS;
    // A custom id that was never registered reports no flags.
    return idx < custom_prop_flags.size() ? custom_prop_flags[idx] : 0;
}

bool lv_style_remove_prop(lv_style_t *style, lv_style_prop_t prop) {
    if (style->is_const)
        return false;
    for (uint16_t i = 0; i < style->prop_cnt; i++) {
        if (style->props[i] != prop)
            continue;
        // props and values are parallel arrays, so both shift by the same count to keep entry i
        // paired. For example, removing index 0 of 3 moves 2 entries.
        std::memmove(&style->props[i], &style->props[i + 1],
                     (style->prop_cnt - i - 1) * sizeof(lv_style_prop_t));
        std::memmove(&style->values[i], &style->values[i + 1],
                     (style->prop_cnt - i - 1) * sizeof(lv_style_value_t));
        style->prop_cnt--;
        // An emptied style returns to null arrays with a count of 0, the same state lv_style_init
        // leaves.
        if (style->prop_cnt == 0) {
            std::free(style->props);
            std::free(style->values);
            style->props = nullptr;
            style->values = nullptr;
        }
        return true;
    }
    return false;
}

void lv_style_set_prop(lv_style_t *style, lv_style_prop_t prop, lv_style_value_t value) {
    if (style->is_const)
        return;
    // An existing entry is overwritten in place, so each property appears at most once in a style.
    for (uint16_t i = 0; i < style->prop_cnt; i++) {
        if (style->props[i] == prop) {
            style->values[i] = value;
            return;
        }
    }
    uint16_t n = (uint16_t)(style->prop_cnt + 1);
    // The arrays grow by one slot for each new property, keeping the insertion order.
    style->props = (lv_style_prop_t *)std::realloc(style->props, n * sizeof(lv_style_prop_t));
    style->values = (lv_style_value_t *)std::realloc(style->values, n * sizeof(lv_style_value_t));
    style->props[n - 1] = prop;
    style->values[n - 1] = value;
    style->prop_cnt = n;
}

lv_style_res_t lv_style_get_prop(const lv_style_t *style, lv_style_prop_t prop,
                                 lv_style_value_t *value) {
    // A linear search. On a miss, *value is left untouched.
    for (uint16_t i = 0; i < style->prop_cnt; i++) {
        if (style->props[i] == prop) {
            *value = style->values[i];
            return LV_STYLE_RES_FOUND;
        }
    }
    return LV_STYLE_RES_NOT_FOUND;
}

bool lv_style_is_empty(const lv_style_t *style) {
    return style->prop_cnt == 0;
}

lv_style_value_t lv_style_prop_get_default(lv_style_prop_t prop) {
    lv_style_value_t v;
    // Properties not listed below return this value, with ptr null.
    v.ptr = nullptr;
    switch (prop) {
        case LV_STYLE_TRANSFORM_ZOOM:
            v.num = LV_IMG_ZOOM_NONE;
            break;
        case LV_STYLE_BG_COLOR:
            v.color = lv_color_white();
            break;
        case LV_STYLE_BG_GRAD_COLOR:
        case LV_STYLE_BORDER_COLOR:
        case LV_STYLE_SHADOW_COLOR:
        case LV_STYLE_OUTLINE_COLOR:
        case LV_STYLE_ARC_COLOR:
        case LV_STYLE_LINE_COLOR:
        case LV_STYLE_TEXT_COLOR:
        case LV_STYLE_IMG_RECOLOR:
            v.color = lv_color_black();
            break;
        case LV_STYLE_OPA:
        case LV_STYLE_OPA_LAYERED:
        case LV_STYLE_BORDER_OPA:
        case LV_STYLE_TEXT_OPA:
        case LV_STYLE_IMG_OPA:
        case LV_STYLE_BG_IMG_OPA:
        case LV_STYLE_OUTLINE_OPA:
        case LV_STYLE_SHADOW_OPA:
        case LV_STYLE_LINE_OPA:
        case LV_STYLE_ARC_OPA:
            v.num = LV_OPA_COVER;
            break;
        case LV_STYLE_BG_GRAD_STOP:
            v.num = 255;
            break;
        case LV_STYLE_BORDER_SIDE:
            v.num = LV_BORDER_SIDE_FULL;
            break;
        case LV_STYLE_TEXT_FONT:
            v.ptr = LV_FONT_DEFAULT;
            break;
        case LV_STYLE_MAX_WIDTH:
        case LV_STYLE_MAX_HEIGHT:
            v.num = LV_COORD_MAX;
            break;
        default:
            break;
    }
    return v;
}

void lv_style_transition_dsc_init(lv_style_transition_dsc_t *tr, const lv_style_prop_t props[],
                                  int32_t (*path_cb)(const struct _lv_anim_t *), uint32_t time,
                                  uint32_t delay, void *user_data) {
    // Fields that are not passed in start at zero.
    std::memset(tr, 0, sizeof(*tr));
    tr->props = props;
    tr->path_xcb = path_cb;
    tr->time = time;
    tr->delay = delay;
    tr->user_data = user_data;
}

#define STYLE_SET_num(v, value) (v).num = (int32_t)(value)
#define STYLE_SET_ptr(v, value) (v).ptr = (const void *)(value)
#define STYLE_SET_color(v, value) (v).color = (value)
// ptr is cleared first so the union starts from a known state before one member is written. The
// kind token picks which member the STYLE_SET_ macro writes.
#define STYLE_SETTER(UP, low, id, T, kind, flags)                    \
    void lv_style_set_##low(lv_style_t *style, T value) {            \
        lv_style_value_t v;                                          \
        v.ptr = nullptr;                                             \
        STYLE_SET_##kind(v, value);                                  \
        lv_style_set_prop(style, (lv_style_prop_t)LV_STYLE_##UP, v); \
    }
// Expands to one lv_style_set_ function per built-in property, each storing the value through
// lv_style_set_prop.
LV_STYLE_BUILTIN_PROPS(STYLE_SETTER)
#undef STYLE_SETTER

}  // extern "C"
