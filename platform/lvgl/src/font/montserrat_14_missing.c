/* Stand-in for the generated Montserrat 14 data, used until that file exists:
 * a font with the same metrics and no glyphs (missing glyphs draw placeholders). */
#include "lvgl.h"

static const lv_font_fmt_txt_glyph_dsc_t glyph_dsc[] = {{.bitmap_index = 0}};

static const lv_font_fmt_txt_dsc_t font_dsc = {
    .glyph_bitmap = NULL,
    .glyph_dsc = glyph_dsc,
    .cmaps = NULL,
    .kern_dsc = NULL,
    .kern_scale = 16,
    .cmap_num = 0,
    .bpp = 4,
    .kern_classes = 0,
    .bitmap_format = 0,
    .cache = NULL,
};

const lv_font_t lv_font_montserrat_14 = {
    .get_glyph_dsc = lv_font_get_glyph_dsc_fmt_txt,
    .get_glyph_bitmap = lv_font_get_bitmap_fmt_txt,
    .line_height = 16,
    .base_line = 3,
    .subpx = LV_FONT_SUBPX_NONE,
    .underline_position = -1,
    .underline_thickness = 1,
    .dsc = &font_dsc,
    .fallback = NULL,
    .user_data = NULL,
};
