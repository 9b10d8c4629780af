/* Styles on objects: added styles, local styles and property lookup. */
#ifndef LV_OBJ_STYLE_H
#define LV_OBJ_STYLE_H

#include "lv_obj.h"
#include "lv_style.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_font_t;

/* The four results are numbered 0 to 3 in the order listed, so LV_MAX of two results gives the one
   that comes later in the list. */
typedef enum {
    _LV_STYLE_STATE_CMP_SAME,
    _LV_STYLE_STATE_CMP_DIFF_REDRAW,
    _LV_STYLE_STATE_CMP_DIFF_DRAW_PAD,
    _LV_STYLE_STATE_CMP_DIFF_LAYOUT,
} _lv_style_state_cmp_t;

void lv_obj_add_style(struct _lv_obj_t *obj, lv_style_t *style, lv_style_selector_t selector);
void lv_obj_remove_style(struct _lv_obj_t *obj, lv_style_t *style, lv_style_selector_t selector);
/* Passes lv_obj_remove_style a NULL style and a selector that ORs the any-part and any-state
   values, instead of naming one style and one selector. */
static inline void lv_obj_remove_style_all(struct _lv_obj_t *obj) {
    lv_obj_remove_style(obj, NULL, LV_PART_ANY | LV_STATE_ANY);
}
void lv_obj_report_style_change(lv_style_t *style);
void lv_obj_refresh_style(struct _lv_obj_t *obj, lv_part_t part, lv_style_prop_t prop);
void lv_obj_enable_style_refresh(bool en);
lv_style_value_t lv_obj_get_style_prop(const struct _lv_obj_t *obj, lv_part_t part,
                                       lv_style_prop_t prop);
void lv_obj_set_local_style_prop(struct _lv_obj_t *obj, lv_style_prop_t prop,
                                 lv_style_value_t value, lv_style_selector_t selector);
lv_style_res_t lv_obj_get_local_style_prop(struct _lv_obj_t *obj, lv_style_prop_t prop,
                                           lv_style_value_t *value, lv_style_selector_t selector);
bool lv_obj_remove_local_style_prop(struct _lv_obj_t *obj, lv_style_prop_t prop,
                                    lv_style_selector_t selector);
_lv_style_state_cmp_t _lv_obj_style_state_compare(struct _lv_obj_t *obj, lv_state_t state1,
                                                  lv_state_t state2);
lv_opa_t lv_obj_get_style_opa_recursive(const struct _lv_obj_t *obj, lv_part_t part);
void lv_obj_fade_in(struct _lv_obj_t *obj, uint32_t time, uint32_t delay);
void lv_obj_fade_out(struct _lv_obj_t *obj, uint32_t time, uint32_t delay);

/* A selector packs the state into its low 16 bits and the part into bits 16 to 23. For example,
   the selector 0x020001 yields state 0x0001 here. */
static inline lv_state_t lv_obj_style_get_selector_state(lv_style_selector_t selector) {
    return (lv_state_t)(selector & 0xFFFF);
}
/* The part keeps its shifted position and is not moved down, so 0x020001 yields 0x020000. Any bits
   above bit 23 are dropped. */
static inline lv_part_t lv_obj_style_get_selector_part(lv_style_selector_t selector) {
    return selector & 0xFF0000;
}

/* Local setters and getters of every built-in property. */
#define _LV_OBJ_STYLE_SETTER_DECL(UP, low, id, T, kind, flags) \
    void lv_obj_set_style_##low(struct _lv_obj_t *obj, T value, lv_style_selector_t selector);
/* Declares one local setter per row of the built-in property table, such as lv_obj_set_style_width
   taking an lv_coord_t. The getters generated just below read through lv_obj_get_style_prop and
   pick the num, ptr or color union member named by the row's kind column. */
LV_STYLE_BUILTIN_PROPS(_LV_OBJ_STYLE_SETTER_DECL)
#undef _LV_OBJ_STYLE_SETTER_DECL

#define _LV_STYLE_GET_num(T, v) ((T)(v).num)
#define _LV_STYLE_GET_ptr(T, v) ((T)(v).ptr)
#define _LV_STYLE_GET_color(T, v) ((v).color)
#define _LV_OBJ_STYLE_GETTER(UP, low, id, T, kind, flags)                                      \
    static inline T lv_obj_get_style_##low(const struct _lv_obj_t *obj, uint32_t part) {       \
        lv_style_value_t v = lv_obj_get_style_prop(obj, part, (lv_style_prop_t)LV_STYLE_##UP); \
        return _LV_STYLE_GET_##kind(T, v);                                                     \
    }
LV_STYLE_BUILTIN_PROPS(_LV_OBJ_STYLE_GETTER)
#undef _LV_OBJ_STYLE_GETTER

static inline void lv_obj_set_style_pad_all(struct _lv_obj_t *obj, lv_coord_t value,
                                            lv_style_selector_t selector) {
    /* Sets four separate local properties with the same selector, so a later setter for one side
       changes only that side. */
    lv_obj_set_style_pad_left(obj, value, selector);
    lv_obj_set_style_pad_right(obj, value, selector);
    lv_obj_set_style_pad_top(obj, value, selector);
    lv_obj_set_style_pad_bottom(obj, value, selector);
}
static inline void lv_obj_set_style_pad_hor(struct _lv_obj_t *obj, lv_coord_t value,
                                            lv_style_selector_t selector) {
    lv_obj_set_style_pad_left(obj, value, selector);
    lv_obj_set_style_pad_right(obj, value, selector);
}
static inline void lv_obj_set_style_pad_ver(struct _lv_obj_t *obj, lv_coord_t value,
                                            lv_style_selector_t selector) {
    lv_obj_set_style_pad_top(obj, value, selector);
    lv_obj_set_style_pad_bottom(obj, value, selector);
}
/* Sets the row gap and the column gap together, leaving the outer padding alone. */
static inline void lv_obj_set_style_pad_gap(struct _lv_obj_t *obj, lv_coord_t value,
                                            lv_style_selector_t selector) {
    lv_obj_set_style_pad_row(obj, value, selector);
    lv_obj_set_style_pad_column(obj, value, selector);
}
/* Sets width and height to one value; a percentage or LV_SIZE_CONTENT value goes to both
   unchanged. */
static inline void lv_obj_set_style_size(struct _lv_obj_t *obj, lv_coord_t value,
                                         lv_style_selector_t selector) {
    lv_obj_set_style_width(obj, value, selector);
    lv_obj_set_style_height(obj, value, selector);
}
/* The txt argument is never read. The style value is returned as it is, except that
   LV_TEXT_ALIGN_AUTO becomes LV_TEXT_ALIGN_LEFT, so the result is never AUTO. */
static inline lv_text_align_t lv_obj_calculate_style_text_align(const struct _lv_obj_t *obj,
                                                                lv_part_t part, const char *txt) {
    lv_text_align_t align = lv_obj_get_style_text_align(obj, part);
    (void)txt;
    if (align == LV_TEXT_ALIGN_AUTO)
        align = LV_TEXT_ALIGN_LEFT;
    return align;
}

#ifdef __cplusplus
}
#endif

#endif /* LV_OBJ_STYLE_H */
