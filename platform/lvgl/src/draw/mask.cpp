// Radius masks. A corner's coverage comes from a midpoint circle traced at four times the radius:
// each of the four sub-rows that make up a pixel row contributes its fractional x to the pixels it
// crosses. One eighth of the circle is traced, the point at 45 degrees is estimated, and the
// other eighth is its mirror. This is the board library's coverage, step for step, so that
// rounded corners blend to the same colours.
#include "draw/mask.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace draw {

struct Circle {
    int32_t radius = 0;
    std::vector<uint8_t> opa;         // coverage of the edge pixels, row after row
    std::vector<uint16_t> row_start;  // index into `opa` of the first edge pixel of each row
    std::vector<uint16_t> row_x;      // smallest x offset of each row's edge pixels
};

namespace {

constexpr int MAX_MASKS = 16;

struct Slot {
    bool used = false;
    RadiusMask mask{};
    void *custom_id = nullptr;
};

Slot slots[MAX_MASKS];
int used_slots = 0;

// Never destroyed: the UI thread may still run while the process exits.
std::unordered_map<int32_t, Circle *> &circles = *new std::unordered_map<int32_t, Circle *>;

struct EdgePoint {
    int32_t x, y;
    uint8_t opa;
};

void build(Circle &c, int32_t radius) {
    c.radius = radius;
    c.row_start.assign((size_t)radius + 2, 0);
    c.row_x.assign((size_t)radius + 2, 0);
    if (radius == 1) {
        c.opa = {180};
        c.row_start[0] = 0;
        c.row_start[1] = 1;
        c.row_x[0] = 0;
        return;
    }
    std::vector<EdgePoint> pts;
    pts.reserve((size_t)radius * 2 + 2);

    // Midpoint circle of radius 4r from (4r, 0) towards 45 degrees.
    int32_t cx = radius * 4, cy = 0, err = 1 - radius * 4;
    auto step = [&] {
        if (err <= 0) {
            err += 2 * cy + 3;
        } else {
            err += 2 * (cy - cx) + 5;
            cx--;
        }
        cy++;
    };
    int32_t row = 0;
    int32_t xi[4] = {cx >> 2, 0, 0, 0};
    int32_t xf[4] = {0, 0, 0, 0};
    while (cy <= cx) {
        int i;
        for (i = 0; i < 4; i++) {
            step();
            if (cy > cx)
                break;
            xi[i] = cx >> 2;
            xf[i] = cx & 0x3;
        }
        if (i != 4)
            break;
        // Where the four sub-rows cross into the next pixel decides the split.
        if (xi[0] == xi[3]) {
            pts.push_back({xi[0], row, (uint8_t)((xf[0] + xf[1] + xf[2] + xf[3]) * 16)});
        } else if (xi[0] != xi[1]) {
            pts.push_back({xi[0], row, (uint8_t)(xf[0] * 16)});
            pts.push_back({xi[0] - 1, row, (uint8_t)((4 + xf[1] + xf[2] + xf[3]) * 16)});
        } else if (xi[0] != xi[2]) {
            pts.push_back({xi[0], row, (uint8_t)((xf[0] + xf[1]) * 16)});
            pts.push_back({xi[0] - 1, row, (uint8_t)((8 + xf[2] + xf[3]) * 16)});
        } else {
            pts.push_back({xi[0], row, (uint8_t)((xf[0] + xf[1] + xf[2]) * 16)});
            pts.push_back({xi[0] - 1, row, (uint8_t)((12 + xf[3]) * 16)});
        }
        row++;
    }

    // The pixel at 45 degrees: radius / sqrt(2) in 1/1024 px, its share estimated from the
    // fraction.
    int32_t mid = radius * 723;
    int32_t mid_int = mid >> 10;
    if (pts.empty() || pts.back().x != mid_int || pts.back().y != mid_int) {
        int32_t f = mid - (mid_int << 10);
        if (f <= 512) {
            f = (f * f * 2) >> 16;
        } else {
            f = 1024 - f;
            f = 15 - ((f * f * 2) >> 16);
        }
        pts.push_back({mid_int, mid_int, (uint8_t)(f * 16)});
    }

    // The second eighth: the first one mirrored on the diagonal, without the 45 degree point.
    for (int32_t i = (int32_t)pts.size() - 2; i >= 0; i--) {
        EdgePoint p = pts[(size_t)i];
        pts.push_back({p.y, p.x, p.opa});
    }

    c.opa.resize(pts.size());
    for (size_t i = 0; i < pts.size(); i++)
        c.opa[i] = pts[i].opa;
    size_t i = 0;
    int32_t y = 0;
    while (i < pts.size() && y <= radius) {
        c.row_start[(size_t)y] = (uint16_t)i;
        c.row_x[(size_t)y] = (uint16_t)pts[i].x;
        for (; i < pts.size() && pts[i].y == y; i++)
            c.row_x[(size_t)y] = (uint16_t)LV_MIN((int32_t)c.row_x[(size_t)y], pts[i].x);
        y++;
    }
    for (; y <= radius + 1; y++) {
        c.row_start[(size_t)y] = (uint16_t)i;
        c.row_x[(size_t)y] = 0;
    }
}

const Circle *circle_for(int32_t radius) {
    auto it = circles.find(radius);
    if (it != circles.end())
        return it->second;
    auto *c = new Circle;
    build(*c, radius);
    circles.emplace(radius, c);
    return c;
}

// Combines a coverage with what the buffer already holds.
inline uint8_t mask_mix(uint8_t cover, uint8_t held) {
    if (held >= LV_OPA_MAX)
        return cover;
    if (held <= LV_OPA_MIN)
        return 0;
    return (uint8_t)LV_UDIV255((uint32_t)cover * held);
}

}  // namespace

