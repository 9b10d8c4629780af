// Status screen: the device ID and the cloud account ID.
#include "ui.h"
#include "ui_helpers.h"

// Stays null until ui_Status_Screen_screen_init runs; _ui_screen_change builds the screen only
// while this handle is null and then keeps it alive across later screen changes.
lv_obj_t *ui_Status_Screen = nullptr;
lv_obj_t *ui_Status_Container_0 = nullptr;
lv_obj_t *ui_Status_Container_1 = nullptr;
lv_obj_t *ui_Status_Header_Back_Button = nullptr;
lv_obj_t *ui_Status_Header_Back_Button_Icon = nullptr;
lv_obj_t *ui_Status_Header_Page_Name_Label = nullptr;
lv_obj_t *ui_Status_Container_2 = nullptr;
lv_obj_t *ui_Status_Content_Device_Id_Headline_Label = nullptr;
// The two content labels are global so that code elsewhere can set the shown IDs. Since this
// screen is not deleted when another is loaded, a text set on them stays until it is replaced.
lv_obj_t *ui_Status_Content_Device_Id_Content_Label = nullptr;
lv_obj_t *ui_Status_Container_3 = nullptr;
lv_obj_t *ui_Status_Content_Cloud_Account_Id_Headline_Label = nullptr;
lv_obj_t *ui_Status_Content_Cloud_Account_Id_Content_Label = nullptr;

