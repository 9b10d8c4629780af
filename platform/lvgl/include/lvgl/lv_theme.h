/* Themes: styles applied to every new object. */
#ifndef LV_THEME_H
#define LV_THEME_H

#include "lv_color.h"
#include "lv_font.h"
#include "lv_hal.h"
#include "lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_theme_t;
/* Called with the theme and the object it is being applied to. */
typedef void (*lv_theme_apply_cb_t)(struct _lv_theme_t *, lv_obj_t *);

/* parent links one theme to another. The color and font fields have the same types that the
   lv_theme_get_color_ and lv_theme_get_font_ helpers below return for an object. */
typedef struct _lv_theme_t {
    lv_theme_apply_cb_t apply_cb;
    struct _lv_theme_t *parent;
    void *user_data;
    struct _lv_disp_t *disp;
    lv_color_t color_primary;
    lv_color_t color_secondary;
    const lv_font_t *font_small;
    const lv_font_t *font_normal;
    const lv_font_t *font_large;
    uint32_t flags;
} lv_theme_t;

lv_theme_t *lv_theme_get_from_obj(lv_obj_t *obj);
void lv_theme_apply(lv_obj_t *obj);
void lv_theme_set_parent(lv_theme_t *new_theme, lv_theme_t *parent);
void lv_theme_set_apply_cb(lv_theme_t *theme, lv_theme_apply_cb_t apply_cb);
const lv_font_t *lv_theme_get_font_small(lv_obj_t *obj);
const lv_font_t *lv_theme_get_font_normal(lv_obj_t *obj);
const lv_font_t *lv_theme_get_font_large(lv_obj_t *obj);
lv_color_t lv_theme_get_color_primary(lv_obj_t *obj);
lv_color_t lv_theme_get_color_secondary(lv_obj_t *obj);

lv_theme_t *lv_theme_basic_init(lv_disp_t *disp);
bool lv_theme_basic_is_inited(void);

/* Unlike lv_theme_basic_init, this takes two colors, a dark flag and a single font. */
lv_theme_t *lv_theme_default_init(lv_disp_t *disp, lv_color_t color_primary,
                                  lv_color_t color_secondary, bool dark, const lv_font_t *font);
lv_theme_t *lv_theme_default_get(void);
bool lv_theme_default_is_inited(void);

#ifdef __cplusplus
}
#endif

#endif /* LV_THEME_H */
