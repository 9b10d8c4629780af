/* Input device processing: pointer presses, clicks, scrolls and gestures. */
#ifndef LV_INDEV_H
#define LV_INDEV_H

#include "lv_hal.h"
#include "lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The callback that reads a device. lv_indev_get_read_timer returns the timer that drives it. */
void lv_indev_read_timer_cb(lv_timer_t *timer);
void lv_indev_enable(lv_indev_t *indev, bool en);
lv_indev_t *lv_indev_get_act(void);
lv_indev_type_t lv_indev_get_type(const lv_indev_t *indev);
void lv_indev_reset(lv_indev_t *indev, lv_obj_t *obj);
void lv_indev_reset_long_press(lv_indev_t *indev);
void lv_indev_get_point(const lv_indev_t *indev, lv_point_t *point);
lv_dir_t lv_indev_get_gesture_dir(const lv_indev_t *indev);
uint32_t lv_indev_get_key(const lv_indev_t *indev);
lv_dir_t lv_indev_get_scroll_dir(const lv_indev_t *indev);
lv_obj_t *lv_indev_get_scroll_obj(const lv_indev_t *indev);
void lv_indev_get_vect(const lv_indev_t *indev, lv_point_t *point);
void lv_indev_wait_release(lv_indev_t *indev);
/* lv_indev_get_act and lv_indev_get_obj_act take no argument, so they report on whichever device
   is being processed at the time of the call. */
lv_obj_t *lv_indev_get_obj_act(void);
lv_timer_t *lv_indev_get_read_timer(lv_disp_t *indev);
lv_obj_t *lv_indev_search_obj(lv_obj_t *obj, lv_point_t *point);

/* Scrolling by the pointer (lv_indev_scroll.c). */
void _lv_indev_scroll_handler(_lv_indev_proc_t *proc);
/* Both scroll handlers take a device's _lv_indev_proc_t rather than the device itself, and so work
   on the pointer state such as scroll_obj, scroll_sum and scroll_throw_vect. */
void _lv_indev_scroll_throw_handler(_lv_indev_proc_t *proc);

#ifdef __cplusplus
}
#endif

#endif /* LV_INDEV_H */
