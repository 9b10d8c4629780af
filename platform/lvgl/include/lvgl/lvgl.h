/* Stand-in of the LVGL 8.3 graphics library: the subset this product uses. */
#ifndef LVGL_H
#define LVGL_H

#define LVGL_VERSION_MAJOR 8
#define LVGL_VERSION_MINOR 3
#define LVGL_VERSION_PATCH 11
#define LVGL_VERSION_INFO ""

#include "lv_conf.h"
#include "lv_types.h"
#include "lv_color.h"
#include "lv_style.h"
#include "lv_event.h"
#include "lv_obj.h"
#include "lv_obj_style.h"
#include "lv_timer.h"
#include "lv_anim.h"
#include "lv_font.h"
#include "lv_txt.h"
#include "lv_img_buf.h"
#include "lv_draw.h"
#include "lv_hal.h"
#include "lv_disp.h"
#include "lv_indev.h"
#include "lv_theme.h"
#include "lv_flex.h"
#include "lv_label.h"
#include "lv_img.h"
#include "lv_btn.h"
#include "lv_api_map.h"

/* True when the library version is x.y.z or newer within the same major. */
#define LV_VERSION_CHECK(x, y, z) \
    (x == LVGL_VERSION_MAJOR &&   \
     (y < LVGL_VERSION_MINOR || (y == LVGL_VERSION_MINOR && z <= LVGL_VERSION_PATCH)))

static inline int lv_version_major(void) {
    return LVGL_VERSION_MAJOR;
}
static inline int lv_version_minor(void) {
    return LVGL_VERSION_MINOR;
}
static inline int lv_version_patch(void) {
    return LVGL_VERSION_PATCH;
}

#endif /* LVGL_H */
