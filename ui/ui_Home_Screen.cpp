// Home screen: logo and cloud status, the device's addresses, and the USB
// and HDMI connection states.
#include "ui.h"
#include "ui_helpers.h"

// Root of the home screen. It is null until ui_Home_Screen_screen_init has run, and so is every
// other handle in this group.
lv_obj_t *ui_Home_Screen = nullptr;
lv_obj_t *ui_Home_Container_0 = nullptr;
lv_obj_t *ui_Home_Container_1 = nullptr;
lv_obj_t *ui_Home_Header_Logo = nullptr;
lv_obj_t *ui_Home_Container_2 = nullptr;
// Cloud status icon and text in the header's right-hand group. Both are created with fixed content
// here.
lv_obj_t *ui_Home_Header_Cloud_Status_Icon = nullptr;
lv_obj_t *ui_Home_Header_Cloud_Status_Label = nullptr;
lv_obj_t *ui_Home_Container_3 = nullptr;
// IP and MAC labels in the address block under the header. Both are created with the sample text
// set below.
lv_obj_t *ui_Home_Content_Ip = nullptr;
lv_obj_t *ui_Home_Content_Mac = nullptr;
// One-pixel strip between the address block and the USB/HDMI status area.
lv_obj_t *ui_Divider = nullptr;
lv_obj_t *ui_Status_Area = nullptr;
// The USB half of the status area: the outer column, its icon-and-name row, the icon, the "USB"
// text, and the state text below.
lv_obj_t *ui_USB_Status1 = nullptr;
lv_obj_t *ui_USB_Inidicator = nullptr;
lv_obj_t *ui_Home_Footer_Usb_Icon = nullptr;
lv_obj_t *ui_Home_Footer_Usb_Icon_Label = nullptr;
lv_obj_t *ui_Home_Footer_Usb_Status_Label = nullptr;
// The HDMI half of the status area. It mirrors the USB half, but is aligned to the right edge.
lv_obj_t *ui_HDMI_Status = nullptr;
lv_obj_t *ui_HDMI_Indicator = nullptr;
lv_obj_t *ui_Home_Footer_Hdmi_Icon = nullptr;
lv_obj_t *ui_Home_Footer_Hdmi_Icon_Label = nullptr;
lv_obj_t *ui_Home_Footer_Hdmi_Status_Label = nullptr;

