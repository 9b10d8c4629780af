/* Style properties, values and style objects. */
#ifndef LV_STYLE_H
#define LV_STYLE_H

#include "lv_color.h"
#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_font_t;
struct _lv_color_filter_dsc_t;
struct _lv_anim_t;
struct _lv_style_transition_dsc_t;

/* 0x7FFF is 32767, the largest lv_coord_t value, far above LV_COORD_MAX (8191), the largest plain
   pixel coordinate. */
#define LV_RADIUS_CIRCLE 0x7FFF
#define LV_IMG_ZOOM_NONE 256

/* Blend modes are numbered 0 to 4 in order and are stored in the one-byte lv_blend_mode_t rather
   than in an enum type. */
enum {
    LV_BLEND_MODE_NORMAL,
    LV_BLEND_MODE_ADDITIVE,
    LV_BLEND_MODE_SUBTRACTIVE,
    LV_BLEND_MODE_MULTIPLY,
    LV_BLEND_MODE_REPLACE,
};
typedef uint8_t lv_blend_mode_t;

/* Decorations are bit flags and can be ORed: 0x03 asks for both underline and strikethrough. */
enum {
    LV_TEXT_DECOR_NONE = 0x00,
    LV_TEXT_DECOR_UNDERLINE = 0x01,
    LV_TEXT_DECOR_STRIKETHROUGH = 0x02,
};
typedef uint8_t lv_text_decor_t;

/* Side bits can be ORed. LV_BORDER_SIDE_FULL (0x0F) covers the four outer sides, and
   LV_BORDER_SIDE_INTERNAL (0x10) lies outside that mask, so FULL does not include it. */
enum {
    LV_BORDER_SIDE_NONE = 0x00,
    LV_BORDER_SIDE_BOTTOM = 0x01,
    LV_BORDER_SIDE_TOP = 0x02,
    LV_BORDER_SIDE_LEFT = 0x04,
    LV_BORDER_SIDE_RIGHT = 0x08,
    LV_BORDER_SIDE_FULL = 0x0F,
    LV_BORDER_SIDE_INTERNAL = 0x10,
};
typedef uint8_t lv_border_side_t;

enum {
    LV_GRAD_DIR_NONE,
    LV_GRAD_DIR_VER,
    LV_GRAD_DIR_HOR,
};
typedef uint8_t lv_grad_dir_t;

enum {
    LV_DITHER_NONE,
    LV_DITHER_ORDERED,
    LV_DITHER_ERR_DIFF,
};
typedef uint8_t lv_dither_mode_t;

/* AUTO is 0; lv_obj_calculate_style_text_align resolves it to LEFT. */
enum {
    LV_TEXT_ALIGN_AUTO,
    LV_TEXT_ALIGN_LEFT,
    LV_TEXT_ALIGN_CENTER,
    LV_TEXT_ALIGN_RIGHT,
};
typedef uint8_t lv_text_align_t;

/* LTR, RTL and AUTO take the values 0 to 2, while NEUTRAL (0x20) and WEAK (0x21) sit in a separate
   range with bit 5 set. */
enum {
    LV_BASE_DIR_LTR = 0x00,
    LV_BASE_DIR_RTL = 0x01,
    LV_BASE_DIR_AUTO = 0x02,
    LV_BASE_DIR_NEUTRAL = 0x20,
    LV_BASE_DIR_WEAK = 0x21,
};
typedef uint8_t lv_base_dir_t;

/* Holds one property value. Which member is meaningful follows the kind column of the property
   table (num, ptr or color), and reading another member reinterprets the same bytes. */
typedef union {
    int32_t num;
    const void *ptr;
    lv_color_t color;
} lv_style_value_t;

