// Manual DHCP wizard: an address header above a keypad; the keys only show their pressed
// look, Cancel leads back to the Network screen.
#include "ui.h"
#include "ui_helpers.h"

// Root of the wizard screen. It stays null until ui_Manual_Dhcp_Wizard_Screen_screen_init runs, as
// do all handles below.
lv_obj_t *ui_Manual_Dhcp_Wizard_Screen = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Container_0 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Container_1 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Header_IP_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Header_IP_Type = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Container_2 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Container_3 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Container_4 = nullptr;
// Digit key handles 1–11 and their labels are filled in by the table-driven loop in screen_init.
// Key 10 shows "." and key 11 shows "0".
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_1 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_1_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_2 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_2_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_3 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_3_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Container_5 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_4 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_4_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_5 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_5_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_6 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_6_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Container_6 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_7 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_7_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_8 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_8_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_9 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_9_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Container_7 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_10 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_10_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_11 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_11_Label = nullptr;
// Key 12 is the backspace key. Its _Label handle holds an image object made by key_icon, not a
// label.
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_12 = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_12_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Container_8 = nullptr;
// Cancel and Confirm are the two tall keys in the right-hand column. Their _Label handles also
// hold images.
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel_Label = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm = nullptr;
lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm_Label = nullptr;

// The keys share their looks through the toolkit's shared styles, set up
// once: the key, the key held down, and the text of a digit key.
static lv_style_t key_style;
// These styles are static because added styles are referenced, not copied. They must stay alive as
// long as any key uses them.
static lv_style_t key_pressed_style;
static lv_style_t key_text_style;
static lv_style_t digit_style;
static lv_style_t digit_pressed_style;

// Runs the set-up once. Later calls, such as a second screen_init, return at once and do not
// re-initialise styles that objects already point to.
static void init_key_styles(void) {
    static bool ready = false;
    if (ready) {
        return;
    }
    // The flag is set before the styles are built. Every later call takes the early return above.
    ready = true;
    lv_style_init(&key_style);
    lv_style_set_radius(&key_style, 8);
    lv_style_set_bg_color(&key_style, lv_color_hex(0x262626));
    lv_style_set_bg_opa(&key_style, 255);
    lv_style_init(&key_pressed_style);
    lv_style_set_radius(&key_pressed_style, 8);
    lv_style_set_bg_color(&key_pressed_style, lv_color_hex(0x2E2E2E));
    lv_style_set_bg_opa(&key_pressed_style, 255);
    lv_style_init(&key_text_style);
    lv_style_set_text_color(&key_text_style, lv_color_hex(0xFFFFFF));
    lv_style_set_text_opa(&key_text_style, 255);
    lv_style_init(&digit_style);
    lv_style_set_text_font(&digit_style, &ui_font_Font_Book_20);
    lv_style_init(&digit_pressed_style);
    lv_style_set_text_color(&digit_pressed_style, lv_color_hex(0x808080));
    // Text opacity 0 makes digit text fully transparent wherever this style applies, so the grey
    // colour above never shows.
    lv_style_set_text_opa(&digit_pressed_style, 0);
}

