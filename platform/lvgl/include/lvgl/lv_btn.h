/* The button widget: a clickable object that does not scroll. */
#ifndef LV_BTN_H
#define LV_BTN_H

#include "lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

extern const lv_obj_class_t lv_btn_class;

lv_obj_t *lv_btn_create(lv_obj_t *parent);

#ifdef __cplusplus
}
#endif

#endif /* LV_BTN_H */