/* Property flags: how a change of the property must be refreshed. */
#define LV_STYLE_PROP_INHERIT (1 << 0)
#define LV_STYLE_PROP_EXT_DRAW (1 << 1)
#define LV_STYLE_PROP_LAYOUT_REFR (1 << 2)
#define LV_STYLE_PROP_PARENT_LAYOUT_REFR (1 << 3)
#define LV_STYLE_PROP_LAYER_REFR (1 << 4)
/* LV_STYLE_PROP_ALL is 0x1F, flag bits 0 to 4 together. */
#define LV_STYLE_PROP_ALL (0x1F)
#define LV_STYLE_PROP_FLAG_NONE 0

/* The built-in properties: LV_PROP_(NAME, name, id, C type, value kind, flags).
 * The value kind names the lv_style_value_t member (num, ptr, color). */
#define _LV_STYLE_INH LV_STYLE_PROP_INHERIT
/* Short aliases for the flags, used to keep the table rows narrow. */
#define _LV_STYLE_EXT LV_STYLE_PROP_EXT_DRAW
#define _LV_STYLE_LAY LV_STYLE_PROP_LAYOUT_REFR
/* PLAY sets both the layout-refresh bit and the parent-layout-refresh bit, giving 0x0C. */
#define _LV_STYLE_PLAY (LV_STYLE_PROP_LAYOUT_REFR | LV_STYLE_PROP_PARENT_LAYOUT_REFR)
#define _LV_STYLE_LYR LV_STYLE_PROP_LAYER_REFR
/* Each row gives the property's upper-case name, lower-case name, numeric id, C type, union member
   and flags. The same table is expanded into the _lv_style_id_t enum, the lv_style_set_ setters
   here, and the lv_obj_set_style_ and lv_obj_get_style_ functions in lv_obj_style.h, so one added
   row yields all of them. Ids are not contiguous: 22-31, 45-47, 57-63, 79, 94-95 and 107-110 are
   unused. */
