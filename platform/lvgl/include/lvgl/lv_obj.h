/* The base object: creation, tree, flags, states, classes, position and size. */
#ifndef LV_OBJ_H
#define LV_OBJ_H

#include "lv_event.h"
#include "lv_style.h"
#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_obj_t;
typedef struct _lv_obj_t lv_obj_t;
struct _lv_disp_t;

/* States and parts are enumerators of two unnamed enumerations, with integer typedefs for
 * the values, as in the real toolkit. In C++20 a bitwise operation between a part and a state
 * (LV_PART_MAIN | LV_STATE_PRESSED) is therefore deprecated and warned about, exactly as it is
 * against the real headers: callers convert to the integer typedefs first. */
enum {
    /* States are single bits in the low 16 bits, so they combine by OR; LV_STATE_CHECKED |
       LV_STATE_PRESSED is 0x0021. The USER states take the top four bits, and LV_STATE_ANY sets
       all 16. */
    LV_STATE_DEFAULT = 0x0000,
    LV_STATE_CHECKED = 0x0001,
    LV_STATE_FOCUSED = 0x0002,
    LV_STATE_FOCUS_KEY = 0x0004,
    LV_STATE_EDITED = 0x0008,
    LV_STATE_HOVERED = 0x0010,
    LV_STATE_PRESSED = 0x0020,
    LV_STATE_SCROLLED = 0x0040,
    LV_STATE_DISABLED = 0x0080,

    LV_STATE_USER_1 = 0x1000,
    LV_STATE_USER_2 = 0x2000,
    LV_STATE_USER_3 = 0x4000,
    LV_STATE_USER_4 = 0x8000,

    LV_STATE_ANY = 0xFFFF,
};

typedef uint16_t lv_state_t;

enum {
    /* Parts are numbers held in bits 16 to 19, not flags. LV_PART_KNOB (0x030000) has the same
       bits as LV_PART_SCROLLBAR | LV_PART_INDICATOR, so to find the part, compare (selector &
       LV_PART_ANY) for equality rather than testing bits. */
    LV_PART_MAIN = 0x000000,
    LV_PART_SCROLLBAR = 0x010000,
    LV_PART_INDICATOR = 0x020000,
    LV_PART_KNOB = 0x030000,
    LV_PART_SELECTED = 0x040000,
    LV_PART_ITEMS = 0x050000,
    LV_PART_TICKS = 0x060000,
    LV_PART_CURSOR = 0x070000,

    LV_PART_CUSTOM_FIRST = 0x080000,

    LV_PART_ANY = 0x0F0000,
};

typedef uint32_t lv_part_t;

/* A selector packs a part above a state in 32 bits; LV_PART_KNOB with LV_STATE_PRESSED gives
   0x030020. */
typedef uint32_t lv_style_selector_t;

typedef enum {
    /* Each flag is one bit of a 32-bit value, and several combine by OR. LV_OBJ_FLAG_SCROLL_CHAIN
       is the two chain bits together, 0x300. */
    LV_OBJ_FLAG_HIDDEN = (1L << 0),
    LV_OBJ_FLAG_CLICKABLE = (1L << 1),
    LV_OBJ_FLAG_CLICK_FOCUSABLE = (1L << 2),
    LV_OBJ_FLAG_CHECKABLE = (1L << 3),
    LV_OBJ_FLAG_SCROLLABLE = (1L << 4),
    LV_OBJ_FLAG_SCROLL_ELASTIC = (1L << 5),
    LV_OBJ_FLAG_SCROLL_MOMENTUM = (1L << 6),
    LV_OBJ_FLAG_SCROLL_ONE = (1L << 7),
    LV_OBJ_FLAG_SCROLL_CHAIN_HOR = (1L << 8),
    LV_OBJ_FLAG_SCROLL_CHAIN_VER = (1L << 9),
    LV_OBJ_FLAG_SCROLL_CHAIN = (LV_OBJ_FLAG_SCROLL_CHAIN_HOR | LV_OBJ_FLAG_SCROLL_CHAIN_VER),
    LV_OBJ_FLAG_SCROLL_ON_FOCUS = (1L << 10),
    LV_OBJ_FLAG_SCROLL_WITH_ARROW = (1L << 11),
    LV_OBJ_FLAG_SNAPPABLE = (1L << 12),
    LV_OBJ_FLAG_PRESS_LOCK = (1L << 13),
    LV_OBJ_FLAG_EVENT_BUBBLE = (1L << 14),
    LV_OBJ_FLAG_GESTURE_BUBBLE = (1L << 15),
    LV_OBJ_FLAG_ADV_HITTEST = (1L << 16),
    LV_OBJ_FLAG_IGNORE_LAYOUT = (1L << 17),
    LV_OBJ_FLAG_FLOATING = (1L << 18),
    LV_OBJ_FLAG_OVERFLOW_VISIBLE = (1L << 19),

    LV_OBJ_FLAG_LAYOUT_1 = (1L << 23),
    LV_OBJ_FLAG_LAYOUT_2 = (1L << 24),
    LV_OBJ_FLAG_WIDGET_1 = (1L << 25),
    LV_OBJ_FLAG_WIDGET_2 = (1L << 26),
    LV_OBJ_FLAG_USER_1 = (1L << 27),
    LV_OBJ_FLAG_USER_2 = (1L << 28),
    LV_OBJ_FLAG_USER_3 = (1L << 29),
    LV_OBJ_FLAG_USER_4 = (1L << 30),
} _lv_obj_flag_t;
/* The highest flag uses bit 30, so every flag fits in this 32-bit typedef. */
typedef uint32_t lv_obj_flag_t;

