// The material design palette used by the themes.
#include "lvgl.h"

namespace {

// Indexed directly by the lv_palette_t value, so the entries must follow the order of that enum.
const uint32_t palette_main[] = {0xF44336, 0xE91E63, 0x9C27B0, 0x673AB7, 0x3F51B5,
                                 0x2196F3, 0x03A9F4, 0x00BCD4, 0x009688, 0x4CAF50,
                                 0x8BC34A, 0xCDDC39, 0xFFEB3B, 0xFFC107, 0xFF9800,
                                 0xFF5722, 0x795548, 0x607D8B, 0x9E9E9E};

// Material shades 400, 300, 200, 100, 50 (lighten 1..5) and 600..900 (darken 1..4).
struct Shades {
    // light[0] is lighten level 1 and dark[0] is darken level 1.
    uint32_t light[5];
    uint32_t dark[4];
};
const Shades grey_shades = {{0xBDBDBD, 0xE0E0E0, 0xEEEEEE, 0xF5F5F5, 0xFAFAFA},
                            {0x757575, 0x616161, 0x424242, 0x212121}};
const Shades blue_shades = {{0x42A5F5, 0x64B5F6, 0x90CAF9, 0xBBDEFB, 0xE3F2FD},
                            {0x1E88E5, 0x1976D2, 0x1565C0, 0x0D47A1}};
const Shades red_shades = {{0xEF5350, 0xE57373, 0xEF9A9A, 0xFFCDD2, 0xFFEBEE},
                           {0xE53935, 0xD32F2F, 0xC62828, 0xB71C1C}};

// Only three palettes have stored shades. For the rest, nullptr makes the callers mix with white
// or black.
const Shades *shades_of(lv_palette_t p) {
    switch (p) {
        case LV_PALETTE_GREY:
            return &grey_shades;
        case LV_PALETTE_BLUE:
            return &blue_shades;
        case LV_PALETTE_RED:
            return &red_shades;
        default:
            return nullptr;
    }
}

}  // namespace

extern "C" {

void lv_color_fill(lv_color_t *buf, lv_color_t color, uint32_t px_num) {
    for (uint32_t i = 0; i < px_num; i++)
        buf[i] = color;
}

lv_color_t lv_palette_main(lv_palette_t p) {
    // Values past the table give black rather than reading beyond palette_main.
    if (p >= _LV_PALETTE_LAST)
        return lv_color_black();
    return lv_color_hex(palette_main[p]);
}

lv_color_t lv_palette_lighten(lv_palette_t p, uint8_t lvl) {
    // A level outside 1..5 returns the main colour unchanged.
    if (p >= _LV_PALETTE_LAST || lvl < 1 || lvl > 5)
        return lv_palette_main(p);
    // A stored shade is used when one exists. For example, level 2 reads light[1].
    if (const Shades *s = shades_of(p))
        return lv_color_hex(s->light[lvl - 1]);
    // Palettes without a stored table: mix towards white.
    return lv_color_mix(lv_color_white(), lv_palette_main(p), (uint8_t)(lvl * 40));
}

lv_color_t lv_palette_darken(lv_palette_t p, uint8_t lvl) {
    if (p >= _LV_PALETTE_LAST || lvl < 1 || lvl > 4)
        return lv_palette_main(p);
    if (const Shades *s = shades_of(p))
        return lv_color_hex(s->dark[lvl - 1]);
    // Levels 1..4 give mix ratios of 40 to 160, with more black the higher the level.
    return lv_color_mix(lv_color_black(), lv_palette_main(p), (uint8_t)(lvl * 40));
}

}  // extern "C"
