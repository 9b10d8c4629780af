// Boot screen: the boot logo on black, shown first after start-up.
#include "ui.h"
#include "ui_helpers.h"

// Handle to the boot screen's root object. It stays null until ui_Boot_Screen_screen_init has run,
// so anything that loads or restyles this screen must come after that call.
lv_obj_t *ui_Boot_Screen = nullptr;
lv_obj_t *ui_Boot_Container_0 = nullptr;
lv_obj_t *ui_Boot_Container_1 = nullptr;
lv_obj_t *ui_Boot_Logo = nullptr;

// Builds the whole tree in one pass: the screen, a full-width column Container_0, an inner
// centring column Container_1, and the logo image inside it. The event callback is attached last,
// once every child exists. Each call creates a fresh screen and repoints all four handles at it.
void ui_Boot_Screen_screen_init(void) {
    ui_Boot_Screen = lv_obj_create(nullptr);
    lv_obj_add_flag(ui_Boot_Screen, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    lv_obj_set_flex_flow(ui_Boot_Screen, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Boot_Screen, LV_FLEX_ALIGN_SPACE_BETWEEN, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_bg_color(ui_Boot_Screen, lv_color_hex(0x000000),
                              ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_bg_opa(ui_Boot_Screen, 255, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    // Left padding 44 and right padding 24 make the content area 68 px narrower than the screen
    // and shift it right. For example, a 320 px wide screen leaves 252 px for Container_0's 100%
    // width.
    lv_obj_set_style_pad_left(ui_Boot_Screen, 44, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_right(ui_Boot_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_top(ui_Boot_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_bottom(ui_Boot_Screen, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_row(ui_Boot_Screen, 16, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Boot_Screen, 0, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Boot_Container_0 = lv_obj_create(ui_Boot_Screen);
    // Removing every style drops the theme's background, border and padding. The container
    // therefore draws nothing, and its 100% width equals the screen's content width.
    lv_obj_remove_style_all(ui_Boot_Container_0);
    lv_obj_set_width(ui_Boot_Container_0, lv_pct(100));
    lv_obj_set_height(ui_Boot_Container_0, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Boot_Container_0, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Boot_Container_0, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Boot_Container_0, LV_FLEX_FLOW_COLUMN);
    lv_obj_set_flex_align(ui_Boot_Container_0, LV_FLEX_ALIGN_START, LV_FLEX_ALIGN_START,
                          LV_FLEX_ALIGN_START);
    lv_obj_set_style_pad_row(ui_Boot_Container_0, 24, ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));
    lv_obj_set_style_pad_column(ui_Boot_Container_0, 0,
                                ui_selector(LV_PART_MAIN, LV_STATE_DEFAULT));

    ui_Boot_Container_1 = lv_obj_create(ui_Boot_Container_0);
    lv_obj_remove_style_all(ui_Boot_Container_1);
    lv_obj_set_width(ui_Boot_Container_1, lv_pct(100));
    lv_obj_set_flex_grow(ui_Boot_Container_1, 1);
    lv_obj_set_x(ui_Boot_Container_1, 19);
    lv_obj_set_y(ui_Boot_Container_1, -5);
    lv_obj_set_align(ui_Boot_Container_1, LV_ALIGN_CENTER);
    lv_obj_clear_flag(ui_Boot_Container_1, LV_OBJ_FLAG_CLICKABLE | LV_OBJ_FLAG_SCROLLABLE);
    lv_obj_set_flex_flow(ui_Boot_Container_1, LV_FLEX_FLOW_COLUMN);
    // All three flex alignments are CENTER, so the logo is centred both along and across this
    // column.
    lv_obj_set_flex_align(ui_Boot_Container_1, LV_FLEX_ALIGN_CENTER, LV_FLEX_ALIGN_CENTER,
                          LV_FLEX_ALIGN_CENTER);

    ui_Boot_Logo = lv_img_create(ui_Boot_Container_1);
    lv_obj_set_width(ui_Boot_Logo, LV_SIZE_CONTENT);
    lv_obj_set_height(ui_Boot_Logo, LV_SIZE_CONTENT);
    lv_obj_set_align(ui_Boot_Logo, LV_ALIGN_CENTER);
    // With advanced hit-testing, the image only takes a touch where its own pixels are not
    // transparent.
    lv_obj_add_flag(ui_Boot_Logo, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_clear_flag(ui_Boot_Logo, LV_OBJ_FLAG_SCROLLABLE);
    lv_img_set_src(ui_Boot_Logo, &ui_img_1796371062);

    // LV_EVENT_ALL routes every event of the screen object to ui_event_Boot_Screen, so that
    // handler has to pick out the event codes it acts on.
    lv_obj_add_event_cb(ui_Boot_Screen, ui_event_Boot_Screen, LV_EVENT_ALL, nullptr);
}
