// Network screen: the IPv4 options (presentation only) and the way to the manual address
// keypad.
#include "ui.h"
#include "ui_helpers.h"

// Screen root, nullptr until ui_Network_Screen_screen_init runs; each pointer in this block is set
// only by that function, so any code that reads one must run after it.
lv_obj_t *ui_Network_Screen = nullptr;
// Outer header wrapper; its only child is ui_Network_Container_1, so its 16 px row gap never comes
// into play.
lv_obj_t *ui_Network_Container_0 = nullptr;
// Header row holding the back button and the page title.
lv_obj_t *ui_Network_Container_1 = nullptr;
// The only header object with an event handler attached. A press reaches
// ui_event_Network_Header_Back_Button, whose code lives elsewhere.
lv_obj_t *ui_Network_Header_Back_Button = nullptr;
lv_obj_t *ui_Network_Header_Back_Button_Icon = nullptr;
lv_obj_t *ui_Network_Header_Page_Name_Label = nullptr;
lv_obj_t *ui_Network_Content_Section_Headline = nullptr;
// Rounded card that groups the two IPv4 option rows and the divider between them.
lv_obj_t *ui_Network_Container_2 = nullptr;
// No event handler is attached to either option row, so tapping one changes only its pressed
// colour.
lv_obj_t *ui_Network_Content_IP_Automatic_Button = nullptr;
lv_obj_t *ui_Network_Content_IP_Automatic_Button_Label = nullptr;
// Plain object whose background image serves as a check mark; its image opacity decides whether
// the row looks selected.
lv_obj_t *ui_Network_Content_IP_Automatic_Button_Checkbox_Icon = nullptr;
// One-pixel line between the two option rows inside the card.
lv_obj_t *ui_Network_Content_IP_Divider = nullptr;
lv_obj_t *ui_Network_Content_IP_Manual_Button = nullptr;
lv_obj_t *ui_Network_Content_IP_Manual_Button_Label = nullptr;
// Same image as the Automatic row's mark but left at the default image opacity, so Manual is the
// row drawn as checked.
lv_obj_t *ui_Network_Content_IP_Manual_Button_Checkbox_Icon = nullptr;
// Full-width button below the card, and the second control with a registered handler besides the
// back button.
lv_obj_t *ui_Network_Content_Configure_Manually_Button = nullptr;
lv_obj_t *ui_Network_Content_Configure_Manually_Button_Label = nullptr;

