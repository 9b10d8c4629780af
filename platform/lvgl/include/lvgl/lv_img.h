/* The image widget. */
#ifndef LV_IMG_H
#define LV_IMG_H

#include "lv_img_buf.h"
#include "lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    LV_IMG_SIZE_MODE_VIRTUAL = 0,
    LV_IMG_SIZE_MODE_REAL,
};
/* The enumeration only names the two values, and the mode itself is stored as a byte. */
typedef uint8_t lv_img_size_mode_t;

extern const lv_obj_class_t lv_img_class;

/* Creates an object of lv_img_class under parent. The source is attached afterwards through
   lv_img_set_src as an untyped pointer, and lv_img_src_get_type tells its kind. */
lv_obj_t *lv_img_create(lv_obj_t *parent);
void lv_img_set_src(lv_obj_t *obj, const void *src);
void lv_img_set_offset_x(lv_obj_t *obj, lv_coord_t x);
void lv_img_set_offset_y(lv_obj_t *obj, lv_coord_t y);
void lv_img_set_angle(lv_obj_t *obj, int16_t angle);
void lv_img_set_pivot(lv_obj_t *obj, lv_coord_t x, lv_coord_t y);
void lv_img_set_zoom(lv_obj_t *obj, uint16_t zoom);
void lv_img_set_antialias(lv_obj_t *obj, bool antialias);
void lv_img_set_size_mode(lv_obj_t *obj, lv_img_size_mode_t mode);
const void *lv_img_get_src(lv_obj_t *obj);
lv_coord_t lv_img_get_offset_x(lv_obj_t *obj);
lv_coord_t lv_img_get_offset_y(lv_obj_t *obj);
uint16_t lv_img_get_angle(lv_obj_t *obj);
/* Writes into the caller's point instead of returning a value. */
void lv_img_get_pivot(lv_obj_t *obj, lv_point_t *pivot);
uint16_t lv_img_get_zoom(lv_obj_t *obj);
bool lv_img_get_antialias(lv_obj_t *obj);
lv_img_size_mode_t lv_img_get_size_mode(lv_obj_t *obj);

#ifdef __cplusplus
}
#endif

#endif /* LV_IMG_H */
