// Settings Overview screen: page header and the Status and About buttons.
#include "ui.h"
#include "ui_helpers.h"

// Stays null until ui_Settings_Overview_Screen_screen_init runs; _ui_screen_change tests this
// handle for null to decide whether to build the screen before loading it. Because screens are
// loaded without automatic deletion, the handle stays valid after another screen is shown.
lv_obj_t *ui_Settings_Overview_Screen = nullptr;
lv_obj_t *ui_Settings_Overview_Container_0 = nullptr;
lv_obj_t *ui_Settings_Overview_Container_1 = nullptr;
lv_obj_t *ui_Settings_Overview_Header_Back_Button = nullptr;
lv_obj_t *ui_Settings_Overview_Header_Back_Button_Icon = nullptr;
lv_obj_t *ui_Settings_Overview_Header_Page_Name_Label = nullptr;
lv_obj_t *ui_Settings_Overview_Container_2 = nullptr;
lv_obj_t *ui_Settings_Overview_Status_Button = nullptr;
lv_obj_t *ui_Settings_Overview_Status_Button_Label = nullptr;
lv_obj_t *ui_Settings_Overview_About_Button = nullptr;
lv_obj_t *ui_Settings_Overview_About_Button_Label = nullptr;

// Names the device manager knows, but the screen has no such buttons:
// these handles stay empty.
lv_obj_t *ui_Settings_Overview_Network_Button = nullptr;
lv_obj_t *ui_Settings_Overview_Network_Button_Label = nullptr;
lv_obj_t *ui_Settings_Overview_Reset_Device_Button = nullptr;
lv_obj_t *ui_Settings_Overview_Reset_Device_Button_Label = nullptr;