RadiusMask radius_mask(const lv_area_t &rect, int32_t radius, bool outer) {
    int32_t w = lv_area_get_width(&rect), h = lv_area_get_height(&rect);
    int32_t short_side = LV_MIN(w, h);
    if (radius > short_side >> 1)
        radius = short_side >> 1;
    if (radius < 0)
        radius = 0;
    RadiusMask m;
    m.rect = rect;
    m.radius = radius;
    m.outer = outer;
    m.circle = radius > 0 ? circle_for(radius) : nullptr;
    return m;
}

MaskRes apply_radius_mask(const RadiusMask &m, uint8_t *buf, int32_t abs_x, int32_t abs_y,
                          int32_t len) {
    const lv_area_t &rect = m.rect;
    int32_t radius = m.radius;
    if (abs_y < rect.y1 || abs_y > rect.y2)
        return m.outer ? MaskRes::FullCover : MaskRes::Transp;

    // Rows and spans clear of the corners: only the sides cut.
    if ((abs_x >= rect.x1 + radius && abs_x + len <= rect.x2 - radius) ||
        (abs_y >= rect.y1 + radius && abs_y <= rect.y2 - radius)) {
        if (!m.outer) {
            int32_t last = rect.x1 - abs_x;
            if (last > len)
                return MaskRes::Transp;
            if (last >= 0)
                std::memset(buf, 0, (size_t)last);
            int32_t first = rect.x2 - abs_x + 1;
            if (first <= 0)
                return MaskRes::Transp;
            if (first < len)
                std::memset(buf + first, 0, (size_t)(len - first));
            if (last == 0 && first == len)
                return MaskRes::FullCover;
            return MaskRes::Changed;
        }
        int32_t first = rect.x1 - abs_x;
        if (first < 0)
            first = 0;
        if (first <= len) {
            int32_t last = rect.x2 - abs_x - first + 1;
            if (first + last > len)
                last = len - first;
            if (last >= 0)
                std::memset(buf + first, 0, (size_t)last);
        }
        return MaskRes::Changed;
    }

    int32_t k = rect.x1 - abs_x;
    int32_t w = lv_area_get_width(&rect);
    int32_t h = lv_area_get_height(&rect);
    int32_t ry = abs_y - rect.y1;
    int32_t cir_y = ry < radius ? radius - ry - 1 : ry - (h - radius);
    const Circle &c = *m.circle;
    int32_t aa_len = c.row_start[(size_t)cir_y + 1] - c.row_start[(size_t)cir_y];
    int32_t x_start = c.row_x[(size_t)cir_y];
    const uint8_t *aa = &c.opa[c.row_start[(size_t)cir_y]];
    int32_t right = k + w - radius + x_start;
    int32_t left = k + radius - x_start - 1;

    int32_t i;
    for (i = 0; i < aa_len; i++) {
        uint8_t opa = aa[aa_len - i - 1];
        if (m.outer)
            opa = (uint8_t)(255 - opa);
        if (right + i >= 0 && right + i < len)
            buf[right + i] = mask_mix(opa, buf[right + i]);
        if (left - i >= 0 && left - i < len)
            buf[left - i] = mask_mix(opa, buf[left - i]);
    }
    if (!m.outer) {
        int32_t r_clr = LV_CLAMP(0, right + i, len);
        std::memset(buf + r_clr, 0, (size_t)(len - r_clr));
        int32_t l_clr = LV_CLAMP(0, left - aa_len + 1, len);
        std::memset(buf, 0, (size_t)l_clr);
    } else {
        int32_t clr_start = LV_CLAMP(0, left + 1, len);
        int32_t clr_len = LV_CLAMP(0, right - clr_start, len - clr_start);
        std::memset(buf + clr_start, 0, (size_t)clr_len);
    }
    return MaskRes::Changed;
}

