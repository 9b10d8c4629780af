/* Basic types: coordinates, areas, points, results, alignment, directions. */
#ifndef LV_TYPES_H
#define LV_TYPES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "lv_conf.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_UNUSED(x) ((void)x)
#define _LV_CONCAT(x, y) x##y
/* Uses two levels so that macro arguments such as __LINE__ are expanded before ## pastes them;
   _LV_CONCAT alone would paste the unexpanded token. */
#define LV_CONCAT(x, y) _LV_CONCAT(x, y)

/* Each argument may be evaluated twice, so arguments with side effects, such as i++, must not be
   passed to these macros. */
#define LV_MIN(a, b) ((a) < (b) ? (a) : (b))
#define LV_MAX(a, b) ((a) > (b) ? (a) : (b))
#define LV_MIN3(a, b, c) (LV_MIN(LV_MIN(a, b), c))
#define LV_MAX3(a, b, c) (LV_MAX(LV_MAX(a, b), c))
#define LV_MIN4(a, b, c, d) (LV_MIN(LV_MIN(a, b), LV_MIN(c, d)))
#define LV_MAX4(a, b, c, d) (LV_MAX(LV_MAX(a, b), LV_MAX(c, d)))
/* LV_CLAMP(0, 300, 255) gives LV_MAX(0, 255) = 255; min must not exceed max. */
#define LV_CLAMP(min, val, max) (LV_MAX(min, (LV_MIN(val, max))))
#define LV_ABS(x) ((x) > 0 ? (x) : (-(x)))
/* Divides by 255 using a multiply and a shift: 255 * 0x8081 >> 23 gives 1, 510 gives 2, and 65025
   (255 * 255) gives 255. */
#define LV_UDIV255(x) (((x)*0x8081U) >> 0x17)
/* For an 8-bit type, LV_UMAX_OF ORs 0x7F with 0xF0 to get 0xFF, and LV_SMAX_OF ORs 0x7F with 0x70
   to get 0x7F. LV_IS_SIGNED picks between them by testing whether (t)-1 is below zero. */
#define LV_MAX_OF(t) ((unsigned long)(LV_IS_SIGNED(t) ? LV_SMAX_OF(t) : LV_UMAX_OF(t)))
#define LV_IS_SIGNED(t) (((t)(-1)) < ((t)0))
#define LV_UMAX_OF(t) \
    (((0x1ULL << ((sizeof(t) * 8ULL) - 1ULL)) - 1ULL) | (0xFULL << ((sizeof(t) * 8ULL) - 4ULL)))
#define LV_SMAX_OF(t) \
    (((0x1ULL << ((sizeof(t) * 8ULL) - 1ULL)) - 1ULL) | (0x7ULL << ((sizeof(t) * 8ULL) - 4ULL)))

typedef uintptr_t lv_uintptr_t;

enum {
    LV_RES_INV = 0x00, /* The object was deleted (or the call was refused) */
    LV_RES_OK,
};
typedef uint8_t lv_res_t;

/* Coordinates are 16-bit; bits 13-14 tag special values (percent, content). */
typedef int16_t lv_coord_t;

/* The tag is bits 13 and 14 (mask 0x6000): 00 means plain pixels, 01 special, and 11 negative
   pixels. A negative number in range has both bits set; for example, -5 is 0xFFFB. */
#define _LV_COORD_TYPE_SHIFT (13U)
#define _LV_COORD_TYPE_MASK (3 << _LV_COORD_TYPE_SHIFT)
#define _LV_COORD_TYPE(x) ((x)&_LV_COORD_TYPE_MASK)
#define _LV_COORD_PLAIN(x) ((x) & ~_LV_COORD_TYPE_MASK)
#define _LV_COORD_TYPE_PX (0 << _LV_COORD_TYPE_SHIFT)
#define _LV_COORD_TYPE_SPEC (1 << _LV_COORD_TYPE_SHIFT)
#define _LV_COORD_TYPE_PX_NEG (3 << _LV_COORD_TYPE_SHIFT)

