/* Legacy names kept by LVGL 8.3 for older code. */
#ifndef LV_API_MAP_H
#define LV_API_MAP_H

#define LV_NO_TASK_READY LV_NO_TIMER_READY
#define LV_INDEV_STATE_REL LV_INDEV_STATE_RELEASED
#define LV_INDEV_STATE_PR LV_INDEV_STATE_PRESSED
#define LV_OBJ_FLAG_SNAPABLE LV_OBJ_FLAG_SNAPPABLE
#define LV_OBJ_FLAG_FLEX_IN_NEW_TRACK LV_OBJ_FLAG_LAYOUT_1

static inline uint32_t lv_task_handler(void) {
    return lv_timer_handler();
}

#endif /* LV_API_MAP_H */