#define LV_STYLE_BUILTIN_PROPS(LV_PROP_)                                                           \
    LV_PROP_(WIDTH, width, 1, lv_coord_t, num, _LV_STYLE_LAY)                                      \
    LV_PROP_(MIN_WIDTH, min_width, 2, lv_coord_t, num, _LV_STYLE_LAY)                              \
    LV_PROP_(MAX_WIDTH, max_width, 3, lv_coord_t, num, _LV_STYLE_LAY)                              \
    LV_PROP_(HEIGHT, height, 4, lv_coord_t, num, _LV_STYLE_LAY)                                    \
    LV_PROP_(MIN_HEIGHT, min_height, 5, lv_coord_t, num, _LV_STYLE_LAY)                            \
    LV_PROP_(MAX_HEIGHT, max_height, 6, lv_coord_t, num, _LV_STYLE_LAY)                            \
    LV_PROP_(X, x, 7, lv_coord_t, num, _LV_STYLE_LAY)                                              \
    LV_PROP_(Y, y, 8, lv_coord_t, num, _LV_STYLE_LAY)                                              \
    LV_PROP_(ALIGN, align, 9, lv_align_t, num, _LV_STYLE_LAY)                                      \
    LV_PROP_(TRANSFORM_WIDTH, transform_width, 10, lv_coord_t, num, _LV_STYLE_EXT)                 \
    LV_PROP_(TRANSFORM_HEIGHT, transform_height, 11, lv_coord_t, num, _LV_STYLE_EXT)               \
    LV_PROP_(TRANSLATE_X, translate_x, 12, lv_coord_t, num, _LV_STYLE_PLAY)                        \
    LV_PROP_(TRANSLATE_Y, translate_y, 13, lv_coord_t, num, _LV_STYLE_PLAY)                        \
    LV_PROP_(TRANSFORM_ZOOM, transform_zoom, 14, lv_coord_t, num, _LV_STYLE_EXT | _LV_STYLE_LYR)   \
    LV_PROP_(TRANSFORM_ANGLE, transform_angle, 15, lv_coord_t, num, _LV_STYLE_EXT | _LV_STYLE_LYR) \
    LV_PROP_(PAD_TOP, pad_top, 16, lv_coord_t, num, _LV_STYLE_LAY | _LV_STYLE_EXT)                 \
    LV_PROP_(PAD_BOTTOM, pad_bottom, 17, lv_coord_t, num, _LV_STYLE_LAY | _LV_STYLE_EXT)           \
    LV_PROP_(PAD_LEFT, pad_left, 18, lv_coord_t, num, _LV_STYLE_LAY | _LV_STYLE_EXT)               \
    LV_PROP_(PAD_RIGHT, pad_right, 19, lv_coord_t, num, _LV_STYLE_LAY | _LV_STYLE_EXT)             \
    LV_PROP_(PAD_ROW, pad_row, 20, lv_coord_t, num, _LV_STYLE_LAY | _LV_STYLE_EXT)                 \
    LV_PROP_(PAD_COLUMN, pad_column, 21, lv_coord_t, num, _LV_STYLE_LAY | _LV_STYLE_EXT)           \
    LV_PROP_(BG_COLOR, bg_color, 32, lv_color_t, color, 0)                                         \
    LV_PROP_(BG_OPA, bg_opa, 33, lv_opa_t, num, 0)                                                 \
    LV_PROP_(BG_GRAD_COLOR, bg_grad_color, 34, lv_color_t, color, 0)                               \
    LV_PROP_(BG_GRAD_DIR, bg_grad_dir, 35, lv_grad_dir_t, num, 0)                                  \
    LV_PROP_(BG_MAIN_STOP, bg_main_stop, 36, lv_coord_t, num, 0)                                   \
    LV_PROP_(BG_GRAD_STOP, bg_grad_stop, 37, lv_coord_t, num, 0)                                   \
    LV_PROP_(BG_GRAD, bg_grad, 38, const void *, ptr, 0)                                           \
    LV_PROP_(BG_DITHER_MODE, bg_dither_mode, 39, lv_dither_mode_t, num, 0)                         \
    LV_PROP_(BG_IMG_SRC, bg_img_src, 40, const void *, ptr, _LV_STYLE_EXT)                         \
    LV_PROP_(BG_IMG_OPA, bg_img_opa, 41, lv_opa_t, num, 0)                                         \
    LV_PROP_(BG_IMG_RECOLOR, bg_img_recolor, 42, lv_color_t, color, 0)                             \
    LV_PROP_(BG_IMG_RECOLOR_OPA, bg_img_recolor_opa, 43, lv_opa_t, num, 0)                         \
    LV_PROP_(BG_IMG_TILED, bg_img_tiled, 44, bool, num, 0)                                         \
    LV_PROP_(BORDER_COLOR, border_color, 48, lv_color_t, color, 0)                                 \
    LV_PROP_(BORDER_OPA, border_opa, 49, lv_opa_t, num, 0)                                         \
    LV_PROP_(BORDER_WIDTH, border_width, 50, lv_coord_t, num, _LV_STYLE_LAY)                       \
    LV_PROP_(BORDER_SIDE, border_side, 51, lv_border_side_t, num, 0)                               \
    LV_PROP_(BORDER_POST, border_post, 52, bool, num, 0)                                           \
    LV_PROP_(OUTLINE_WIDTH, outline_width, 53, lv_coord_t, num, _LV_STYLE_EXT)                     \
    LV_PROP_(OUTLINE_COLOR, outline_color, 54, lv_color_t, color, 0)                               \
    LV_PROP_(OUTLINE_OPA, outline_opa, 55, lv_opa_t, num, _LV_STYLE_EXT)                           \
    LV_PROP_(OUTLINE_PAD, outline_pad, 56, lv_coord_t, num, _LV_STYLE_EXT)                         \
    LV_PROP_(SHADOW_WIDTH, shadow_width, 64, lv_coord_t, num, _LV_STYLE_EXT)                       \
    LV_PROP_(SHADOW_OFS_X, shadow_ofs_x, 65, lv_coord_t, num, _LV_STYLE_EXT)                       \
    LV_PROP_(SHADOW_OFS_Y, shadow_ofs_y, 66, lv_coord_t, num, _LV_STYLE_EXT)                       \
    LV_PROP_(SHADOW_SPREAD, shadow_spread, 67, lv_coord_t, num, _LV_STYLE_EXT)                     \
    LV_PROP_(SHADOW_COLOR, shadow_color, 68, lv_color_t, color, 0)                                 \
    LV_PROP_(SHADOW_OPA, shadow_opa, 69, lv_opa_t, num, _LV_STYLE_EXT)                             \
    LV_PROP_(IMG_OPA, img_opa, 70, lv_opa_t, num, 0)                                               \
    LV_PROP_(IMG_RECOLOR, img_recolor, 71, lv_color_t, color, 0)                                   \
    LV_PROP_(IMG_RECOLOR_OPA, img_recolor_opa, 72, lv_opa_t, num, 0)                               \
    LV_PROP_(LINE_WIDTH, line_width, 73, lv_coord_t, num, _LV_STYLE_EXT)                           \
    LV_PROP_(LINE_DASH_WIDTH, line_dash_width, 74, lv_coord_t, num, 0)                             \
    LV_PROP_(LINE_DASH_GAP, line_dash_gap, 75, lv_coord_t, num, 0)                                 \
    LV_PROP_(LINE_ROUNDED, line_rounded, 76, bool, num, 0)                                         \
    LV_PROP_(LINE_COLOR, line_color, 77, lv_color_t, color, 0)                                     \
    LV_PROP_(LINE_OPA, line_opa, 78, lv_opa_t, num, 0)                                             \
    LV_PROP_(ARC_WIDTH, arc_width, 80, lv_coord_t, num, _LV_STYLE_EXT)                             \
    LV_PROP_(ARC_ROUNDED, arc_rounded, 81, bool, num, 0)                                           \
    LV_PROP_(ARC_COLOR, arc_color, 82, lv_color_t, color, 0)                                       \
    LV_PROP_(ARC_OPA, arc_opa, 83, lv_opa_t, num, 0)                                               \
    LV_PROP_(ARC_IMG_SRC, arc_img_src, 84, const void *, ptr, 0)                                   \
    LV_PROP_(TEXT_COLOR, text_color, 85, lv_color_t, color, _LV_STYLE_INH)                         \
    LV_PROP_(TEXT_OPA, text_opa, 86, lv_opa_t, num, _LV_STYLE_INH)                                 \
    LV_PROP_(TEXT_FONT, text_font, 87, const struct _lv_font_t *, ptr,                             \
             _LV_STYLE_INH | _LV_STYLE_LAY)                                                        \
    LV_PROP_(TEXT_LETTER_SPACE, text_letter_space, 88, lv_coord_t, num,                            \
             _LV_STYLE_INH | _LV_STYLE_LAY)                                                        \
    LV_PROP_(TEXT_LINE_SPACE, text_line_space, 89, lv_coord_t, num, _LV_STYLE_INH | _LV_STYLE_LAY) \
    LV_PROP_(TEXT_DECOR, text_decor, 90, lv_text_decor_t, num, _LV_STYLE_INH)                      \
    LV_PROP_(TEXT_ALIGN, text_align, 91, lv_text_align_t, num, _LV_STYLE_INH | _LV_STYLE_LAY)      \
    LV_PROP_(RADIUS, radius, 92, lv_coord_t, num, 0)                                               \
    LV_PROP_(CLIP_CORNER, clip_corner, 93, bool, num, 0)                                           \
    LV_PROP_(OPA, opa, 96, lv_opa_t, num, _LV_STYLE_LYR)                                           \
    LV_PROP_(OPA_LAYERED, opa_layered, 97, lv_opa_t, num, _LV_STYLE_LYR)                           \
    LV_PROP_(COLOR_FILTER_DSC, color_filter_dsc, 98, const struct _lv_color_filter_dsc_t *, ptr,   \
             _LV_STYLE_INH)                                                                        \
    LV_PROP_(COLOR_FILTER_OPA, color_filter_opa, 99, lv_opa_t, num, _LV_STYLE_INH)                 \
    LV_PROP_(ANIM, anim, 100, const struct _lv_anim_t *, ptr, 0)                                   \
    LV_PROP_(ANIM_TIME, anim_time, 101, uint32_t, num, 0)                                          \
    LV_PROP_(ANIM_SPEED, anim_speed, 102, uint32_t, num, 0)                                        \
    LV_PROP_(TRANSITION, transition, 103, const struct _lv_style_transition_dsc_t *, ptr, 0)       \
    LV_PROP_(BLEND_MODE, blend_mode, 104, lv_blend_mode_t, num, _LV_STYLE_LYR)                     \
    LV_PROP_(LAYOUT, layout, 105, uint16_t, num, _LV_STYLE_LAY)                                    \
    LV_PROP_(BASE_DIR, base_dir, 106, lv_base_dir_t, num, _LV_STYLE_INH | _LV_STYLE_LAY)           \
    LV_PROP_(TRANSFORM_PIVOT_X, transform_pivot_x, 111, lv_coord_t, num, 0)                        \
    LV_PROP_(TRANSFORM_PIVOT_Y, transform_pivot_y, 112, lv_coord_t, num, 0)