// Builds the whole widget tree from parent to child, then registers the three event callbacks last
// so every object they may touch already exists. The screen is created but not loaded here;
// showing it is left to the caller. Each call creates a new tree and reassigns all the globals
// above.
void ui_Network_Screen_screen_init(void) {
    // A nullptr parent makes this a top-level screen rather than a child of the active one.
    ui_Network_Screen = lv_obj_create(nullptr);
    // Lets children that extend past the screen's edges be drawn instead of clipped.
    lv_obj_add_flag(ui_Network_Screen, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    // Stacks the header, section headline, card and configure button vertically in creation order.
    // The 16 px row gap set below separates each pair.
    lv_obj_set_flex_flow(ui_Network_Screen, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Network_Screen, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_bg_color(ui_Network_Screen, lv_color_hex(0x000000),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Network_Screen, 255, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Left padding is 44 px against 24 px on the right. On a 480 px wide display, for example,
    // each 100 % wide child gets 480 − 44 − 24 = 412 px.
    lv_obj_set_style_pad_left(ui_Network_Screen, 44, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Network_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Network_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Network_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_row(ui_Network_Screen, 16, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Network_Screen, 0, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Header wrapper: full content width, with its height following its children.
    ui_Network_Container_0 = lv_obj_create(ui_Network_Screen);
    // Strips the theme's default background, border and padding so the wrapper adds nothing
    // visible or any spacing of its own.
    lv_obj_remove_style_all(ui_Network_Container_0);
    lv_obj_set_width(ui_Network_Container_0, lv_pct(100));
    lv_obj_set_height(ui_Network_Container_0, LV_SIZE_CONTENT);
    lv_obj_set_x(ui_Network_Container_0, 75);
    lv_obj_set_y(ui_Network_Container_0, -33);
    lv_obj_set_align(ui_Network_Container_0, LV_ALIGN_CENTER);
    // Layout-only wrapper. Clearing CLICKABLE keeps it from catching presses, and clearing
    // SCROLLABLE keeps drags from scrolling it.
    lv_obj_clear_flag(ui_Network_Container_0, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Network_Container_0, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Network_Container_0, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Network_Container_0, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Network_Container_0, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Header row, also unstyled, so only its two children are visible.
    ui_Network_Container_1 = lv_obj_create(ui_Network_Container_0);
    lv_obj_remove_style_all(ui_Network_Container_1);
    lv_obj_set_width(ui_Network_Container_1, lv_pct(100));
    lv_obj_set_height(ui_Network_Container_1, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Container_1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Network_Container_1, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    // Row flow with SPACE_BETWEEN and two children puts the back button at the left edge and the
    // title at the right edge, both vertically centred.
    lv_obj_set_flex_flow(ui_Network_Container_1, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_Network_Container_1, LV_FLEX_ALIGN_SPACE_BETWEEN, LV_FLEX_ALIGN_CENTER,
                          LV_FLEX_ALIGN_CENTER);

    // Square 32×32 back button.
    ui_Network_Header_Back_Button = lv_btn_create(ui_Network_Container_1);
    lv_obj_set_width(ui_Network_Header_Back_Button, 32);
    lv_obj_set_height(ui_Network_Header_Back_Button, 32);
    lv_obj_set_align(ui_Network_Header_Back_Button, LV_ALIGN_CENTER);
    lv_obj_add_state(ui_Network_Header_Back_Button, LV_STATE_PRESSED);
    // LVGL clamps a radius larger than half the shorter side, so 10000 becomes 16 on this 32 px
    // button and draws it as a circle.
    lv_obj_set_style_radius(ui_Network_Header_Back_Button, 10000,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Network_Header_Back_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Network_Header_Back_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Pressed state uses 0x2E2E2E, a little lighter than the default 0x262626. The option rows and
    // the configure button follow the same pair of colours.
    lv_obj_set_style_bg_color(ui_Network_Header_Back_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Network_Header_Back_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    // Icon centred inside the round back button, sized to its image.
    ui_Network_Header_Back_Button_Icon = lv_img_create(ui_Network_Header_Back_Button);
    lv_obj_set_width(ui_Network_Header_Back_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Network_Header_Back_Button_Icon, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Header_Back_Button_Icon, LV_ALIGN_CENTER);
    // Advanced hit-testing tests against the image's drawn pixels rather than its whole bounding
    // box.
    lv_obj_add_flag(ui_Network_Header_Back_Button_Icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Network_Header_Back_Button_Icon, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_Network_Header_Back_Button_Icon, &ui_img_352891484);

    // Page title on the right of the header, the only text on this screen set in the 0x1D4ED8
    // colour.
    ui_Network_Header_Page_Name_Label = lv_label_create(ui_Network_Container_1);
    lv_obj_set_width(ui_Network_Header_Page_Name_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Network_Header_Page_Name_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Header_Page_Name_Label, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Network_Header_Page_Name_Label, "Network");
    lv_obj_set_style_text_color(ui_Network_Header_Page_Name_Label, lv_color_hex(0x1D4ED8),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Network_Header_Page_Name_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Network_Header_Page_Name_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Section caption placed directly on the screen between the header and the card, in muted grey
    // at the same font size as the title.
    ui_Network_Content_Section_Headline = lv_label_create(ui_Network_Screen);
    lv_obj_set_width(ui_Network_Content_Section_Headline, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Network_Content_Section_Headline, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Content_Section_Headline, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Network_Content_Section_Headline, "IPv4 Settings");
    lv_obj_set_style_text_color(ui_Network_Content_Section_Headline, lv_color_hex(0x94A3B8),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Network_Content_Section_Headline, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Network_Content_Section_Headline, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Card container: unstyled, then given only rounding and clipping, so its look comes entirely
    // from the rows inside it.
    ui_Network_Container_2 = lv_obj_create(ui_Network_Screen);
    lv_obj_remove_style_all(ui_Network_Container_2);
    lv_obj_set_width(ui_Network_Container_2, lv_pct(100));
    lv_obj_set_height(ui_Network_Container_2, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Container_2, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Network_Container_2, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Network_Container_2, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Network_Container_2, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    // Radius 8 with clip_corner on clips the square-cornered rows to the card's rounded outline,
    // so the stack reads as one rounded panel.
    lv_obj_set_style_radius(ui_Network_Container_2, 8, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_clip_corner(ui_Network_Container_2, true,
                                 ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Zero row gap makes the rows and the 1 px divider touch with no dark seams between them.
    lv_obj_set_style_pad_row(ui_Network_Container_2, 0,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Network_Container_2, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // First option row: full card width, height set by its 16 px padding plus the label.
    ui_Network_Content_IP_Automatic_Button = lv_btn_create(ui_Network_Container_2);
    lv_obj_set_width(ui_Network_Content_IP_Automatic_Button, lv_pct(100));
    lv_obj_set_height(ui_Network_Content_IP_Automatic_Button, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Content_IP_Automatic_Button, LV_ALIGN_CENTER);
    lv_obj_set_flex_flow(ui_Network_Content_IP_Automatic_Button, LV_FLEX_FLOW_ROW);
    // SPACE_BETWEEN with two children pushes the label to the left and the check mark to the right
    // edge of the row.
    lv_obj_set_flex_align(ui_Network_Content_IP_Automatic_Button, LV_FLEX_ALIGN_SPACE_BETWEEN,
                          LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_START);
    // Radius 0 keeps the row square so only the card's clipped corners show rounding.
    lv_obj_set_style_radius(ui_Network_Content_IP_Automatic_Button, 0,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Network_Content_IP_Automatic_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Network_Content_IP_Automatic_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_left(ui_Network_Content_IP_Automatic_Button, 16,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Network_Content_IP_Automatic_Button, 16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Network_Content_IP_Automatic_Button, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Network_Content_IP_Automatic_Button, 16,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Pressed radius and colour are set separately because pressed-state styles do not take values
    // from the default-state entries.
    lv_obj_set_style_radius(ui_Network_Content_IP_Automatic_Button, 0,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_color(ui_Network_Content_IP_Automatic_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Network_Content_IP_Automatic_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    ui_Network_Content_IP_Automatic_Button_Label =
        lv_label_create(ui_Network_Content_IP_Automatic_Button);
    lv_obj_set_width(ui_Network_Content_IP_Automatic_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Network_Content_IP_Automatic_Button_Label, LV_SIZE_CONTENT);
    // LEFT_MID alignment is overridden by the parent's flex layout, which places the label first
    // in the row.
    lv_obj_set_align(ui_Network_Content_IP_Automatic_Button_Label, LV_ALIGN_LEFT_MID);
    lv_label_set_text(ui_Network_Content_IP_Automatic_Button_Label, "Automatic");
    lv_obj_set_style_text_color(ui_Network_Content_IP_Automatic_Button_Label,
                                lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Network_Content_IP_Automatic_Button_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Network_Content_IP_Automatic_Button_Label, &ui_font_Font_Book_18,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Check mark holder for the Automatic row, a plain 19×14 object rather than an image widget.
    ui_Network_Content_IP_Automatic_Button_Checkbox_Icon =
        lv_obj_create(ui_Network_Content_IP_Automatic_Button);
    // Removing all styles leaves no background colour, border or padding, so only the background
    // image can show.
    lv_obj_remove_style_all(ui_Network_Content_IP_Automatic_Button_Checkbox_Icon);
    lv_obj_set_width(ui_Network_Content_IP_Automatic_Button_Checkbox_Icon, 19);
    lv_obj_set_height(ui_Network_Content_IP_Automatic_Button_Checkbox_Icon, 14);
    lv_obj_set_align(ui_Network_Content_IP_Automatic_Button_Checkbox_Icon, LV_ALIGN_CENTER);
    // Not clickable, so presses on the mark fall through to the row button.
    lv_obj_clear_flag(ui_Network_Content_IP_Automatic_Button_Checkbox_Icon,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    // The mark is drawn as the object's background image.
    lv_obj_set_style_bg_img_src(ui_Network_Content_IP_Automatic_Button_Checkbox_Icon,
                                &ui_img_536642073, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Image opacity 0 hides the mark, leaving Automatic shown as unselected. Raising it to 255
    // would show it as checked.
    lv_obj_set_style_bg_img_opa(ui_Network_Content_IP_Automatic_Button_Checkbox_Icon, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Divider child placed between the two rows, so creation order fixes its position in the
    // column.
    ui_Network_Content_IP_Divider = lv_obj_create(ui_Network_Container_2);
    lv_obj_remove_style_all(ui_Network_Content_IP_Divider);
    lv_obj_set_width(ui_Network_Content_IP_Divider, lv_pct(100));
    lv_obj_set_height(ui_Network_Content_IP_Divider, 1);
    lv_obj_set_align(ui_Network_Content_IP_Divider, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Network_Content_IP_Divider,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_style_bg_color(ui_Network_Content_IP_Divider, lv_color_hex(0xFFFFFF),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Opacity 24 of 255, about 9 %, makes the white fill a faint line on the 0x262626 rows.
    lv_obj_set_style_bg_opa(ui_Network_Content_IP_Divider, 24,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Second option row, built with the same sizes, padding and colours as the Automatic row.
    ui_Network_Content_IP_Manual_Button = lv_btn_create(ui_Network_Container_2);
    lv_obj_set_width(ui_Network_Content_IP_Manual_Button, lv_pct(100));
    lv_obj_set_height(ui_Network_Content_IP_Manual_Button, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Content_IP_Manual_Button, LV_ALIGN_CENTER);
    lv_obj_set_flex_flow(ui_Network_Content_IP_Manual_Button, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_Network_Content_IP_Manual_Button, LV_FLEX_ALIGN_SPACE_BETWEEN,
                          LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_START);
    lv_obj_set_style_radius(ui_Network_Content_IP_Manual_Button, 0,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Network_Content_IP_Manual_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Network_Content_IP_Manual_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_left(ui_Network_Content_IP_Manual_Button, 16,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Network_Content_IP_Manual_Button, 16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Network_Content_IP_Manual_Button, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Network_Content_IP_Manual_Button, 16,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_radius(ui_Network_Content_IP_Manual_Button, 0,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_color(ui_Network_Content_IP_Manual_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Network_Content_IP_Manual_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    ui_Network_Content_IP_Manual_Button_Label =
        lv_label_create(ui_Network_Content_IP_Manual_Button);
    lv_obj_set_width(ui_Network_Content_IP_Manual_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Network_Content_IP_Manual_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Content_IP_Manual_Button_Label, LV_ALIGN_LEFT_MID);
    lv_label_set_text(ui_Network_Content_IP_Manual_Button_Label, "Manual");
    lv_obj_set_style_text_color(ui_Network_Content_IP_Manual_Button_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Network_Content_IP_Manual_Button_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Network_Content_IP_Manual_Button_Label, &ui_font_Font_Book_18,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Check mark holder for the Manual row, built like the Automatic one.
    ui_Network_Content_IP_Manual_Button_Checkbox_Icon =
        lv_obj_create(ui_Network_Content_IP_Manual_Button);
    lv_obj_remove_style_all(ui_Network_Content_IP_Manual_Button_Checkbox_Icon);
    lv_obj_set_width(ui_Network_Content_IP_Manual_Button_Checkbox_Icon, 19);
    lv_obj_set_height(ui_Network_Content_IP_Manual_Button_Checkbox_Icon, 14);
    lv_obj_set_align(ui_Network_Content_IP_Manual_Button_Checkbox_Icon, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Network_Content_IP_Manual_Button_Checkbox_Icon,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    // No image-opacity call follows, so the mark keeps the default full opacity and Manual appears
    // checked. Both marks must be changed together to keep exactly one row shown as selected.
    lv_obj_set_style_bg_img_src(ui_Network_Content_IP_Manual_Button_Checkbox_Icon,
                                &ui_img_536642073, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Created on the screen after the card, so the column layout puts it last, 16 px below the
    // card.
    ui_Network_Content_Configure_Manually_Button = lv_btn_create(ui_Network_Screen);
    lv_obj_set_width(ui_Network_Content_Configure_Manually_Button, lv_pct(100));
    lv_obj_set_height(ui_Network_Content_Configure_Manually_Button, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Content_Configure_Manually_Button, LV_ALIGN_CENTER);
    lv_obj_set_style_radius(ui_Network_Content_Configure_Manually_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_color(ui_Network_Content_Configure_Manually_Button, lv_color_hex(0x262626),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Network_Content_Configure_Manually_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_left(ui_Network_Content_Configure_Manually_Button, 16,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Right padding is 0 while left is 16. The single label sits on the left, so nothing is placed
    // against the right edge.
    lv_obj_set_style_pad_right(ui_Network_Content_Configure_Manually_Button, 0,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Top and bottom padding of 20 px, against 16 px on the option rows, make this button taller
    // than either option.
    lv_obj_set_style_pad_top(ui_Network_Content_Configure_Manually_Button, 20,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Network_Content_Configure_Manually_Button, 20,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_radius(ui_Network_Content_Configure_Manually_Button, 8,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_color(ui_Network_Content_Configure_Manually_Button, lv_color_hex(0x2E2E2E),
                              ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    lv_obj_set_style_bg_opa(ui_Network_Content_Configure_Manually_Button, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));

    // The button has no flex layout of its own, so LEFT_MID alignment does take effect here and
    // places the label at the left, vertically centred.
    ui_Network_Content_Configure_Manually_Button_Label =
        lv_label_create(ui_Network_Content_Configure_Manually_Button);
    lv_obj_set_width(ui_Network_Content_Configure_Manually_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Network_Content_Configure_Manually_Button_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Network_Content_Configure_Manually_Button_Label, LV_ALIGN_LEFT_MID);
    lv_label_set_text(ui_Network_Content_Configure_Manually_Button_Label, "Configure IPv4");
    lv_obj_set_style_text_color(ui_Network_Content_Configure_Manually_Button_Label,
                                lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Network_Content_Configure_Manually_Button_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // A 20 px font here against 18 px on the option labels sets this action apart from the choices
    // in the card.
    lv_obj_set_style_text_font(ui_Network_Content_Configure_Manually_Button_Label,
                               &ui_font_Font_Book_20, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // LV_EVENT_ALL sends every event type to the handler, and the null user data leaves it only
    // the event's target to work with. The handler itself must pick out clicks.
    lv_obj_add_event_cb(ui_Network_Header_Back_Button, ui_event_Network_Header_Back_Button,
                        LV_EVENT_ALL, nullptr);
    lv_obj_add_event_cb(ui_Network_Content_Configure_Manually_Button,
                        ui_event_Network_Content_Configure_Manually_Button, LV_EVENT_ALL, nullptr);
    // The screen also receives every event, including those for loading and unloading, through
    // ui_event_Network_Screen.
    lv_obj_add_event_cb(ui_Network_Screen, ui_event_Network_Screen, LV_EVENT_ALL, nullptr);
}
