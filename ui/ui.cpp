// Screen set, theme and the navigation between the screens.
#include "ui.h"

#include "ui_helpers.h"

// Stays null until ui_init creates it, after all ten screens; nothing in this file loads it or
// attaches a callback to it.
lv_obj_t *ui____initial_actions0 = nullptr;

// A swipe in `dir` on the screen. The gesture direction is only defined while
// an input device is being processed; an event sent from elsewhere (no active
// input device) is not a swipe.
static bool is_swipe(lv_event_t *e, lv_dir_t dir) {
    // Clicks, presses and every other code sent to a screen end here, so a screen callback built
    // on this acts on gestures only.
    if (lv_event_get_code(e) != LV_EVENT_GESTURE) {
        return false;
    }
    // Checking the device before reading its direction keeps an LV_EVENT_GESTURE sent by code from
    // changing the screen.
    lv_indev_t *indev = lv_indev_get_act();
    return indev != nullptr && lv_indev_get_gesture_dir(indev) == dir;
}

// The rest of the press that changed the screen must not act on the new one.
static void ignore_rest_of_press(void) {
    // Each swipe handler calls this before its screen change, while the gesture's input device is
    // still the active one; click handlers skip it because a click already ends with the release.
    lv_indev_wait_release(lv_indev_get_act());
}

// Only a left swipe leaves the Boot screen, sliding Settings Overview in from the right over 200
// ms with no delay.
void ui_event_Boot_Screen(lv_event_t *e) {
    if (is_swipe(e, LV_DIR_LEFT)) {
        ignore_rest_of_press();
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_MOVE_LEFT, 200, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

// Home reacts to a long press rather than a swipe, and switches with no animation.
void ui_event_Home_Screen(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_LONG_PRESSED) {
        // The screen holds no press lock: without this, the same press would
        // move on to whatever lies under the finger on the new screen and its
        // release would click a button there.
        ignore_rest_of_press();
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

// A right swipe returns to Home; the back button below does the same on click.
void ui_event_Settings_Overview_Screen(lv_event_t *e) {
    if (is_swipe(e, LV_DIR_RIGHT)) {
        ignore_rest_of_press();
        _ui_screen_change(&ui_Home_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Home_Screen_screen_init);
    }
}

// Clicks are reported on release, so the press is already over and no wait for release is needed.
void ui_event_Settings_Overview_Header_Back_Button(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_Home_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Home_Screen_screen_init);
    }
}

// From Settings Overview the Status and About buttons each open their screen; both screens lead
// back here by swipe or back button.
void ui_event_Settings_Overview_Status_Button(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_Status_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Status_Screen_screen_init);
    }
}

void ui_event_Settings_Overview_About_Button(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_About_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_About_Screen_screen_init);
    }
}

// Status, About, Reset Device and Network all return to Settings Overview, both on a right swipe
// and on their back button.
void ui_event_Status_Screen(lv_event_t *e) {
    if (is_swipe(e, LV_DIR_RIGHT)) {
        ignore_rest_of_press();
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

void ui_event_Status_Header_Back_Button(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

void ui_event_About_Screen(lv_event_t *e) {
    if (is_swipe(e, LV_DIR_RIGHT)) {
        ignore_rest_of_press();
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

void ui_event_About_Header_Back_Button(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

// Reset Device is the only screen whose swipe back fades Settings Overview in, over 200 ms.
void ui_event_Reset_Device_Screen(lv_event_t *e) {
    if (is_swipe(e, LV_DIR_RIGHT)) {
        ignore_rest_of_press();
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_FADE_IN, 200, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

void ui_event_Reset_Device_Header_Back_Button(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

void ui_event_Network_Screen(lv_event_t *e) {
    if (is_swipe(e, LV_DIR_RIGHT)) {
        ignore_rest_of_press();
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

void ui_event_Network_Header_Back_Button(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

// Among the handlers here, the wizard is reached only from this button.
void ui_event_Network_Content_Configure_Manually_Button(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_Manual_Dhcp_Wizard_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Manual_Dhcp_Wizard_Screen_screen_init);
    }
}

// Unlike the screens above, the wizard goes back on a left swipe, and to Settings Overview rather
// than to Network; only Cancel returns to Network.
void ui_event_Manual_Dhcp_Wizard_Screen(lv_event_t *e) {
    if (is_swipe(e, LV_DIR_LEFT)) {
        ignore_rest_of_press();
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

void ui_event_Manual_Dhcp_Wizard_Content_Number_Button_Cancel(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_Network_Screen, LV_SCR_LOAD_ANIM_NONE, 0, 0,
                          &ui_Network_Screen_screen_init);
    }
}

// Setup Failed and No Network share the Boot screen's exit: a left swipe, with a 200 ms move-left
// animation to Settings Overview.
void ui_event_Network_Setup_Failed_Screen(lv_event_t *e) {
    if (is_swipe(e, LV_DIR_LEFT)) {
        ignore_rest_of_press();
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_MOVE_LEFT, 200, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

// The button is the way from Setup Failed to Network, faded in over 200 ms.
void ui_event_Network_Setup_Failed_Content_Button(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_CLICKED) {
        _ui_screen_change(&ui_Network_Screen, LV_SCR_LOAD_ANIM_FADE_IN, 200, 0,
                          &ui_Network_Screen_screen_init);
    }
}

void ui_event_No_Network_Screen(lv_event_t *e) {
    if (is_swipe(e, LV_DIR_LEFT)) {
        ignore_rest_of_press();
        _ui_screen_change(&ui_Settings_Overview_Screen, LV_SCR_LOAD_ANIM_MOVE_LEFT, 200, 0,
                          &ui_Settings_Overview_Screen_screen_init);
    }
}

// The theme is applied to the display before any screen is built, so every object created below
// takes its styles; each screen is then built once here, so every handle named in a screen change
// above already points to a screen.
void ui_init(void) {
    lv_disp_t *disp = lv_disp_get_default();
    lv_theme_t *theme = lv_theme_basic_init(disp);
    lv_disp_set_theme(disp, theme);

    ui_Boot_Screen_screen_init();
    ui_Settings_Overview_Screen_screen_init();
    ui_Home_Screen_screen_init();
    ui_Manual_Dhcp_Wizard_Screen_screen_init();
    ui_Status_Screen_screen_init();
    ui_About_Screen_screen_init();
    ui_Reset_Device_Screen_screen_init();
    ui_Network_Screen_screen_init();
    ui_Network_Setup_Failed_Screen_screen_init();
    ui_No_Network_Screen_screen_init();

    ui____initial_actions0 = lv_obj_create(nullptr);

    // Boot is loaded last, at once and without animation; the other screens exist but stay off the
    // display until a handler switches to them.
    lv_disp_load_scr(ui_Boot_Screen);
}
