// The flex layout: tracks of items along a main axis, grow items sharing the free space.
#include <vector>

#include "priv/obj.h"

uint16_t LV_LAYOUT_FLEX;
lv_style_prop_t LV_STYLE_FLEX_FLOW;
lv_style_prop_t LV_STYLE_FLEX_MAIN_PLACE;
lv_style_prop_t LV_STYLE_FLEX_CROSS_PLACE;
lv_style_prop_t LV_STYLE_FLEX_TRACK_PLACE;
lv_style_prop_t LV_STYLE_FLEX_GROW;

namespace {

struct Flex {
    bool row;
    bool wrap;
    bool rev;
    lv_flex_align_t main_place;
    lv_flex_align_t cross_place;
    lv_flex_align_t track_place;
};

struct GrowDsc {
    lv_obj_t *item;
    int32_t min_size;
    int32_t max_size;
    int32_t grow_value;
    int32_t final_size;
    bool clamped;
};

struct Track {
    int32_t track_main_size;
    int32_t track_fix_main_size;
    int32_t track_cross_size;
    uint32_t item_cnt;
    std::vector<GrowDsc> grow;
    bool grow_dsc_calc;
};

bool skipped(const lv_obj_t *item) {
    return lv_obj_has_flag_any(
        item, LV_OBJ_FLAG_IGNORE_LAYOUT | LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING);
}

lv_obj_t *next_item(lv_obj_t *cont, bool rev, int32_t *item_id) {
    *item_id += rev ? -1 : 1;
    if (*item_id < 0)
        return nullptr;
    return lv_obj_get_child(cont, *item_id);
}

int32_t main_size(const Flex &f, const lv_obj_t *o) {
    return f.row ? lv_obj_get_width(o) : lv_obj_get_height(o);
}
int32_t cross_size(const Flex &f, const lv_obj_t *o) {
    return f.row ? lv_obj_get_height(o) : lv_obj_get_width(o);
}

// Collects the items of the track starting at `item_start_id`; returns the first id of the next.
int32_t find_track_end(lv_obj_t *cont, Flex &f, int32_t item_start_id, int32_t max_main_size,
                       int32_t item_gap, Track &t) {
    lv_coord_t w_set = lv_obj_get_style_width(cont, LV_PART_MAIN);
    lv_coord_t h_set = lv_obj_get_style_height(cont, LV_PART_MAIN);
    // A content-sized main axis depends on the items, so it cannot wrap them.
    if (f.wrap && ((f.row && w_set == LV_SIZE_CONTENT) || (!f.row && h_set == LV_SIZE_CONTENT)))
        f.wrap = false;

    t.track_main_size = 0;
    t.track_fix_main_size = 0;
    t.track_cross_size = 0;
    t.item_cnt = 0;
    t.grow.clear();

    int32_t item_id = item_start_id;
    lv_obj_t *item = lv_obj_get_child(cont, item_id);
    while (item) {
        if (item_id != item_start_id && lv_obj_has_flag(item, LV_OBJ_FLAG_FLEX_IN_NEW_TRACK))
            break;
        if (!skipped(item)) {
            uint8_t grow_value = lv_obj_get_style_flex_grow(item, LV_PART_MAIN);
            if (grow_value) {
                t.track_fix_main_size += item_gap;
                if (t.grow_dsc_calc) {
                    GrowDsc g;
                    g.item = item;
                    g.min_size = f.row ? lv_obj_get_style_min_width(item, LV_PART_MAIN)
                                       : lv_obj_get_style_min_height(item, LV_PART_MAIN);
                    g.max_size = f.row ? lv_obj_get_style_max_width(item, LV_PART_MAIN)
                                       : lv_obj_get_style_max_height(item, LV_PART_MAIN);
                    g.grow_value = grow_value;
                    g.final_size = 0;
                    g.clamped = false;
                    t.grow.push_back(g);
                } else {
                    t.grow.push_back(GrowDsc{item, 0, 0, grow_value, 0, false});
                }
            } else {
                int32_t item_size = main_size(f, item);
                if (f.wrap && t.track_fix_main_size + item_size > max_main_size)
                    break;
                t.track_fix_main_size += item_size + item_gap;
            }
            t.track_cross_size = LV_MAX(cross_size(f, item), t.track_cross_size);
            t.item_cnt++;
        }
        item_id += f.rev ? -1 : 1;
        if (item_id < 0)
            break;
        item = lv_obj_get_child(cont, item_id);
    }

    if (t.track_fix_main_size > 0)
        t.track_fix_main_size -= item_gap;  // No gap after the last item
    // A track with a grow item takes the whole main size.
    t.track_main_size = !t.grow.empty() ? max_main_size : t.track_fix_main_size;

    // A track always holds at least one item, even one too large for it.
    if (item && item_id == item_start_id) {
        item = cont->children[item_id];
        next_item(cont, f.rev, &item_id);
        t.track_cross_size = cross_size(f, item);
        t.track_main_size = main_size(f, item);
        t.item_cnt = 1;
    }
    return item_id;
}

void place_content(lv_flex_align_t place, int32_t max_size, int32_t content_size, int32_t item_cnt,
                   int32_t *start_pos, int32_t *gap) {
    if (item_cnt <= 1) {
        switch (place) {
            case LV_FLEX_ALIGN_SPACE_BETWEEN:
            case LV_FLEX_ALIGN_SPACE_AROUND:
            case LV_FLEX_ALIGN_SPACE_EVENLY:
                place = LV_FLEX_ALIGN_CENTER;
                break;
            default:
                break;
        }
    }
    switch (place) {
        case LV_FLEX_ALIGN_CENTER:
            *gap = 0;
            *start_pos += (max_size - content_size) / 2;
            break;
        case LV_FLEX_ALIGN_END:
            *gap = 0;
            *start_pos += max_size - content_size;
            break;
        case LV_FLEX_ALIGN_SPACE_BETWEEN:
            *gap = (lv_coord_t)(max_size - content_size) / (lv_coord_t)(item_cnt - 1);
            break;
        case LV_FLEX_ALIGN_SPACE_AROUND:
            *gap += (lv_coord_t)(max_size - content_size) / (lv_coord_t)(item_cnt);
            *start_pos += *gap / 2;
            break;
        case LV_FLEX_ALIGN_SPACE_EVENLY:
            *gap = (lv_coord_t)(max_size - content_size) / (lv_coord_t)(item_cnt + 1);
            *start_pos += *gap;
            break;
        default:
            *gap = 0;
    }
}

void children_repos(lv_obj_t *cont, const Flex &f, int32_t item_first_id, int32_t item_last_id,
                    int32_t abs_x, int32_t abs_y, int32_t max_main_size, int32_t item_gap,
                    Track &t) {
    bool rtl = lv_obj_get_style_base_dir(cont, LV_PART_MAIN) == LV_BASE_DIR_RTL;

    // Share the free space among the grow items, again with clamped items held fixed.
    bool grow_reiterate = true;
    while (grow_reiterate) {
        grow_reiterate = false;
        int32_t grow_value_sum = 0;
        int32_t grow_max_size = t.track_main_size - t.track_fix_main_size;
        for (GrowDsc &g : t.grow) {
            if (!g.clamped)
                grow_value_sum += g.grow_value;
            else
                grow_max_size -= g.final_size;
        }
        for (GrowDsc &g : t.grow) {
            if (g.clamped)
                continue;
            int32_t grow_unit = grow_value_sum ? grow_max_size / grow_value_sum : 0;
            int32_t size = grow_unit * g.grow_value;
            int32_t size_clamp = LV_CLAMP(g.min_size, size, g.max_size);
            if (size_clamp != size) {
                g.clamped = true;
                grow_reiterate = true;
            }
            g.final_size = size_clamp;
            grow_value_sum -= g.grow_value;
            grow_max_size -= g.final_size;
        }
    }

    lv_obj_t *item = lv_obj_get_child(cont, item_first_id);
    int32_t main_pos = 0;
    int32_t place_gap = 0;
    place_content(f.main_place, max_main_size, t.track_main_size, (int32_t)t.item_cnt, &main_pos,
                  &place_gap);
    if (f.row && rtl)
        main_pos += lv_obj_get_content_width(cont);

    while (item && item_first_id != item_last_id) {
        if (skipped(item)) {
            item = next_item(cont, f.rev, &item_first_id);
            continue;
        }
        if (lv_obj_get_style_flex_grow(item, LV_PART_MAIN)) {
            int32_t s = 0;
            for (const GrowDsc &g : t.grow)
                if (g.item == item) {
                    s = g.final_size;
                    break;
                }
            item->w_layout = f.row ? 1 : 0;
            item->h_layout = f.row ? 0 : 1;
            if (s != main_size(f, item)) {
                lv_obj_invalidate(item);
                lv_area_t old_coords = item->coords;
                if (f.row)
                    lv_area_set_width(&item->coords, (lv_coord_t)s);
                else
                    lv_area_set_height(&item->coords, (lv_coord_t)s);
                lv_event_send(item, LV_EVENT_SIZE_CHANGED, &old_coords);
                lv_event_send(item->parent, LV_EVENT_CHILD_CHANGED, item);
                lv_obj_invalidate(item);
            }
        } else {
            item->w_layout = 0;
            item->h_layout = 0;
        }

        int32_t cross_pos = 0;
        switch (f.cross_place) {
            case LV_FLEX_ALIGN_CENTER:
                // Rounding the track up to even keeps items of sizes n and n+1 aligned.
                cross_pos = (((t.track_cross_size + 1) & (~1)) - cross_size(f, item)) / 2;
                break;
            case LV_FLEX_ALIGN_END:
                cross_pos = t.track_cross_size - cross_size(f, item);
                break;
            default:
                break;
        }

        if (f.row && rtl)
            main_pos -= main_size(f, item);

        int32_t tr_x = lv_obj_get_style_translate_x(item, LV_PART_MAIN);
        int32_t tr_y = lv_obj_get_style_translate_y(item, LV_PART_MAIN);
        int32_t w = lv_obj_get_width(item), h = lv_obj_get_height(item);
        if (LV_COORD_IS_PCT(tr_x))
            tr_x = (w * LV_COORD_GET_PCT(tr_x)) / 100;
        if (LV_COORD_IS_PCT(tr_y))
            tr_y = (h * LV_COORD_GET_PCT(tr_y)) / 100;

        int32_t diff_x = abs_x - item->coords.x1 + tr_x;
        int32_t diff_y = abs_y - item->coords.y1 + tr_y;
        diff_x += f.row ? main_pos : cross_pos;
        diff_y += f.row ? cross_pos : main_pos;
        if (diff_x || diff_y) {
            lv_obj_invalidate(item);
            lv_area_move(&item->coords, (lv_coord_t)diff_x, (lv_coord_t)diff_y);
            lv_obj_invalidate(item);
            lv_obj_move_children_by(item, (lv_coord_t)diff_x, (lv_coord_t)diff_y, false);
        }

        if (!(f.row && rtl))
            main_pos += main_size(f, item) + item_gap + place_gap;
        else
            main_pos -= item_gap + place_gap;
        item = next_item(cont, f.rev, &item_first_id);
    }
}

void flex_update(lv_obj_t *cont, void *) {
    lv_flex_flow_t flow = lv_obj_get_style_flex_flow(cont, LV_PART_MAIN);
    Flex f;
    f.row = !(flow & _LV_FLEX_COLUMN);
    f.wrap = (flow & _LV_FLEX_WRAP) != 0;
    f.rev = (flow & _LV_FLEX_REVERSE) != 0;
    f.main_place = lv_obj_get_style_flex_main_place(cont, LV_PART_MAIN);
    f.cross_place = lv_obj_get_style_flex_cross_place(cont, LV_PART_MAIN);
    f.track_place = lv_obj_get_style_flex_track_place(cont, LV_PART_MAIN);

    bool rtl = lv_obj_get_style_base_dir(cont, LV_PART_MAIN) == LV_BASE_DIR_RTL;
    int32_t track_gap = !f.row ? lv_obj_get_style_pad_column(cont, LV_PART_MAIN)
                               : lv_obj_get_style_pad_row(cont, LV_PART_MAIN);
    int32_t item_gap = f.row ? lv_obj_get_style_pad_column(cont, LV_PART_MAIN)
                             : lv_obj_get_style_pad_row(cont, LV_PART_MAIN);
    int32_t max_main_size =
        f.row ? lv_obj_get_content_width(cont) : lv_obj_get_content_height(cont);
    int32_t border_width = lv_obj_get_style_border_width(cont, LV_PART_MAIN);
    int32_t abs_y = cont->coords.y1 + lv_obj_get_style_pad_top(cont, LV_PART_MAIN) + border_width -
                    lv_obj_get_scroll_y(cont);
    int32_t abs_x = cont->coords.x1 + lv_obj_get_style_pad_left(cont, LV_PART_MAIN) + border_width -
                    lv_obj_get_scroll_x(cont);

    lv_flex_align_t track_cross_place = f.track_place;
    int32_t *cross_pos = f.row ? &abs_y : &abs_x;

    lv_coord_t w_set = lv_obj_get_style_width(cont, LV_PART_MAIN);
    lv_coord_t h_set = lv_obj_get_style_height(cont, LV_PART_MAIN);
    // A content-sized cross axis has no room to spare, so the tracks start at the top.
    if ((f.row && h_set == LV_SIZE_CONTENT && cont->h_layout == 0) ||
        (!f.row && w_set == LV_SIZE_CONTENT && cont->w_layout == 0))
        track_cross_place = LV_FLEX_ALIGN_START;

    if (rtl && !f.row) {
        if (track_cross_place == LV_FLEX_ALIGN_START)
            track_cross_place = LV_FLEX_ALIGN_END;
        else if (track_cross_place == LV_FLEX_ALIGN_END)
            track_cross_place = LV_FLEX_ALIGN_START;
    }

    int32_t total_track_cross_size = 0;
    int32_t gap = 0;
    int32_t child_cnt = (int32_t)cont->child_cnt;
    Track t;
    if (track_cross_place != LV_FLEX_ALIGN_START) {
        int32_t track_first_item = f.rev ? child_cnt - 1 : 0;
        uint32_t track_cnt = 0;
        while (track_first_item < child_cnt && track_first_item >= 0) {
            t.grow_dsc_calc = false;
            int32_t next = find_track_end(cont, f, track_first_item, max_main_size, item_gap, t);
            total_track_cross_size += t.track_cross_size + track_gap;
            track_cnt++;
            track_first_item = next;
        }
        if (track_cnt)
            total_track_cross_size -= track_gap;
        int32_t max_cross_size =
            f.row ? lv_obj_get_content_height(cont) : lv_obj_get_content_width(cont);
        place_content(track_cross_place, max_cross_size, total_track_cross_size, (int32_t)track_cnt,
                      cross_pos, &gap);
    }

    int32_t track_first_item = f.rev ? child_cnt - 1 : 0;
    if (rtl && !f.row)
        *cross_pos += total_track_cross_size;

    while (track_first_item < child_cnt && track_first_item >= 0) {
        t.grow_dsc_calc = true;
        int32_t next = find_track_end(cont, f, track_first_item, max_main_size, item_gap, t);
        if (rtl && !f.row)
            *cross_pos -= t.track_cross_size;
        children_repos(cont, f, track_first_item, next, abs_x, abs_y, max_main_size, item_gap, t);
        track_first_item = next;
        if (rtl && !f.row)
            *cross_pos -= gap + track_gap;
        else
            *cross_pos += t.track_cross_size + gap + track_gap;
    }

    if (w_set == LV_SIZE_CONTENT || h_set == LV_SIZE_CONTENT)
        lv_obj_refr_size(cont);
    lv_event_send(cont, LV_EVENT_LAYOUT_CHANGED, nullptr);
}

void set_prop(lv_obj_t *obj, lv_style_prop_t prop, int32_t v, lv_style_selector_t selector) {
    lv_style_value_t value{};
    value.num = v;
    lv_obj_set_local_style_prop(obj, prop, value, selector);
}

void style_set(lv_style_t *style, lv_style_prop_t prop, int32_t v) {
    lv_style_value_t value{};
    value.num = v;
    lv_style_set_prop(style, prop, value);
}

}  // namespace