/* Both pixel tags count as pixels, so negative values pass this test. */
#define LV_COORD_IS_PX(x)                                                                        \
    (_LV_COORD_TYPE(x) == _LV_COORD_TYPE_PX || _LV_COORD_TYPE(x) == _LV_COORD_TYPE_PX_NEG ? true \
                                                                                          : false)
#define LV_COORD_IS_SPEC(x) (_LV_COORD_TYPE(x) == _LV_COORD_TYPE_SPEC ? true : false)
#define LV_COORD_SET_SPEC(x) ((x) | _LV_COORD_TYPE_SPEC)

/* The limits are 8191 and -8191, the largest magnitude that leaves the tag bits clear for positive
   values. */
#define LV_COORD_MAX ((1 << _LV_COORD_TYPE_SHIFT) - 1)
#define LV_COORD_MIN (-LV_COORD_MAX)

/* This is 2001 with the special tag (0x27D1), one above the 2000 that LV_COORD_IS_PCT accepts, so
   it is never read as a percentage. */
#define LV_SIZE_CONTENT LV_COORD_SET_SPEC(2001)
/* Positive percentages are stored as themselves and negative ones as 1000 minus x, both tagged
   special. LV_PCT(50) stores 50 and LV_PCT(-20) stores 1020, which LV_COORD_GET_PCT turns back
   into 1000 - 1020 = -20. */
#define LV_PCT(x) ((x) < 0 ? LV_COORD_SET_SPEC(1000 - (x)) : LV_COORD_SET_SPEC(x))
#define LV_COORD_IS_PCT(x) ((LV_COORD_IS_SPEC(x) && _LV_COORD_PLAIN(x) <= 2000) ? true : false)
#define LV_COORD_GET_PCT(x) \
    (_LV_COORD_PLAIN(x) > 1000 ? 1000 - _LV_COORD_PLAIN(x) : _LV_COORD_PLAIN(x))

/* Uses the same encoding as LV_PCT, written as a function so the argument is evaluated once. */
static inline lv_coord_t lv_pct(lv_coord_t x) {
    return (lv_coord_t)LV_PCT(x);
}

typedef struct {
    lv_coord_t x;
    lv_coord_t y;
} lv_point_t;

/* Corners are inclusive, which is why the width and height helpers add 1: x1 = 10 and x2 = 19 give
   a width of 10. */
typedef struct {
    lv_coord_t x1;
    lv_coord_t y1;
    lv_coord_t x2;
    lv_coord_t y2;
} lv_area_t;

/* LV_ALIGN_DEFAULT is 0, the nine inner positions are 1 to 9, and the twelve OUT_ positions are 10
   to 21. */
enum {
    LV_ALIGN_DEFAULT = 0,
    LV_ALIGN_TOP_LEFT,
    LV_ALIGN_TOP_MID,
    LV_ALIGN_TOP_RIGHT,
    LV_ALIGN_BOTTOM_LEFT,
    LV_ALIGN_BOTTOM_MID,
    LV_ALIGN_BOTTOM_RIGHT,
    LV_ALIGN_LEFT_MID,
    LV_ALIGN_RIGHT_MID,
    LV_ALIGN_CENTER,

    LV_ALIGN_OUT_TOP_LEFT,
    LV_ALIGN_OUT_TOP_MID,
    LV_ALIGN_OUT_TOP_RIGHT,
    LV_ALIGN_OUT_BOTTOM_LEFT,
    LV_ALIGN_OUT_BOTTOM_MID,
    LV_ALIGN_OUT_BOTTOM_RIGHT,
    LV_ALIGN_OUT_LEFT_TOP,
    LV_ALIGN_OUT_LEFT_MID,
    LV_ALIGN_OUT_LEFT_BOTTOM,
    LV_ALIGN_OUT_RIGHT_TOP,
    LV_ALIGN_OUT_RIGHT_MID,
    LV_ALIGN_OUT_RIGHT_BOTTOM,
};
typedef uint8_t lv_align_t;