enum {
    LV_SCROLLBAR_MODE_OFF,
    LV_SCROLLBAR_MODE_ON,
    LV_SCROLLBAR_MODE_ACTIVE,
    LV_SCROLLBAR_MODE_AUTO,
};
typedef uint8_t lv_scrollbar_mode_t;

enum {
    LV_SCROLL_SNAP_NONE,
    LV_SCROLL_SNAP_START,
    LV_SCROLL_SNAP_END,
    LV_SCROLL_SNAP_CENTER,
};
typedef uint8_t lv_scroll_snap_t;

enum {
    LV_ANIM_OFF,
    LV_ANIM_ON,
};
typedef uint8_t lv_anim_enable_t;

typedef enum {
    LV_OBJ_CLASS_EDITABLE_INHERIT,
    LV_OBJ_CLASS_EDITABLE_TRUE,
    LV_OBJ_CLASS_EDITABLE_FALSE,
} lv_obj_class_editable_t;

typedef enum {
    LV_OBJ_CLASS_GROUP_DEF_INHERIT,
    LV_OBJ_CLASS_GROUP_DEF_TRUE,
    LV_OBJ_CLASS_GROUP_DEF_FALSE,
} lv_obj_class_group_def_t;

/* A class chains to its parent through base_class. instance_size gives at most 65535 bytes, and
   editable and group_def each hold one of three enumerator values in 2 bits. */
typedef struct _lv_obj_class_t {
    const struct _lv_obj_class_t *base_class;
    void (*constructor_cb)(const struct _lv_obj_class_t *class_p, struct _lv_obj_t *obj);
    void (*destructor_cb)(const struct _lv_obj_class_t *class_p, struct _lv_obj_t *obj);
#if LV_USE_USER_DATA
    void *user_data;
#endif
    void (*event_cb)(const struct _lv_obj_class_t *class_p, struct _lv_event_t *e);
    lv_coord_t width_def;
    lv_coord_t height_def;
    uint32_t editable : 2;
    uint32_t group_def : 2;
    uint32_t instance_size : 16;
} lv_obj_class_t;

extern const lv_obj_class_t lv_obj_class;

/* Initialisation of the whole library. */
void lv_init(void);
void lv_deinit(void);
bool lv_is_initialized(void);

/* Creation and classes. */
lv_obj_t *lv_obj_create(lv_obj_t *parent);
/* Creation is split into two calls, lv_obj_class_create_obj followed by lv_obj_class_init_obj on
   the returned object. */
struct _lv_obj_t *lv_obj_class_create_obj(const struct _lv_obj_class_t *class_p,
                                          struct _lv_obj_t *parent);
void lv_obj_class_init_obj(struct _lv_obj_t *obj);
const lv_obj_class_t *lv_obj_get_class(const lv_obj_t *obj);
bool lv_obj_check_type(const lv_obj_t *obj, const lv_obj_class_t *class_p);
bool lv_obj_has_class(const lv_obj_t *obj, const lv_obj_class_t *class_p);
bool lv_obj_is_valid(const lv_obj_t *obj);

/* Flags and states. */
void lv_obj_add_flag(lv_obj_t *obj, lv_obj_flag_t f);
void lv_obj_clear_flag(lv_obj_t *obj, lv_obj_flag_t f);
bool lv_obj_has_flag(const lv_obj_t *obj, lv_obj_flag_t f);
bool lv_obj_has_flag_any(const lv_obj_t *obj, lv_obj_flag_t f);
void lv_obj_add_state(lv_obj_t *obj, lv_state_t state);
void lv_obj_clear_state(lv_obj_t *obj, lv_state_t state);
lv_state_t lv_obj_get_state(const lv_obj_t *obj);
bool lv_obj_has_state(const lv_obj_t *obj, lv_state_t state);
void lv_obj_set_user_data(lv_obj_t *obj, void *user_data);
void *lv_obj_get_user_data(lv_obj_t *obj);