extern "C" {

void lv_flex_init(void) {
    LV_LAYOUT_FLEX = (uint16_t)lv_layout_register(flex_update, nullptr);
    // Flex properties change the layout, so they refresh it like the built-in ones.
    LV_STYLE_FLEX_FLOW = lv_style_register_prop(LV_STYLE_PROP_LAYOUT_REFR);
    LV_STYLE_FLEX_MAIN_PLACE = lv_style_register_prop(LV_STYLE_PROP_LAYOUT_REFR);
    LV_STYLE_FLEX_CROSS_PLACE = lv_style_register_prop(LV_STYLE_PROP_LAYOUT_REFR);
    LV_STYLE_FLEX_TRACK_PLACE = lv_style_register_prop(LV_STYLE_PROP_LAYOUT_REFR);
    LV_STYLE_FLEX_GROW =
        lv_style_register_prop(LV_STYLE_PROP_LAYOUT_REFR | LV_STYLE_PROP_PARENT_LAYOUT_REFR);
}

void lv_obj_set_flex_flow(lv_obj_t *obj, lv_flex_flow_t flow) {
    set_prop(obj, LV_STYLE_FLEX_FLOW, flow, 0);
    lv_obj_set_style_layout(obj, LV_LAYOUT_FLEX, 0);
}

void lv_obj_set_flex_align(lv_obj_t *obj, lv_flex_align_t main_place, lv_flex_align_t cross_place,
                           lv_flex_align_t track_cross_place) {
    set_prop(obj, LV_STYLE_FLEX_MAIN_PLACE, main_place, 0);
    set_prop(obj, LV_STYLE_FLEX_CROSS_PLACE, cross_place, 0);
    set_prop(obj, LV_STYLE_FLEX_TRACK_PLACE, track_cross_place, 0);
    lv_obj_set_style_layout(obj, LV_LAYOUT_FLEX, 0);
}

void lv_obj_set_flex_grow(lv_obj_t *obj, uint8_t grow) {
    set_prop(obj, LV_STYLE_FLEX_GROW, grow, 0);
    lv_obj_mark_layout_as_dirty(lv_obj_get_parent(obj));
}

void lv_style_set_flex_flow(lv_style_t *style, lv_flex_flow_t value) {
    style_set(style, LV_STYLE_FLEX_FLOW, value);
}
void lv_style_set_flex_main_place(lv_style_t *style, lv_flex_align_t value) {
    style_set(style, LV_STYLE_FLEX_MAIN_PLACE, value);
}
void lv_style_set_flex_cross_place(lv_style_t *style, lv_flex_align_t value) {
    style_set(style, LV_STYLE_FLEX_CROSS_PLACE, value);
}
void lv_style_set_flex_track_place(lv_style_t *style, lv_flex_align_t value) {
    style_set(style, LV_STYLE_FLEX_TRACK_PLACE, value);
}
void lv_style_set_flex_grow(lv_style_t *style, uint8_t value) {
    style_set(style, LV_STYLE_FLEX_GROW, value);
}
void lv_obj_set_style_flex_flow(lv_obj_t *obj, lv_flex_flow_t value, lv_style_selector_t selector) {
    set_prop(obj, LV_STYLE_FLEX_FLOW, value, selector);
}
void lv_obj_set_style_flex_main_place(lv_obj_t *obj, lv_flex_align_t value,
                                      lv_style_selector_t selector) {
    set_prop(obj, LV_STYLE_FLEX_MAIN_PLACE, value, selector);
}
void lv_obj_set_style_flex_cross_place(lv_obj_t *obj, lv_flex_align_t value,
                                       lv_style_selector_t selector) {
    set_prop(obj, LV_STYLE_FLEX_CROSS_PLACE, value, selector);
}
void lv_obj_set_style_flex_track_place(lv_obj_t *obj, lv_flex_align_t value,
                                       lv_style_selector_t selector) {
    set_prop(obj, LV_STYLE_FLEX_TRACK_PLACE, value, selector);
}
void lv_obj_set_style_flex_grow(lv_obj_t *obj, uint8_t value, lv_style_selector_t selector) {
    set_prop(obj, LV_STYLE_FLEX_GROW, value, selector);
}

}  // extern "C"
