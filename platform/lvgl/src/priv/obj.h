// Internal layout of objects and widgets, shared by the library's modules.
#pragma once

#include "lvgl.h"

struct ObjStyle {
    lv_style_t *style;
    uint32_t selector : 24;
    uint32_t is_local : 1;
    uint32_t is_trans : 1;
};

struct _lv_obj_t {
    const lv_obj_class_t *class_p;
    lv_obj_t *parent;
    lv_obj_t **children;
    uint32_t child_cnt;
    ObjStyle *styles;
    uint32_t style_cnt;
    lv_event_dsc_t *event_dsc;
    uint32_t event_dsc_cnt;
    void *user_data;
    lv_area_t coords;
    // Offset by which the children are moved: the negated scroll position.
    lv_point_t scroll;
    lv_coord_t ext_click_pad;
    lv_coord_t ext_draw_size;
    lv_obj_flag_t flags;
    lv_state_t state;
    uint8_t scrollbar_mode : 2;
    uint8_t scroll_snap_x : 2;
    uint8_t scroll_snap_y : 2;
    uint8_t scroll_dir : 4;
    uint16_t layout_inv : 1;
    uint16_t scr_layout_inv : 1;
    uint16_t skip_trans : 1;
    uint16_t w_layout : 1;
    uint16_t h_layout : 1;
    uint16_t being_deleted : 1;
    uint16_t clip_mask_pushed : 1;
};

struct lv_label_t {
    lv_obj_t obj;
    char *text;
    lv_point_t offset;
    uint8_t static_txt : 1;
    uint8_t recolor : 1;
    uint8_t expand : 1;
    lv_label_long_mode_t long_mode;
};

struct lv_img_t {
    lv_obj_t obj;
    const void *src;
    lv_point_t offset;
    lv_coord_t w;
    lv_coord_t h;
    uint16_t angle;
    lv_point_t pivot;
    uint16_t zoom;
    uint8_t src_type : 2;
    uint8_t cf : 5;
    uint8_t antialias : 1;
    uint8_t obj_size_mode : 2;
};

struct lv_btn_t {
    lv_obj_t obj;
};

// Core modules' internal entry points.
void lv_obj_style_free_all(lv_obj_t *obj);
void lv_obj_init_draw_rect_dsc(lv_obj_t *obj, uint32_t part, lv_draw_rect_dsc_t *draw_dsc);
void lv_obj_init_draw_label_dsc(lv_obj_t *obj, uint32_t part, lv_draw_label_dsc_t *draw_dsc);
void lv_obj_init_draw_img_dsc(lv_obj_t *obj, uint32_t part, lv_draw_img_dsc_t *draw_dsc);
void lv_obj_draw_event(lv_event_t *e);  // The base class's drawing events
void lv_obj_draw_scrollbar(lv_obj_t *obj, lv_draw_ctx_t *draw_ctx);

void lv_layout_deinit(void);
void lv_style_deinit(void);
void lv_timer_deinit(void);
void lv_anim_deinit(void);
void lv_disp_deinit_all(void);
void lv_indev_deinit_all(void);
void lv_theme_basic_deinit(void);
void lv_theme_default_deinit(void);
void lv_event_deinit(void);

// Displays and input devices are kept in registration order.
lv_disp_t **lv_disp_list(uint32_t *cnt);
void lv_disp_add_screen(lv_disp_t *disp, lv_obj_t *scr);
void lv_disp_remove_screen(lv_disp_t *disp, lv_obj_t *scr);
void lv_indev_obj_deleted(lv_obj_t *obj);

// Calls `fn` for the objects in `obj`'s subtree, children first.
template <typename F>
void lv_obj_tree_walk_post(lv_obj_t *obj, F &&fn) {
    for (uint32_t i = 0; i < obj->child_cnt; i++)
        lv_obj_tree_walk_post(obj->children[i], fn);
    fn(obj);
}
