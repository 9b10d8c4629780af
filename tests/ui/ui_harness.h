// Headless host for the screens: the product's display settings (240 x 300
// panel turned by 270 degrees in software) flushed into memory, a scripted
// pointer, and helpers to drive LVGL's timers from a test on a tick the
// harness advances (no waiting on the wall clock).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lvgl.h"

namespace uitest {

constexpr int PANEL_W = 240;  // framebuffer row length
constexpr int PANEL_H = 300;
constexpr int LOGICAL_W = 300;  // what the screens are laid out on
constexpr int LOGICAL_H = 240;

// Registers the display and the pointer, then builds the screens through the
// product's own start-up step (init_screens). Safe to call more than once.
void start(void);
// The screen that was active right after start-up.
lv_obj_t *first_screen(void);

// Runs LVGL's timers through `ms` milliseconds of tick.
void pump(int ms);
// Runs LVGL's timers until `cond` holds or `timeout_ms` of tick pass; returns
// cond.
bool pump_until(const std::function<bool()> &cond, int timeout_ms = 5000);

// Scripted pointer, in logical coordinates. Each call returns once the
// pointer has been read with the new state.
void press(int x, int y);
void move_to(int x, int y);
void release(void);
// A press moving `steps` x 10 pixels in (dx, dy) direction per reading
// (dx, dy in -1..1), then a release.
void swipe(int x, int y, int dx, int dy, int steps = 8, bool lift = true);
// Press and release at the centre of an object.
void click(lv_obj_t *obj);

// Loads `scr` without animation and lets it settle, the pointer released.
void show(lv_obj_t *scr);
// True once `scr` is the active screen and no load animation moves it.
bool settled_on(lv_obj_t *scr);

// Redraws the whole active screen and waits for the flush.
void redraw(void);
// RGB565 value shown at logical (x, y), read from the rotated framebuffer.
uint16_t pixel(int x, int y);

// RGB565 the way lv_color_hex turns 0xRRGGBB into 16 bits.
constexpr uint16_t rgb565(uint32_t rgb) {
    return (uint16_t)(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}

// Text measurement from the font data itself: glyph advances with class
// kerning, rounded per glyph to whole pixels.
int text_width(const lv_font_t *font, const std::string &text);
// Lines a text breaks into at `max_width`: words end before " ,.;:-_" or a
// line break; a word that does not fit starts a new line.
std::vector<std::string> wrap_text(const lv_font_t *font, const std::string &text, int max_width);

struct Rect {
    int x, y, w, h;
};
Rect rect_of(lv_obj_t *obj);

}  // namespace uitest
