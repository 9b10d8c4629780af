/*
 * Runs the product's screens headless on LVGL with a display flushed into memory and a scripted
 * touch pointer, all advanced by a tick the harness steps itself. start builds everything once,
 * and every later helper drives LVGL through pump and pump_until in 2 ms steps. press, move_to and
 * release each change the pointer and then wait until the input device has read it. show and
 * redraw wait on observable state, a settled screen or a new flush entry, rather than on fixed
 * delays. Text width and wrapping are worked out from the font's glyph and kerning tables, so
 * tests can predict label sizes independently of the drawing.
 */
#include "ui_harness.h"

#include <cstring>

#include "lvgl_host.h"
#include "screen.h"

namespace uitest {

static lvgl_test::TestDisplay *display = nullptr;
static lvgl_test::TestPointer *pointer = nullptr;
static lv_obj_t *screen_after_start = nullptr;

// The tick moves only when the harness runs the toolkit, in steps shorter
// than the toolkit's refresh and input read periods.
static const uint32_t TICK_STEP_MS = 2;

// The touch controller reports panel coordinates; logical (x, y) lies at
// panel (239 - y, x) on a display turned by 270 degrees.
static void set_pointer(int x, int y, bool down) {
    // PANEL_W - 1 - y is 239 - y. Logical (50, 40) becomes panel (199, 50).
    pointer->set(PANEL_W - 1 - y, x, down);
}

void start(void) {
    // Every later call returns here, so lv_init and init_screens run once per process.
    if (display != nullptr) {
        return;
    }
    lv_init();
    // The product's display settings: the whole panel twice over, turned in
    // software.
    display = new lvgl_test::TestDisplay(PANEL_W, PANEL_H, LV_DISP_ROT_270, 144000);
    pointer = new lvgl_test::TestPointer();
    // The pointer starts released before the screens exist, so the first input read sees no touch.
    set_pointer(0, 0, false);
    init_screens();
    // Recorded before any timer has run, so it is the screen init_screens itself made active.
    screen_after_start = lv_scr_act();
    pump(50);
}

lv_obj_t *first_screen(void) {
    return screen_after_start;
}

void pump(int ms) {
    lvgl_test::run_for((uint32_t)ms, TICK_STEP_MS);
}

bool pump_until(const std::function<bool()> &cond, int timeout_ms) {
    // The condition is checked before stepping, so if it already holds, no tick passes. On timeout
    // the function returns false without failing the test, and show and redraw ignore that result.
    uint32_t end = lvgl_test::tick() + (uint32_t)timeout_ms;
    while (!cond()) {
        if (lvgl_test::tick() >= end) {
            return false;
        }
        lvgl_test::run_for(TICK_STEP_MS, TICK_STEP_MS);
    }
    return true;
}

static void wait_for_read(void) {
    // Waits for at least one more read by the input device, so LVGL has seen the new pointer state
    // before the caller goes on. If no read comes within the default timeout, it returns anyway.
    unsigned seen = pointer->reads();
    pump_until([&] { return pointer->reads() >= seen + 1; });
}

// The last pointer position, so that release lifts at the same point instead of also moving.
static int pointer_x = 0;
static int pointer_y = 0;

void press(int x, int y) {
    pointer_x = x;
    pointer_y = y;
    set_pointer(x, y, true);
    wait_for_read();
}

void move_to(int x, int y) {
    pointer_x = x;
    pointer_y = y;
    set_pointer(x, y, true);
    wait_for_read();
}

void release(void) {
    set_pointer(pointer_x, pointer_y, false);
    wait_for_read();
}

void swipe(int x, int y, int dx, int dy, int steps, bool lift) {
    press(x, y);
    for (int i = 1; i <= steps; i++) {
        // Step i is 10 * i px from the start. With the defaults, the last reading is 80 px away
        // along (dx, dy).
        move_to(x + dx * 10 * i, y + dy * 10 * i);
    }
    if (lift) {
        release();
    }
}

void click(lv_obj_t *obj) {
    // Brings the coordinates up to date before the centre is taken.
    lv_obj_update_layout(obj);
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    press((a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2);
    move_to((a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2);
    release();
}

bool settled_on(lv_obj_t *scr) {
    // Load animations move or fade the screen, so all three must hold.
    return lv_scr_act() == scr && lv_obj_get_x(scr) == 0 && lv_obj_get_y(scr) == 0 &&
           lv_obj_get_style_opa(scr, LV_PART_MAIN) == LV_OPA_COVER;
}

void show(lv_obj_t *scr) {
    // Releasing first and waiting for the current screen to settle keep a held pointer or a
    // running load from affecting the new screen.
    release();
    pump_until([] { return settled_on(lv_scr_act()); });
    lv_scr_load(scr);
    pump_until([&] { return settled_on(scr); });
    pump(30);
}

void redraw(void) {
    // The whole active screen is marked dirty. Only the first flush that follows is awaited, found
    // by the flush log growing, and then 20 ms more are run.
    lv_obj_invalidate(lv_scr_act());
    size_t seen = display->flushes().size();
    pump_until([&] { return display->flushes().size() > seen; });
    pump(20);
}

uint16_t pixel(int x, int y) {
    return display->logical_px(x, y);
}

static uint32_t glyph_id(const lv_font_fmt_txt_dsc_t *dsc, uint32_t letter) {
    const lv_font_fmt_txt_cmap_t &cmap = dsc->cmaps[0];
    // Only the first cmap is used. Any letter outside its range gets id 0 and adds no width.
    if (letter < cmap.range_start || letter >= cmap.range_start + cmap.range_length) {
        return 0;
    }
    return cmap.glyph_id_start + (letter - cmap.range_start);
}

static int advance(const lv_font_t *font, uint32_t letter, uint32_t next) {
    auto *dsc = static_cast<const lv_font_fmt_txt_dsc_t *>(font->dsc);
    uint32_t id = glyph_id(dsc, letter);
    if (id == 0) {
        return 0;
    }
    int kern = 0;
    uint32_t next_id = next != 0 ? glyph_id(dsc, next) : 0;
    // Kerning applies only with class kerning and both glyphs mapped to classes numbered from 1;
    // class 0 means no pair value.
    if (next_id != 0 && dsc->kern_classes == 1) {
        auto *k = static_cast<const lv_font_fmt_txt_kern_classes_t *>(dsc->kern_dsc);
        int left = k->left_class_mapping[id];
        int right = k->right_class_mapping[next_id];
        if (left > 0 && right > 0) {
            kern = (k->class_pair_values[(left - 1) * k->right_class_cnt + (right - 1)] *
                    (int)dsc->kern_scale) >>
                   4;
        }
    }
    // Advances and kerning are in 1/16 px, and adding 8 before the shift rounds to the nearest
    // pixel. An adv_w of 200 is 12.5 px and becomes 13.
    return ((int)dsc->glyph_dsc[id].adv_w + kern + 8) >> 4;
}

int text_width(const lv_font_t *font, const std::string &text) {
    int width = 0;
    for (size_t i = 0; i < text.size(); i++) {
        // The byte that follows is the kerning partner. The last character has none.
        uint32_t next = i + 1 < text.size() ? (uint8_t)text[i + 1] : 0;
        width += advance(font, (uint8_t)text[i], next);
    }
    return width;
}

static bool is_break_char(char c) {
    // Each of these characters forms a one-character word, so a blank stays at the end of the line
    // it broke.
    return strchr(" ,.;:-_", c) != nullptr;
}

std::vector<std::string> wrap_text(const lv_font_t *font, const std::string &text, int max_width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            i++;
            continue;
        }
        size_t end = i + 1;
        if (!is_break_char(text[i])) {
            while (end < text.size() && !is_break_char(text[end]) && text[end] != '\n') {
                end++;
            }
        }
        std::string word = text.substr(i, end - i);
        // A line is closed only when it already holds text, so a word wider than max_width still
        // stands alone on its own line.
        if (!line.empty() && text_width(font, line + word) > max_width) {
            lines.push_back(line);
            line.clear();
        }
        line += word;
        i = end;
    }
    // The last line is always pushed, so an empty text gives one empty line and a trailing newline
    // gives an empty last line.
    lines.push_back(line);
    return lines;
}

Rect rect_of(lv_obj_t *obj) {
    lv_obj_update_layout(obj);
    lv_area_t a;
    lv_area_t s;
    lv_obj_get_coords(obj, &a);
    lv_obj_get_coords(lv_obj_get_screen(obj), &s);
    // The rect is relative to the object's own screen, so it stays valid while that screen is
    // offset. The sizes include both edges: x1 = 10 and x2 = 241 give w = 232.
    return Rect{a.x1 - s.x1, a.y1 - s.y1, a.x2 - a.x1 + 1, a.y2 - a.y1 + 1};
}

}  // namespace uitest
