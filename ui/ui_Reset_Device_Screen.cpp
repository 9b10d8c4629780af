// Reset Device screen: the reset instruction and the "Hold to reset" button, which only
// shows its pressed look.
#include "ui.h"
#include "ui_helpers.h"

// Global handles to this screen's objects, null until ui_Reset_Device_Screen_screen_init assigns
// them. Calling it again builds a new tree and repoints each handle.
lv_obj_t *ui_Reset_Device_Screen = nullptr;
lv_obj_t *ui_Reset_Container_0 = nullptr;
lv_obj_t *ui_Reset_Container_1 = nullptr;
lv_obj_t *ui_Reset_Device_Header_Back_Button = nullptr;
lv_obj_t *ui_Reset_Device_Header_Back_Button_Icon = nullptr;
lv_obj_t *ui_Reset_Device_Header_Page_Name_Label = nullptr;
lv_obj_t *ui_Reset_Container_2 = nullptr;
lv_obj_t *ui_Reset_Content_Headline_Label = nullptr;
lv_obj_t *ui_Reset_Content_Button = nullptr;
lv_obj_t *ui_Reset_Content_Button_Label = nullptr;

void ui_Reset_Device_Screen_screen_init(void) {
    // A top-level screen, created without a parent, with a black, opaque background. Padding is 44
    // px on the left and 24 px on the other sides.
    ui_Reset_Device_Screen = lv_obj_create(nullptr);
    lv_obj_add_flag(ui_Reset_Device_Screen, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    // The main axis starts at the top, and the row gap is 0. The header block takes only its
    // content height, and Container_2 grows into everything below it.
    lv_obj_set_flex_flow(ui_Reset_Device_Screen, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Reset_Device_Screen, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_bg_color(ui_Reset_Device_Screen, lv_color_hex(0x000000),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Reset_Device_Screen, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_left(ui_Reset_Device_Screen, 44,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Reset_Device_Screen, 24,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Reset_Device_Screen, 24,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Reset_Device_Screen, 24,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_row(ui_Reset_Device_Screen, 0,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Reset_Device_Screen, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Header block. Its height follows its content, and its row gap is 16 px.
    ui_Reset_Container_0 = lv_obj_create(ui_Reset_Device_Screen);
    lv_obj_remove_style_all(ui_Reset_Container_0);
    lv_obj_set_width(ui_Reset_Container_0, lv_pct(100));
    lv_obj_set_height(ui_Reset_Container_0, LV_SIZE_CONTENT);
    lv_obj_set_x(ui_Reset_Container_0, 75);
    lv_obj_set_y(ui_Reset_Container_0, -33);
    lv_obj_set_align(ui_Reset_Container_0, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Reset_Container_0, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Reset_Container_0, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Reset_Container_0, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    // The 16 px row gap applies between the children of this block, and Container_1 is its only
    // child.
    lv_obj_set_style_pad_row(ui_Reset_Container_0, 16, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Reset_Container_0, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // A row with space-between pushes the back button to the left edge and the page title to the
    // right edge. Both are centered vertically.
    ui_Reset_Container_1 = lv_obj_create(ui_Reset_Container_0);
    lv_obj_remove_style_all(ui_Reset_Container_1);
    lv_obj_set_width(ui_Reset_Container_1, lv_pct(100));
    lv_obj_set_height(ui_Reset_Container_1, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Reset_Container_1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Reset_Container_1, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Reset_Container_1, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_Reset_Container_1, LV_FLEX_ALIGN_SPACE_BETWEEN, LV_FLEX_ALIGN_CENTER,
                          LV_FLEX_ALIGN_CENTER);

    // A fixed 32 x 32 px button. Its radius of 10000 is far more than half of 32, so LVGL draws it
    // fully round.
    ui_Reset_Device_Header_Back_Button = lv_btn_create(ui_Reset_Container_1);
    lv_obj_set_width(ui_Reset_Device_Header_Back_Button, 32);
    lv_obj_set_height(ui_Reset_Device_Header_Back_Button, 32);
    lv_obj_set_align(ui_Reset_Device_Header_Back_Button, LV_ALIGN_CENTER);
    lv_obj_set_style_radius(ui_Reset_Device_Header_Back_Button, 10000,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Reset_Device_Header_Back_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Reset_Device_Header_Back_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // While pressed, the button keeps the same round shape and changes only its background, to a
    // slightly lighter grey.
    lv_obj_set_style_radius(ui_Reset_Device_Header_Back_Button, 10000,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_color(ui_Reset_Device_Header_Back_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Reset_Device_Header_Back_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    // The button uses no layout, so LV_ALIGN_CENTER places the icon in the middle of its 32 px
    // circle.
    ui_Reset_Device_Header_Back_Button_Icon = lv_img_create(ui_Reset_Device_Header_Back_Button);
    lv_obj_set_width(ui_Reset_Device_Header_Back_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Reset_Device_Header_Back_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Reset_Device_Header_Back_Button_Icon, LV_ALIGN_CENTER);
    lv_obj_add_flag(ui_Reset_Device_Header_Back_Button_Icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Reset_Device_Header_Back_Button_Icon, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_Reset_Device_Header_Back_Button_Icon, &ui_img_352891484);

    // Page title at the right end of the header row, in the 20 px book font.
    ui_Reset_Device_Header_Page_Name_Label = lv_label_create(ui_Reset_Container_1);
    lv_obj_set_width(ui_Reset_Device_Header_Page_Name_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Reset_Device_Header_Page_Name_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Reset_Device_Header_Page_Name_Label, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Reset_Device_Header_Page_Name_Label, "Reset Device");
    lv_obj_set_style_text_color(ui_Reset_Device_Header_Page_Name_Label, lv_color_hex(0x1D4ED8),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Reset_Device_Header_Page_Name_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Reset_Device_Header_Page_Name_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Fills the screen height below the header. Main-axis CENTER centers the instruction and the
    // reset button vertically as one group, with a 16 px gap between them.
    ui_Reset_Container_2 = lv_obj_create(ui_Reset_Device_Screen);
    lv_obj_remove_style_all(ui_Reset_Container_2);
    lv_obj_set_width(ui_Reset_Container_2, lv_pct(100));
    lv_obj_set_flex_grow(ui_Reset_Container_2, 1);
    lv_obj_set_align(ui_Reset_Container_2, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Reset_Container_2, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Reset_Container_2, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Reset_Container_2, LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Reset_Container_2, 16, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Reset_Container_2, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Reset_Content_Headline_Label = lv_label_create(ui_Reset_Container_2);
    lv_obj_set_width(ui_Reset_Content_Headline_Label, lv_pct(100));
    lv_obj_set_height(ui_Reset_Content_Headline_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Reset_Content_Headline_Label, LV_ALIGN_CENTER);
    // The "\n" forces a break after "for", so the text always shows as two lines. The 8 px line
    // spacing widens the gap between those lines.
    lv_label_set_text(ui_Reset_Content_Headline_Label, "Press and hold for\n20 seconds");
    lv_obj_set_style_text_color(ui_Reset_Content_Headline_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Reset_Content_Headline_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_letter_space(ui_Reset_Content_Headline_Label, 0,
                                       ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_line_space(ui_Reset_Content_Headline_Label, 8,
                                     ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // The text is left-aligned, and the label spans the full width, so the lines start at the
    // container's left edge.
    lv_obj_set_style_text_align(ui_Reset_Content_Headline_Label, LV_TEXT_ALIGN_LEFT,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Reset_Content_Headline_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Full-width reset button with a fixed height of 54 px, so its padding does not change its
    // height.
    ui_Reset_Content_Button = lv_btn_create(ui_Reset_Container_2);
    lv_obj_set_width(ui_Reset_Content_Button, lv_pct(100));
    lv_obj_set_height(ui_Reset_Content_Button, 54);
    lv_obj_set_align(ui_Reset_Content_Button, LV_ALIGN_CENTER);
    lv_obj_set_style_radius(ui_Reset_Content_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // A red fill marks this as the destructive action. In the pressed state below, it changes to a
    // brighter red.
    lv_obj_set_style_bg_color(ui_Reset_Content_Button, lv_color_hex(0xDC2626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Reset_Content_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_border_color(ui_Reset_Content_Button, lv_color_hex(0x000000),
                                  ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_border_opa(ui_Reset_Content_Button, 255,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Border width is 0 in both states, so no border is drawn whatever the border color is set to.
    lv_obj_set_style_border_width(ui_Reset_Content_Button, 0,
                                  ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_left(ui_Reset_Content_Button, 16,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Reset_Content_Button, 0,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Reset_Content_Button, 20,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Reset_Content_Button, 20,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // The pressed state repeats the default radius, border and padding values, so pressing changes
    // only the background color.
    lv_obj_set_style_radius(ui_Reset_Content_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_color(ui_Reset_Content_Button, lv_color_hex(0xEF2A2A),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Reset_Content_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_border_color(ui_Reset_Content_Button, lv_color_hex(0x000000),
                                  ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_border_opa(ui_Reset_Content_Button, 255,
                                ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_border_width(ui_Reset_Content_Button, 0,
                                  ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_pad_left(ui_Reset_Content_Button, 16,
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_pad_right(ui_Reset_Content_Button, 0,
                               ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_pad_top(ui_Reset_Content_Button, 20,
                             ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_pad_bottom(ui_Reset_Content_Button, 20,
                                ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    // The button uses no layout, so LEFT_MID places the label at the vertical middle of the
    // content area, 16 px in from the left edge because of pad_left.
    ui_Reset_Content_Button_Label = lv_label_create(ui_Reset_Content_Button);
    lv_obj_set_width(ui_Reset_Content_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Reset_Content_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Reset_Content_Button_Label, LV_ALIGN_LEFT_MID);
    lv_label_set_text(ui_Reset_Content_Button_Label, "Hold to reset");
    lv_obj_set_style_text_color(ui_Reset_Content_Button_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Reset_Content_Button_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Reset_Content_Button_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Only the back button and the screen get handlers, and the reset button gets none here. Each
    // callback receives every event through LV_EVENT_ALL and filters by code. They are attached
    // after the full tree is built.
    lv_obj_add_event_cb(ui_Reset_Device_Header_Back_Button,
                        ui_event_Reset_Device_Header_Back_Button, LV_EVENT_ALL, nullptr);
    lv_obj_add_event_cb(ui_Reset_Device_Screen, ui_event_Reset_Device_Screen, LV_EVENT_ALL,
                        nullptr);
}
