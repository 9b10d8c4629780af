/* Linux framebuffer display driver. */
#ifndef FBDEV_H
#define FBDEV_H

#include <stdint.h>

#include "lvgl.h"

#ifdef __cplusplus
extern "C" {
#endif

#define USE_FBDEV 1
#define FBDEV_PATH "/dev/fb0"

void fbdev_init(void);
void fbdev_exit(void);
/* Has the shape of an LVGL display flush callback: area is the region to update and color_p holds
   its pixels. */
void fbdev_flush(lv_disp_drv_t *drv, const lv_area_t *area, lv_color_t *color_p);
void fbdev_get_sizes(uint32_t *width, uint32_t *height, uint32_t *dpi);
void fbdev_set_offset(uint32_t xoffset, uint32_t yoffset);

#ifdef __cplusplus
}
#endif

#endif /* FBDEV_H */