/* Id 0 is reserved as the invalid property, so no table row may use it. */
typedef enum {
    LV_STYLE_PROP_INV = 0,
/* Each table row becomes one enumerator, such as LV_STYLE_WIDTH = 1. The helper macro is undefined
   right afterwards so it cannot clash with the other expansions of the table. */
#define _LV_STYLE_ENUM(UP, low, id, T, kind, flags) LV_STYLE_##UP = id,
    LV_STYLE_BUILTIN_PROPS(_LV_STYLE_ENUM)
#undef _LV_STYLE_ENUM
        _LV_STYLE_LAST_BUILT_IN_PROP = 112,
    /* _LV_STYLE_LAST_BUILT_IN_PROP is written by hand as 112 rather than derived from the table.
       It equals the largest id, TRANSFORM_PIVOT_Y, and a row with a higher id needs it raised. The
       count is 113 because it covers every id from 0 to 112, gaps included, so an array indexed by
       id needs 113 entries. */
    _LV_STYLE_NUM_BUILT_IN_PROPS = _LV_STYLE_LAST_BUILT_IN_PROP + 1,
    /* ANY and CONST share 0xFFFF, the largest lv_style_prop_t value, so they cannot be told apart
       by value. */
    LV_STYLE_PROP_ANY = 0xFFFF,
    _LV_STYLE_PROP_CONST = 0xFFFF,
} _lv_style_id_t;