/* Tree. */
void lv_obj_del(lv_obj_t *obj);
void lv_obj_clean(lv_obj_t *obj);
/* Besides immediate deletion with lv_obj_del, an object can be deleted after delay_ms or
   asynchronously. */
void lv_obj_del_delayed(lv_obj_t *obj, uint32_t delay_ms);
void lv_obj_del_async(lv_obj_t *obj);
void lv_obj_set_parent(lv_obj_t *obj, lv_obj_t *parent);
void lv_obj_move_foreground(lv_obj_t *obj);
void lv_obj_move_background(lv_obj_t *obj);
void lv_obj_move_to_index(lv_obj_t *obj, int32_t index);
lv_obj_t *lv_obj_get_screen(const lv_obj_t *obj);
struct _lv_disp_t *lv_obj_get_disp(const lv_obj_t *obj);
lv_obj_t *lv_obj_get_parent(const lv_obj_t *obj);
lv_obj_t *lv_obj_get_child(const lv_obj_t *obj, int32_t id);
uint32_t lv_obj_get_child_cnt(const lv_obj_t *obj);
uint32_t lv_obj_get_index(const lv_obj_t *obj);

/* Position and size. */
void lv_obj_set_pos(lv_obj_t *obj, lv_coord_t x, lv_coord_t y);
void lv_obj_set_x(lv_obj_t *obj, lv_coord_t x);
void lv_obj_set_y(lv_obj_t *obj, lv_coord_t y);
void lv_obj_set_size(lv_obj_t *obj, lv_coord_t w, lv_coord_t h);
void lv_obj_set_width(lv_obj_t *obj, lv_coord_t w);
void lv_obj_set_height(lv_obj_t *obj, lv_coord_t h);
void lv_obj_set_content_width(lv_obj_t *obj, lv_coord_t w);
void lv_obj_set_content_height(lv_obj_t *obj, lv_coord_t h);
bool lv_obj_refr_size(lv_obj_t *obj);
/* layout takes the id returned by lv_layout_register, such as the value stored in LV_LAYOUT_FLEX. */
void lv_obj_set_layout(lv_obj_t *obj, uint32_t layout);
bool lv_obj_is_layout_positioned(const lv_obj_t *obj);
void lv_obj_mark_layout_as_dirty(lv_obj_t *obj);
void lv_obj_update_layout(const lv_obj_t *obj);
void lv_obj_set_align(lv_obj_t *obj, lv_align_t align);
void lv_obj_align(lv_obj_t *obj, lv_align_t align, lv_coord_t x_ofs, lv_coord_t y_ofs);
void lv_obj_align_to(lv_obj_t *obj, const lv_obj_t *base, lv_align_t align, lv_coord_t x_ofs,
                     lv_coord_t y_ofs);
/* Centres the object by calling lv_obj_align with LV_ALIGN_CENTER and zero x and y offsets. */
static inline void lv_obj_center(struct _lv_obj_t *obj) {
    lv_obj_align(obj, LV_ALIGN_CENTER, 0, 0);
}
void lv_obj_get_coords(const lv_obj_t *obj, lv_area_t *coords);
lv_coord_t lv_obj_get_x(const lv_obj_t *obj);
lv_coord_t lv_obj_get_x2(const lv_obj_t *obj);
lv_coord_t lv_obj_get_y(const lv_obj_t *obj);
lv_coord_t lv_obj_get_y2(const lv_obj_t *obj);
lv_coord_t lv_obj_get_x_aligned(const lv_obj_t *obj);
lv_coord_t lv_obj_get_y_aligned(const lv_obj_t *obj);
lv_coord_t lv_obj_get_width(const lv_obj_t *obj);
lv_coord_t lv_obj_get_height(const lv_obj_t *obj);
lv_coord_t lv_obj_get_content_width(const lv_obj_t *obj);
lv_coord_t lv_obj_get_content_height(const lv_obj_t *obj);
void lv_obj_get_content_coords(const lv_obj_t *obj, lv_area_t *area);
lv_coord_t lv_obj_get_self_width(const lv_obj_t *obj);
lv_coord_t lv_obj_get_self_height(const lv_obj_t *obj);
bool lv_obj_refresh_self_size(lv_obj_t *obj);
void lv_obj_refr_pos(lv_obj_t *obj);
void lv_obj_move_to(lv_obj_t *obj, lv_coord_t x, lv_coord_t y);
void lv_obj_move_children_by(lv_obj_t *obj, lv_coord_t x_diff, lv_coord_t y_diff,
                             bool ignore_floating);
