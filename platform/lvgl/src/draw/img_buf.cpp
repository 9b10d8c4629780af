// Image sources and descriptors.
#include "lvgl.h"

extern "C" {

// Text sources start with a printable byte (file path) or a UTF-8 lead byte (symbol).
lv_img_src_t lv_img_src_get_type(const void *src) {
    // A null source has no first byte to inspect, so it is reported as unknown before anything is
    // read.
    if (src == nullptr)
        return LV_IMG_SRC_UNKNOWN;
    const uint8_t *u8 = (const uint8_t *)src;
    // Only the first byte decides: 0x20 to 0x7F means a file path, 0x80 and above a symbol, and
    // anything below 0x20 is taken as a pointer to a descriptor.
    if (u8[0] >= 0x20 && u8[0] <= 0x7F)
        return LV_IMG_SRC_FILE;
    if (u8[0] >= 0x80)
        return LV_IMG_SRC_SYMBOL;
    return LV_IMG_SRC_VARIABLE;
}

// Returns bits per pixel, not bytes: RGB888 gives 32, ALPHA_4BIT gives 4, and any format not
// listed, such as the raw ones, gives 0.
uint8_t lv_img_cf_get_px_size(lv_img_cf_t cf) {
    switch (cf) {
        case LV_IMG_CF_TRUE_COLOR:
        case LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED:
        case LV_IMG_CF_RGB565:
            return 16;
        case LV_IMG_CF_TRUE_COLOR_ALPHA:
        case LV_IMG_CF_RGBA5658:
            return 24;
        case LV_IMG_CF_INDEXED_1BIT:
        case LV_IMG_CF_ALPHA_1BIT:
            return 1;
        case LV_IMG_CF_INDEXED_2BIT:
        case LV_IMG_CF_ALPHA_2BIT:
            return 2;
        case LV_IMG_CF_INDEXED_4BIT:
        case LV_IMG_CF_ALPHA_4BIT:
            return 4;
        case LV_IMG_CF_INDEXED_8BIT:
        case LV_IMG_CF_ALPHA_8BIT:
            return 8;
        case LV_IMG_CF_RGB888:
        case LV_IMG_CF_RGBA8888:
        case LV_IMG_CF_RGBX8888:
            return 32;
        default:
            return 0;
    }
}

// Indexed formats count as having alpha here, alongside the alpha-only formats and those with an
// alpha channel.
bool lv_img_cf_has_alpha(lv_img_cf_t cf) {
    switch (cf) {
        case LV_IMG_CF_TRUE_COLOR_ALPHA:
        case LV_IMG_CF_RAW_ALPHA:
        case LV_IMG_CF_INDEXED_1BIT:
        case LV_IMG_CF_INDEXED_2BIT:
        case LV_IMG_CF_INDEXED_4BIT:
        case LV_IMG_CF_INDEXED_8BIT:
        case LV_IMG_CF_ALPHA_1BIT:
        case LV_IMG_CF_ALPHA_2BIT:
        case LV_IMG_CF_ALPHA_4BIT:
        case LV_IMG_CF_ALPHA_8BIT:
        case LV_IMG_CF_RGB565A8:
        case LV_IMG_CF_RGBA5658:
        case LV_IMG_CF_RGBA8888:
            return true;
        default:
            return false;
    }
}

bool lv_img_cf_is_chroma_keyed(lv_img_cf_t cf) {
    return cf == LV_IMG_CF_TRUE_COLOR_CHROMA_KEYED || cf == LV_IMG_CF_RAW_CHROMA_KEYED;
}

// Only four formats are sized here; every other format returns 0. For a 10 x 10 image, ALPHA_8BIT
// gives 100 bytes and RGB565A8 gives 300.
uint32_t lv_img_buf_get_img_size(lv_coord_t w, lv_coord_t h, lv_img_cf_t cf) {
    switch (cf) {
        case LV_IMG_CF_TRUE_COLOR:
            return (uint32_t)LV_IMG_BUF_SIZE_TRUE_COLOR(w, h);
        case LV_IMG_CF_TRUE_COLOR_ALPHA:
            return (uint32_t)LV_IMG_BUF_SIZE_TRUE_COLOR_ALPHA(w, h);
        case LV_IMG_CF_ALPHA_8BIT:
            return (uint32_t)(w * h);
        case LV_IMG_CF_RGB565A8:
            return (uint32_t)(w * h * 3);
        default:
            return 0;
    }
}

// Bounding box of a w x h image turned by `angle` and zoomed around `pivot`, with margin.
void _lv_img_buf_get_transformed_area(lv_area_t *res, lv_coord_t w, lv_coord_t h, int16_t angle,
                                      uint16_t zoom, const lv_point_t *pivot) {
    // Without rotation or zoom the area is the image itself: a 10 x 20 image gives (0, 0) to (9,
    // 19).
    if (angle == 0 && zoom == LV_IMG_ZOOM_NONE) {
        lv_area_set(res, 0, 0, (lv_coord_t)(w - 1), (lv_coord_t)(h - 1));
        return;
    }
    // The corners use inclusive coordinates, so the last pixel is at w - 1 and h - 1.
    lv_point_t p[4] = {{0, 0},
                       {(lv_coord_t)(w - 1), 0},
                       {0, (lv_coord_t)(h - 1)},
                       {(lv_coord_t)(w - 1), (lv_coord_t)(h - 1)}};
    for (lv_point_t &pt : p)
        lv_point_transform(&pt, angle, zoom, pivot);
    // Only multiples of 900 without zoom land exactly on pixels; an angle of 450 widens every side
    // by 2.
    bool exact = (angle % 900) == 0 && zoom == LV_IMG_ZOOM_NONE;
    lv_coord_t margin = exact ? 0 : 2;  // Room for rounding of arbitrary angles
    res->x1 = (lv_coord_t)(LV_MIN4(p[0].x, p[1].x, p[2].x, p[3].x) - margin);
    res->x2 = (lv_coord_t)(LV_MAX4(p[0].x, p[1].x, p[2].x, p[3].x) + margin);
    res->y1 = (lv_coord_t)(LV_MIN4(p[0].y, p[1].y, p[2].y, p[3].y) - margin);
    res->y2 = (lv_coord_t)(LV_MAX4(p[0].y, p[1].y, p[2].y, p[3].y) + margin);
}

lv_res_t lv_img_decoder_get_info(const void *src, lv_img_header_t *header) {
    // The header is cleared first, so a caller that gets LV_RES_INV still sees an unknown format
    // and a size of 0 x 0.
    header->cf = LV_IMG_CF_UNKNOWN;
    header->w = 0;
    header->h = 0;
    header->always_zero = 0;
    // Only descriptor sources are read; file and symbol sources return LV_RES_INV with the cleared
    // header.
    if (lv_img_src_get_type(src) != LV_IMG_SRC_VARIABLE)
        return LV_RES_INV;
    const lv_img_dsc_t *dsc = (const lv_img_dsc_t *)src;
    *header = dsc->header;
    return LV_RES_OK;
}

}  // extern "C"
