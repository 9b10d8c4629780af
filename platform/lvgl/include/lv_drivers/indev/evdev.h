/* Linux input event (evdev) pointer driver. */
#ifndef EVDEV_H
#define EVDEV_H

#include <stdbool.h>

#include "lvgl.h"

#ifdef __cplusplus
extern "C" {
#endif

#define USE_EVDEV 1
/* Input event node read by the driver; the pointer on this device is expected at event1. */
#define EVDEV_NAME "/dev/input/event1"
/* Both options are 0, so axis swapping and calibration stay off. */
#define EVDEV_SWAP_AXES 0
#define EVDEV_CALIBRATE 0

void evdev_init(void);
bool evdev_set_file(char *dev_name);
/* Has the shape of an LVGL input device read callback, which fills data on each poll. */
void evdev_read(lv_indev_drv_t *drv, lv_indev_data_t *data);

#ifdef __cplusplus
}
#endif

#endif /* EVDEV_H */