/* Ids are stored as uint16_t rather than as the enum, so ids outside the enum, such as those
   returned by lv_style_register_prop, fit in the same type. */
typedef uint16_t lv_style_prop_t;

/* NOT_FOUND is 0, so a result tests false only when nothing was found. INHERIT is a third outcome,
   distinct from FOUND. */
typedef enum {
    LV_STYLE_RES_NOT_FOUND,
    LV_STYLE_RES_FOUND,
    LV_STYLE_RES_INHERIT,
} lv_style_res_t;

/* props points to a list of property ids. path_xcb takes the running animation and returns an
   int32_t, and time and delay are unsigned 32-bit values. */
typedef struct _lv_style_transition_dsc_t {
    const lv_style_prop_t *props;
    void *user_data;
    int32_t (*path_xcb)(const struct _lv_anim_t *);
    uint32_t time;
    uint32_t delay;
} lv_style_transition_dsc_t;

/* A style: a small list of property/value pairs, owned by the style. */
typedef struct {
    lv_style_prop_t *props;
    lv_style_value_t *values;
    /* A uint16_t count, so one style can count at most 65535 entries. */
    uint16_t prop_cnt;
    uint16_t is_const;
} lv_style_t;

/* Keeps one id and its value in a single struct, unlike lv_style_t, which keeps ids and values in
   two separate arrays. */
