// Redrawing: invalid areas are joined, rendered in strips into the draw buffer,
// turned to the panel's orientation when rotated in software, and flushed.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "priv/obj.h"

namespace {

// The display under refresh. _lv_disp_refr_timer sets it for one refresh and clears it afterward;
// every helper in this namespace reads it, so they work only inside that call.
lv_disp_t *disp_refr = nullptr;
// Never destroyed: the UI thread may still run while the process exits.
std::vector<lv_color_t> &rot_buf =
    *new std::vector<lv_color_t>;  // LV_DISP_ROT_MAX_BUF bytes, kept between refreshes

// Compares every pair of pending areas. Each area not yet absorbed tries to swallow each other
// overlapping, unabsorbed area. Absorbed areas stay in the array, flagged in inv_area_joined, and
// are skipped during drawing.
void join_areas() {
    for (uint32_t join_in = 0; join_in < disp_refr->inv_p; join_in++) {
        if (disp_refr->inv_area_joined[join_in])
            continue;
        for (uint32_t join_from = 0; join_from < disp_refr->inv_p; join_from++) {
            if (disp_refr->inv_area_joined[join_from] || join_in == join_from)
                continue;
            if (!_lv_area_is_on(&disp_refr->inv_areas[join_in], &disp_refr->inv_areas[join_from]))
                continue;
            lv_area_t joined;
            _lv_area_join(&joined, &disp_refr->inv_areas[join_in],
                          &disp_refr->inv_areas[join_from]);
            // Join only when one area is cheaper to draw than the two.
            if (lv_area_get_size(&joined) <
                lv_area_get_size(&disp_refr->inv_areas[join_in]) +
                    lv_area_get_size(&disp_refr->inv_areas[join_from])) {
                // join_in grows in place, so later candidates are tested against the enlarged
                // area.
                disp_refr->inv_areas[join_in] = joined;
                disp_refr->inv_area_joined[join_from] = 1;
            }
        }
    }
}

// The top-most object that fully covers `area`, so that nothing below it needs drawing.
lv_obj_t *get_top_obj(const lv_area_t *area, lv_obj_t *obj) {
    // The area must lie entirely inside the object's coordinates.
    if (!_lv_area_is_in(area, &obj->coords, 0))
        return nullptr;
    if (lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN))
        return nullptr;
    lv_cover_check_info_t info;
    // Starts as COVER; handlers of the cover check may lower it.
    info.res = LV_COVER_RES_COVER;
    info.area = area;
    lv_event_send(obj, LV_EVENT_COVER_CHECK, &info);
    // A masked object may let what lies under it show through, so neither it nor anything inside
    // it can be the top.
    if (info.res == LV_COVER_RES_MASKED)
        return nullptr;
    lv_obj_t *found = nullptr;
    // Children are tried from last to first, which is the top-most drawn first; the first that
    // covers wins.
    for (int32_t i = (int32_t)obj->child_cnt - 1; i >= 0; i--) {
        found = get_top_obj(area, obj->children[i]);
        if (found)
            break;
    }
    // An object that is not a full cover can still yield a covering child, but is never returned
    // itself.
    if (found == nullptr && info.res == LV_COVER_RES_COVER)
        found = obj;
    return found;
}

void refr_obj(lv_draw_ctx_t *draw_ctx, lv_obj_t *obj) {
    // Hiding skips the whole subtree, since lv_obj_redraw draws the children.
    if (lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN))
        return;
    lv_obj_redraw(draw_ctx, obj);
}

