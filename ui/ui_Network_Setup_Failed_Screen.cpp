// Network Setup Failed screen: the DHCP failure notice with a way to the Network screen.
#include "ui.h"
#include "ui_helpers.h"

// Handles to every object this screen builds. They are global so event handlers and other code can
// reach them. Each one stays null until ui_Network_Setup_Failed_Screen_screen_init runs. Calling
// it again builds a fresh object tree and repoints every handle at the new objects.
lv_obj_t *ui_Network_Setup_Failed_Screen = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Container_0 = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Container_1 = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Header_Logo = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Container_2 = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Container_3 = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Container_4 = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Content_Headline = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Content_Sub_Title = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Content_Button = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Content_Button_Label = nullptr;
lv_obj_t *ui_Network_Setup_Failed_Content_Button_Icon = nullptr;

void ui_Network_Setup_Failed_Screen_screen_init(void) {
    // Passing nullptr as the parent creates a top-level screen rather than a child widget, so
    // nothing here is visible until this screen is loaded as the active one.
    ui_Network_Setup_Failed_Screen = lv_obj_create(nullptr);
    lv_obj_add_flag(ui_Network_Setup_Failed_Screen, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    // The screen stacks its children in a column. Its only child, Container_0, grows to fill the
    // height, so the space-between main alignment has no free space to share out.
    lv_obj_set_flex_flow(ui_Network_Setup_Failed_Screen, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Network_Setup_Failed_Screen, LV_FLEX_ALIGN_SPACE_BETWEEN,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    // The background is black and fully opaque (opa 255), so nothing behind the screen shows
    // through.
    lv_obj_set_style_bg_color(ui_Network_Setup_Failed_Screen, lv_color_hex(0x000000),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Network_Setup_Failed_Screen, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Left padding is 44 px against 24 px on the other three sides, so all content starts further
    // in from the left edge than from the right.
    lv_obj_set_style_pad_left(ui_Network_Setup_Failed_Screen, 44,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Network_Setup_Failed_Screen, 24,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Network_Setup_Failed_Screen, 24,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Network_Setup_Failed_Screen, 24,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // The 16 px row gap only separates direct children of the screen, and there is just one here.
    lv_obj_set_style_pad_row(ui_Network_Setup_Failed_Screen, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Network_Setup_Failed_Screen, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Outer column that holds the header row and the body. flex_grow 1 makes it take all of the
    // screen's height left after padding.
    ui_Network_Setup_Failed_Container_0 = lv_obj_create(ui_Network_Setup_Failed_Screen);
    // Removing all theme styles first turns the container into a transparent layout box with no
    // background, border or padding. Any style set before this call would be wiped too, so the
    // setters must come after it.
    lv_obj_remove_style_all(ui_Network_Setup_Failed_Container_0);
    lv_obj_set_width(ui_Network_Setup_Failed_Container_0, lv_pct(100));
    lv_obj_set_flex_grow(ui_Network_Setup_Failed_Container_0, 1);
    lv_obj_set_align(ui_Network_Setup_Failed_Container_0, LV_ALIGN_CENTER);
    // Clearing CLICKABLE keeps the container from taking touches meant for the widgets beneath it.
    // Clearing SCROLLABLE stops it from scrolling when its content is taller than it is.
    lv_obj_clear_flag(ui_Network_Setup_Failed_Container_0,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Network_Setup_Failed_Container_0, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Network_Setup_Failed_Container_0, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    // 24 px vertical gap between the header row and the body container.
    lv_obj_set_style_pad_row(ui_Network_Setup_Failed_Container_0, 24,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Network_Setup_Failed_Container_0, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Header row whose height follows the logo. The cross-axis CENTER setting centers the logo
    // vertically within the row.
    ui_Network_Setup_Failed_Container_1 = lv_obj_create(ui_Network_Setup_Failed_Container_0);
    lv_obj_remove_style_all(ui_Network_Setup_Failed_Container_1);
    lv_obj_set_width(ui_Network_Setup_Failed_Container_1, lv_pct(100));
    lv_obj_set_height(ui_Network_Setup_Failed_Container_1, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Setup_Failed_Container_1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Network_Setup_Failed_Container_1,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Network_Setup_Failed_Container_1, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_Network_Setup_Failed_Container_1, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_START);

    // Header logo. Both sizes are LV_SIZE_CONTENT, so the object takes the dimensions of its
    // source image.
    ui_Network_Setup_Failed_Header_Logo = lv_img_create(ui_Network_Setup_Failed_Container_1);
    lv_obj_set_width(ui_Network_Setup_Failed_Header_Logo, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Network_Setup_Failed_Header_Logo, LV_SIZE_CONTENT);
    lv_obj_set_x(ui_Network_Setup_Failed_Header_Logo, -2);
    lv_obj_set_y(ui_Network_Setup_Failed_Header_Logo, 0);
    lv_obj_set_align(ui_Network_Setup_Failed_Header_Logo, LV_ALIGN_CENTER);
    // ADV_HITTEST makes hit testing follow the image's drawn pixels instead of its full bounding
    // box.
    lv_obj_add_flag(ui_Network_Setup_Failed_Header_Logo, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Network_Setup_Failed_Header_Logo, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_Network_Setup_Failed_Header_Logo, &ui_img_tavrin_png);

    // Body container. flex_grow 1 gives it all of Container_0's height left after the header and
    // the 24 px gap.
    ui_Network_Setup_Failed_Container_2 = lv_obj_create(ui_Network_Setup_Failed_Container_0);
    lv_obj_remove_style_all(ui_Network_Setup_Failed_Container_2);
    lv_obj_set_width(ui_Network_Setup_Failed_Container_2, lv_pct(100));
    lv_obj_set_flex_grow(ui_Network_Setup_Failed_Container_2, 1);
    lv_obj_set_x(ui_Network_Setup_Failed_Container_2, 1);
    lv_obj_set_y(ui_Network_Setup_Failed_Container_2, 20);
    lv_obj_set_align(ui_Network_Setup_Failed_Container_2, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Network_Setup_Failed_Container_2,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Network_Setup_Failed_Container_2, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Network_Setup_Failed_Container_2, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);

    // Grows to fill the body and centers its children on both axes. This keeps the text block and
    // the button together as one group in the middle of the free space.
    ui_Network_Setup_Failed_Container_3 = lv_obj_create(ui_Network_Setup_Failed_Container_2);
    lv_obj_remove_style_all(ui_Network_Setup_Failed_Container_3);
    lv_obj_set_width(ui_Network_Setup_Failed_Container_3, lv_pct(100));
    lv_obj_set_flex_grow(ui_Network_Setup_Failed_Container_3, 1);
    lv_obj_set_align(ui_Network_Setup_Failed_Container_3, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Network_Setup_Failed_Container_3,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Network_Setup_Failed_Container_3, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Network_Setup_Failed_Container_3, LV_FLEX_ALIGN_CENTER,
                          LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_CENTER);

    // Wraps the headline and subtitle. Container_3 sets no row gap, so this box's 16 px bottom
    // padding is the only space between the text and the button below it.
    ui_Network_Setup_Failed_Container_4 = lv_obj_create(ui_Network_Setup_Failed_Container_3);
    lv_obj_remove_style_all(ui_Network_Setup_Failed_Container_4);
    lv_obj_set_width(ui_Network_Setup_Failed_Container_4, lv_pct(100));
    lv_obj_set_height(ui_Network_Setup_Failed_Container_4, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Setup_Failed_Container_4, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Network_Setup_Failed_Container_4,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Network_Setup_Failed_Container_4, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Network_Setup_Failed_Container_4, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    // Side and top padding are zero, so the labels inside span the box's full width.
    lv_obj_set_style_pad_left(ui_Network_Setup_Failed_Container_4, 0,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Network_Setup_Failed_Container_4, 0,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Network_Setup_Failed_Container_4, 0,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Network_Setup_Failed_Container_4, 16,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Full width plus centered text alignment centers the headline across the whole row. Longer
    // text wraps onto further lines, each also centered.
    ui_Network_Setup_Failed_Content_Headline = lv_label_create(ui_Network_Setup_Failed_Container_4);
    lv_obj_set_width(ui_Network_Setup_Failed_Content_Headline, lv_pct(100));
    lv_obj_set_height(ui_Network_Setup_Failed_Content_Headline, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Setup_Failed_Content_Headline, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Network_Setup_Failed_Content_Headline, "DHCP Error");
    lv_obj_set_style_text_color(ui_Network_Setup_Failed_Content_Headline, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Network_Setup_Failed_Content_Headline, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_align(ui_Network_Setup_Failed_Content_Headline, LV_TEXT_ALIGN_CENTER,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Network_Setup_Failed_Content_Headline, &ui_font_Font_Bold_30,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Uses the same full-width, centered layout as the headline, but in the smaller 16 px book
    // font.
    ui_Network_Setup_Failed_Content_Sub_Title =
        lv_label_create(ui_Network_Setup_Failed_Container_4);
    lv_obj_set_width(ui_Network_Setup_Failed_Content_Sub_Title, lv_pct(100));
    lv_obj_set_height(ui_Network_Setup_Failed_Content_Sub_Title, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Setup_Failed_Content_Sub_Title, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Network_Setup_Failed_Content_Sub_Title, "Cannot obtain IP address");
    lv_obj_set_style_text_color(ui_Network_Setup_Failed_Content_Sub_Title, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Network_Setup_Failed_Content_Sub_Title, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_align(ui_Network_Setup_Failed_Content_Sub_Title, LV_TEXT_ALIGN_CENTER,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Network_Setup_Failed_Content_Sub_Title, &ui_font_Font_Book_16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Full-width button inside Container_3, placed after the text block. Its height follows the
    // label and icon plus 16 px top and 20 px bottom padding.
    ui_Network_Setup_Failed_Content_Button = lv_btn_create(ui_Network_Setup_Failed_Container_3);
    lv_obj_set_width(ui_Network_Setup_Failed_Content_Button, lv_pct(100));
    lv_obj_set_height(ui_Network_Setup_Failed_Content_Button, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Setup_Failed_Content_Button, LV_ALIGN_CENTER);
    // A row layout with space-between puts the first child, the label, at the left edge and the
    // second, the icon, at the right edge. Both are centered vertically.
    lv_obj_set_flex_flow(ui_Network_Setup_Failed_Content_Button, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_Network_Setup_Failed_Content_Button, LV_FLEX_ALIGN_SPACE_BETWEEN,
                          LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_CENTER);
    // The rounded corners and dark grey fill apply in the default state.
    lv_obj_set_style_radius(ui_Network_Setup_Failed_Content_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Network_Setup_Failed_Content_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Network_Setup_Failed_Content_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_left(ui_Network_Setup_Failed_Content_Button, 16,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Network_Setup_Failed_Content_Button, 16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Network_Setup_Failed_Content_Button, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Network_Setup_Failed_Content_Button, 20,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // These styles apply only while the button is pressed. The radius matches the default state,
    // so pressing changes only the background, to a slightly lighter grey.
    lv_obj_set_style_radius(ui_Network_Setup_Failed_Content_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_color(ui_Network_Setup_Failed_Content_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Network_Setup_Failed_Content_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    // Button text. As the first child of the button's flex row, it lands at the left end.
    ui_Network_Setup_Failed_Content_Button_Label =
        lv_label_create(ui_Network_Setup_Failed_Content_Button);
    lv_obj_set_width(ui_Network_Setup_Failed_Content_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Network_Setup_Failed_Content_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Setup_Failed_Content_Button_Label, LV_ALIGN_LEFT_MID);
    lv_label_set_text(ui_Network_Setup_Failed_Content_Button_Label, "Network Settings");
    lv_obj_set_style_text_color(ui_Network_Setup_Failed_Content_Button_Label,
                                lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Network_Setup_Failed_Content_Button_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // The 20 px book font makes this text larger than the 16 px subtitle above.
    lv_obj_set_style_text_font(ui_Network_Setup_Failed_Content_Button_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Second child of the button's flex row, so space-between places it at the right end.
    ui_Network_Setup_Failed_Content_Button_Icon =
        lv_img_create(ui_Network_Setup_Failed_Content_Button);
    lv_obj_set_width(ui_Network_Setup_Failed_Content_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Network_Setup_Failed_Content_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Setup_Failed_Content_Button_Icon, LV_ALIGN_CENTER);
    lv_obj_add_flag(ui_Network_Setup_Failed_Content_Button_Icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Network_Setup_Failed_Content_Button_Icon, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_Network_Setup_Failed_Content_Button_Icon, &ui_img_1582207408);
    // The angle is in tenths of a degree, so 1800 rotates the icon half a turn (180 degrees).
    lv_img_set_angle(ui_Network_Setup_Failed_Content_Button_Icon, 1800);

    // With LV_EVENT_ALL, each callback receives every event on its object and must check the event
    // code itself. Both are attached last, after the whole tree exists, so the handlers can rely
    // on every handle above being set.
    lv_obj_add_event_cb(ui_Network_Setup_Failed_Content_Button,
                        ui_event_Network_Setup_Failed_Content_Button, LV_EVENT_ALL, nullptr);
    lv_obj_add_event_cb(ui_Network_Setup_Failed_Screen, ui_event_Network_Setup_Failed_Screen,
                        LV_EVENT_ALL, nullptr);
}
