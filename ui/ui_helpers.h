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

// The style selector of one part in one state. The toolkit declares parts and states as two
// distinct enumerations, and C++20 deprecates `|` between different enumerations
// (LV_PART_MAIN | LV_STATE_PRESSED is an error under -Werror), so the two are combined here
// as the integer types the toolkit gives them.
static inline lv_style_selector_t ui_selector(lv_part_t part, lv_state_t state) {
    return part | state;
}

#ifdef __cplusplus
}  // extern "C"
#endif
