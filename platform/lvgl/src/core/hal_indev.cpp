// Input device drivers: registration and reading.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "priv/obj.h"

namespace {

// Never destroyed: the UI thread may still run while the process exits.
std::vector<lv_indev_t *> &indevs = *new std::vector<lv_indev_t *>;  // In registration order

}  // namespace

// Deletes from the back, so the newest device goes first.
void lv_indev_deinit_all(void) {
    while (!indevs.empty())
        lv_indev_delete(indevs.back());
}

// An object being deleted must not stay referenced by any input device.
void lv_indev_obj_deleted(lv_obj_t *obj) {
    // Resets any device pointing at obj as its active, last or scroll object. A matching
    // last_pressed is cleared on its own, without a reset.
    for (lv_indev_t *indev : indevs) {
        if (indev->proc.types.pointer.act_obj == obj || indev->proc.types.pointer.last_obj == obj ||
            indev->proc.types.pointer.scroll_obj == obj)
            lv_indev_reset(indev, obj);
        if (indev->proc.types.pointer.last_pressed == obj)
            indev->proc.types.pointer.last_pressed = nullptr;
    }
}

extern "C" {

void lv_indev_drv_init(lv_indev_drv_t *driver) {
    std::memset(driver, 0, sizeof(*driver));
    driver->type = LV_INDEV_TYPE_NONE;
    driver->scroll_limit = 10;
    driver->scroll_throw = 10;
    driver->long_press_time = 400;
    driver->long_press_repeat_time = 100;
    driver->gesture_limit = 50;
    driver->gesture_min_velocity = 3;
}

lv_indev_t *lv_indev_drv_register(lv_indev_drv_t *driver) {
    // A device binds to the default display when none is given. With no display at all, nothing is
    // registered and nullptr comes back.
    if (driver->disp == nullptr)
        driver->disp = lv_disp_get_default();
    if (driver->disp == nullptr)
        return nullptr;
    auto *indev = (lv_indev_t *)std::calloc(1, sizeof(lv_indev_t));
    indev->driver = driver;
    indev->proc.reset_query = 1;
    // The read timer gets the device as its user data and is stored in the driver, so it moves
    // with lv_indev_drv_update.
    indev->driver->read_timer =
        lv_timer_create(lv_indev_read_timer_cb, LV_INDEV_DEF_READ_PERIOD, indev);
    indevs.push_back(indev);
    return indev;
}

void lv_indev_drv_update(lv_indev_t *indev, lv_indev_drv_t *new_drv) {
    // The timer lives in the old driver, so it is deleted before the driver is swapped.
    if (indev->driver->read_timer)
        lv_timer_del(indev->driver->read_timer);
    indev->driver = new_drv;
    indev->driver->read_timer =
        lv_timer_create(lv_indev_read_timer_cb, LV_INDEV_DEF_READ_PERIOD, indev);
    indev->proc.reset_query = 1;
}

// Frees only the device record. The driver belongs to the caller and is left alone, apart from its
// timer.
void lv_indev_delete(lv_indev_t *indev) {
    for (size_t i = 0; i < indevs.size(); i++)
        if (indevs[i] == indev) {
            indevs.erase(indevs.begin() + (long)i);
            break;
        }
    if (indev->driver->read_timer) {
        lv_timer_del(indev->driver->read_timer);
        indev->driver->read_timer = nullptr;
    }
    std::free(indev);
}

lv_indev_t *lv_indev_get_next(lv_indev_t *indev) {
    if (indev == nullptr)
        return indevs.empty() ? nullptr : indevs[0];
    for (size_t i = 0; i + 1 < indevs.size(); i++)
        if (indevs[i] == indev)
            return indevs[i + 1];
    return nullptr;
}

void _lv_indev_read(lv_indev_t *indev, lv_indev_data_t *data) {
    // Zeroing clears every field the driver's read_cb does not set. Keypads also start from the
    // last key.
    std::memset(data, 0, sizeof(*data));
    // Drivers that leave the point alone on release report the last one.
    if (indev->driver->type == LV_INDEV_TYPE_POINTER) {
        data->point.x = indev->proc.types.pointer.last_raw_point.x;
        data->point.y = indev->proc.types.pointer.last_raw_point.y;
    } else if (indev->driver->type == LV_INDEV_TYPE_KEYPAD) {
        data->key = indev->proc.types.keypad.last_key;
    }
    if (indev->driver->read_cb)
        indev->driver->read_cb(indev->driver, data);
}

}  // extern "C"