typedef struct {
    lv_style_prop_t prop;
    lv_style_value_t value;
} lv_style_const_prop_t;

void lv_style_init(lv_style_t *style);
void lv_style_reset(lv_style_t *style);
/* Takes a byte of the same LV_STYLE_PROP_* flag bits that the table rows carry and returns an id
   of type lv_style_prop_t. */
lv_style_prop_t lv_style_register_prop(uint8_t flag);
lv_style_prop_t lv_style_get_num_custom_props(void);
bool lv_style_remove_prop(lv_style_t *style, lv_style_prop_t prop);
void lv_style_set_prop(lv_style_t *style, lv_style_prop_t prop, lv_style_value_t value);
lv_style_res_t lv_style_get_prop(const lv_style_t *style, lv_style_prop_t prop,
                                 lv_style_value_t *value);
/* Forwards to lv_style_get_prop without a lookup of its own, so its results are identical to that
   function's. */
static inline lv_style_res_t lv_style_get_prop_inlined(const lv_style_t *style,
                                                       lv_style_prop_t prop,
                                                       lv_style_value_t *value) {
    return lv_style_get_prop(style, prop, value);
}
lv_style_value_t lv_style_prop_get_default(lv_style_prop_t prop);
bool lv_style_is_empty(const lv_style_t *style);
uint8_t _lv_style_prop_lookup_flags(lv_style_prop_t prop);
/* With several bits in flag, this tests whether any of them is set, not all of them. The masked
   uint8_t converts to bool, so a masked value of 0x04 gives true. */
static inline bool lv_style_prop_has_flag(lv_style_prop_t prop, uint8_t flag) {
    return _lv_style_prop_lookup_flags(prop) & flag;
}
void lv_style_transition_dsc_init(lv_style_transition_dsc_t *tr, const lv_style_prop_t props[],
                                  int32_t (*path_cb)(const struct _lv_anim_t *), uint32_t time,
                                  uint32_t delay, void *user_data);

#define _LV_STYLE_SETTER_DECL(UP, low, id, T, kind, flags) \
    void lv_style_set_##low(lv_style_t *style, T value);
/* Expands to one setter per table row, such as lv_style_set_text_font taking a const struct
   _lv_font_t pointer. */
LV_STYLE_BUILTIN_PROPS(_LV_STYLE_SETTER_DECL)
#undef _LV_STYLE_SETTER_DECL

static inline void lv_style_set_size(lv_style_t *style, lv_coord_t value) {
    /* Sets width, then height, to the same value through their own setters. */
    lv_style_set_width(style, value);
    lv_style_set_height(style, value);
}
static inline void lv_style_set_pad_all(lv_style_t *style, lv_coord_t value) {
    /* Sets left, right, top and bottom in that order; the row and column gaps are left alone. */
    lv_style_set_pad_left(style, value);
    lv_style_set_pad_right(style, value);
    lv_style_set_pad_top(style, value);
    lv_style_set_pad_bottom(style, value);
}
static inline void lv_style_set_pad_hor(lv_style_t *style, lv_coord_t value) {
    lv_style_set_pad_left(style, value);
    lv_style_set_pad_right(style, value);
}
static inline void lv_style_set_pad_ver(lv_style_t *style, lv_coord_t value) {
    lv_style_set_pad_top(style, value);
    lv_style_set_pad_bottom(style, value);
}
/* Sets only the row and column gaps, not the outer padding. */
static inline void lv_style_set_pad_gap(lv_style_t *style, lv_coord_t value) {
    lv_style_set_pad_row(style, value);
    lv_style_set_pad_column(style, value);
}

#ifdef __cplusplus
}
#endif

#endif /* LV_STYLE_H */