/* Bit flags: HOR is 0x03, VER is 0x0C and ALL is 0x0F. */
enum {
    LV_DIR_NONE = 0x00,
    LV_DIR_LEFT = (1 << 0),
    LV_DIR_RIGHT = (1 << 1),
    LV_DIR_TOP = (1 << 2),
    LV_DIR_BOTTOM = (1 << 3),
    LV_DIR_HOR = LV_DIR_LEFT | LV_DIR_RIGHT,
    LV_DIR_VER = LV_DIR_TOP | LV_DIR_BOTTOM,
    LV_DIR_ALL = LV_DIR_HOR | LV_DIR_VER,
};
typedef uint8_t lv_dir_t;

/* Area helpers (lv_area.c). */
void lv_area_set(lv_area_t *area_p, lv_coord_t x1, lv_coord_t y1, lv_coord_t x2, lv_coord_t y2);
static inline void lv_area_copy(lv_area_t *dest, const lv_area_t *src) {
    *dest = *src;
}
static inline lv_coord_t lv_area_get_width(const lv_area_t *area_p) {
    return (lv_coord_t)(area_p->x2 - area_p->x1 + 1);
}
static inline lv_coord_t lv_area_get_height(const lv_area_t *area_p) {
    return (lv_coord_t)(area_p->y2 - area_p->y1 + 1);
}
void lv_area_set_width(lv_area_t *area_p, lv_coord_t w);
void lv_area_set_height(lv_area_t *area_p, lv_coord_t h);
void _lv_area_set_pos(lv_area_t *area_p, lv_coord_t x, lv_coord_t y);
uint32_t lv_area_get_size(const lv_area_t *area_p);
void lv_area_increase(lv_area_t *area, lv_coord_t w_extra, lv_coord_t h_extra);
void lv_area_move(lv_area_t *area, lv_coord_t x_ofs, lv_coord_t y_ofs);
bool _lv_area_intersect(lv_area_t *res_p, const lv_area_t *a1_p, const lv_area_t *a2_p);
void _lv_area_join(lv_area_t *a_res_p, const lv_area_t *a1_p, const lv_area_t *a2_p);
bool _lv_area_is_point_on(const lv_area_t *a_p, const lv_point_t *p_p, lv_coord_t radius);
bool _lv_area_is_on(const lv_area_t *a1_p, const lv_area_t *a2_p);
bool _lv_area_is_in(const lv_area_t *ain_p, const lv_area_t *aholder_p, lv_coord_t radius);
bool _lv_area_is_out(const lv_area_t *aout_p, const lv_area_t *aholder_p, lv_coord_t radius);
bool _lv_area_is_equal(const lv_area_t *a, const lv_area_t *b);
void lv_area_align(const lv_area_t *base, lv_area_t *to_align, lv_align_t align, lv_coord_t ofs_x,
                   lv_coord_t ofs_y);
void lv_point_transform(lv_point_t *p, int32_t angle, int32_t zoom, const lv_point_t *pivot);

/* Memory: plain C library allocation (LV_MEM_CUSTOM). */
void *lv_mem_alloc(size_t size);
void lv_mem_free(void *data);
void *lv_mem_realloc(void *data_p, size_t new_size);
void lv_memset_00(void *dst, size_t len);
void lv_memset_ff(void *dst, size_t len);
void lv_memcpy(void *dst, const void *src, size_t len);
void lv_memset(void *dst, uint8_t v, size_t len);

/* Maths (lv_math.c). */
#define LV_TRIGO_SIN_MAX 32767
/* Sine results are scaled so that LV_TRIGO_SIN_MAX stands for 1. Multiplying by a length and
   shifting right by LV_TRIGO_SHIFT scales back: 100 * 32767 >> 15 = 99. */
#define LV_TRIGO_SHIFT 15
int16_t lv_trigo_sin(int16_t angle);
/* Uses cos(a) = sin(a + 90) in degrees, with the sum cast back to int16_t. */
static inline int16_t lv_trigo_cos(int16_t angle) {
    return lv_trigo_sin((int16_t)(angle + 90));
}
int32_t lv_map(int32_t x, int32_t min_in, int32_t max_in, int32_t min_out, int32_t max_out);
uint32_t lv_rand(uint32_t min, uint32_t max);

#ifdef __cplusplus
}
#endif

#endif /* LV_TYPES_H */
