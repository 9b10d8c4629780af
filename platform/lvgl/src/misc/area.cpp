// Rectangle arithmetic on inclusive areas.
#include "lvgl.h"

extern "C" {

void lv_area_set(lv_area_t *area_p, lv_coord_t x1, lv_coord_t y1, lv_coord_t x2, lv_coord_t y2) {
    area_p->x1 = x1;
    area_p->y1 = y1;
    area_p->x2 = x2;
    area_p->y2 = y2;
}

void lv_area_set_width(lv_area_t *area_p, lv_coord_t w) {
    // Areas are inclusive. For example, x1 10 with width 5 gives x2 14.
    area_p->x2 = (lv_coord_t)(area_p->x1 + w - 1);
}
void lv_area_set_height(lv_area_t *area_p, lv_coord_t h) {
    area_p->y2 = (lv_coord_t)(area_p->y1 + h - 1);
}

void _lv_area_set_pos(lv_area_t *area_p, lv_coord_t x, lv_coord_t y) {
    // The size is read before x1 and y1 move, then rebuilt from the new corner.
    lv_coord_t w = lv_area_get_width(area_p);
    lv_coord_t h = lv_area_get_height(area_p);
    area_p->x1 = x;
    area_p->y1 = y;
    lv_area_set_width(area_p, w);
    lv_area_set_height(area_p, h);
}

uint32_t lv_area_get_size(const lv_area_t *area_p) {
    // Computed in int32_t to avoid overflow in lv_coord_t. An inverted area counts as size 0.
    int32_t w = area_p->x2 - area_p->x1 + 1;
    int32_t h = area_p->y2 - area_p->y1 + 1;
    if (w <= 0 || h <= 0)
        return 0;
    return (uint32_t)w * (uint32_t)h;
}

void lv_area_increase(lv_area_t *area, lv_coord_t w_extra, lv_coord_t h_extra) {
    area->x1 = (lv_coord_t)(area->x1 - w_extra);
    area->x2 = (lv_coord_t)(area->x2 + w_extra);
    area->y1 = (lv_coord_t)(area->y1 - h_extra);
    area->y2 = (lv_coord_t)(area->y2 + h_extra);
}

void lv_area_move(lv_area_t *area, lv_coord_t x_ofs, lv_coord_t y_ofs) {
    area->x1 = (lv_coord_t)(area->x1 + x_ofs);
    area->x2 = (lv_coord_t)(area->x2 + x_ofs);
    area->y1 = (lv_coord_t)(area->y1 + y_ofs);
    area->y2 = (lv_coord_t)(area->y2 + y_ofs);
}

bool _lv_area_intersect(lv_area_t *res_p, const lv_area_t *a1_p, const lv_area_t *a2_p) {
    lv_area_t r;
    r.x1 = LV_MAX(a1_p->x1, a2_p->x1);
    r.y1 = LV_MAX(a1_p->y1, a2_p->y1);
    r.x2 = LV_MIN(a1_p->x2, a2_p->x2);
    r.y2 = LV_MIN(a1_p->y2, a2_p->y2);
    *res_p = r;
    return r.x1 <= r.x2 && r.y1 <= r.y2;
}

void _lv_area_join(lv_area_t *a_res_p, const lv_area_t *a1_p, const lv_area_t *a2_p) {
    lv_area_t r;
    // This is the bounding box of both areas, including any gap between them.
    r.x1 = LV_MIN(a1_p->x1, a2_p->x1);
    r.y1 = LV_MIN(a1_p->y1, a2_p->y1);
    r.x2 = LV_MAX(a1_p->x2, a2_p->x2);
    r.y2 = LV_MAX(a1_p->y2, a2_p->y2);
    *a_res_p = r;
}

// True if `p` is inside `a` whose corners are rounded by `radius`.
bool _lv_area_is_point_on(const lv_area_t *a_p, const lv_point_t *p_p, lv_coord_t radius) {
    if (p_p->x < a_p->x1 || p_p->x > a_p->x2 || p_p->y < a_p->y1 || p_p->y > a_p->y2)
        return false;
    if (radius <= 0)
        return true;
    int32_t w = lv_area_get_width(a_p), h = lv_area_get_height(a_p);
    // The radius is clamped to half the shorter side. For example, a 20 x 10 area limits it to 5.
    int32_t max_r = LV_MIN(w, h) / 2;
    int32_t r = LV_MIN((int32_t)radius, max_r);
    if (r <= 0)
        return true;
    // Distance from the corner circle's centre, checked only in the corner squares.
    int32_t cx, cy;
    // A point inside the middle band of either axis lies along a straight edge, so it is inside.
    if (p_p->x < a_p->x1 + r)
        cx = a_p->x1 + r;
    else if (p_p->x > a_p->x2 - r)
        cx = a_p->x2 - r;
    else
        return true;
    if (p_p->y < a_p->y1 + r)
        cy = a_p->y1 + r;
    else if (p_p->y > a_p->y2 - r)
        cy = a_p->y2 - r;
    else
        return true;
    // For example, a 20 x 10 area at the origin with r 5: point (0,0) gives 25 + 25 > 25 and is
    // outside, while point (2,3) gives 9 + 4 <= 25 and is inside.
    int32_t dx = p_p->x - cx, dy = p_p->y - cy;
    return dx * dx + dy * dy <= r * r;
}

bool _lv_area_is_on(const lv_area_t *a1_p, const lv_area_t *a2_p) {
    // Because the edges are inclusive, areas that only share a border row or column count as
    // overlapping.
    return a1_p->x1 <= a2_p->x2 && a1_p->x2 >= a2_p->x1 && a1_p->y1 <= a2_p->y2 &&
           a1_p->y2 >= a2_p->y1;
}

bool _lv_area_is_in(const lv_area_t *ain_p, const lv_area_t *aholder_p, lv_coord_t radius) {
    bool is_in = ain_p->x1 >= aholder_p->x1 && ain_p->y1 >= aholder_p->y1 &&
                 ain_p->x2 <= aholder_p->x2 && ain_p->y2 <= aholder_p->y2;
    if (!is_in || radius == 0)
        return is_in;
    // With rounded corners every corner of `ain` must be inside the rounded holder.
    lv_point_t p;
    // The corners are checked in the order top-left, top-right, bottom-right and bottom-left, and
    // the check stops at the first one outside.
    p.x = ain_p->x1;
    p.y = ain_p->y1;
    if (!_lv_area_is_point_on(aholder_p, &p, radius))
        return false;
    p.x = ain_p->x2;
    if (!_lv_area_is_point_on(aholder_p, &p, radius))
        return false;
    p.y = ain_p->y2;
    if (!_lv_area_is_point_on(aholder_p, &p, radius))
        return false;
    p.x = ain_p->x1;
    return _lv_area_is_point_on(aholder_p, &p, radius);
}

bool _lv_area_is_out(const lv_area_t *aout_p, const lv_area_t *aholder_p, lv_coord_t radius) {
    lv_area_t common;
    // True only when the areas share no pixel. A partial overlap counts as not out.
    if (!_lv_area_intersect(&common, aout_p, aholder_p))
        return true;
    (void)radius;
    return false;
}

bool _lv_area_is_equal(const lv_area_t *a, const lv_area_t *b) {
    return a->x1 == b->x1 && a->x2 == b->x2 && a->y1 == b->y1 && a->y2 == b->y2;
}

void lv_area_align(const lv_area_t *base, lv_area_t *to_align, lv_align_t align, lv_coord_t ofs_x,
                   lv_coord_t ofs_y) {
    // x and y are offsets from the base's top-left corner, worked out from the two sizes. The OUT_
    // cases place the area just outside the matching edge.
    int32_t x = 0, y = 0;
    int32_t bw = lv_area_get_width(base), bh = lv_area_get_height(base);
    int32_t w = lv_area_get_width(to_align), h = lv_area_get_height(to_align);
    switch (align) {
        case LV_ALIGN_CENTER:
            x = bw / 2 - w / 2;
            y = bh / 2 - h / 2;
            break;
        case LV_ALIGN_TOP_LEFT:
            break;
        case LV_ALIGN_TOP_MID:
            x = bw / 2 - w / 2;
            break;
        case LV_ALIGN_TOP_RIGHT:
            x = bw - w;
            break;
        case LV_ALIGN_BOTTOM_LEFT:
            y = bh - h;
            break;
        case LV_ALIGN_BOTTOM_MID:
            x = bw / 2 - w / 2;
            y = bh - h;
            break;
        case LV_ALIGN_BOTTOM_RIGHT:
            x = bw - w;
            y = bh - h;
            break;
        case LV_ALIGN_LEFT_MID:
            y = bh / 2 - h / 2;
            break;
        case LV_ALIGN_RIGHT_MID:
            x = bw - w;
            y = bh / 2 - h / 2;
            break;
        case LV_ALIGN_OUT_TOP_LEFT:
            y = -h;
            break;
        case LV_ALIGN_OUT_TOP_MID:
            x = bw / 2 - w / 2;
            y = -h;
            break;
        case LV_ALIGN_OUT_TOP_RIGHT:
            x = bw - w;
            y = -h;
            break;
        case LV_ALIGN_OUT_BOTTOM_LEFT:
            y = bh;
            break;
        case LV_ALIGN_OUT_BOTTOM_MID:
            x = bw / 2 - w / 2;
            y = bh;
            break;
        case LV_ALIGN_OUT_BOTTOM_RIGHT:
            x = bw - w;
            y = bh;
            break;
        case LV_ALIGN_OUT_LEFT_TOP:
            x = -w;
            break;
        case LV_ALIGN_OUT_LEFT_MID:
            x = -w;
            y = bh / 2 - h / 2;
            break;
        case LV_ALIGN_OUT_LEFT_BOTTOM:
            x = -w;
            y = bh - h;
            break;
        case LV_ALIGN_OUT_RIGHT_TOP:
            x = bw;
            break;
        case LV_ALIGN_OUT_RIGHT_MID:
            x = bw;
            y = bh / 2 - h / 2;
            break;
        case LV_ALIGN_OUT_RIGHT_BOTTOM:
            x = bw;
            y = bh - h;
            break;
        default:
            break;
    }
    // For example, a base 100 wide at x1 20, with an area 30 wide aligned CENTER, gives 50 - 15 +
    // 20 = 55.
    x += ofs_x + base->x1;
    y += ofs_y + base->y1;
    // Only the position changes. The width and height of to_align are kept.
    _lv_area_set_pos(to_align, (lv_coord_t)x, (lv_coord_t)y);
}

// Rotate (0.1 degree units, clockwise on screen) and zoom (256 = 1x) around `pivot`.
void lv_point_transform(lv_point_t *p, int32_t angle, int32_t zoom, const lv_point_t *pivot) {
    if (angle == 0 && zoom == 256)
        return;
    // The rotation and zoom work relative to the pivot, which is added back at the end.
    p->x = (lv_coord_t)(p->x - pivot->x);
    p->y = (lv_coord_t)(p->y - pivot->y);
    // Normalised into 0..3599, so -900 becomes 2700.
    int32_t angle_limited = angle % 3600;
    if (angle_limited < 0)
        angle_limited += 3600;
    if (angle_limited == 0) {
        // For example, x 10 with zoom 128 gives 5, and with zoom 512 gives 20.
        p->x = (lv_coord_t)(((int32_t)(p->x) * zoom) >> 8);
        p->y = (lv_coord_t)(((int32_t)(p->y) * zoom) >> 8);
    } else if (angle_limited % 900 == 0) {
        // Exact quarter turns keep integer pixel positions.
        int32_t x = p->x, y = p->y, nx, ny;
        switch (angle_limited / 900) {
            case 1:
                // A quarter turn maps (x, y) to (-y, x), so (10,0) becomes (0,10), which is
                // downwards because screen y grows down.
                nx = -y;
                ny = x;
                break;
            case 2:
                nx = -x;
                ny = -y;
                break;
            default:
                nx = y;
                ny = -x;
                break;
        }
        p->x = (lv_coord_t)((nx * zoom) >> 8);
        p->y = (lv_coord_t)((ny * zoom) >> 8);
    } else {
        // The sine table holds whole degrees, so tenths are dropped. For example, 455 is treated
        // as 45 degrees.
        int32_t s = lv_trigo_sin((int16_t)(angle_limited / 10));
        int32_t c = lv_trigo_cos((int16_t)(angle_limited / 10));
        // The zoom is folded into the coefficients, so the rotation below applies both at once.
        if (zoom != 256) {
            s = (s * zoom) >> 8;
            c = (c * zoom) >> 8;
        }
        int32_t x = p->x, y = p->y;
        p->x = (lv_coord_t)((c * x - s * y) >> LV_TRIGO_SHIFT);
        p->y = (lv_coord_t)((s * x + c * y) >> LV_TRIGO_SHIFT);
    }
    p->x = (lv_coord_t)(p->x + pivot->x);
    p->y = (lv_coord_t)(p->y + pivot->y);
}

}  // extern "C"