// Draws `top_obj`, then the younger siblings of it and of each ancestor, and the ancestors' post
// parts.
void refr_obj_and_children(lv_draw_ctx_t *draw_ctx, lv_obj_t *top_obj) {
    if (top_obj == nullptr)
        top_obj = disp_refr->act_scr;
    if (top_obj == nullptr)
        return;
    refr_obj(draw_ctx, top_obj);
    lv_obj_t *border_p = top_obj;
    // For each ancestor, only the children after border_p are drawn, because they lie on top, and
    // then the ancestor's post events run. For a screen with [A,B,C] and top_obj B: B, then C,
    // then the screen's post parts; A is covered by B.
    for (lv_obj_t *parent = top_obj->parent; parent; parent = parent->parent) {
        bool go = false;
        for (uint32_t i = 0; i < parent->child_cnt; i++) {
            lv_obj_t *child = parent->children[i];
            if (!go) {
                if (child == border_p)
                    go = true;
            } else {
                refr_obj(draw_ctx, child);
            }
        }
        lv_event_send(parent, LV_EVENT_DRAW_POST_BEGIN, draw_ctx);
        lv_event_send(parent, LV_EVENT_DRAW_POST, draw_ctx);
        lv_event_send(parent, LV_EVENT_DRAW_POST_END, draw_ctx);
        border_p = parent;
    }
}

void call_flush_cb(lv_disp_drv_t *drv, const lv_area_t *area, lv_color_t *color_p) {
    // Shifts into panel coordinates on a copy, leaving the caller's area unchanged: offset_x 10
    // moves x1 0 to 10.
    lv_area_t offset_area = {
        (lv_coord_t)(area->x1 + drv->offset_x), (lv_coord_t)(area->y1 + drv->offset_y),
        (lv_coord_t)(area->x2 + drv->offset_x), (lv_coord_t)(area->y2 + drv->offset_y)};
    drv->flush_cb(drv, &offset_area, color_p);
}

void wait_flush(lv_disp_drv_t *drv) {
    // Spins until the driver side clears flushing, calling wait_cb on each pass when set; without
    // one it busy-waits.
    while (drv->draw_buf->flushing) {
        if (drv->wait_cb)
            drv->wait_cb(drv);
    }
}

// Turns a w x w square in place by a quarter; `is_270` picks the direction.
void rotate_90_sqr(bool is_270, int32_t w, lv_color_t *c) {
    // Each step moves four cells that map onto one another under quarter turns. i below w/2 and j
    // below (w+1)/2 visit each group once. For w=3, the corners (0,0),(2,0),(2,2),(0,2) and the
    // edges (0,1),(1,0),(2,1),(1,2) move, and the centre stays.
    for (int32_t i = 0; i < w / 2; i++) {
        for (int32_t j = 0; j < (w + 1) / 2; j++) {
            int32_t inv_i = (w - 1) - i, inv_j = (w - 1) - j;
            lv_color_t *p0 = &c[i * w + j];
            lv_color_t *p1 = &c[inv_j * w + i];
            lv_color_t *p2 = &c[inv_i * w + inv_j];
            lv_color_t *p3 = &c[j * w + inv_i];
            lv_color_t tmp = *p0;
            if (is_270) {
                *p0 = *p1;
                *p1 = *p2;
                *p2 = *p3;
                *p3 = tmp;
            } else {
                *p0 = *p3;
                *p3 = *p2;
                *p2 = *p1;
                *p1 = tmp;
            }
        }
    }
}

// Spreads the four 16-bit fields of v, lowest first, down one output column, stride pixels apart.
inline void put4(lv_color_t *o, int32_t stride, uint64_t v) {
    o[0].full = (uint16_t)v;
    o[stride].full = (uint16_t)(v >> 16);
    o[2 * stride].full = (uint16_t)(v >> 32);
    o[3 * stride].full = (uint16_t)(v >> 48);
}

// Reverses the order of the four 16-bit fields: fields 1,2,3,4 from the low end become 4,3,2,1.
inline uint64_t reverse4(uint64_t v) {
    return (v >> 48) | ((v >> 16) & 0xFFFF0000ULL) | ((v << 16) & 0xFFFF00000000ULL) | (v << 48);
}

