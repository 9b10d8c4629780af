// Glyph lookup through a font and its fallback chain.
#include "lvgl.h"

extern "C" {

// Asks only font_p itself and never walks the fallback chain, so a glyph that
// lv_font_get_glyph_dsc found in a fallback font has to be fetched from dsc_out->resolved_font.
const uint8_t *lv_font_get_glyph_bitmap(const lv_font_t *font_p, uint32_t letter) {
    return font_p->get_glyph_bitmap(font_p, letter);
}

bool lv_font_get_glyph_dsc(const lv_font_t *font_p, lv_font_glyph_dsc_t *dsc_out, uint32_t letter,
                           uint32_t letter_next) {
    dsc_out->resolved_font = nullptr;
    for (const lv_font_t *f = font_p; f != nullptr; f = f->fallback) {
        // Cleared before each font so that a placeholder flag left by an earlier font in the chain
        // is not read as this font's answer.
        dsc_out->is_placeholder = 0;
        if (f->get_glyph_dsc(f, dsc_out, letter, letter_next) && !dsc_out->is_placeholder) {
            dsc_out->resolved_font = f;
            return true;
        }
    }
    // Missing printable glyphs take the room of an outlined placeholder box.
    bool placeholder = LV_USE_FONT_PLACEHOLDER && letter >= 0x20;
    // The box is sized from the first font, not from a fallback. For example, line_height 16 gives
    // an 8 x 16 box that advances 10 px. Control codes below 0x20 take no room at all.
    dsc_out->box_w = placeholder ? (uint16_t)(font_p->line_height / 2) : 0;
    dsc_out->adv_w = placeholder ? (uint16_t)(dsc_out->box_w + 2) : 0;
    dsc_out->box_h = placeholder ? (uint16_t)font_p->line_height : 0;
    dsc_out->ofs_x = 0;
    dsc_out->ofs_y = 0;
    dsc_out->bpp = 1;
    dsc_out->is_placeholder = 1;
    return false;
}

uint16_t lv_font_get_glyph_width(const lv_font_t *font, uint32_t letter, uint32_t letter_next) {
    lv_font_glyph_dsc_t g;
    // The return value is ignored: on a miss adv_w still holds the placeholder advance or 0, so
    // the width is always defined.
    lv_font_get_glyph_dsc(font, &g, letter, letter_next);
    return g.adv_w;
}

}  // extern "C"
