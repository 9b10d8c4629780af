/* Screens of a display: loading, animations, layers and theme. */
#ifndef LV_DISP_H
#define LV_DISP_H

#include "lv_hal.h"
#include "lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

/* FADE_ON shares FADE_IN's value, so FADE_OUT and the OUT_* values continue after it: FADE_IN is 9
   and FADE_OUT is 10. */
typedef enum {
    LV_SCR_LOAD_ANIM_NONE,
    LV_SCR_LOAD_ANIM_OVER_LEFT,
    LV_SCR_LOAD_ANIM_OVER_RIGHT,
    LV_SCR_LOAD_ANIM_OVER_TOP,
    LV_SCR_LOAD_ANIM_OVER_BOTTOM,
    LV_SCR_LOAD_ANIM_MOVE_LEFT,
    LV_SCR_LOAD_ANIM_MOVE_RIGHT,
    LV_SCR_LOAD_ANIM_MOVE_TOP,
    LV_SCR_LOAD_ANIM_MOVE_BOTTOM,
    LV_SCR_LOAD_ANIM_FADE_IN,
    LV_SCR_LOAD_ANIM_FADE_ON = LV_SCR_LOAD_ANIM_FADE_IN,
    LV_SCR_LOAD_ANIM_FADE_OUT,
    LV_SCR_LOAD_ANIM_OUT_LEFT,
    LV_SCR_LOAD_ANIM_OUT_RIGHT,
    LV_SCR_LOAD_ANIM_OUT_TOP,
    LV_SCR_LOAD_ANIM_OUT_BOTTOM,
} lv_scr_load_anim_t;

/* A forward declaration is enough for the theme pointers below. */
struct _lv_theme_t;

lv_obj_t *lv_disp_get_scr_act(lv_disp_t *disp);
lv_obj_t *lv_disp_get_scr_prev(lv_disp_t *disp);
void lv_disp_load_scr(lv_obj_t *scr);
lv_obj_t *lv_disp_get_layer_top(lv_disp_t *disp);
lv_obj_t *lv_disp_get_layer_sys(lv_disp_t *disp);
void lv_disp_set_theme(lv_disp_t *disp, struct _lv_theme_t *th);
struct _lv_theme_t *lv_disp_get_theme(lv_disp_t *disp);
void lv_disp_set_bg_color(lv_disp_t *disp, lv_color_t color);
void lv_disp_set_bg_image(lv_disp_t *disp, const void *img_src);
void lv_disp_set_bg_opa(lv_disp_t *disp, lv_opa_t opa);
void lv_scr_load_anim(lv_obj_t *scr, lv_scr_load_anim_t anim_type, uint32_t time, uint32_t delay,
                      bool auto_del);
uint32_t lv_disp_get_inactive_time(const lv_disp_t *disp);
void lv_disp_trig_activity(lv_disp_t *disp);
void lv_disp_clean_dcache(lv_disp_t *disp);
void lv_disp_enable_invalidation(lv_disp_t *disp, bool en);
bool lv_disp_is_invalidation_enabled(lv_disp_t *disp);
lv_timer_t *_lv_disp_get_refr_timer(lv_disp_t *disp);

/* These helpers act on the default display only; with several displays, use the lv_disp_* forms
   with an explicit display. */
static inline lv_obj_t *lv_scr_act(void) {
    return lv_disp_get_scr_act(lv_disp_get_default());
}
static inline lv_obj_t *lv_layer_top(void) {
    return lv_disp_get_layer_top(lv_disp_get_default());
}
static inline lv_obj_t *lv_layer_sys(void) {
    return lv_disp_get_layer_sys(lv_disp_get_default());
}
/* Loads without animation; use lv_scr_load_anim for a transition. */
static inline void lv_scr_load(lv_obj_t *scr) {
    lv_disp_load_scr(scr);
}

/* Refresh (lv_refr.c). */
void _lv_inv_area(lv_disp_t *disp, const lv_area_t *area_p);
/* Takes an lv_timer_t like a timer callback; the timer in use is returned by
   _lv_disp_get_refr_timer. */
void _lv_disp_refr_timer(lv_timer_t *timer);
void lv_refr_now(lv_disp_t *disp);
lv_disp_t *_lv_refr_get_disp_refreshing(void);
void lv_obj_redraw(lv_draw_ctx_t *draw_ctx, lv_obj_t *obj);

#ifdef __cplusplus
}
#endif

#endif /* LV_DISP_H */