// Rows `height` of a w-wide strip turned into `out`: each output row holds one source column.
// Eight columns are read at once from each source row.
void rotate_90(bool is_270, int32_t w, int32_t height, const lv_color_t *src, lv_color_t *out) {
    int32_t k = 0;
    for (; k + 8 <= w; k += 8) {
        lv_color_t *o = out + k * height;
        for (int32_t c = 0; c < height; c++) {
            uint64_t lo, hi;
            // At 270°, output row k takes source column k from the bottom row up; lo holds columns
            // k..k+3 and hi holds k+4..k+7 of one row, four 2-byte pixels per 8-byte load.
            if (is_270) {
                const lv_color_t *p = &src[(height - 1 - c) * w + k];
                std::memcpy(&lo, p, 8);
                std::memcpy(&hi, p + 4, 8);
            } else {
                // At 90°, output row k takes source column w-1-k. The block is loaded from its
                // left end and each half is reversed, so the lowest field of lo is column w-1-k.
                const lv_color_t *p = &src[c * w + (w - 8 - k)];
                std::memcpy(&hi, p, 8);
                std::memcpy(&lo, p + 4, 8);
                lo = reverse4(lo);
                hi = reverse4(hi);
            }
            put4(o + c, height, lo);
            put4(o + 4 * height + c, height, hi);
        }
    }
    // The leftover columns, fewer than eight, use the same mapping one pixel at a time: w=10 does
    // k=0..7 as a block, then 8 and 9.
    for (; k < w; k++) {
        for (int32_t c = 0; c < height; c++) {
            if (is_270)
                out[k * height + c] = src[(height - 1 - c) * w + k];
            else
                out[k * height + c] = src[c * w + (w - 1 - k)];
        }
    }
}

// Reversing the row-major pixel order flips both axes at once. The area is then mirrored: hor_res
// 320 turns x 0..99 into 220..319. x1 and y1 are saved first because they are overwritten before
// use.
void rotate_180(lv_disp_drv_t *drv, lv_area_t *area, lv_color_t *color_p) {
    uint32_t n = lv_area_get_size(area);
    for (uint32_t i = 0; i < n / 2; i++) {
        lv_color_t tmp = color_p[i];
        color_p[i] = color_p[n - 1 - i];
        color_p[n - 1 - i] = tmp;
    }
    lv_coord_t x1 = area->x1, y1 = area->y1;
    area->x1 = (lv_coord_t)(drv->hor_res - 1 - area->x2);
    area->x2 = (lv_coord_t)(drv->hor_res - 1 - x1);
    area->y1 = (lv_coord_t)(drv->ver_res - 1 - area->y2);
    area->y2 = (lv_coord_t)(drv->ver_res - 1 - y1);
}

