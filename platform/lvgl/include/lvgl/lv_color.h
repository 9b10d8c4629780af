/* RGB565 colours, opacity values and the material palette. */
#ifndef LV_COLOR_H
#define LV_COLOR_H

#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#if LV_COLOR_DEPTH != 16
#error "only 16-bit colour depth is supported"
#endif

/* Each LV_OPA_n is n percent of 255, truncated: 10% gives 25.5, stored as 25, and 50% gives 127. */
enum {
    LV_OPA_TRANSP = 0,
    LV_OPA_0 = 0,
    LV_OPA_10 = 25,
    LV_OPA_20 = 51,
    LV_OPA_30 = 76,
    LV_OPA_40 = 102,
    LV_OPA_50 = 127,
    LV_OPA_60 = 153,
    LV_OPA_70 = 178,
    LV_OPA_80 = 204,
    LV_OPA_90 = 229,
    LV_OPA_100 = 255,
    LV_OPA_COVER = 255,
};
typedef uint8_t lv_opa_t;

#define LV_OPA_MIN 2   /* Opacities at or below this are invisible */
#define LV_OPA_MAX 253 /* Opacities at or above this cover fully */

#define LV_COLOR_SIZE 16
/* Two bytes of 16-bit colour plus one alpha byte per pixel. */
#define LV_IMG_PX_SIZE_ALPHA_BYTE 3

/* lv_color_make writes full with red in bits 15-11, green in 10-5 and blue in 4-0. The unswapped
   ch layout matches that when the compiler allocates bit-fields from the low bit. In the swapped
   layout, green is split into two 3-bit halves around the byte boundary. */
typedef union {
    struct {
#if LV_COLOR_16_SWAP == 0
        uint16_t blue : 5;
        uint16_t green : 6;
        uint16_t red : 5;
#else
        uint16_t green_h : 3;
        uint16_t red : 5;
        uint16_t blue : 5;
        uint16_t green_l : 3;
#endif
    } ch;
    uint16_t full;
} lv_color16_t;

typedef lv_color16_t lv_color_t;
typedef uint16_t lv_color_int_t;

typedef struct {
    uint16_t h;
    uint8_t s;
    uint8_t v;
} lv_color_hsv_t;

typedef enum {
    LV_PALETTE_RED,
    LV_PALETTE_PINK,
    LV_PALETTE_PURPLE,
    LV_PALETTE_DEEP_PURPLE,
    LV_PALETTE_INDIGO,
    LV_PALETTE_BLUE,
    LV_PALETTE_LIGHT_BLUE,
    LV_PALETTE_CYAN,
    LV_PALETTE_TEAL,
    LV_PALETTE_GREEN,
    LV_PALETTE_LIGHT_GREEN,
    LV_PALETTE_LIME,
    LV_PALETTE_YELLOW,
    LV_PALETTE_AMBER,
    LV_PALETTE_ORANGE,
    LV_PALETTE_DEEP_ORANGE,
    LV_PALETTE_BROWN,
    LV_PALETTE_BLUE_GREY,
    LV_PALETTE_GREY,
    /* Counts the real palette entries (19); LV_PALETTE_NONE lies outside that range. */
    _LV_PALETTE_LAST,
    LV_PALETTE_NONE = 0xff,
} lv_palette_t;

#define LV_COLOR_GET_R(c) ((c).ch.red)
#define LV_COLOR_GET_G(c) ((c).ch.green)
#define LV_COLOR_GET_B(c) ((c).ch.blue)
/* The value is masked to the field width, so out-of-range input wraps: setting red to 33 stores 1. */
#define LV_COLOR_SET_R(c, v) ((c).ch.red = (uint16_t)((v)&0x1FU))
#define LV_COLOR_SET_G(c, v) ((c).ch.green = (uint16_t)((v)&0x3FU))
#define LV_COLOR_SET_B(c, v) ((c).ch.blue = (uint16_t)((v)&0x1FU))

