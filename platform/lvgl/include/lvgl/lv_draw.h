/* Software drawing: the draw context, and rectangle, label and image descriptors. */
#ifndef LV_DRAW_H
#define LV_DRAW_H

#include "lv_color.h"
#include "lv_font.h"
#include "lv_img_buf.h"
#include "lv_style.h"
#include "lv_txt.h"
#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Drawing functions take this context first. buf_area and clip_area are pointers, so the areas
   they point to must stay valid while the context is used. */
typedef struct _lv_draw_ctx_t {
    void *buf;                  /* Pixels of buf_area */
    lv_area_t *buf_area;        /* Absolute area the buffer holds */
    const lv_area_t *clip_area; /* Absolute area drawing is limited to */
    void *user_data;
} lv_draw_ctx_t;

/* Filled by lv_draw_rect_dsc_init and passed to lv_draw_rect along with the coordinates to draw
   into. */
typedef struct {
    lv_coord_t radius;
    lv_blend_mode_t blend_mode;

    lv_color_t bg_color;
    lv_color_t bg_grad_color;
    /* Both stops are uint8_t, so they range from 0 to 255. */
    uint8_t bg_main_color_stop;
    uint8_t bg_grad_color_stop;
    lv_opa_t bg_opa;
    /* A 3-bit field, so only enum values 0 to 7 can be stored. */
    lv_grad_dir_t bg_grad_dir : 3;

    const void *bg_img_src;
    const void *bg_img_symbol_font;
    lv_color_t bg_img_recolor;
    lv_opa_t bg_img_opa;
    lv_opa_t bg_img_recolor_opa;
    uint8_t bg_img_tiled;

    lv_color_t border_color;
    lv_coord_t border_width;
    lv_opa_t border_opa;
    uint8_t border_post : 1;
    /* Five bits, enough for a mask of up to five side flags. */
    lv_border_side_t border_side : 5;

    lv_color_t outline_color;
    lv_coord_t outline_width;
    lv_coord_t outline_pad;
    lv_opa_t outline_opa;

    lv_color_t shadow_color;
    lv_coord_t shadow_width;
    lv_coord_t shadow_ofs_x;
    lv_coord_t shadow_ofs_y;
    lv_coord_t shadow_spread;
    lv_opa_t shadow_opa;
} lv_draw_rect_dsc_t;

typedef struct {
    const lv_font_t *font;
    uint32_t sel_start;
    uint32_t sel_end;
    lv_color_t color;
    lv_color_t sel_color;
    lv_color_t sel_bg_color;
    lv_coord_t line_space;
    lv_coord_t letter_space;
    lv_coord_t ofs_x;
    lv_coord_t ofs_y;
    lv_opa_t opa;
    lv_base_dir_t bidi_dir;
    lv_text_align_t align;
    lv_text_flag_t flag;
    /* Decoration and blend mode each have 3 bits here, so their values must stay within 0 to 7. */
    lv_text_decor_t decor : 3;
    lv_blend_mode_t blend_mode : 3;
} lv_draw_label_dsc_t;

typedef struct {
    int16_t angle;
    uint16_t zoom;
    lv_point_t pivot;
    lv_color_t recolor;
    lv_opa_t recolor_opa;
    lv_opa_t opa;
    /* Four bits here, unlike the full-width blend_mode field of the rectangle descriptor. */
    lv_blend_mode_t blend_mode : 4;
    int32_t frame_id;
    /* A single bit: 0 or 1. */
    uint8_t antialias : 1;
} lv_draw_img_dsc_t;

typedef struct {
    lv_coord_t x; /* Pixel x that the top-left of the strip must go to */
} lv_draw_label_hint_t;

void lv_draw_rect_dsc_init(lv_draw_rect_dsc_t *dsc);
void lv_draw_rect(lv_draw_ctx_t *draw_ctx, const lv_draw_rect_dsc_t *dsc, const lv_area_t *coords);
void lv_draw_label_dsc_init(lv_draw_label_dsc_t *dsc);
void lv_draw_label(lv_draw_ctx_t *draw_ctx, const lv_draw_label_dsc_t *dsc, const lv_area_t *coords,
                   const char *txt, lv_draw_label_hint_t *hint);
void lv_draw_letter(lv_draw_ctx_t *draw_ctx, const lv_draw_label_dsc_t *dsc,
                    const lv_point_t *pos_p, uint32_t letter);
void lv_draw_img_dsc_init(lv_draw_img_dsc_t *dsc);
void lv_draw_img(lv_draw_ctx_t *draw_ctx, const lv_draw_img_dsc_t *dsc, const lv_area_t *coords,
                 const void *src);

/* Radius masks: applied to everything drawn while they are active. */
int16_t lv_draw_mask_add_radius(const lv_area_t *rect, lv_coord_t radius, bool inv,
                                void *custom_id);
void lv_draw_mask_remove_id(int16_t id);
void lv_draw_mask_remove_custom(void *custom_id);
bool lv_draw_mask_is_any(const lv_area_t *a);
/* A uint8_t count of the masks currently added. */
uint8_t lv_draw_mask_get_cnt(void);

#ifdef __cplusplus
}
#endif

#endif /* LV_DRAW_H */