// Flushes a rendered logical strip in the panel's orientation, in chunks.
void flush_rotated(lv_disp_drv_t *drv, lv_area_t *area, lv_color_t *color_p) {
    lv_disp_draw_buf_t *draw_buf = drv->draw_buf;
    if (drv->full_refresh)
        return;  // A full-refresh buffer cannot be turned in place
    // A half turn keeps the strip's shape, so it is turned in place and sent in one call.
    if (drv->rotated == LV_DISP_ROT_180) {
        rotate_180(drv, area, color_p);
        call_flush_cb(drv, area, color_p);
        wait_flush(drv);
        return;
    }
    bool is_270 = drv->rotated == LV_DISP_ROT_270;
    int32_t area_w = lv_area_get_width(area);
    int32_t area_h = lv_area_get_height(area);
    // Rows per chunk are capped by how many area_w-wide rows fit in LV_DISP_ROT_MAX_BUF and by the
    // area's height, with at least one row. If the limit holds 2000 pixels and area_w is 100, the
    // cap is 20.
    int32_t max_row =
        LV_MIN((int32_t)((LV_DISP_ROT_MAX_BUF / sizeof(lv_color_t)) / area_w), area_h);
    if (max_row < 1)
        max_row = 1;
    // The strip's logical x range becomes the panel's y range. At 90° it is mirrored: ver_res 320,
    // x1 0 and area_w 100 give y 220..319.
    int32_t init_y_off = area->y1;
    if (is_270) {
        area->y1 = area->x1;
        area->y2 = (lv_coord_t)(area->y1 + area_w - 1);
    } else {
        area->y2 = (lv_coord_t)(drv->ver_res - area->x1 - 1);
        area->y1 = (lv_coord_t)(area->y2 - area_w + 1);
    }

    int32_t row = 0;
    while (row < area_h) {
        int32_t height = LV_MIN(max_row, area_h - row);
        lv_color_t *out;
        // Set for each chunk, because wait_flush waits until the driver side clears it.
        draw_buf->flushing = 1;
        if (row == 0 && area_h >= area_w) {
            // The first w rows form a square that is turned in the draw buffer itself.
            height = area_w;
            rotate_90_sqr(is_270, area_w, color_p);
            out = color_p;
        } else {
            // Grows only and is kept across refreshes.
            if (rot_buf.size() < (size_t)(area_w * height))
                rot_buf.resize((size_t)(area_w * height));
            rotate_90(is_270, area_w, height, color_p, rot_buf.data());
            out = rot_buf.data();
        }
        // Each chunk's source rows become panel columns. At 270° they are mirrored from hor_res:
        // hor_res 240, init_y_off 0, row 0 and height 20 give x 220..239.
        if (is_270) {
            area->x2 = (lv_coord_t)(drv->hor_res - 1 - init_y_off - row);
            area->x1 = (lv_coord_t)(area->x2 - height + 1);
        } else {
            area->x1 = (lv_coord_t)(init_y_off + row);
            area->x2 = (lv_coord_t)(init_y_off + row + height - 1);
        }
        // Only the final chunk of the final part of the last area carries flushing_last.
        draw_buf->flushing_last =
            (row + height >= area_h && draw_buf->last_area && draw_buf->last_part) ? 1 : 0;
        call_flush_cb(drv, area, out);
        wait_flush(drv);
        // Advances past the rows just sent, including the rows of the square turned in place.
        color_p += area_w * height;
        row += height;
    }
}

void draw_buf_flush(lv_disp_t *disp, lv_area_t *area) {
    lv_disp_draw_buf_t *draw_buf = disp->driver->draw_buf;
    lv_color_t *buf = (lv_color_t *)disp->driver->draw_ctx->buf;
    // Set before the callback so that the driver's completion can clear it. Without a flush_cb it
    // is cleared at once, so wait_flush cannot block.
    draw_buf->flushing = 1;
    // The rotated path overrides this for each chunk.
    draw_buf->flushing_last = (draw_buf->last_area && draw_buf->last_part) ? 1 : 0;
    if (disp->driver->flush_cb) {
        if (disp->driver->rotated != LV_DISP_ROT_NONE && disp->driver->sw_rotate)
            flush_rotated(disp->driver, area, buf);
        else
            call_flush_cb(disp->driver, area, buf);
    }
    if (!disp->driver->flush_cb)
        draw_buf->flushing = 0;
}