// Builds the screen with the same header geometry as the Settings Overview screen, followed by two
// headline-and-value groups. Each call creates a new screen and overwrites every handle here, so
// it runs only while ui_Status_Screen is null.
void ui_Status_Screen_screen_init(void) {
    // A null parent yields a top-level screen, the kind of object lv_scr_load_anim loads.
    ui_Status_Screen = lv_obj_create(nullptr);
    lv_obj_add_flag(ui_Status_Screen, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    lv_obj_set_flex_flow(ui_Status_Screen, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Status_Screen, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_bg_color(ui_Status_Screen, lv_color_hex(0x000000),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Status_Screen, 255, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Paddings of 44, 24, 24 and 24 equal those of the Settings Overview screen, so the header
    // sits at the same spot on both screens when they are switched.
    lv_obj_set_style_pad_left(ui_Status_Screen, 44, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Status_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Status_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Status_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // 16 pixels separate the screen's three children: the header wrapper, the Device ID group and
    // the Cloud Account ID group.
    lv_obj_set_style_pad_row(ui_Status_Screen, 16, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Status_Screen, 0, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Status_Container_0 = lv_obj_create(ui_Status_Screen);
    // Stripped of theme styles, the wrapper draws nothing and only takes part in layout.
    lv_obj_remove_style_all(ui_Status_Container_0);
    lv_obj_set_width(ui_Status_Container_0, lv_pct(100));
    lv_obj_set_height(ui_Status_Container_0, LV_SIZE_CONTENT);
    lv_obj_set_x(ui_Status_Container_0, 75);
    lv_obj_set_y(ui_Status_Container_0, -33);
    lv_obj_set_align(ui_Status_Container_0, LV_ALIGN_CENTER);
    // The wrapper is neither clickable nor scrollable, so it never becomes the target of presses
    // or drags; the back button inside it still does.
    lv_obj_clear_flag(ui_Status_Container_0, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Status_Container_0, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Status_Container_0, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Status_Container_0, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Status_Container_0, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Status_Container_1 = lv_obj_create(ui_Status_Container_0);
    lv_obj_remove_style_all(ui_Status_Container_1);
    lv_obj_set_width(ui_Status_Container_1, lv_pct(100));
    lv_obj_set_height(ui_Status_Container_1, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Container_1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Status_Container_1, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Status_Container_1, LV_FLEX_FLOW_ROW);
    // With two children, SPACE_BETWEEN puts the back button at the left edge and the title at the
    // right edge, both vertically centered.
    lv_obj_set_flex_align(ui_Status_Container_1, LV_FLEX_ALIGN_SPACE_BETWEEN, LV_FLEX_ALIGN_CENTER,
                          LV_FLEX_ALIGN_CENTER);

    ui_Status_Header_Back_Button = lv_btn_create(ui_Status_Container_1);
    lv_obj_set_width(ui_Status_Header_Back_Button, 32);
    lv_obj_set_height(ui_Status_Header_Back_Button, 32);
    lv_obj_set_align(ui_Status_Header_Back_Button, LV_ALIGN_CENTER);
    // The radius is clamped to half the 32-pixel side, so the button draws as a circle of radius
    // 16.
    lv_obj_set_style_radius(ui_Status_Header_Back_Button, 10000,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Status_Header_Back_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Status_Header_Back_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // The PRESSED entries replace the default background while the button is held.
    lv_obj_set_style_bg_color(ui_Status_Header_Back_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Status_Header_Back_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    ui_Status_Header_Back_Button_Icon = lv_img_create(ui_Status_Header_Back_Button);
    lv_obj_set_width(ui_Status_Header_Back_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Status_Header_Back_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Header_Back_Button_Icon, LV_ALIGN_CENTER);
    lv_obj_add_flag(ui_Status_Header_Back_Button_Icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Status_Header_Back_Button_Icon, LV_OBJ_FLAG_SCROLLABLE);
    // This is the same image descriptor as the Settings Overview back button; it is referenced,
    // not copied, so it has to stay in memory while either screen exists.
    lv_img_set_src(ui_Status_Header_Back_Button_Icon, &ui_img_352891484);

    ui_Status_Header_Page_Name_Label = lv_label_create(ui_Status_Container_1);
    lv_obj_set_width(ui_Status_Header_Page_Name_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Status_Header_Page_Name_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Header_Page_Name_Label, LV_ALIGN_CENTER);
    // The text is copied into the label, and SPACE_BETWEEN places the label at the right end of
    // the header row.
    lv_label_set_text(ui_Status_Header_Page_Name_Label, "Status");
    lv_obj_set_style_text_color(ui_Status_Header_Page_Name_Label, lv_color_hex(0x1D4ED8),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Status_Header_Page_Name_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Status_Header_Page_Name_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // This is the Device ID group, a column whose 4-pixel row gap, against 16 pixels between
    // groups, keeps each headline visually tied to its value.
    ui_Status_Container_2 = lv_obj_create(ui_Status_Screen);
    lv_obj_remove_style_all(ui_Status_Container_2);
    lv_obj_set_width(ui_Status_Container_2, lv_pct(100));
    lv_obj_set_height(ui_Status_Container_2, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Container_2, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Status_Container_2, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Status_Container_2, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Status_Container_2, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Status_Container_2, 4, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Status_Container_2, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // The headline is content-sized, so it is a single line exactly as wide as its text.
    ui_Status_Content_Device_Id_Headline_Label = lv_label_create(ui_Status_Container_2);
    lv_obj_set_width(ui_Status_Content_Device_Id_Headline_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Status_Content_Device_Id_Headline_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Content_Device_Id_Headline_Label, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Status_Content_Device_Id_Headline_Label, "Device ID");
    lv_obj_set_style_text_color(ui_Status_Content_Device_Id_Headline_Label, lv_color_hex(0x94A3B8),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Status_Content_Device_Id_Headline_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Status_Content_Device_Id_Headline_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Status_Content_Device_Id_Content_Label = lv_label_create(ui_Status_Container_2);
    // A width of lv_pct(100) fixes the label to the group's width. With the label's default wrap
    // mode, a long ID breaks onto further lines instead of running past the right padding, and the
    // height grows with the line count.
    lv_obj_set_width(ui_Status_Content_Device_Id_Content_Label, lv_pct(100));
    lv_obj_set_height(ui_Status_Content_Device_Id_Content_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Content_Device_Id_Content_Label, LV_ALIGN_CENTER);
    // This literal is what the screen shows until code elsewhere sets a new text through
    // ui_Status_Content_Device_Id_Content_Label.
    lv_label_set_text(ui_Status_Content_Device_Id_Content_Label, "64238c05ececc831-102F271723");
    lv_obj_set_style_text_color(ui_Status_Content_Device_Id_Content_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Status_Content_Device_Id_Content_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Values use ui_font_Font_Book_18 while headlines use ui_font_Font_Book_20, which sets value
    // and headline apart.
    lv_obj_set_style_text_font(ui_Status_Content_Device_Id_Content_Label, &ui_font_Font_Book_18,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // The Cloud Account ID group is built the same way as the Device ID group and placed 16 pixels
    // below it by the screen's pad_row.
    ui_Status_Container_3 = lv_obj_create(ui_Status_Screen);
    lv_obj_remove_style_all(ui_Status_Container_3);
    lv_obj_set_width(ui_Status_Container_3, lv_pct(100));
    lv_obj_set_height(ui_Status_Container_3, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Container_3, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Status_Container_3, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Status_Container_3, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Status_Container_3, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Status_Container_3, 4, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Status_Container_3, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // This is the headline for the second group, styled like the Device ID headline.
    ui_Status_Content_Cloud_Account_Id_Headline_Label = lv_label_create(ui_Status_Container_3);
    lv_obj_set_width(ui_Status_Content_Cloud_Account_Id_Headline_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Status_Content_Cloud_Account_Id_Headline_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Content_Cloud_Account_Id_Headline_Label, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Status_Content_Cloud_Account_Id_Headline_Label, "Cloud Account ID");
    lv_obj_set_style_text_color(ui_Status_Content_Cloud_Account_Id_Headline_Label,
                                lv_color_hex(0x94A3B8),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Status_Content_Cloud_Account_Id_Headline_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Status_Content_Cloud_Account_Id_Headline_Label,
                               &ui_font_Font_Book_20, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Status_Content_Cloud_Account_Id_Content_Label = lv_label_create(ui_Status_Container_3);
    // Full width lets the text wrap, as with the Device ID value label.
    lv_obj_set_width(ui_Status_Content_Cloud_Account_Id_Content_Label, lv_pct(100));
    lv_obj_set_height(ui_Status_Content_Cloud_Account_Id_Content_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Content_Cloud_Account_Id_Content_Label, LV_ALIGN_CENTER);
    // This text is shown until code elsewhere replaces it through
    // ui_Status_Content_Cloud_Account_Id_Content_Label; lv_label_set_text copies the literal.
    lv_label_set_text(ui_Status_Content_Cloud_Account_Id_Content_Label, "12387612876312673dd");
    lv_obj_set_style_text_color(ui_Status_Content_Cloud_Account_Id_Content_Label,
                                lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Status_Content_Cloud_Account_Id_Content_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Status_Content_Cloud_Account_Id_Content_Label,
                               &ui_font_Font_Book_18, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Callbacks are attached once the whole tree exists. LV_EVENT_ALL hands each handler every
    // event code, so each handler has to pick the codes it reacts to. Only the back button and the
    // screen take callbacks here.
    lv_obj_add_event_cb(ui_Status_Header_Back_Button, ui_event_Status_Header_Back_Button,
                        LV_EVENT_ALL, nullptr);
    // The screen's handler also gets the load and unload events that lv_scr_load_anim sends during
    // _ui_screen_change.
    lv_obj_add_event_cb(ui_Status_Screen, ui_event_Status_Screen, LV_EVENT_ALL, nullptr);
}
