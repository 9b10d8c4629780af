/* The flex layout. Its style properties are registered at lv_init, so they are
 * variables, not constants. */
#ifndef LV_FLEX_H
#define LV_FLEX_H

#include "lv_obj.h"
#include "lv_obj_style.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Flow bits are combined by OR into lv_flex_flow_t. Bit 0 selects column, bit 2 selects wrap and
   bit 3 selects reverse, so LV_FLEX_FLOW_COLUMN_WRAP is 1 | 4 = 5 and
   LV_FLEX_FLOW_ROW_WRAP_REVERSE is 0 | 4 | 8 = 12. */
#define _LV_FLEX_COLUMN (1 << 0)
#define _LV_FLEX_WRAP (1 << 2)
#define _LV_FLEX_REVERSE (1 << 3)

/* One enumeration serves all three placement properties, so the same value can be given as
   main_place, cross_place or track_cross_place. */
typedef enum {
    LV_FLEX_ALIGN_START,
    LV_FLEX_ALIGN_END,
    LV_FLEX_ALIGN_CENTER,
    LV_FLEX_ALIGN_SPACE_EVENLY,
    LV_FLEX_ALIGN_SPACE_AROUND,
    LV_FLEX_ALIGN_SPACE_BETWEEN,
} lv_flex_align_t;

/* Each flow is a plain OR of the bit macros above, so a flow can be tested bit by bit. For
   example, (flow & _LV_FLEX_WRAP) is non-zero for ROW_WRAP, COLUMN_WRAP and both WRAP_REVERSE
   values. */
typedef enum {
    LV_FLEX_FLOW_ROW = 0x00,
    LV_FLEX_FLOW_COLUMN = _LV_FLEX_COLUMN,
    LV_FLEX_FLOW_ROW_WRAP = LV_FLEX_FLOW_ROW | _LV_FLEX_WRAP,
    LV_FLEX_FLOW_ROW_REVERSE = LV_FLEX_FLOW_ROW | _LV_FLEX_REVERSE,
    LV_FLEX_FLOW_ROW_WRAP_REVERSE = LV_FLEX_FLOW_ROW | _LV_FLEX_WRAP | _LV_FLEX_REVERSE,
    LV_FLEX_FLOW_COLUMN_WRAP = LV_FLEX_FLOW_COLUMN | _LV_FLEX_WRAP,
    LV_FLEX_FLOW_COLUMN_REVERSE = LV_FLEX_FLOW_COLUMN | _LV_FLEX_REVERSE,
    LV_FLEX_FLOW_COLUMN_WRAP_REVERSE = LV_FLEX_FLOW_COLUMN | _LV_FLEX_WRAP | _LV_FLEX_REVERSE,
} lv_flex_flow_t;

/* The layout id and the five property ids only hold real values once registration has run. Any
   code that reads them, including the inline getters below, must therefore run after lv_init. */
extern uint16_t LV_LAYOUT_FLEX;
extern lv_style_prop_t LV_STYLE_FLEX_FLOW;
extern lv_style_prop_t LV_STYLE_FLEX_MAIN_PLACE;
extern lv_style_prop_t LV_STYLE_FLEX_CROSS_PLACE;
extern lv_style_prop_t LV_STYLE_FLEX_TRACK_PLACE;
extern lv_style_prop_t LV_STYLE_FLEX_GROW;

void lv_flex_init(void);
void lv_obj_set_flex_flow(lv_obj_t *obj, lv_flex_flow_t flow);
/* Sets three placements in one call: main_place, cross_place and track_cross_place, each an
   lv_flex_align_t. */
void lv_obj_set_flex_align(lv_obj_t *obj, lv_flex_align_t main_place, lv_flex_align_t cross_place,
                           lv_flex_align_t track_cross_place);
void lv_obj_set_flex_grow(lv_obj_t *obj, uint8_t grow);

void lv_style_set_flex_flow(lv_style_t *style, lv_flex_flow_t value);
void lv_style_set_flex_main_place(lv_style_t *style, lv_flex_align_t value);
void lv_style_set_flex_cross_place(lv_style_t *style, lv_flex_align_t value);
void lv_style_set_flex_track_place(lv_style_t *style, lv_flex_align_t value);
void lv_style_set_flex_grow(lv_style_t *style, uint8_t value);
void lv_obj_set_style_flex_flow(lv_obj_t *obj, lv_flex_flow_t value, lv_style_selector_t selector);
void lv_obj_set_style_flex_main_place(lv_obj_t *obj, lv_flex_align_t value,
                                      lv_style_selector_t selector);
void lv_obj_set_style_flex_cross_place(lv_obj_t *obj, lv_flex_align_t value,
                                       lv_style_selector_t selector);
void lv_obj_set_style_flex_track_place(lv_obj_t *obj, lv_flex_align_t value,
                                       lv_style_selector_t selector);
void lv_obj_set_style_flex_grow(lv_obj_t *obj, uint8_t value, lv_style_selector_t selector);

/* Each getter reads the resolved property through lv_obj_get_style_prop and casts its num member
   to the property's own type. For grow, the cast to uint8_t keeps only the low 8 bits of num. */
static inline lv_flex_flow_t lv_obj_get_style_flex_flow(const lv_obj_t *obj, uint32_t part) {
    return (lv_flex_flow_t)lv_obj_get_style_prop(obj, part, LV_STYLE_FLEX_FLOW).num;
}
static inline lv_flex_align_t lv_obj_get_style_flex_main_place(const lv_obj_t *obj, uint32_t part) {
    return (lv_flex_align_t)lv_obj_get_style_prop(obj, part, LV_STYLE_FLEX_MAIN_PLACE).num;
}
static inline lv_flex_align_t lv_obj_get_style_flex_cross_place(const lv_obj_t *obj,
                                                                uint32_t part) {
    return (lv_flex_align_t)lv_obj_get_style_prop(obj, part, LV_STYLE_FLEX_CROSS_PLACE).num;
}
static inline lv_flex_align_t lv_obj_get_style_flex_track_place(const lv_obj_t *obj,
                                                                uint32_t part) {
    return (lv_flex_align_t)lv_obj_get_style_prop(obj, part, LV_STYLE_FLEX_TRACK_PLACE).num;
}
static inline uint8_t lv_obj_get_style_flex_grow(const lv_obj_t *obj, uint32_t part) {
    return (uint8_t)lv_obj_get_style_prop(obj, part, LV_STYLE_FLEX_GROW).num;
}

#ifdef __cplusplus
}
#endif

#endif /* LV_FLEX_H */
