// Screen changes shared by the event callbacks.
#pragma once

#include "lvgl.h"

#ifdef __cplusplus
extern "C" {
#endif

// Shows the screen held in *target, building it first if its handle is
// still empty. The screen that was shown is kept with all its objects.
void _ui_screen_change(lv_obj_t **target, lv_scr_load_anim_t fademode, int spd, int delay,
                       void (*target_init)(void));

#ifdef __cplusplus
}  // extern "C"
#endif