static inline lv_color_t lv_color_make(uint8_t r, uint8_t g, uint8_t b) {
    lv_color_t c;
    /* Keeps the top 5, 6 and 5 bits of r, g and b. For example, r=0xFF, g=0x80, b=0x10 gives
       0xF800 | 0x0400 | 0x0002 = 0xFC02. */
    c.full = (uint16_t)(((r & 0xF8U) << 8) | ((g & 0xFCU) << 3) | (b >> 3));
    return c;
}
#define LV_COLOR_MAKE(r8, g8, b8) lv_color_make((uint8_t)(r8), (uint8_t)(g8), (uint8_t)(b8))

/* 0xRRGGBB to RGB565: the top 5/6/5 bits of each channel, no rounding. */
static inline lv_color_t lv_color_hex(uint32_t c) {
    lv_color_t r;
    /* For example, 0x336699 gives 0x3000 | 0x0320 | 0x0013 = 0x3333, the same as
       lv_color_make(0x33, 0x66, 0x99). */
    r.full = (uint16_t)(((c & 0xF80000U) >> 8) | ((c & 0xFC00U) >> 5) | ((c & 0xFFU) >> 3));
    return r;
}
static inline lv_color_t lv_color_hex3(uint32_t c) {
    /* Each nibble of 0xRGB is doubled into a byte: 0x3A7 becomes lv_color_make(0x33, 0xAA, 0x77). */
    return lv_color_make((uint8_t)(((c >> 4) & 0xF0) | ((c >> 8) & 0xF)),
                         (uint8_t)((c & 0xF0) | ((c & 0xF0) >> 4)),
                         (uint8_t)((c & 0xF) | ((c & 0xF) << 4)));
}
static inline uint32_t lv_color_to32(lv_color_t color) {
    /* Scale each channel back to 8 bits, replicating the top bits. */
    uint32_t r = (uint32_t)(color.ch.red * 263 + 7) >> 5;
    uint32_t g = (uint32_t)(color.ch.green * 259 + 3) >> 6;
    uint32_t b = (uint32_t)(color.ch.blue * 263 + 7) >> 5;
    /* The alpha byte is always 0xFF. */
    return 0xFF000000U | (r << 16) | (g << 8) | b;
}
static inline lv_color_t lv_color_white(void) {
    return lv_color_make(0xff, 0xff, 0xff);
}
static inline lv_color_t lv_color_black(void) {
    return lv_color_make(0x00, 0x0, 0x00);
}
static inline lv_color_t lv_color_chroma_key(void) {
    return LV_COLOR_CHROMA_KEY;
}

/* Mix two colours: `mix` is the weight of c1 (255: only c1). Without a rounding offset,
 * 16-bit colours are mixed in 32 steps on all three channels at once (the weight is rounded
 * to 1/32), as the board's library does. */
static inline lv_color_t lv_color_mix(lv_color_t c1, lv_color_t c2, uint8_t mix) {
    lv_color_t ret;
#if LV_COLOR_MIX_ROUND_OFS == 0
#if LV_COLOR_16_SWAP == 1
    /* Swapped colours are put back into plain RGB565 order for the arithmetic and swapped again at
       the end. */
    c1.full = (uint16_t)(c1.full << 8 | c1.full >> 8);
    c2.full = (uint16_t)(c2.full << 8 | c2.full >> 8);
#endif
    /* Green moves to the upper half-word so that each channel has room for the product. */
    uint32_t w = ((uint32_t)mix + 4) >> 3;
    uint32_t bg = ((uint32_t)c2.full | ((uint32_t)c2.full << 16)) & 0x07E0F81FU;
    uint32_t fg = ((uint32_t)c1.full | ((uint32_t)c1.full << 16)) & 0x07E0F81FU;
    uint32_t res = ((((fg - bg) * w) >> 5) + bg) & 0x07E0F81FU;
    ret.full = (uint16_t)((res >> 16) | res);
#if LV_COLOR_16_SWAP == 1
    ret.full = (uint16_t)(ret.full << 8 | ret.full >> 8);
#endif
#else
    ret.full = 0;
    /* Each channel is weighted by mix and 255 - mix, and the offset is added before the division
       by 255 to round. */
    LV_COLOR_SET_R(
        ret, LV_UDIV255((uint32_t)LV_COLOR_GET_R(c1) * mix +
                        (uint32_t)LV_COLOR_GET_R(c2) * (255U - mix) + LV_COLOR_MIX_ROUND_OFS));
    LV_COLOR_SET_G(
        ret, LV_UDIV255((uint32_t)LV_COLOR_GET_G(c1) * mix +
                        (uint32_t)LV_COLOR_GET_G(c2) * (255U - mix) + LV_COLOR_MIX_ROUND_OFS));
    LV_COLOR_SET_B(
        ret, LV_UDIV255((uint32_t)LV_COLOR_GET_B(c1) * mix +
                        (uint32_t)LV_COLOR_GET_B(c2) * (255U - mix) + LV_COLOR_MIX_ROUND_OFS));
#endif
    return ret;
}
/* Premultiplied form for blending one colour over many: c1 * mix per channel, then
 * lv_color_mix_premult(premult, c2, 255 - mix). */