int16_t add_mask(const RadiusMask &m, void *custom_id) {
    for (int i = 0; i < MAX_MASKS; i++) {
        if (!slots[i].used) {
            slots[i].used = true;
            slots[i].mask = m;
            slots[i].custom_id = custom_id;
            used_slots++;
            return (int16_t)i;
        }
    }
    return -1;
}

void remove_mask(int16_t id) {
    if (id < 0 || id >= MAX_MASKS || !slots[id].used)
        return;
    slots[id].used = false;
    slots[id].custom_id = nullptr;
    used_slots--;
}

MaskRes apply_masks(uint8_t *buf, int32_t x, int32_t y, int32_t len) {
    bool changed = false;
    int seen = 0;
    for (int i = 0; i < MAX_MASKS && seen < used_slots; i++) {
        if (!slots[i].used)
            continue;
        seen++;
        MaskRes r = apply_radius_mask(slots[i].mask, buf, x, y, len);
        if (r == MaskRes::Transp)
            return MaskRes::Transp;
        if (r == MaskRes::Changed)
            changed = true;
    }
    return changed ? MaskRes::Changed : MaskRes::FullCover;
}

bool any_mask(const lv_area_t *a) {
    if (used_slots == 0)
        return false;
    if (a == nullptr)
        return true;
    for (int i = 0; i < MAX_MASKS; i++) {
        if (!slots[i].used)
            continue;
        const RadiusMask &m = slots[i].mask;
        if (m.outer) {
            if (!_lv_area_is_out(a, &m.rect, (lv_coord_t)m.radius))
                return true;
        } else if (!_lv_area_is_in(a, &m.rect, (lv_coord_t)m.radius)) {
            return true;
        }
    }
    return false;
}

}  // namespace draw

extern "C" {

int16_t lv_draw_mask_add_radius(const lv_area_t *rect, lv_coord_t radius, bool inv,
                                void *custom_id) {
    return draw::add_mask(draw::radius_mask(*rect, radius, inv), custom_id);
}

void lv_draw_mask_remove_id(int16_t id) {
    draw::remove_mask(id);
}

void lv_draw_mask_remove_custom(void *custom_id) {
    for (int i = 0; i < draw::MAX_MASKS; i++)
        if (draw::slots[i].used && draw::slots[i].custom_id == custom_id)
            draw::remove_mask((int16_t)i);
}

bool lv_draw_mask_is_any(const lv_area_t *a) {
    return draw::any_mask(a);
}

uint8_t lv_draw_mask_get_cnt(void) {
    return (uint8_t)draw::used_slots;
}

}  // extern "C"
