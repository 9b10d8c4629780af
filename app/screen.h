// The local touch screen: LVGL bring-up on the framebuffer and the touch
// device, the UI thread, and name lookups for the device manager.
#pragma once

#include <cstdint>

#include "lvgl.h"

// Brings LVGL, the framebuffer and the touch device up, builds every screen
// and loads the Boot screen. Called once, before any other thread exists.
void init_lvgl(void);

// Builds the screen set on the already registered default display and puts
// the start-up texts on the Home screen. Part of init_lvgl; a host that
// registers its own display and pointer (the tests) calls it directly.
void init_screens(void);

// Body of the UI thread: drives every LVGL timer for ever.
void *run_lvgl_loop(void *arg);

// LVGL's millisecond tick (LV_TICK_CUSTOM): 0 at the first call, then the
// monotonic clock's milliseconds since, wrapping after 2^32 ms.
extern "C" uint32_t custom_tick_get(void);

// LVGL has no locking of its own. The UI thread holds this lock around each
// lv_timer_handler call; any other thread holds it around each LVGL call or
// group of calls it makes. Not recursive: event callbacks already run under it.
void lvgl_lock(void);
void lvgl_unlock(void);

// The object whose registry name is `name` (exact, case-sensitive), or
// nullptr when no row matches or the object has not been created.
lv_obj_t *ui_get_obj(const char *name);

// The image whose registry name is `name`, or nullptr.
const lv_img_dsc_t *ui_get_image(const char *name);

// Sets the text of the label named `name`. Does not lock: the caller holds
// lvgl_lock. Prints a line and changes nothing when the name does not
// resolve or names an object that is not a label.
void ui_set_text(const char *name, const char *text);
