// No Network screen: the notice that no Ethernet cable is connected.
#include "ui.h"
#include "ui_helpers.h"

// Handles to this screen's objects, global for event handlers and other code. Each stays null
// until ui_No_Network_Screen_screen_init runs. A repeat call builds a new tree and repoints them
// all.
lv_obj_t *ui_No_Network_Screen = nullptr;
lv_obj_t *ui_No_Network_Container_0 = nullptr;
lv_obj_t *ui_No_Network_Container_1 = nullptr;
lv_obj_t *ui_No_Network_Header_Logo = nullptr;
lv_obj_t *ui_No_Network_Container_2 = nullptr;
lv_obj_t *ui_No_Network_Container_3 = nullptr;
lv_obj_t *ui_No_Network_Container_4 = nullptr;
lv_obj_t *ui_No_Network_Content_Icon = nullptr;
lv_obj_t *ui_No_Network_Content_Headline = nullptr;
lv_obj_t *ui_No_Network_Content_Sub_Title = nullptr;

void ui_No_Network_Screen_screen_init(void) {
    // A top-level screen with no parent, shown only once it is loaded. It uses the same black,
    // opaque shell and padding as the other screens: 44 px on the left and 24 px elsewhere.
    ui_No_Network_Screen = lv_obj_create(nullptr);
    lv_obj_add_flag(ui_No_Network_Screen, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    lv_obj_set_flex_flow(ui_No_Network_Screen, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_No_Network_Screen, LV_FLEX_ALIGN_SPACE_BETWEEN, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_bg_color(ui_No_Network_Screen, lv_color_hex(0x000000),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_No_Network_Screen, 255, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_left(ui_No_Network_Screen, 44,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_No_Network_Screen, 24,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_No_Network_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_No_Network_Screen, 24,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_row(ui_No_Network_Screen, 16, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_No_Network_Screen, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Outer column that grows to the screen's full inner height. It holds the header row and the
    // body with a 24 px gap between them.
    ui_No_Network_Container_0 = lv_obj_create(ui_No_Network_Screen);
    // Removing the theme styles makes this a transparent box with no padding. The style setters
    // must follow this call, or it would erase them.
    lv_obj_remove_style_all(ui_No_Network_Container_0);
    lv_obj_set_width(ui_No_Network_Container_0, lv_pct(100));
    lv_obj_set_flex_grow(ui_No_Network_Container_0, 1);
    lv_obj_set_align(ui_No_Network_Container_0, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_No_Network_Container_0, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_No_Network_Container_0, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_No_Network_Container_0, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_No_Network_Container_0, 24,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_No_Network_Container_0, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Header row. Its cross alignment is START here, so the logo sits at the top of the row rather
    // than centered in it.
    ui_No_Network_Container_1 = lv_obj_create(ui_No_Network_Container_0);
    lv_obj_remove_style_all(ui_No_Network_Container_1);
    lv_obj_set_width(ui_No_Network_Container_1, lv_pct(100));
    lv_obj_set_height(ui_No_Network_Container_1, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_No_Network_Container_1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_No_Network_Container_1, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_No_Network_Container_1, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_No_Network_Container_1, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);

    // The logo keeps the size of its source image, and ADV_HITTEST bases hit tests on its drawn
    // pixels.
    ui_No_Network_Header_Logo = lv_img_create(ui_No_Network_Container_1);
    lv_obj_set_width(ui_No_Network_Header_Logo, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_No_Network_Header_Logo, LV_SIZE_CONTENT);
    lv_obj_set_x(ui_No_Network_Header_Logo, -2);
    lv_obj_set_y(ui_No_Network_Header_Logo, 0);
    lv_obj_set_align(ui_No_Network_Header_Logo, LV_ALIGN_CENTER);
    lv_obj_add_flag(ui_No_Network_Header_Logo, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_No_Network_Header_Logo, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_No_Network_Header_Logo, &ui_img_tavrin_png);

    // Body that grows into all of Container_0's height left below the header.
    ui_No_Network_Container_2 = lv_obj_create(ui_No_Network_Container_0);
    lv_obj_remove_style_all(ui_No_Network_Container_2);
    lv_obj_set_width(ui_No_Network_Container_2, lv_pct(100));
    lv_obj_set_flex_grow(ui_No_Network_Container_2, 1);
    lv_obj_set_x(ui_No_Network_Container_2, 1);
    lv_obj_set_y(ui_No_Network_Container_2, 20);
    lv_obj_set_align(ui_No_Network_Container_2, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_No_Network_Container_2, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_No_Network_Container_2, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_No_Network_Container_2, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);

    // Fills the body and centers its three children as one vertical group on both axes: the icon
    // box, headline and subtitle. With no row gap set, the only spacing in the group comes from
    // Container_4's bottom padding.
    ui_No_Network_Container_3 = lv_obj_create(ui_No_Network_Container_2);
    lv_obj_remove_style_all(ui_No_Network_Container_3);
    lv_obj_set_width(ui_No_Network_Container_3, lv_pct(100));
    lv_obj_set_flex_grow(ui_No_Network_Container_3, 1);
    lv_obj_set_align(ui_No_Network_Container_3, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_No_Network_Container_3, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_No_Network_Container_3, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_No_Network_Container_3, LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_CENTER,
                          LV_FLEX_ALIGN_CENTER);

    // This wrapper sizes to its content and has no flex flow, so it shrinks around the icon.
    // Container_3's cross-axis alignment then centers it horizontally.
    ui_No_Network_Container_4 = lv_obj_create(ui_No_Network_Container_3);
    lv_obj_remove_style_all(ui_No_Network_Container_4);
    lv_obj_set_width(ui_No_Network_Container_4, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_No_Network_Container_4, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_No_Network_Container_4, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_No_Network_Container_4, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_style_pad_left(ui_No_Network_Container_4, 0,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_No_Network_Container_4, 0,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_No_Network_Container_4, 0,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // 8 px of bottom padding separates the icon from the headline beneath it.
    lv_obj_set_style_pad_bottom(ui_No_Network_Container_4, 8,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // With no layout on its parent, LV_ALIGN_CENTER places the icon in the middle of Container_4's
    // content area. Its size comes from the source image.
    ui_No_Network_Content_Icon = lv_img_create(ui_No_Network_Container_4);
    lv_obj_set_width(ui_No_Network_Content_Icon, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_No_Network_Content_Icon, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_No_Network_Content_Icon, LV_ALIGN_CENTER);
    lv_obj_add_flag(ui_No_Network_Content_Icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_No_Network_Content_Icon, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_No_Network_Content_Icon, &ui_img_ethernet_png);

    // The headline and subtitle are direct children of Container_3 and size to their text. The
    // parent's cross-axis centering centers them, so no text alignment is needed. Longer text
    // widens the label instead of wrapping.
    ui_No_Network_Content_Headline = lv_label_create(ui_No_Network_Container_3);
    lv_obj_set_width(ui_No_Network_Content_Headline, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_No_Network_Content_Headline, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_No_Network_Content_Headline, LV_ALIGN_CENTER);
    lv_label_set_text(ui_No_Network_Content_Headline, "No Network");
    lv_obj_set_style_text_color(ui_No_Network_Content_Headline, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_No_Network_Content_Headline, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_No_Network_Content_Headline, &ui_font_Font_Bold_30,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Same sizing as the headline, in the smaller 16 px book font.
    ui_No_Network_Content_Sub_Title = lv_label_create(ui_No_Network_Container_3);
    lv_obj_set_width(ui_No_Network_Content_Sub_Title, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_No_Network_Content_Sub_Title, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_No_Network_Content_Sub_Title, LV_ALIGN_CENTER);
    lv_label_set_text(ui_No_Network_Content_Sub_Title, "Connect Ethernet cable");
    lv_obj_set_style_text_color(ui_No_Network_Content_Sub_Title, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_No_Network_Content_Sub_Title, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_No_Network_Content_Sub_Title, &ui_font_Font_Book_16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Only the screen gets a handler, and with LV_EVENT_ALL it receives every event and has to
    // filter by code. No widget here has a callback of its own.
    lv_obj_add_event_cb(ui_No_Network_Screen, ui_event_No_Network_Screen, LV_EVENT_ALL, nullptr);
}
