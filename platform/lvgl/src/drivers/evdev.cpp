// Linux input event driver for the touch panel: a single built-in device.
#include "lv_drivers/indev/evdev.h"

#include <fcntl.h>
#include <linux/input.h>

#include <cstring>

#include "drivers/os_calls.h"

namespace {

struct EvdevDevice {
    int fd;
    int root_x;
    int root_y;
    int key;
    lv_indev_state_t state;
};

EvdevDevice global_dsc = {-1, 0, 0, 0, LV_INDEV_STATE_RELEASED};

void device_init(EvdevDevice *dsc) {
    dsc->fd = -1;
    dsc->root_x = 0;
    dsc->root_y = 0;
    dsc->key = 0;
    dsc->state = LV_INDEV_STATE_RELEASED;
}

bool device_set_file(EvdevDevice *dsc, const char *device) {
    dsc->root_x = 0;
    dsc->root_y = 0;
    dsc->key = 0;
    dsc->state = LV_INDEV_STATE_RELEASED;
    if (dsc->fd >= 0) {
        lv_drv_os.close(dsc->fd);
        dsc->fd = -1;
    }
    if (device == nullptr)
        return false;
    // A missing device is not reported: the pointer then simply never presses.
    dsc->fd = lv_drv_os.open(device, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (dsc->fd < 0)
        return false;
    if (lv_drv_os.fcntl_setfl(dsc->fd, O_NONBLOCK) < 0) {
        lv_drv_os.close(dsc->fd);
        dsc->fd = -1;
        return false;
    }
    return true;
}

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

extern "C" {

void evdev_init(void) {
    if (global_dsc.fd >= 0)
        lv_drv_os.close(global_dsc.fd);
    device_init(&global_dsc);
    device_set_file(&global_dsc, EVDEV_NAME);
}

bool evdev_set_file(char *dev_name) {
    return device_set_file(&global_dsc, dev_name);
}

// Drains every pending event, then reports the position, clamped to the panel.
void evdev_read(lv_indev_drv_t *drv, lv_indev_data_t *data) {
    EvdevDevice *dsc = &global_dsc;
    if (dsc->fd < 0)
        return;

    input_event in;
    std::memset(&in, 0, sizeof(in));
    while (lv_drv_os.read(dsc->fd, &in, sizeof(in)) == (ssize_t)sizeof(in)) {
        if (in.type == EV_REL) {
            if (in.code == REL_X)
                dsc->root_x += in.value;
            else if (in.code == REL_Y)
                dsc->root_y += in.value;
        } else if (in.type == EV_ABS) {
            if (in.code == ABS_X || in.code == ABS_MT_POSITION_X)
                dsc->root_x = in.value;
            else if (in.code == ABS_Y || in.code == ABS_MT_POSITION_Y)
                dsc->root_y = in.value;
            else if (in.code == ABS_MT_TRACKING_ID) {
                if (in.value == -1)
                    dsc->state = LV_INDEV_STATE_RELEASED;
                else if (in.value == 0)
                    dsc->state = LV_INDEV_STATE_PRESSED;
            }
        } else if (in.type == EV_KEY) {
            if (in.code == BTN_MOUSE || in.code == BTN_TOUCH) {
                if (in.value == 0)
                    dsc->state = LV_INDEV_STATE_RELEASED;
                else if (in.value == 1)
                    dsc->state = LV_INDEV_STATE_PRESSED;
            }
        }
    }

    if (drv->type == LV_INDEV_TYPE_POINTER) {
        // The controller reports points on the panel as it is mounted; the
        // toolkit turns them into the rotated frame afterwards. Clamping them
        // to the rotated size instead would cut off the part of the panel's
        // long side beyond its short one.
        int width = drv->disp->driver->hor_res;
        int height = drv->disp->driver->ver_res;
        data->state = dsc->state;
        data->point.x = (lv_coord_t)clamp(dsc->root_x, 0, width - 1);
        data->point.y = (lv_coord_t)clamp(dsc->root_y, 0, height - 1);
    } else if (drv->type == LV_INDEV_TYPE_KEYPAD) {
        data->state = dsc->state;
        data->key = (uint32_t)dsc->key;
    }
}

}  // extern "C"