static inline void lv_color_premult(lv_color_t c, uint8_t mix, uint16_t *out) {
    /* The largest product is 63 * 255 = 16065, which fits in uint16_t. */
    out[0] = (uint16_t)(LV_COLOR_GET_R(c) * mix);
    out[1] = (uint16_t)(LV_COLOR_GET_G(c) * mix);
    out[2] = (uint16_t)(LV_COLOR_GET_B(c) * mix);
}
static inline lv_color_t lv_color_mix_premult(uint16_t *premult_c1, lv_color_t c2, uint8_t mix) {
    lv_color_t ret;
    ret.full = 0;
    /* Here mix weighs c2 and is added to the stored c1 products, so the caller passes 255 minus
       the c1 weight. */
    LV_COLOR_SET_R(ret, LV_UDIV255((uint32_t)premult_c1[0] + (uint32_t)LV_COLOR_GET_R(c2) * mix +
                                   LV_COLOR_MIX_ROUND_OFS));
    LV_COLOR_SET_G(ret, LV_UDIV255((uint32_t)premult_c1[1] + (uint32_t)LV_COLOR_GET_G(c2) * mix +
                                   LV_COLOR_MIX_ROUND_OFS));
    LV_COLOR_SET_B(ret, LV_UDIV255((uint32_t)premult_c1[2] + (uint32_t)LV_COLOR_GET_B(c2) * mix +
                                   LV_COLOR_MIX_ROUND_OFS));
    return ret;
}
static inline uint8_t lv_color_brightness(lv_color_t color) {
    uint32_t c32 = lv_color_to32(color);
    /* Weights red 3, green 1 and blue 4, summing to 8, so >> 3 divides by 8: white gives 2040 >> 3
       = 255. */
    uint32_t bright = 3 * ((c32 >> 16) & 0xFF) + ((c32 >> 8) & 0xFF) + 4 * (c32 & 0xFF);
    return (uint8_t)(bright >> 3);
}
static inline lv_color_t lv_color_lighten(lv_color_t c, lv_opa_t lvl) {
    /* lvl is the weight of white: 0 leaves c unchanged and 255 gives white. */
    return lv_color_mix(lv_color_white(), c, lvl);
}
static inline lv_color_t lv_color_darken(lv_color_t c, lv_opa_t lvl) {
    /* Same as lv_color_lighten, but the colour is mixed towards black. */
    return lv_color_mix(lv_color_black(), c, lvl);
}
void lv_color_fill(lv_color_t *buf, lv_color_t color, uint32_t px_num);

lv_color_t lv_palette_main(lv_palette_t p);
lv_color_t lv_palette_lighten(lv_palette_t p, uint8_t lvl);
lv_color_t lv_palette_darken(lv_palette_t p, uint8_t lvl);

#ifdef __cplusplus
}
#endif

#endif /* LV_COLOR_H */
