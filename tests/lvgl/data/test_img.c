/* Images in the layout image converters write (nested designators, C only). */
#ifdef __has_include
#if __has_include("lvgl.h")
#ifndef LV_LVGL_H_INCLUDE_SIMPLE
#define LV_LVGL_H_INCLUDE_SIMPLE
#endif
#endif
#endif
#include "lvgl.h"

#ifndef LV_ATTRIBUTE_MEM_ALIGN
#define LV_ATTRIBUTE_MEM_ALIGN
#endif

/* 2 x 1, true colour with alpha: opaque white, then white at alpha 128. */
const LV_ATTRIBUTE_MEM_ALIGN uint8_t test_img_alpha_data[] = {0xff, 0xff, 0xff, 0xff, 0xff, 0x80};
const lv_img_dsc_t test_img_alpha = {
    .header.always_zero = 0,
    .header.w = 2,
    .header.h = 1,
    .data_size = sizeof(test_img_alpha_data),
    .header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA,
    .data = test_img_alpha_data,
};