// Builds the tree top-down. The screen column holds Container_0 (a header row of logo and cloud
// group, then the IP/MAC block), the divider, and Status_Area (USB and HDMI halves side by side).
// The event callback is added last, after every child exists.
void ui_Home_Screen_screen_init(void) {
    ui_Home_Screen = lv_obj_create(nullptr);
    lv_obj_add_flag(ui_Home_Screen, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    lv_obj_set_flex_flow(ui_Home_Screen, LV_FLEX_FLOW_COLUMN);
    // SPACE_BETWEEN over the three column children puts Container_0 at the top edge and
    // Status_Area at the bottom edge. The divider sits between them, with the free height split
    // into two equal gaps.
    lv_obj_set_flex_align(ui_Home_Screen, LV_FLEX_ALIGN_SPACE_BETWEEN, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_bg_color(ui_Home_Screen, lv_color_hex(0x000000),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Home_Screen, 255, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Left padding 44 against right padding 24 narrows the content area by 68 px. Every 100% width
    // below is measured from that area, not from the screen.
    lv_obj_set_style_pad_left(ui_Home_Screen, 44, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Home_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Home_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Home_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Sets the 16 px minimum gap between header block, divider and status area. Space-between adds
    // any spare height on top of it.
    lv_obj_set_style_pad_row(ui_Home_Screen, 16, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Home_Screen, 0, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Home_Container_0 = lv_obj_create(ui_Home_Screen);
    // Stripping the default styles leaves this container with no background and no padding. Its
    // children then line up flush with the screen's padded edge.
    lv_obj_remove_style_all(ui_Home_Container_0);
    lv_obj_set_width(ui_Home_Container_0, lv_pct(100));
    lv_obj_set_height(ui_Home_Container_0, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Container_0, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Home_Container_0, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Home_Container_0, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Home_Container_0, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    // Puts 24 px between the header row and the IP/MAC block.
    lv_obj_set_style_pad_row(ui_Home_Container_0, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Home_Container_0, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Home_Container_1 = lv_obj_create(ui_Home_Container_0);
    lv_obj_remove_style_all(ui_Home_Container_1);
    lv_obj_set_width(ui_Home_Container_1, lv_pct(100));
    lv_obj_set_height(ui_Home_Container_1, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Container_1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Home_Container_1, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Home_Container_1, LV_FLEX_FLOW_ROW);
    // SPACE_BETWEEN in a two-child row pins the logo to the left edge and the cloud group to the
    // right edge. Cross-axis CENTER lines them up vertically.
    lv_obj_set_flex_align(ui_Home_Container_1, LV_FLEX_ALIGN_SPACE_BETWEEN, LV_FLEX_ALIGN_CENTER,
                          LV_FLEX_ALIGN_START);

    ui_Home_Header_Logo = lv_img_create(ui_Home_Container_1);
    lv_obj_set_width(ui_Home_Header_Logo, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Header_Logo, LV_SIZE_CONTENT);
    lv_obj_set_x(ui_Home_Header_Logo, -2);
    lv_obj_set_y(ui_Home_Header_Logo, 0);
    lv_obj_set_align(ui_Home_Header_Logo, LV_ALIGN_CENTER);
    // Advanced hit-testing lets only the image's non-transparent pixels receive touches.
    lv_obj_add_flag(ui_Home_Header_Logo, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Home_Header_Logo, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_Home_Header_Logo, &ui_img_tavrin_png);

    ui_Home_Container_2 = lv_obj_create(ui_Home_Container_1);
    lv_obj_remove_style_all(ui_Home_Container_2);
    lv_obj_set_width(ui_Home_Container_2, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Container_2, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Container_2, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Home_Container_2, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Home_Container_2, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_Home_Container_2, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_CENTER,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Home_Container_2, 0, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Puts a 4 px gap between the cloud icon and its count text. The row gap is unused in a
    // single-line row.
    lv_obj_set_style_pad_column(ui_Home_Container_2, 4,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Home_Header_Cloud_Status_Icon = lv_img_create(ui_Home_Container_2);
    // The cloud icon gets a fixed 22×22 box instead of taking its size from the image.
    lv_obj_set_width(ui_Home_Header_Cloud_Status_Icon, 22);
    lv_obj_set_height(ui_Home_Header_Cloud_Status_Icon, 22);
    lv_obj_set_align(ui_Home_Header_Cloud_Status_Icon, LV_ALIGN_CENTER);
    lv_obj_add_flag(ui_Home_Header_Cloud_Status_Icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Home_Header_Cloud_Status_Icon, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_Home_Header_Cloud_Status_Icon, &ui_img_cloud_png);

    ui_Home_Header_Cloud_Status_Label = lv_label_create(ui_Home_Container_2);
    lv_obj_set_width(ui_Home_Header_Cloud_Status_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Header_Cloud_Status_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Header_Cloud_Status_Label, LV_ALIGN_CENTER);
    // Initial text only. The label is content-sized, so a longer string widens the cloud group and
    // moves it left within the header row.
    lv_label_set_text(ui_Home_Header_Cloud_Status_Label, "2 active");
    lv_obj_set_style_text_color(ui_Home_Header_Cloud_Status_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Home_Header_Cloud_Status_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Home_Header_Cloud_Status_Label, &ui_font_Font_Book_16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Home_Container_3 = lv_obj_create(ui_Home_Container_0);
    lv_obj_remove_style_all(ui_Home_Container_3);
    lv_obj_set_width(ui_Home_Container_3, lv_pct(100));
    lv_obj_set_height(ui_Home_Container_3, LV_SIZE_CONTENT);
    lv_obj_set_x(ui_Home_Container_3, 1);
    lv_obj_set_y(ui_Home_Container_3, 20);
    lv_obj_set_align(ui_Home_Container_3, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Home_Container_3, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Home_Container_3, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Home_Container_3, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);

    ui_Home_Content_Ip = lv_label_create(ui_Home_Container_3);
    // At full width the IP label spans the block. The default long mode wraps any text wider than
    // that onto more lines, whereas the MAC label just grows to fit its text.
    lv_obj_set_width(ui_Home_Content_Ip, lv_pct(100));
    lv_obj_set_height(ui_Home_Content_Ip, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Content_Ip, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Home_Content_Ip, "192.168.1.123");
    lv_obj_set_style_text_color(ui_Home_Content_Ip, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Home_Content_Ip, 255, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Home_Content_Ip, &ui_font_Font_Bold_30,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // The USER_1 text styles repeat the default colour, opacity and font. Adding LV_STATE_USER_1
    // to this label therefore leaves its look unchanged.
    lv_obj_set_style_text_color(ui_Home_Content_Ip, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_USER_1));
    lv_obj_set_style_text_opa(ui_Home_Content_Ip, 255, ui_selector(LV_PART_MAIN, LV_STATE_USER_1));
    lv_obj_set_style_text_font(ui_Home_Content_Ip, &ui_font_Font_Bold_30,
                               ui_selector(LV_PART_MAIN, LV_STATE_USER_1));
    // Under LV_STATE_USER_2 only the font is set, and it is the same bold 30 font as the default.
    lv_obj_set_style_text_font(ui_Home_Content_Ip, &ui_font_Font_Bold_30,
                               ui_selector(LV_PART_MAIN, LV_STATE_USER_2));

    ui_Home_Content_Mac = lv_label_create(ui_Home_Container_3);
    lv_obj_set_width(ui_Home_Content_Mac, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Content_Mac, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Content_Mac, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Home_Content_Mac, "9a:23:b9:84:ef:20");
    lv_obj_set_style_text_color(ui_Home_Content_Mac, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Home_Content_Mac, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // The MAC line uses the 16 px book font, smaller than the 30 px bold IP line above it.
    lv_obj_set_style_text_font(ui_Home_Content_Mac, &ui_font_Font_Book_16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Divider = lv_obj_create(ui_Home_Screen);
    // After all styles are removed, the divider needs its own background colour and full opacity,
    // set below, to be drawn at all.
    lv_obj_remove_style_all(ui_Divider);
    lv_obj_set_width(ui_Divider, lv_pct(100));
    // One pixel high and 100% wide, so it draws a thin line across the padded content width.
    lv_obj_set_height(ui_Divider, 1);
    lv_obj_set_x(ui_Divider, -57);
    lv_obj_set_y(ui_Divider, 39);
    lv_obj_set_align(ui_Divider, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Divider, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    // A dark grey fill that shows as a faint line on the black screen background.
    lv_obj_set_style_bg_color(ui_Divider, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Divider, 255, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Status_Area = lv_obj_create(ui_Home_Screen);
    lv_obj_remove_style_all(ui_Status_Area);
    lv_obj_set_width(ui_Status_Area, lv_pct(100));
    lv_obj_set_height(ui_Status_Area, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Status_Area, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Status_Area, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    // A row whose two children each take 50% width. For example, 252 px of content width gives
    // each status column 126 px, with no gap between them.
    lv_obj_set_flex_flow(ui_Status_Area, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_Status_Area, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);

    ui_USB_Status1 = lv_obj_create(ui_Status_Area);
    lv_obj_remove_style_all(ui_USB_Status1);
    lv_obj_set_width(ui_USB_Status1, lv_pct(50));
    lv_obj_set_height(ui_USB_Status1, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_USB_Status1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_USB_Status1, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    // A column that holds the icon-and-name row above the state text, with 4 px between them.
    lv_obj_set_flex_flow(ui_USB_Status1, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_USB_Status1, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_USB_Status1, 4, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_USB_Status1, 0, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_USB_Inidicator = lv_obj_create(ui_USB_Status1);
    lv_obj_remove_style_all(ui_USB_Inidicator);
    lv_obj_set_width(ui_USB_Inidicator, lv_pct(100));
    lv_obj_set_height(ui_USB_Inidicator, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_USB_Inidicator, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_USB_Inidicator, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_USB_Inidicator, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_USB_Inidicator, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_USB_Inidicator, 4, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Puts 4 px between the USB icon and the "USB" text in the same row.
    lv_obj_set_style_pad_column(ui_USB_Inidicator, 4, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Home_Footer_Usb_Icon = lv_img_create(ui_USB_Inidicator);
    lv_obj_set_width(ui_Home_Footer_Usb_Icon, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Footer_Usb_Icon, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Footer_Usb_Icon, LV_ALIGN_CENTER);
    lv_obj_add_flag(ui_Home_Footer_Usb_Icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Home_Footer_Usb_Icon, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_Home_Footer_Usb_Icon, &ui_img_usb_png);

    ui_Home_Footer_Usb_Icon_Label = lv_label_create(ui_USB_Inidicator);
    lv_obj_set_width(ui_Home_Footer_Usb_Icon_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Footer_Usb_Icon_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Footer_Usb_Icon_Label, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Home_Footer_Usb_Icon_Label, "USB");
    lv_obj_set_style_text_color(ui_Home_Footer_Usb_Icon_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Home_Footer_Usb_Icon_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Home_Footer_Usb_Icon_Label, &ui_font_Font_Book_18,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Home_Footer_Usb_Status_Label = lv_label_create(ui_USB_Status1);
    lv_obj_set_width(ui_Home_Footer_Usb_Status_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Footer_Usb_Status_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Footer_Usb_Status_Label, LV_ALIGN_CENTER);
    // Starts as "Connected" in green. The default and USER_1 states both use green 0x22C55E.
    lv_label_set_text(ui_Home_Footer_Usb_Status_Label, "Connected");
    lv_obj_set_style_text_color(ui_Home_Footer_Usb_Status_Label, lv_color_hex(0x22C55E),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Home_Footer_Usb_Status_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Home_Footer_Usb_Status_Label, &ui_font_Font_Book_16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_color(ui_Home_Footer_Usb_Status_Label, lv_color_hex(0x22C55E),
                                ui_selector(LV_PART_MAIN, LV_STATE_USER_1));
    lv_obj_set_style_text_opa(ui_Home_Footer_Usb_Status_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_USER_1));
    // Under LV_STATE_USER_2 the text colour changes to grey 0x808080, while the text itself stays
    // as set.
    lv_obj_set_style_text_color(ui_Home_Footer_Usb_Status_Label, lv_color_hex(0x808080),
                                ui_selector(LV_PART_MAIN, LV_STATE_USER_2));
    lv_obj_set_style_text_opa(ui_Home_Footer_Usb_Status_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_USER_2));

    ui_HDMI_Status = lv_obj_create(ui_Status_Area);
    lv_obj_remove_style_all(ui_HDMI_Status);
    lv_obj_set_width(ui_HDMI_Status, lv_pct(50));
    lv_obj_set_height(ui_HDMI_Status, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_HDMI_Status, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_HDMI_Status, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_HDMI_Status, LV_FLEX_FLOW_COLUMN);
    // Cross-axis and track alignment END push the indicator row and state text to the right edge
    // of this half. This mirrors the USB half, which starts at the left.
    lv_obj_set_flex_align(ui_HDMI_Status, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_END,
                          LV_FLEX_ALIGN_END);
    lv_obj_set_style_pad_row(ui_HDMI_Status, 4, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_HDMI_Status, 0, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_HDMI_Indicator = lv_obj_create(ui_HDMI_Status);
    lv_obj_remove_style_all(ui_HDMI_Indicator);
    lv_obj_set_width(ui_HDMI_Indicator, lv_pct(100));
    lv_obj_set_height(ui_HDMI_Indicator, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_HDMI_Indicator, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_HDMI_Indicator, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_HDMI_Indicator, LV_FLEX_FLOW_ROW);
    // Main-axis END packs the HDMI icon and text against the right end of this full-width row.
    lv_obj_set_flex_align(ui_HDMI_Indicator, LV_FLEX_ALIGN_END, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_HDMI_Indicator, 0, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_HDMI_Indicator, 4, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Home_Footer_Hdmi_Icon = lv_img_create(ui_HDMI_Indicator);
    lv_obj_set_width(ui_Home_Footer_Hdmi_Icon, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Footer_Hdmi_Icon, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Footer_Hdmi_Icon, LV_ALIGN_CENTER);
    lv_obj_add_flag(ui_Home_Footer_Hdmi_Icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Home_Footer_Hdmi_Icon, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_Home_Footer_Hdmi_Icon, &ui_img_hdmi_png);

    ui_Home_Footer_Hdmi_Icon_Label = lv_label_create(ui_HDMI_Indicator);
    lv_obj_set_width(ui_Home_Footer_Hdmi_Icon_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Footer_Hdmi_Icon_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Footer_Hdmi_Icon_Label, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Home_Footer_Hdmi_Icon_Label, "HDMI");
    lv_obj_set_style_text_color(ui_Home_Footer_Hdmi_Icon_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Home_Footer_Hdmi_Icon_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Home_Footer_Hdmi_Icon_Label, &ui_font_Font_Book_18,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Home_Footer_Hdmi_Status_Label = lv_label_create(ui_HDMI_Status);
    lv_obj_set_width(ui_Home_Footer_Hdmi_Status_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Home_Footer_Hdmi_Status_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Home_Footer_Hdmi_Status_Label, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Home_Footer_Hdmi_Status_Label, "Connected");
    lv_obj_set_style_text_color(ui_Home_Footer_Hdmi_Status_Label, lv_color_hex(0x22C55E),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Home_Footer_Hdmi_Status_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Home_Footer_Hdmi_Status_Label, &ui_font_Font_Book_16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_color(ui_Home_Footer_Hdmi_Status_Label, lv_color_hex(0x22C55E),
                                ui_selector(LV_PART_MAIN, LV_STATE_USER_1));
    lv_obj_set_style_text_opa(ui_Home_Footer_Hdmi_Status_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_USER_1));
    // As with USB, only LV_STATE_USER_2 turns this text grey. The default and USER_1 states stay
    // green.
    lv_obj_set_style_text_color(ui_Home_Footer_Hdmi_Status_Label, lv_color_hex(0x808080),
                                ui_selector(LV_PART_MAIN, LV_STATE_USER_2));
    lv_obj_set_style_text_opa(ui_Home_Footer_Hdmi_Status_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_USER_2));

    // ui_event_Home_Screen receives every event on the screen object (LV_EVENT_ALL), so it must
    // filter the codes itself.
    lv_obj_add_event_cb(ui_Home_Screen, ui_event_Home_Screen, LV_EVENT_ALL, nullptr);
}