// A row of the keypad: the keys share its width, the rows share the pad's
// height.
static lv_obj_t *keypad_row(lv_obj_t **handle) {
    // Rows always go into Container_3, so Container_3 must exist before the first call. The handle
    // is written before styling so the caller's global points at the row.
    lv_obj_t *row = lv_obj_create(ui_Manual_Dhcp_Wizard_Container_3);
    *handle = row;
    lv_obj_remove_style_all(row);
    lv_obj_set_width(row, lv_pct(100));
    // In Container_3's column, the four rows split its height after three 7 px gaps. For example,
    // 200 px gives (200 − 21) / 4 ≈ 44.75 px per row.
    lv_obj_set_flex_grow(row, 1);
    lv_obj_set_align(row, LV_ALIGN_CENTER);
    lv_obj_clear_flag(row, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(row, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(row, LV_FLEX_ALIGN_SPACE_BETWEEN, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(row, 0, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // The 7 px column gap between keys matches the 7 px row gap in Container_3, giving an even
    // grid spacing.
    lv_obj_set_style_pad_column(row, 7, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    return row;
}

// A key growing to its share of `parent`, laid out along `flow`: it fills
// the other direction.
static lv_obj_t *key(lv_obj_t *parent, lv_flex_flow_t flow) {
    lv_obj_t *button = lv_btn_create(parent);
    // In a ROW the key fills the row's height and grows in width. In a COLUMN it fills the width
    // and grows in height.
    if (flow == LV_FLEX_FLOW_ROW) {
        lv_obj_set_height(button, lv_pct(100));
    } else {
        lv_obj_set_width(button, lv_pct(100));
    }
    lv_obj_set_flex_grow(button, 1);
    lv_obj_set_align(button, LV_ALIGN_CENTER);
    // The shared styles are added to the object, not copied. Changing key_style or
    // key_pressed_style alters every key at once.
    lv_obj_add_style(button, &key_style, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_add_style(button, &key_pressed_style, ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    return button;
}

// A key of a row showing `text`; its label goes to `label`.
static lv_obj_t *digit_key(lv_obj_t *row, lv_obj_t **label, const char *text) {
    lv_obj_t *button = key(row, LV_FLEX_FLOW_ROW);
    // Text colour and opacity are set on the button and reach the child label through inherited
    // text properties.
    lv_obj_add_style(button, &key_text_style, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    *label = lv_label_create(button);
    lv_obj_set_width(*label, LV_SIZE_CONTENT);
    lv_obj_set_height(*label, LV_SIZE_CONTENT);
    lv_obj_set_align(*label, LV_ALIGN_CENTER);
    lv_label_set_text(*label, text);
    lv_obj_add_style(*label, &digit_pressed_style, ui_selector(LV_PART_MAIN, LV_STATE_PRESSED));
    // The 20 px book font comes from the shared digit_style, so all digit labels change together.
    lv_obj_add_style(*label, &digit_style, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    return button;
}

// The picture at the centre of a key.
static lv_obj_t *key_icon(lv_obj_t *button, const lv_img_dsc_t *picture) {
    lv_obj_t *icon = lv_img_create(button);
    lv_obj_set_width(icon, LV_SIZE_CONTENT);
    lv_obj_set_height(icon, LV_SIZE_CONTENT);
    lv_obj_set_align(icon, LV_ALIGN_CENTER);
    // Advanced hit-testing limits touches on the icon to its non-transparent pixels.
    lv_obj_add_flag(icon, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(icon, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(icon, picture);
    return icon;
}

// The order matters. The containers are created first, then init_key_styles, then the keypad rows
// (which need Container_3), then the backspace key on the last row, then the side column with
// Cancel and Confirm, and finally the callbacks.
void ui_Manual_Dhcp_Wizard_Screen_screen_init(void) {
    ui_Manual_Dhcp_Wizard_Screen = lv_obj_create(nullptr);
    lv_obj_add_flag(ui_Manual_Dhcp_Wizard_Screen, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    lv_obj_set_flex_flow(ui_Manual_Dhcp_Wizard_Screen, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Manual_Dhcp_Wizard_Screen, LV_FLEX_ALIGN_SPACE_BETWEEN,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    lv_obj_set_style_bg_color(ui_Manual_Dhcp_Wizard_Screen, lv_color_hex(0x000000),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Manual_Dhcp_Wizard_Screen, 255,
                            ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Left padding 36 and right padding 16 narrow the content area by 52 px. Top and bottom get 16
    // px each.
    lv_obj_set_style_pad_left(ui_Manual_Dhcp_Wizard_Screen, 36,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Manual_Dhcp_Wizard_Screen, 16,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Manual_Dhcp_Wizard_Screen, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Manual_Dhcp_Wizard_Screen, 16,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_row(ui_Manual_Dhcp_Wizard_Screen, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Manual_Dhcp_Wizard_Screen, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Manual_Dhcp_Wizard_Container_0 = lv_obj_create(ui_Manual_Dhcp_Wizard_Screen);
    lv_obj_remove_style_all(ui_Manual_Dhcp_Wizard_Container_0);
    lv_obj_set_width(ui_Manual_Dhcp_Wizard_Container_0, lv_pct(100));
    // Container_0 fills the screen's padded area, so the keypad below can grow into whatever
    // height the header leaves.
    lv_obj_set_height(ui_Manual_Dhcp_Wizard_Container_0, lv_pct(100));
    lv_obj_set_align(ui_Manual_Dhcp_Wizard_Container_0, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Manual_Dhcp_Wizard_Container_0,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Manual_Dhcp_Wizard_Container_0, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Manual_Dhcp_Wizard_Container_0, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Manual_Dhcp_Wizard_Container_0, 16,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Manual_Dhcp_Wizard_Container_0, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Manual_Dhcp_Wizard_Container_1 = lv_obj_create(ui_Manual_Dhcp_Wizard_Container_0);
    lv_obj_remove_style_all(ui_Manual_Dhcp_Wizard_Container_1);
    lv_obj_set_width(ui_Manual_Dhcp_Wizard_Container_1, lv_pct(100));
    lv_obj_set_height(ui_Manual_Dhcp_Wizard_Container_1, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Manual_Dhcp_Wizard_Container_1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Manual_Dhcp_Wizard_Container_1,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Manual_Dhcp_Wizard_Container_1, LV_FLEX_FLOW_ROW);
    // SPACE_BETWEEN with cross-axis END puts the address on the left and the type label on the
    // right, with their bottoms aligned.
    lv_obj_set_flex_align(ui_Manual_Dhcp_Wizard_Container_1, LV_FLEX_ALIGN_SPACE_BETWEEN,
                          LV_FLEX_ALIGN_END, LV_FLEX_ALIGN_END);

    ui_Manual_Dhcp_Wizard_Header_IP_Label = lv_label_create(ui_Manual_Dhcp_Wizard_Container_1);
    lv_obj_set_width(ui_Manual_Dhcp_Wizard_Header_IP_Label, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Manual_Dhcp_Wizard_Header_IP_Label, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Manual_Dhcp_Wizard_Header_IP_Label, LV_ALIGN_CENTER);
    // Sample address shown until the label's text is changed. The label is content-sized, so its
    // width follows the text.
    lv_label_set_text(ui_Manual_Dhcp_Wizard_Header_IP_Label, "192.168.255.255");
    lv_obj_set_style_text_color(ui_Manual_Dhcp_Wizard_Header_IP_Label, lv_color_hex(0xFFFFFF),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Manual_Dhcp_Wizard_Header_IP_Label, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_letter_space(ui_Manual_Dhcp_Wizard_Header_IP_Label, 0,
                                       ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_line_space(ui_Manual_Dhcp_Wizard_Header_IP_Label, 0,
                                     ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Manual_Dhcp_Wizard_Header_IP_Label, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Manual_Dhcp_Wizard_Header_IP_Type = lv_label_create(ui_Manual_Dhcp_Wizard_Container_1);
    lv_obj_set_width(ui_Manual_Dhcp_Wizard_Header_IP_Type, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Manual_Dhcp_Wizard_Header_IP_Type, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Manual_Dhcp_Wizard_Header_IP_Type, LV_ALIGN_CENTER);
    lv_label_set_text(ui_Manual_Dhcp_Wizard_Header_IP_Type, "Subnet");
    lv_obj_set_style_text_color(ui_Manual_Dhcp_Wizard_Header_IP_Type, lv_color_hex(0x94A3B8),
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_opa(ui_Manual_Dhcp_Wizard_Header_IP_Type, 255,
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_text_font(ui_Manual_Dhcp_Wizard_Header_IP_Type, &ui_font_Font_Book_20,
                               ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Manual_Dhcp_Wizard_Container_2 = lv_obj_create(ui_Manual_Dhcp_Wizard_Container_0);
    lv_obj_remove_style_all(ui_Manual_Dhcp_Wizard_Container_2);
    lv_obj_set_width(ui_Manual_Dhcp_Wizard_Container_2, lv_pct(100));
    // Grows to take the height left in Container_0 after the header row and the 16 px gap.
    lv_obj_set_flex_grow(ui_Manual_Dhcp_Wizard_Container_2, 1);
    lv_obj_set_align(ui_Manual_Dhcp_Wizard_Container_2, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Manual_Dhcp_Wizard_Container_2,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Manual_Dhcp_Wizard_Container_2, LV_FLEX_FLOW_ROW);
    lv_obj_set_flex_align(ui_Manual_Dhcp_Wizard_Container_2, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Manual_Dhcp_Wizard_Container_2, 0,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Puts an 8 px gap between the keypad and the 52 px Cancel/Confirm column.
    lv_obj_set_style_pad_column(ui_Manual_Dhcp_Wizard_Container_2, 8,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Manual_Dhcp_Wizard_Container_3 = lv_obj_create(ui_Manual_Dhcp_Wizard_Container_2);
    lv_obj_remove_style_all(ui_Manual_Dhcp_Wizard_Container_3);
    lv_obj_set_height(ui_Manual_Dhcp_Wizard_Container_3, lv_pct(100));
    // The keypad takes the width left over after the side column. For example, 268 px minus 52
    // minus the 8 px gap leaves 208 px for the three-key rows.
    lv_obj_set_flex_grow(ui_Manual_Dhcp_Wizard_Container_3, 1);
    lv_obj_set_x(ui_Manual_Dhcp_Wizard_Container_3, -25);
    lv_obj_set_y(ui_Manual_Dhcp_Wizard_Container_3, -36);
    lv_obj_set_align(ui_Manual_Dhcp_Wizard_Container_3, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Manual_Dhcp_Wizard_Container_3,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Manual_Dhcp_Wizard_Container_3, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Manual_Dhcp_Wizard_Container_3, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Manual_Dhcp_Wizard_Container_3, 7,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Manual_Dhcp_Wizard_Container_3, 7,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Must run before any key() call, because key and digit_key attach these styles by pointer.
    init_key_styles();
    // The keypad's rows, left to right; the last row ends with the
    // backspace key, made below.
    struct DigitKey {
        // Points at the global handles, so the loop below stores each created button and label
        // straight into them.
        lv_obj_t **button;
        lv_obj_t **label;
        const char *text;
    };
    struct KeypadRow {
        lv_obj_t **row;
        // Three slots per row. An empty {} slot has a null button pointer and is skipped, leaving
        // room for the backspace key.
        DigitKey keys[3];
    };
    // clang-format off
#define DIGIT_KEY(n, text) {&ui_Manual_Dhcp_Wizard_Content_Number_Button_##n, &ui_Manual_Dhcp_Wizard_Content_Number_Button_##n##_Label, text}
    // clang-format on
    const KeypadRow rows[] = {
        {&ui_Manual_Dhcp_Wizard_Container_4,
         {DIGIT_KEY(1, "1"), DIGIT_KEY(2, "2"), DIGIT_KEY(3, "3")}},
        {&ui_Manual_Dhcp_Wizard_Container_5,
         {DIGIT_KEY(4, "4"), DIGIT_KEY(5, "5"), DIGIT_KEY(6, "6")}},
        {&ui_Manual_Dhcp_Wizard_Container_6,
         {DIGIT_KEY(7, "7"), DIGIT_KEY(8, "8"), DIGIT_KEY(9, "9")}},
        {&ui_Manual_Dhcp_Wizard_Container_7, {DIGIT_KEY(10, "."), DIGIT_KEY(11, "0"), {}}},
    };
#undef DIGIT_KEY
    // Declared outside the loop so that afterwards it still points at the last row (Container_7),
    // where the backspace key goes.
    lv_obj_t *row = nullptr;
    // Table order sets child order, so keys are laid out left to right and rows top to bottom as
    // listed.
    for (const KeypadRow &r : rows) {
        row = keypad_row(r.row);
        for (const DigitKey &k : r.keys) {
            // Skips the empty third slot of the last row. Without this check the loop would
            // dereference a null handle pointer.
            if (k.button != nullptr) {
                *k.button = digit_key(row, k.label, k.text);
            }
        }
    }
    // Backspace is created after the loop so it lands third in the last row. It uses the same key
    // styles as the digits but shows an icon and gets no digit font.
    ui_Manual_Dhcp_Wizard_Content_Number_Button_12 = key(row, LV_FLEX_FLOW_ROW);
    lv_obj_add_style(ui_Manual_Dhcp_Wizard_Content_Number_Button_12, &key_text_style,
                     ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    ui_Manual_Dhcp_Wizard_Content_Number_Button_12_Label =
        key_icon(ui_Manual_Dhcp_Wizard_Content_Number_Button_12, &ui_img_1318103182);

    // A fixed 52 px wide column that fills the keypad area's height and holds Cancel above
    // Confirm.
    ui_Manual_Dhcp_Wizard_Container_8 = lv_obj_create(ui_Manual_Dhcp_Wizard_Container_2);
    lv_obj_remove_style_all(ui_Manual_Dhcp_Wizard_Container_8);
    lv_obj_set_width(ui_Manual_Dhcp_Wizard_Container_8, 52);
    lv_obj_set_height(ui_Manual_Dhcp_Wizard_Container_8, lv_pct(100));
    lv_obj_set_align(ui_Manual_Dhcp_Wizard_Container_8, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Manual_Dhcp_Wizard_Container_8,
                      LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Manual_Dhcp_Wizard_Container_8, LV_FLEX_FLOW_COLUMN);
    // Both keys grow, so space-between has no spare room. Each key gets (height − 7) / 2; for
    // example, 200 px gives 96.5 px each.
    lv_obj_set_flex_align(ui_Manual_Dhcp_Wizard_Container_8, LV_FLEX_ALIGN_SPACE_BETWEEN,
                          LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Manual_Dhcp_Wizard_Container_8, 7,
                             ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Manual_Dhcp_Wizard_Container_8, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    // Column flow gives the key the full 52 px width, with height taken from its grow share.
    ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel =
        key(ui_Manual_Dhcp_Wizard_Container_8, LV_FLEX_FLOW_COLUMN);
    ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel_Label =
        key_icon(ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel, &ui_img_2138704335);

    ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm =
        key(ui_Manual_Dhcp_Wizard_Container_8, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_style_border_color(ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm,
                                  lv_color_hex(0x000000),
                                  ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // A local border opacity of 0 overrides any border from the shared styles or the theme, so
    // this key shows none.
    lv_obj_set_style_border_opa(ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm_Label =
        key_icon(ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm, &ui_img_536642073);

    // Only Cancel gets a handler here. The digit, backspace and Confirm keys have no callbacks and
    // react to presses only through their pressed styles.
    lv_obj_add_event_cb(ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel,
                        ui_event_Manual_Dhcp_Wizard_Content_Number_Button_Cancel, LV_EVENT_ALL,
                        nullptr);
    // ui_event_Manual_Dhcp_Wizard_Screen receives every event on the screen object and has to
    // filter by event code.
    lv_obj_add_event_cb(ui_Manual_Dhcp_Wizard_Screen, ui_event_Manual_Dhcp_Wizard_Screen,
                        LV_EVENT_ALL, nullptr);
}