// Each call creates a new screen and overwrites every handle in this file, so it must run only
// while ui_Settings_Overview_Screen is still null, which is the case in which _ui_screen_change
// calls it.
void ui_Settings_Overview_Screen_screen_init(void) {
    // A null parent makes lv_obj_create return a top-level screen instead of a child, which is the
    // kind of object lv_scr_load_anim loads.
    ui_Settings_Overview_Screen = lv_obj_create(nullptr);
    // Children that extend past the screen's bounds are drawn instead of being clipped.
    lv_obj_add_flag(ui_Settings_Overview_Screen, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    // The direct children, the header wrapper and then the button column, are stacked top to
    // bottom in creation order and aligned to the start on every axis.
    lv_obj_set_flex_flow(ui_Settings_Overview_Screen, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Settings_Overview_Screen, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    // Every style here targets the main part in the default state through ui_selector; opacity 255
    // is full cover, so the background hides anything below the screen.
    lv_obj_set_style_bg_color(ui_Settings_Overview_Screen, lv_color_hex(0x000000),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Settings_Overview_Screen, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Left padding of 44 against 24 on the right shifts the content rightwards. Children sized
    // lv_pct(100) take the padded content width, so on a screen W pixels wide they get W − 44 − 24
    // = W − 68 pixels.
    lv_obj_set_style_pad_left(ui_Settings_Overview_Screen, 44,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Settings_Overview_Screen, 24,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Settings_Overview_Screen, 24,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Settings_Overview_Screen, 24,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // 16 pixels separate the header wrapper from the button column; pad_column is zeroed because a
    // column flow never places items side by side.
    lv_obj_set_style_pad_row(ui_Settings_Overview_Screen, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Settings_Overview_Screen, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // remove_style_all drops the theme's background, border and padding, so this wrapper draws
    // nothing and only takes part in layout.
    ui_Settings_Overview_Container_0 = lv_obj_create(ui_Settings_Overview_Screen);
    lv_obj_remove_style_all(ui_Settings_Overview_Container_0);
    // Full content width keeps the header row as wide as the screen's padded area.
    lv_obj_set_width(ui_Settings_Overview_Container_0, lv_pct(100));
    lv_obj_set_height(ui_Settings_Overview_Container_0, LV_SIZE_CONTENT);
    lv_obj_set_x(ui_Settings_Overview_Container_0, 75);
    lv_obj_set_y(ui_Settings_Overview_Container_0, -33);
    lv_obj_set_align(ui_Settings_Overview_Container_0, LV_ALIGN_CENTER);
    // With CLICKABLE cleared, the wrapper never becomes the target of presses, while its child
    // button still receives them; with SCROLLABLE cleared, it does not take drag gestures.
    lv_obj_clear_flag(ui_Settings_Overview_Container_0,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Settings_Overview_Container_0, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Settings_Overview_Container_0, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Settings_Overview_Container_0, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Settings_Overview_Container_0, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // This is the header row, with the back button at one end and the page title at the other,
    // both inside the padded width.
    ui_Settings_Overview_Container_1 = lv_obj_create(ui_Settings_Overview_Container_0);
    lv_obj_remove_style_all(ui_Settings_Overview_Container_1);
    lv_obj_set_width(ui_Settings_Overview_Container_1, lv_pct(100));
    lv_obj_set_height(ui_Settings_Overview_Container_1, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Settings_Overview_Container_1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Settings_Overview_Container_1,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    // A row flow with SPACE_BETWEEN and exactly two children puts the back button at the left edge
    // and the title at the right edge; the two CENTER values center them vertically against each
    // other.
    lv_obj_set_flex_flow(ui_Settings_Overview_Container_1, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_Settings_Overview_Container_1, LV_FLEX_ALIGN_SPACE_BETWEEN,
                          LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_CENTER);

    // lv_btn_create gives a clickable object carrying the theme's button style, which the calls
    // below override per state.
    ui_Settings_Overview_Header_Back_Button = lv_btn_create(ui_Settings_Overview_Container_1);
    lv_obj_set_width(ui_Settings_Overview_Header_Back_Button, 32);
    lv_obj_set_height(ui_Settings_Overview_Header_Back_Button, 32);
    lv_obj_set_align(ui_Settings_Overview_Header_Back_Button, LV_ALIGN_CENTER);
    // The toolkit clamps the radius to half the shorter side, so 10000 on a 32×32 button draws
    // with radius 16, a full circle.
    lv_obj_set_style_radius(ui_Settings_Overview_Header_Back_Button, 10000,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Settings_Overview_Header_Back_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Settings_Overview_Header_Back_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // While the button is held, its PRESSED entries take precedence over DEFAULT and swap in a
    // second background colour as press feedback. Opacity is set again so that this background
    // also stays fully opaque.
    lv_obj_set_style_bg_color(ui_Settings_Overview_Header_Back_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Settings_Overview_Header_Back_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    ui_Settings_Overview_Header_Back_Button_Icon =
        lv_img_create(ui_Settings_Overview_Header_Back_Button);
    lv_obj_set_width(ui_Settings_Overview_Header_Back_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Settings_Overview_Header_Back_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Settings_Overview_Header_Back_Button_Icon, LV_ALIGN_CENTER);
    lv_obj_add_flag(ui_Settings_Overview_Header_Back_Button_Icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Settings_Overview_Header_Back_Button_Icon, LV_OBJ_FLAG_SCROLLABLE);
    // The descriptor is referenced rather than copied, so ui_img_352891484 has to remain in memory
    // for as long as the screen exists.
    lv_img_set_src(ui_Settings_Overview_Header_Back_Button_Icon, &ui_img_352891484);

    // As the second child of the header row, the title is placed at the right end by
    // SPACE_BETWEEN.
    ui_Settings_Overview_Header_Page_Name_Label = lv_label_create(ui_Settings_Overview_Container_1);
    lv_obj_set_width(ui_Settings_Overview_Header_Page_Name_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Settings_Overview_Header_Page_Name_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Settings_Overview_Header_Page_Name_Label, LV_ALIGN_CENTER);
    // lv_label_set_text copies the string into the label, so the literal need not outlive the
    // call, and code elsewhere can replace it through this handle.
    lv_label_set_text(ui_Settings_Overview_Header_Page_Name_Label, "Settings");
    lv_obj_set_style_text_color(ui_Settings_Overview_Header_Page_Name_Label, lv_color_hex(0x1D4ED8),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Settings_Overview_Header_Page_Name_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // ui_font_Font_Book_20 is also used by both button labels, so the title and the list entries
    // share one font.
    lv_obj_set_style_text_font(ui_Settings_Overview_Header_Page_Name_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // This is the second child of the screen; the screen's pad_row places it 16 pixels below the
    // header wrapper.
    ui_Settings_Overview_Container_2 = lv_obj_create(ui_Settings_Overview_Screen);
    lv_obj_remove_style_all(ui_Settings_Overview_Container_2);
    lv_obj_set_width(ui_Settings_Overview_Container_2, lv_pct(100));
    lv_obj_set_height(ui_Settings_Overview_Container_2, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Settings_Overview_Container_2, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Settings_Overview_Container_2,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Settings_Overview_Container_2, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Settings_Overview_Container_2, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Settings_Overview_Container_2, 12,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Settings_Overview_Container_2, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // The button spans the full width of the column and takes its height from its label plus
    // vertical padding: a label h pixels tall gives h + 20 + 20, so 24 pixels of text make a
    // 64-pixel button.
    ui_Settings_Overview_Status_Button = lv_btn_create(ui_Settings_Overview_Container_2);
    lv_obj_set_width(ui_Settings_Overview_Status_Button, lv_pct(100));
    lv_obj_set_height(ui_Settings_Overview_Status_Button, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Settings_Overview_Status_Button, LV_ALIGN_CENTER);
    lv_obj_set_style_radius(ui_Settings_Overview_Status_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Settings_Overview_Status_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Settings_Overview_Status_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Left padding of 16 insets the label from the button's edge; right padding is zero, so no
    // space is kept on the right.
    lv_obj_set_style_pad_left(ui_Settings_Overview_Status_Button, 16,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Settings_Overview_Status_Button, 0,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Settings_Overview_Status_Button, 20,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Settings_Overview_Status_Button, 20,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // The pressed state repeats radius 8 so the corners stay the same while only the background
    // changes.
    lv_obj_set_style_radius(ui_Settings_Overview_Status_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_color(ui_Settings_Overview_Status_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Settings_Overview_Status_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    // LEFT_MID places the label at the left of the button's content area, 16 pixels in from the
    // edge because of the padding, and centers it vertically between the 20-pixel top and bottom
    // padding.
    ui_Settings_Overview_Status_Button_Label = lv_label_create(ui_Settings_Overview_Status_Button);
    lv_obj_set_width(ui_Settings_Overview_Status_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Settings_Overview_Status_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Settings_Overview_Status_Button_Label, LV_ALIGN_LEFT_MID);
    lv_label_set_text(ui_Settings_Overview_Status_Button_Label, "Status");
    lv_obj_set_style_text_color(ui_Settings_Overview_Status_Button_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Settings_Overview_Status_Button_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Settings_Overview_Status_Button_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // This button is built with the same sizes, paddings and colours as the Status button;
    // changing one without the other makes the two entries look different.
    ui_Settings_Overview_About_Button = lv_btn_create(ui_Settings_Overview_Container_2);
    lv_obj_set_width(ui_Settings_Overview_About_Button, lv_pct(100));
    lv_obj_set_height(ui_Settings_Overview_About_Button, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Settings_Overview_About_Button, LV_ALIGN_CENTER);
    lv_obj_set_style_radius(ui_Settings_Overview_About_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Settings_Overview_About_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Settings_Overview_About_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_left(ui_Settings_Overview_About_Button, 16,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Settings_Overview_About_Button, 0,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Settings_Overview_About_Button, 20,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Settings_Overview_About_Button, 20,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_radius(ui_Settings_Overview_About_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_color(ui_Settings_Overview_About_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Settings_Overview_About_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    ui_Settings_Overview_About_Button_Label = lv_label_create(ui_Settings_Overview_About_Button);
    lv_obj_set_width(ui_Settings_Overview_About_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Settings_Overview_About_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Settings_Overview_About_Button_Label, LV_ALIGN_LEFT_MID);
    lv_label_set_text(ui_Settings_Overview_About_Button_Label, "About");
    lv_obj_set_style_text_color(ui_Settings_Overview_About_Button_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Settings_Overview_About_Button_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Settings_Overview_About_Button_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Callbacks are attached only once every object exists. With LV_EVENT_ALL, each handler
    // receives every event code the object sends, such as press, release and draw events, and has
    // to pick the ones it reacts to; the user data is null.
    lv_obj_add_event_cb(ui_Settings_Overview_Header_Back_Button,
                        ui_event_Settings_Overview_Header_Back_Button, LV_EVENT_ALL, nullptr);
    lv_obj_add_event_cb(ui_Settings_Overview_Status_Button,
                        ui_event_Settings_Overview_Status_Button, LV_EVENT_ALL, nullptr);
    lv_obj_add_event_cb(ui_Settings_Overview_About_Button, ui_event_Settings_Overview_About_Button,
                        LV_EVENT_ALL, nullptr);
    // The screen's own handler also receives every event, including the screen load and unload
    // events that lv_scr_load_anim sends when _ui_screen_change switches screens.
    lv_obj_add_event_cb(ui_Settings_Overview_Screen, ui_event_Settings_Overview_Screen,
                        LV_EVENT_ALL, nullptr);
}