void refr_area_part(lv_draw_ctx_t *draw_ctx) {
    lv_disp_draw_buf_t *draw_buf = disp_refr->driver->draw_buf;
    // One buffer: wait until the previous flush has released it.
    if (draw_buf->buf1 && !draw_buf->buf2)
        wait_flush(disp_refr->driver);

    // The search finds the top-most covering object of each screen, so drawing starts there
    // instead of at the root. Either result may be null.
    lv_obj_t *top_act_scr = get_top_obj(draw_ctx->buf_area, disp_refr->act_scr);
    lv_obj_t *top_prev_scr =
        disp_refr->prev_scr ? get_top_obj(draw_ctx->buf_area, disp_refr->prev_scr) : nullptr;

    if (top_act_scr == nullptr && top_prev_scr == nullptr) {
        // Nothing covers the strip: start from the display background.
        lv_draw_rect_dsc_t dsc;
        lv_draw_rect_dsc_init(&dsc);
        dsc.bg_color = disp_refr->bg_color;
        dsc.bg_opa = disp_refr->bg_opa;
        dsc.bg_img_src = disp_refr->bg_img;
        lv_draw_rect(draw_ctx, &dsc, draw_ctx->buf_area);
    }

    // The screen drawn second ends up on top; draw_prev_over_act chooses which one that is.
    if (disp_refr->draw_prev_over_act) {
        refr_obj_and_children(draw_ctx, top_act_scr ? top_act_scr : disp_refr->act_scr);
        if (disp_refr->prev_scr)
            refr_obj_and_children(draw_ctx, top_prev_scr ? top_prev_scr : disp_refr->prev_scr);
    } else {
        if (disp_refr->prev_scr)
            refr_obj_and_children(draw_ctx, top_prev_scr ? top_prev_scr : disp_refr->prev_scr);
        refr_obj_and_children(draw_ctx, top_act_scr ? top_act_scr : disp_refr->act_scr);
    }
    // The top layer and then the system layer are drawn last, over both screens.
    if (disp_refr->top_layer)
        refr_obj_and_children(draw_ctx, disp_refr->top_layer);
    if (disp_refr->sys_layer)
        refr_obj_and_children(draw_ctx, disp_refr->sys_layer);

    draw_buf_flush(disp_refr, draw_ctx->buf_area);
}

// Splits the area into strips of max_row rows, each holding at most draw_buf->size pixels. With w
// 200 and size 4000, max_row is 20; y 0..49 gives strips 0-19 and 20-39 in the loop and 40-49 as
// the tail below. With y 0..39, the loop's second strip ends on y2, sets last_part and skips the
// tail.
void refr_area(const lv_area_t *area_p) {
    lv_draw_ctx_t *draw_ctx = disp_refr->driver->draw_ctx;
    lv_disp_draw_buf_t *draw_buf = disp_refr->driver->draw_buf;
    int32_t w = lv_area_get_width(area_p);
    int32_t h = lv_area_get_height(area_p);
    // Clips the bottom to the display's last row.
    int32_t y2 = area_p->y2 >= lv_disp_get_ver_res(disp_refr) ? lv_disp_get_ver_res(disp_refr) - 1
                                                              : area_p->y2;
    int32_t max_row = (int32_t)(draw_buf->size / (uint32_t)w);
    if (max_row > h)
        max_row = h;
    if (max_row < 1)
        return;  // The buffer cannot hold one row of this area

    lv_area_t sub_area;
    int32_t row;
    int32_t row_last = 0;
    for (row = area_p->y1; row + max_row - 1 <= y2; row += max_row) {
        sub_area.x1 = area_p->x1;
        sub_area.x2 = area_p->x2;
        sub_area.y1 = (lv_coord_t)row;
        sub_area.y2 = (lv_coord_t)(row + max_row - 1);
        if (sub_area.y2 > y2)
            sub_area.y2 = (lv_coord_t)y2;
        row_last = sub_area.y2;
        if (y2 == row_last)
            draw_buf->last_part = 1;
        // Each strip is rendered into the active buffer, with the buffer area and the clip set to
        // the strip.
        draw_ctx->buf = draw_buf->buf_act;
        draw_ctx->buf_area = &sub_area;
        draw_ctx->clip_area = &sub_area;
        refr_area_part(draw_ctx);
    }
    if (y2 != row_last) {
        sub_area.x1 = area_p->x1;
        sub_area.x2 = area_p->x2;
        sub_area.y1 = (lv_coord_t)row;
        sub_area.y2 = (lv_coord_t)y2;
        draw_ctx->buf = draw_buf->buf_act;
        draw_ctx->buf_area = &sub_area;
        draw_ctx->clip_area = &sub_area;
        draw_buf->last_part = 1;
        refr_area_part(draw_ctx);
    }
    // Cleared so no pointer to the local sub_area outlives this call.
    draw_ctx->buf_area = nullptr;
    draw_ctx->clip_area = nullptr;
}

