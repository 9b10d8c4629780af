#include "ui_helpers.h"

void _ui_screen_change(lv_obj_t **target, lv_scr_load_anim_t fademode, int spd, int delay,
                       void (*target_init)(void)) {
    if (*target == nullptr) {
        target_init();
    }
    // Without automatic deletion: every screen keeps what the device
    // manager last set on it while another one is shown.
    lv_scr_load_anim(*target, fademode, spd, delay, false);
}