void lv_obj_invalidate_area(const lv_obj_t *obj, const lv_area_t *area);
void lv_obj_invalidate(const lv_obj_t *obj);
bool lv_obj_area_is_visible(const lv_obj_t *obj, lv_area_t *area);
bool lv_obj_is_visible(const lv_obj_t *obj);
void lv_obj_set_ext_click_area(lv_obj_t *obj, lv_coord_t size);
void lv_obj_get_click_area(const lv_obj_t *obj, lv_area_t *area);
bool lv_obj_hit_test(lv_obj_t *obj, const lv_point_t *point);
lv_coord_t lv_clamp_width(lv_coord_t width, lv_coord_t min_width, lv_coord_t max_width,
                          lv_coord_t ref_width);
lv_coord_t lv_clamp_height(lv_coord_t height, lv_coord_t min_height, lv_coord_t max_height,
                           lv_coord_t ref_height);
void lv_obj_refresh_ext_draw_size(lv_obj_t *obj);
lv_coord_t _lv_obj_get_ext_draw_size(const lv_obj_t *obj);
lv_coord_t lv_obj_calculate_ext_draw_size(lv_obj_t *obj, uint32_t part);

/* Layouts registered at run time (flex is 1). */
typedef void (*lv_layout_update_cb_t)(lv_obj_t *, void *user_data);
uint32_t lv_layout_register(lv_layout_update_cb_t cb, void *user_data);

/* Scrolling. */
void lv_obj_set_scrollbar_mode(lv_obj_t *obj, lv_scrollbar_mode_t mode);
void lv_obj_set_scroll_dir(lv_obj_t *obj, lv_dir_t dir);
void lv_obj_set_scroll_snap_x(lv_obj_t *obj, lv_scroll_snap_t align);
void lv_obj_set_scroll_snap_y(lv_obj_t *obj, lv_scroll_snap_t align);
lv_scrollbar_mode_t lv_obj_get_scrollbar_mode(const lv_obj_t *obj);
lv_dir_t lv_obj_get_scroll_dir(const lv_obj_t *obj);
lv_scroll_snap_t lv_obj_get_scroll_snap_x(const lv_obj_t *obj);
lv_scroll_snap_t lv_obj_get_scroll_snap_y(const lv_obj_t *obj);
lv_coord_t lv_obj_get_scroll_x(const lv_obj_t *obj);
lv_coord_t lv_obj_get_scroll_y(const lv_obj_t *obj);
lv_coord_t lv_obj_get_scroll_top(lv_obj_t *obj);
lv_coord_t lv_obj_get_scroll_bottom(lv_obj_t *obj);
lv_coord_t lv_obj_get_scroll_left(lv_obj_t *obj);
lv_coord_t lv_obj_get_scroll_right(lv_obj_t *obj);
/* lv_obj_scroll_by moves relative to the current position, and lv_obj_scroll_to moves to an
   absolute position; each can be animated through anim_en. */
void lv_obj_scroll_by(lv_obj_t *obj, lv_coord_t x, lv_coord_t y, lv_anim_enable_t anim_en);
void lv_obj_scroll_by_bounded(lv_obj_t *obj, lv_coord_t dx, lv_coord_t dy,
                              lv_anim_enable_t anim_en);
void lv_obj_scroll_to(lv_obj_t *obj, lv_coord_t x, lv_coord_t y, lv_anim_enable_t anim_en);
void lv_obj_scroll_to_x(lv_obj_t *obj, lv_coord_t x, lv_anim_enable_t anim_en);
void lv_obj_scroll_to_y(lv_obj_t *obj, lv_coord_t y, lv_anim_enable_t anim_en);
void lv_obj_scroll_to_view(lv_obj_t *obj, lv_anim_enable_t anim_en);
void lv_obj_scroll_to_view_recursive(lv_obj_t *obj, lv_anim_enable_t anim_en);
void _lv_obj_scroll_by_raw(lv_obj_t *obj, lv_coord_t x, lv_coord_t y);
bool lv_obj_is_scrolling(const lv_obj_t *obj);
void lv_obj_update_snap(lv_obj_t *obj, lv_anim_enable_t anim_en);
void lv_obj_get_scrollbar_area(lv_obj_t *obj, lv_area_t *hor, lv_area_t *ver);
void lv_obj_scrollbar_invalidate(lv_obj_t *obj);
void lv_obj_readjust_scroll(lv_obj_t *obj, lv_anim_enable_t anim_en);

#ifdef __cplusplus
}
#endif

#endif /* LV_OBJ_H */