void refr_invalid_areas() {
    if (disp_refr->inv_p == 0)
        return;
    int32_t last_i = 0;
    // Finds the last area not absorbed by a join, so last_area is raised only for the final area
    // drawn.
    for (int32_t i = disp_refr->inv_p - 1; i >= 0; i--) {
        if (disp_refr->inv_area_joined[i] == 0) {
            last_i = i;
            break;
        }
    }
    if (disp_refr->driver->render_start_cb)
        disp_refr->driver->render_start_cb(disp_refr->driver);
    disp_refr->driver->draw_buf->last_area = 0;
    disp_refr->driver->draw_buf->last_part = 0;
    // While set, _lv_inv_area ignores new areas.
    disp_refr->rendering_in_progress = 1;
    for (int32_t i = 0; i < disp_refr->inv_p; i++) {
        if (disp_refr->inv_area_joined[i])
            continue;
        if (i == last_i)
            disp_refr->driver->draw_buf->last_area = 1;
        // Reset for each area because refr_area raises it on that area's final strip.
        disp_refr->driver->draw_buf->last_part = 0;
        refr_area(&disp_refr->inv_areas[i]);
    }
    disp_refr->rendering_in_progress = 0;
}

}  // namespace

extern "C" {

void _lv_inv_area(lv_disp_t *disp, const lv_area_t *area_p) {
    if (!disp)
        disp = lv_disp_get_default();
    if (!disp || !lv_disp_is_invalidation_enabled(disp))
        return;
    if (disp->rendering_in_progress)
        return;  // Drawing must not change what is being drawn
    // A null area discards every pending area.
    if (area_p == nullptr) {
        disp->inv_p = 0;
        return;
    }
    lv_area_t scr_area = {0, 0, (lv_coord_t)(lv_disp_get_hor_res(disp) - 1),
                          (lv_coord_t)(lv_disp_get_ver_res(disp) - 1)};
    lv_area_t com_area;
    // Areas entirely off screen are dropped.
    if (!_lv_area_intersect(&com_area, area_p, &scr_area))
        return;

    // With full refresh, any invalidation becomes the whole screen.
    if (disp->driver->full_refresh) {
        disp->inv_areas[0] = scr_area;
        disp->inv_p = 1;
        if (disp->refr_timer)
            lv_timer_resume(disp->refr_timer);
        return;
    }
    if (disp->driver->rounder_cb)
        disp->driver->rounder_cb(disp->driver, &com_area);

    // An area already inside a pending one adds nothing.
    for (uint16_t i = 0; i < disp->inv_p; i++)
        if (_lv_area_is_in(&com_area, &disp->inv_areas[i], 0))
            return;

    if (disp->inv_p < LV_INV_BUF_SIZE) {
        disp->inv_areas[disp->inv_p] = com_area;
    } else {
        // Out of room: redraw the whole screen.
        disp->inv_p = 0;
        disp->inv_areas[0] = scr_area;
    }
    // In the overflow case this leaves one pending area: the whole screen.
    disp->inv_p++;
    if (disp->refr_timer)
        lv_timer_resume(disp->refr_timer);
}

void _lv_disp_refr_timer(lv_timer_t *tmr) {
    if (tmr) {
        disp_refr = (lv_disp_t *)tmr->user_data;
        // Paused until something is invalidated or re-laid out again.
        lv_timer_pause(tmr);
    } else {
        // Without a timer, the default display is refreshed.
        disp_refr = lv_disp_get_default();
    }
    if (disp_refr == nullptr)
        return;

    // Layouts are updated before joining, so areas invalidated by layout changes are included in
    // this refresh.
    if (disp_refr->act_scr)
        lv_obj_update_layout(disp_refr->act_scr);
    if (disp_refr->prev_scr)
        lv_obj_update_layout(disp_refr->prev_scr);
    if (disp_refr->top_layer)
        lv_obj_update_layout(disp_refr->top_layer);
    if (disp_refr->sys_layer)
        lv_obj_update_layout(disp_refr->sys_layer);

    // With no active screen, pending areas are discarded.
    if (disp_refr->act_scr == nullptr) {
        disp_refr->inv_p = 0;
        return;
    }
    join_areas();
    refr_invalid_areas();
    if (disp_refr->inv_p != 0) {
        std::memset(disp_refr->inv_areas, 0, sizeof(disp_refr->inv_areas));
        std::memset(disp_refr->inv_area_joined, 0, sizeof(disp_refr->inv_area_joined));
        disp_refr->inv_p = 0;
    }
    // Cleared so _lv_refr_get_disp_refreshing returns null outside a refresh.
    disp_refr = nullptr;
}

void lv_refr_now(lv_disp_t *disp) {
    // Animations are advanced first so their current values are drawn. The timer body runs
    // directly, which also pauses the timer.
    lv_anim_refr_now();
    if (disp) {
        if (disp->refr_timer)
            _lv_disp_refr_timer(disp->refr_timer);
    } else {
        for (lv_disp_t *d = lv_disp_get_next(nullptr); d; d = lv_disp_get_next(d))
            if (d->refr_timer)
                _lv_disp_refr_timer(d->refr_timer);
    }
}

lv_disp_t *_lv_refr_get_disp_refreshing(void) {
    return disp_refr;
}

void lv_obj_redraw(lv_draw_ctx_t *draw_ctx, lv_obj_t *obj) {
    const lv_area_t *clip_area_ori = draw_ctx->clip_area;
    lv_area_t clip_coords_for_obj;
    lv_area_t obj_coords_ext = obj->coords;
    // The extra draw size widens the test area: coords (10,10)-(49,49) with 5 become (5,5)-(54,54)
    // before meeting the clip.
    lv_coord_t ext_draw_size = _lv_obj_get_ext_draw_size(obj);
    lv_area_increase(&obj_coords_ext, ext_draw_size, ext_draw_size);
    bool com_clip_res = _lv_area_intersect(&clip_coords_for_obj, clip_area_ori, &obj_coords_ext);
    // With visible overflow the object's masks may still matter to its children.
    bool should_draw = com_clip_res || lv_obj_has_flag(obj, LV_OBJ_FLAG_OVERFLOW_VISIBLE);
    if (should_draw) {
        draw_ctx->clip_area = &clip_coords_for_obj;
        lv_event_send(obj, LV_EVENT_DRAW_MAIN_BEGIN, draw_ctx);
        lv_event_send(obj, LV_EVENT_DRAW_MAIN, draw_ctx);
        lv_event_send(obj, LV_EVENT_DRAW_MAIN_END, draw_ctx);
    }

    lv_area_t clip_coords_for_children;
    bool refr_children = true;
    // With visible overflow, children share the parent's clip. Otherwise the clip is cut to the
    // object's own, unwidened coordinates, and an empty result skips them.
    if (lv_obj_has_flag(obj, LV_OBJ_FLAG_OVERFLOW_VISIBLE))
        clip_coords_for_children = *clip_area_ori;
    else if (!_lv_area_intersect(&clip_coords_for_children, clip_area_ori, &obj->coords))
        refr_children = false;

    if (refr_children) {
        draw_ctx->clip_area = &clip_coords_for_children;
        for (uint32_t i = 0; i < obj->child_cnt; i++)
            refr_obj(draw_ctx, obj->children[i]);
    }

    if (should_draw) {
        // The children changed the clip, so the object's own clip is restored for its post parts.
        draw_ctx->clip_area = &clip_coords_for_obj;
        lv_event_send(obj, LV_EVENT_DRAW_POST_BEGIN, draw_ctx);
        lv_event_send(obj, LV_EVENT_DRAW_POST, draw_ctx);
        lv_event_send(obj, LV_EVENT_DRAW_POST_END, draw_ctx);
    }
    // Returns the caller's clip unchanged.
    draw_ctx->clip_area = clip_area_ori;
}

}  // extern "C"
