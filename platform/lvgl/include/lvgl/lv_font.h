/* Fonts, and the text-font format that lv_font_conv generates. */
#ifndef LV_FONT_H
#define LV_FONT_H

#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_font_t;

/* Filled in by a font's get_glyph_dsc for one letter. box_w and box_h size the glyph bitmap, ofs_x
   and ofs_y place it, and adv_w is the step to the next letter with kerning already included. */
typedef struct {
    const struct _lv_font_t *resolved_font;
    uint16_t adv_w; /* Advance in whole pixels, kerning applied */
    uint16_t box_w;
    uint16_t box_h;
    int16_t ofs_x;
    int16_t ofs_y;
    /* bpp and is_placeholder share one byte; the 4-bit bpp can hold values up to 15. */
    uint8_t bpp : 4;
    uint8_t is_placeholder : 1;
} lv_font_glyph_dsc_t;

enum {
    LV_FONT_SUBPX_NONE,
    LV_FONT_SUBPX_HOR,
    LV_FONT_SUBPX_VER,
    LV_FONT_SUBPX_BOTH,
};
typedef uint8_t lv_font_subpx_t;

/* get_glyph_dsc is given the following letter as well, so the advance it reports can include
   kerning for that pair. dsc is untyped and is read by the font's own callbacks, and fallback
   links to another font. */
typedef struct _lv_font_t {
    bool (*get_glyph_dsc)(const struct _lv_font_t *, lv_font_glyph_dsc_t *, uint32_t letter,
                          uint32_t letter_next);
    const uint8_t *(*get_glyph_bitmap)(const struct _lv_font_t *, uint32_t);
    lv_coord_t line_height;
    lv_coord_t base_line; /* From the bottom of the line up to the base line */
    /* subpx has 2 bits, enough for the four LV_FONT_SUBPX_ values. */
    uint8_t subpx : 2;
    int8_t underline_position;
    int8_t underline_thickness;
    const void *dsc;
    const struct _lv_font_t *fallback;
#if LV_USE_USER_DATA
    void *user_data;
#endif
} lv_font_t;

const uint8_t *lv_font_get_glyph_bitmap(const lv_font_t *font_p, uint32_t letter);
bool lv_font_get_glyph_dsc(const lv_font_t *font_p, lv_font_glyph_dsc_t *dsc_out, uint32_t letter,
                           uint32_t letter_next);
uint16_t lv_font_get_glyph_width(const lv_font_t *font, uint32_t letter, uint32_t letter_next);
static inline lv_coord_t lv_font_get_line_height(const lv_font_t *font) {
    return font->line_height;
}

/* The macro supplies its own semicolon, which is why it is used on the next line without one. */
#define LV_FONT_DECLARE(font_name) extern const lv_font_t font_name;
LV_FONT_DECLARE(lv_font_montserrat_14)
static inline const lv_font_t *lv_font_default(void) {
    return LV_FONT_DEFAULT;
}

/* ---- Text-font format ---- */

typedef struct {
#if LV_FONT_FMT_TXT_LARGE == 0
    /* In the compact form, bitmap_index and adv_w share one 32-bit word. The 20 bits give bitmap
       offsets up to 1048575, and 12 bits of 1/16 px give advances up to 4095/16, just under 256
       px; an adv_w of 160 is 10 px. */
    uint32_t bitmap_index : 20;
    uint32_t adv_w : 12; /* In 1/16 px */
    uint8_t box_w;
    uint8_t box_h;
    int8_t ofs_x;
    int8_t ofs_y; /* Bottom of the bitmap above the base line */
#else
    uint32_t bitmap_index;
    uint32_t adv_w;
    uint16_t box_w;
    uint16_t box_h;
    int16_t ofs_x;
    int16_t ofs_y;
#endif
} lv_font_fmt_txt_glyph_dsc_t;

enum {
    LV_FONT_FMT_TXT_CMAP_FORMAT0_FULL,
    LV_FONT_FMT_TXT_CMAP_SPARSE_FULL,
    LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY,
    LV_FONT_FMT_TXT_CMAP_SPARSE_TINY,
};
typedef uint8_t lv_font_fmt_txt_cmap_type_t;

/* range_start and range_length bound the covered code points; for example, a start of 0x20 with a
   length of 95 covers 0x20 to 0x7E. unicode_list holds 16-bit entries, while glyph_id_ofs_list is
   untyped, so its reader must cast it. */
typedef struct {
    uint32_t range_start;
    uint16_t range_length;
    uint16_t glyph_id_start;
    const uint16_t *unicode_list;
    const void *glyph_id_ofs_list;
    uint16_t list_length;
    lv_font_fmt_txt_cmap_type_t type;
} lv_font_fmt_txt_cmap_t;

/* pair_cnt and glyph_ids_size share one 32-bit word, which leaves 30 bits for the pair count. */
typedef struct {
    const void *glyph_ids;
    const int8_t *values;
    uint32_t pair_cnt : 30;
    uint32_t glyph_ids_size : 2; /* 0: uint8 ids, 1: uint16 ids */
} lv_font_fmt_txt_kern_pair_t;

/* The class counts are bytes, so each side has at most 255 classes. */
typedef struct {
    const int8_t *class_pair_values;
    const uint8_t *left_class_mapping;
    const uint8_t *right_class_mapping;
    uint8_t left_class_cnt;
    uint8_t right_class_cnt;
} lv_font_fmt_txt_kern_classes_t;

typedef enum {
    LV_FONT_FMT_TXT_PLAIN = 0,
    LV_FONT_FMT_TXT_COMPRESSED = 1,
    LV_FONT_FMT_TXT_COMPRESSED_NO_PREFILTER = 1,
} lv_font_fmt_txt_bitmap_format_t;

typedef struct {
    uint32_t last_letter;
    uint32_t last_glyph_id;
} lv_font_fmt_txt_glyph_cache_t;

typedef struct {
    const uint8_t *glyph_bitmap;
    const lv_font_fmt_txt_glyph_dsc_t *glyph_dsc;
    const lv_font_fmt_txt_cmap_t *cmaps;
    /* kern_dsc is untyped; the kern_classes bit tells whether it points to an
       lv_font_fmt_txt_kern_classes_t or an lv_font_fmt_txt_kern_pair_t. */
    const void *kern_dsc;
    /* In 12.4 fixed point, 16 stands for 1.0, so a kern_scale of 24 scales kerning values by 1.5. */
    uint16_t kern_scale; /* 12.4 fixed point */
    /* The four bitfields fill 16 bits. They allow up to 511 cmaps and a bpp up to 15, plus a 2-bit
       bitmap_format that holds an lv_font_fmt_txt_bitmap_format_t. */
    uint16_t cmap_num : 9;
    uint16_t bpp : 4;
    uint16_t kern_classes : 1;
    uint16_t bitmap_format : 2;
    /* cache points to non-const storage. This lets lookups record into it even though the
       descriptor itself is reached through the const void * dsc of lv_font_t. */
    lv_font_fmt_txt_glyph_cache_t *cache;
} lv_font_fmt_txt_dsc_t;

const uint8_t *lv_font_get_bitmap_fmt_txt(const lv_font_t *font, uint32_t letter);
bool lv_font_get_glyph_dsc_fmt_txt(const lv_font_t *font, lv_font_glyph_dsc_t *dsc_out,
                                   uint32_t unicode_letter, uint32_t unicode_letter_next);
void _lv_font_clean_up_fmt_txt(void);

#ifdef __cplusplus
}
#endif

#endif /* LV_FONT_H */
