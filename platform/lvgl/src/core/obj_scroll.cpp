// Scroll positions of objects and the scrollbar geometry.
#include "priv/obj.h"

namespace {

// Floor for a scrollbar thumb's length, and the least span kept when a thumb is pushed back inside
// the track at either end.
constexpr lv_coord_t kScrollbarMinSize = 8;   // LV_DPX(10) at 130 dpi
// Bounds in milliseconds for a scroll animation's duration; start_scroll_anim clamps its computed
// time into this range, so a computed 100 ms becomes 200 and 900 ms becomes 400.
constexpr uint32_t kScrollAnimTimeMin = 200;  // ms
constexpr uint32_t kScrollAnimTimeMax = 400;

// Animation steps: the value is the scroll offset to reach (as kept in obj->scroll).
void scroll_x_anim(void *obj, int32_t v) {
    // Moves by the gap between v and the current obj->scroll.x, which leaves obj->scroll.x equal
    // to v: with scroll.x at -10 and v at -30, get_scroll_x is 10, the step is -20, and scroll.x
    // ends at -30.
    _lv_obj_scroll_by_raw((lv_obj_t *)obj, (lv_coord_t)(v + lv_obj_get_scroll_x((lv_obj_t *)obj)),
                          0);
}
// Same as scroll_x_anim on the y axis; the x step is 0, so each axis animates on its own.
void scroll_y_anim(void *obj, int32_t v) {
    _lv_obj_scroll_by_raw((lv_obj_t *)obj, 0,
                          (lv_coord_t)(v + lv_obj_get_scroll_y((lv_obj_t *)obj)));
}
// Runs once the animation finishes, so each animated scroll that starts ends with a SCROLL_END.
void scroll_anim_ready(lv_anim_t *a) {
    lv_event_send((lv_obj_t *)a->var, LV_EVENT_SCROLL_END, nullptr);
}

// Moves the scroll position by `d` on one axis in an ease-out animation at half a screen per
// second, 200 to 400 ms long.
bool start_scroll_anim(lv_obj_t *obj, int32_t d, bool hor) {
    lv_disp_t *disp = lv_obj_get_disp(obj);
    int32_t res = hor ? lv_disp_get_hor_res(disp) : lv_disp_get_ver_res(disp);
    // (res * 2) >> 2 is res / 2 pixels per second, the speed over a distance from 0 to d.
    uint32_t t = lv_anim_speed_to_time((uint32_t)(res * 2) >> 2, 0, d);
    t = LV_CLAMP(kScrollAnimTimeMin, t, kScrollAnimTimeMax);
    // Start value in obj->scroll terms, the negation of the public offset, so that now + d matches
    // the sign _lv_obj_scroll_by_raw uses: a positive d moves the children right or down.
    int32_t now = hor ? -lv_obj_get_scroll_x(obj) : -lv_obj_get_scroll_y(obj);
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, obj);
    lv_anim_set_ready_cb(&a, scroll_anim_ready);
    lv_anim_set_time(&a, t);
    lv_anim_set_values(&a, now, now + d);
    lv_anim_set_exec_cb(&a, hor ? scroll_x_anim : scroll_y_anim);
    lv_anim_set_path_cb(&a, lv_anim_path_ease_out);
    // SCROLL_BEGIN goes out with the descriptor before the animation starts. A result other than
    // LV_RES_OK cancels it and returns false, and lv_obj_scroll_by then skips the y axis too.
    if (lv_event_send(obj, LV_EVENT_SCROLL_BEGIN, &a) != LV_RES_OK)
        return false;
    lv_anim_start(&a);
    return true;
}

// Scrolls `child`'s scrollable parent so that `area` (moved by the scrolling already asked of
// the parents below, `pending`) lies inside its content area, without scrolling past the ends.
void scroll_area_into_view(const lv_area_t *area, lv_obj_t *child, lv_point_t *pending,
                           lv_anim_enable_t anim_en) {
    lv_obj_t *parent = child->parent;
    if (!lv_obj_has_flag(parent, LV_OBJ_FLAG_SCROLLABLE))
        return;
    lv_dir_t scroll_dir = lv_obj_get_scroll_dir(parent);
    lv_coord_t border = lv_obj_get_style_border_width(parent, LV_PART_MAIN);

    // With snapping on this axis, the whole child is brought into view rather than the requested
    // area.
    const lv_area_t *a =
        lv_obj_get_scroll_snap_y(parent) != LV_SCROLL_SNAP_NONE ? &child->coords : area;
    int32_t ptop = lv_obj_get_style_pad_top(parent, LV_PART_MAIN) + border;
    int32_t pbottom = lv_obj_get_style_pad_bottom(parent, LV_PART_MAIN) + border;
    // top_diff is how far the area's top, shifted by pending, lies above the content top (parent
    // edge plus padding plus border). bottom_diff is how far its bottom lies below the content
    // bottom. Both are positive when the area sticks out. Example: parent y1 0, padding 8, border
    // 2, area y1 -20, pending 0 gives top_diff 30.
    int32_t top_diff = parent->coords.y1 + ptop - a->y1 - pending->y;
    int32_t bottom_diff = -(parent->coords.y2 - pbottom - a->y2 - pending->y);
    int32_t y_scroll = 0;
    // If the area covers the whole content height, or fits inside it (both diffs negative), no
    // vertical scroll is needed.
    if (top_diff >= 0 && bottom_diff >= 0) {
        y_scroll = 0;
    } else if (top_diff > 0) {
        y_scroll = top_diff;
        // The shift is dropped entirely, not shortened, when it is larger than the room scrolled
        // above. With scroll_top 20 and top_diff 30, y_scroll becomes 0.
        if (lv_obj_get_scroll_top(parent) - y_scroll < 0)
            y_scroll = 0;
    } else if (bottom_diff > 0) {
        y_scroll = -bottom_diff;
        if (lv_obj_get_scroll_bottom(parent) + y_scroll < 0)
            y_scroll = 0;
    }

    a = lv_obj_get_scroll_snap_x(parent) != LV_SCROLL_SNAP_NONE ? &child->coords : area;
    int32_t pleft = lv_obj_get_style_pad_left(parent, LV_PART_MAIN) + border;
    int32_t pright = lv_obj_get_style_pad_right(parent, LV_PART_MAIN) + border;
    // Horizontal twin of the vertical pass, with left/right in place of top/bottom.
    int32_t left_diff = parent->coords.x1 + pleft - a->x1 - pending->x;
    int32_t right_diff = -(parent->coords.x2 - pright - a->x2 - pending->x);
    int32_t x_scroll = 0;
    if (left_diff >= 0 && right_diff >= 0) {
        x_scroll = 0;
    } else if (left_diff > 0) {
        x_scroll = left_diff;
        if (lv_obj_get_scroll_left(parent) - x_scroll < 0)
            x_scroll = 0;
    } else if (right_diff > 0) {
        x_scroll = -right_diff;
        if (lv_obj_get_scroll_right(parent) + x_scroll < 0)
            x_scroll = 0;
    }

    // A scroll still animating ends here; the new one starts from where it got to.
    bool y_del = lv_anim_del(parent, scroll_y_anim);
    bool x_del = lv_anim_del(parent, scroll_x_anim);
    // Running animations on the parent are cancelled first. If the SCROLL_END this sends reports
    // other than LV_RES_OK, no new scroll is made.
    if ((y_del || x_del) && lv_event_send(parent, LV_EVENT_SCROLL_END, nullptr) != LV_RES_OK)
        return;

    // Each sign maps to the direction the children move: negative x moves them left, positive y
    // moves them down. A shift is dropped when scroll_dir does not allow that direction.
    if ((scroll_dir & LV_DIR_LEFT) == 0 && x_scroll < 0)
        x_scroll = 0;
    if ((scroll_dir & LV_DIR_RIGHT) == 0 && x_scroll > 0)
        x_scroll = 0;
    if ((scroll_dir & LV_DIR_TOP) == 0 && y_scroll > 0)
        y_scroll = 0;
    if ((scroll_dir & LV_DIR_BOTTOM) == 0 && y_scroll < 0)
        y_scroll = 0;

    // An animated scroll has not yet moved the children when the next ancestor is handled. The
    // shift is therefore added to pending so the outer parents measure the area where it will end
    // up. Without animation, lv_obj_scroll_by moves the children at once.
    if (anim_en == LV_ANIM_ON) {
        pending->x = (lv_coord_t)(pending->x + x_scroll);
        pending->y = (lv_coord_t)(pending->y + y_scroll);
    }
    lv_obj_scroll_by(parent, (lv_coord_t)x_scroll, (lv_coord_t)y_scroll, anim_en);
}

}  // namespace

extern "C" {

void lv_obj_set_scrollbar_mode(lv_obj_t *obj, lv_scrollbar_mode_t mode) {
    // Unchanged modes return early, so the object is not redrawn needlessly.
    if (obj->scrollbar_mode == mode)
        return;
    obj->scrollbar_mode = mode;
    lv_obj_invalidate(obj);
}

void lv_obj_set_scroll_dir(lv_obj_t *obj, lv_dir_t dir) {
    // The scroll direction and snap setters only store the value, with no redraw or rescroll.
    obj->scroll_dir = dir;
}
void lv_obj_set_scroll_snap_x(lv_obj_t *obj, lv_scroll_snap_t align) {
    obj->scroll_snap_x = align;
}
void lv_obj_set_scroll_snap_y(lv_obj_t *obj, lv_scroll_snap_t align) {
    obj->scroll_snap_y = align;
}
lv_scrollbar_mode_t lv_obj_get_scrollbar_mode(const lv_obj_t *obj) {
    return obj->scrollbar_mode;
}
lv_dir_t lv_obj_get_scroll_dir(const lv_obj_t *obj) {
    return obj->scroll_dir;
}
lv_scroll_snap_t lv_obj_get_scroll_snap_x(const lv_obj_t *obj) {
    return obj->scroll_snap_x;
}
lv_scroll_snap_t lv_obj_get_scroll_snap_y(const lv_obj_t *obj) {
    return obj->scroll_snap_y;
}

// obj->scroll holds how far the children were moved. The public offset is its negation, so
// scrolling down through content gives a positive scroll_y.
lv_coord_t lv_obj_get_scroll_x(const lv_obj_t *obj) {
    return (lv_coord_t)-obj->scroll.x;
}
lv_coord_t lv_obj_get_scroll_y(const lv_obj_t *obj) {
    return (lv_coord_t)-obj->scroll.y;
}
// Scroll top and left equal the public y and x offsets: how far the view has moved past the
// content's start.
lv_coord_t lv_obj_get_scroll_top(lv_obj_t *obj) {
    return (lv_coord_t)-obj->scroll.y;
}
lv_coord_t lv_obj_get_scroll_left(lv_obj_t *obj) {
    return (lv_coord_t)-obj->scroll.x;
}

// How far the content reaches below the content area (negative: room to spare).
lv_coord_t lv_obj_get_scroll_bottom(lv_obj_t *obj) {
    // LV_COORD_MIN marks "no child counted". Hidden and floating children do not add to the
    // scrollable extent.
    int32_t child_res = LV_COORD_MIN;
    for (uint32_t i = 0; i < obj->child_cnt; i++) {
        lv_obj_t *child = obj->children[i];
        if (lv_obj_has_flag_any(child, LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING))
            continue;
        child_res = LV_MAX(child_res, (int32_t)child->coords.y2);
    }
    int32_t pad_top = lv_obj_get_style_pad_top(obj, LV_PART_MAIN);
    int32_t pad_bottom = lv_obj_get_style_pad_bottom(obj, LV_PART_MAIN);
    int32_t border_width = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    // Converts the lowest child edge to a distance below the content area's bottom (object edge
    // minus bottom padding minus border). Example: object y2 200, padding 10, border 2, child y2
    // 250 gives 62.
    if (child_res != LV_COORD_MIN)
        child_res -= (obj->coords.y2 - pad_bottom - border_width);
    // The object's own content height beyond its content area, less what is already scrolled. Self
    // height 300 in a 180 px area, scrolled 50, leaves 70. The larger of the two measures wins,
    // and with no counted children it is the only one.
    int32_t self_h = lv_obj_get_self_height(obj);
    self_h = self_h - (lv_obj_get_height(obj) - pad_top - pad_bottom - 2 * border_width);
    self_h -= lv_obj_get_scroll_y(obj);
    return (lv_coord_t)LV_MAX(child_res, self_h);
}

lv_coord_t lv_obj_get_scroll_right(lv_obj_t *obj) {
    int32_t child_res = LV_COORD_MIN;
    for (uint32_t i = 0; i < obj->child_cnt; i++) {
        lv_obj_t *child = obj->children[i];
        if (lv_obj_has_flag_any(child, LV_OBJ_FLAG_HIDDEN | LV_OBJ_FLAG_FLOATING))
            continue;
        child_res = LV_MAX(child_res, (int32_t)child->coords.x2);
    }
    int32_t pad_right = lv_obj_get_style_pad_right(obj, LV_PART_MAIN);
    int32_t pad_left = lv_obj_get_style_pad_left(obj, LV_PART_MAIN);
    int32_t border_width = lv_obj_get_style_border_width(obj, LV_PART_MAIN);
    if (child_res != LV_COORD_MIN)
        child_res -= (obj->coords.x2 - pad_right - border_width);
    int32_t self_w = lv_obj_get_self_width(obj);
    self_w = self_w - (lv_obj_get_width(obj) - pad_right - pad_left - 2 * border_width);
    self_w -= lv_obj_get_scroll_x(obj);
    return (lv_coord_t)LV_MAX(child_res, self_w);
}

void _lv_obj_scroll_by_raw(lv_obj_t *obj, lv_coord_t x, lv_coord_t y) {
    if (x == 0 && y == 0)
        return;
    obj->scroll.x = (lv_coord_t)(obj->scroll.x + x);
    obj->scroll.y = (lv_coord_t)(obj->scroll.y + y);
    // Children move by the same delta as the stored offset, so their coordinates stay in screen
    // space. The object is not invalidated if the SCROLL event reports other than LV_RES_OK.
    lv_obj_move_children_by(obj, x, y, true);
    if (lv_event_send(obj, LV_EVENT_SCROLL, nullptr) != LV_RES_OK)
        return;
    lv_obj_invalidate(obj);
}

void lv_obj_scroll_by(lv_obj_t *obj, lv_coord_t dx, lv_coord_t dy, lv_anim_enable_t anim_en) {
    if (dx == 0 && dy == 0)
        return;
    // Each axis gets its own animation. If SCROLL_BEGIN rejects the x animation, the y animation
    // is not started either.
    if (anim_en == LV_ANIM_ON) {
        if (dx && !start_scroll_anim(obj, dx, true))
            return;
        if (dy)
            start_scroll_anim(obj, dy, false);
        return;
    }
    // An immediate scroll first cancels running animations, so none overrides the new position
    // afterwards. A SCROLL_END then closes the scroll that was interrupted.
    bool y_del = lv_anim_del(obj, scroll_y_anim);
    bool x_del = lv_anim_del(obj, scroll_x_anim);
    _lv_obj_scroll_by_raw(obj, dx, dy);
    if (y_del || x_del)
        lv_event_send(obj, LV_EVENT_SCROLL_END, nullptr);
}

void lv_obj_scroll_by_bounded(lv_obj_t *obj, lv_coord_t dx, lv_coord_t dy,
                              lv_anim_enable_t anim_en) {
    if (dx == 0 && dy == 0)
        return;
    // Layout is updated first so the limits below come from current sizes.
    lv_obj_update_layout(obj);
    int32_t x_current = -lv_obj_get_scroll_x(obj);
    int32_t x_bounded = x_current + dx;
    // The target in obj->scroll terms is kept in [-(left + right), 0]. Example: scroll.x -10, left
    // 10, right 30, dx -50 gives target -60, clamped to -40, so dx becomes -30.
    if (x_bounded > 0)
        x_bounded = 0;
    if (x_bounded < 0) {
        int32_t scroll_max = LV_MAX(0, lv_obj_get_scroll_left(obj) + lv_obj_get_scroll_right(obj));
        if (x_bounded < -scroll_max)
            x_bounded = -scroll_max;
    }
    int32_t y_current = -lv_obj_get_scroll_y(obj);
    int32_t y_bounded = y_current + dy;
    if (y_bounded > 0)
        y_bounded = 0;
    if (y_bounded < 0) {
        int32_t scroll_max = LV_MAX(0, lv_obj_get_scroll_top(obj) + lv_obj_get_scroll_bottom(obj));
        if (y_bounded < -scroll_max)
            y_bounded = -scroll_max;
    }
    dx = (lv_coord_t)(x_bounded - x_current);
    dy = (lv_coord_t)(y_bounded - y_current);
    if (dx || dy)
        lv_obj_scroll_by(obj, dx, dy, anim_en);
}

// `x` and `y` are offsets in the sense of lv_obj_get_scroll_x/_y, limited to the content.
void lv_obj_scroll_to_x(lv_obj_t *obj, lv_coord_t x, lv_anim_enable_t anim_en) {
    // x is clamped to [0, left + right], and the move is the current offset minus the target, in
    // raw sign. From offset 10 to 40 gives dx -30: scroll.x goes from -10 to -40.
    if (x < 0)
        x = 0;
    if (x > 0) {
        lv_coord_t scroll_max =
            (lv_coord_t)LV_MAX(0, lv_obj_get_scroll_left(obj) + lv_obj_get_scroll_right(obj));
        if (x > scroll_max)
            x = scroll_max;
    }
    lv_obj_scroll_by(obj, (lv_coord_t)(lv_obj_get_scroll_x(obj) - x), 0, anim_en);
}

void lv_obj_scroll_to_y(lv_obj_t *obj, lv_coord_t y, lv_anim_enable_t anim_en) {
    if (y < 0)
        y = 0;
    if (y > 0) {
        lv_coord_t scroll_max =
            (lv_coord_t)LV_MAX(0, lv_obj_get_scroll_top(obj) + lv_obj_get_scroll_bottom(obj));
        if (y > scroll_max)
            y = scroll_max;
    }
    lv_obj_scroll_by(obj, 0, (lv_coord_t)(lv_obj_get_scroll_y(obj) - y), anim_en);
}

void lv_obj_scroll_to(lv_obj_t *obj, lv_coord_t x, lv_coord_t y, lv_anim_enable_t anim_en) {
    // X is applied before y; with animation each axis that moves starts its own animation.
    lv_obj_scroll_to_x(obj, x, anim_en);
    lv_obj_scroll_to_y(obj, y, anim_en);
}

void lv_obj_scroll_to_view(lv_obj_t *obj, lv_anim_enable_t anim_en) {
    // Layout is updated so coords are current. A parentless object has nothing to scroll it, and
    // only the direct parent is scrolled.
    lv_obj_update_layout(obj);
    if (obj->parent == nullptr)
        return;
    lv_point_t pending = {0, 0};
    scroll_area_into_view(&obj->coords, obj, &pending, anim_en);
}

void lv_obj_scroll_to_view_recursive(lv_obj_t *obj, lv_anim_enable_t anim_en) {
    lv_point_t pending = {0, 0};
    // Walks up from obj until it reaches an object with no parent. Each step scrolls that child's
    // parent to show obj's own area, with pending carrying the animated shifts made below.
    for (lv_obj_t *child = obj; child->parent; child = child->parent)
        scroll_area_into_view(&obj->coords, child, &pending, anim_en);
}

bool lv_obj_is_scrolling(const lv_obj_t *obj) {
    // An object counts as scrolling while any input device reports it as its scroll object.
    for (lv_indev_t *indev = lv_indev_get_next(nullptr); indev; indev = lv_indev_get_next(indev))
        if (lv_indev_get_scroll_obj(indev) == obj)
            return true;
    return false;
}

void lv_obj_update_snap(lv_obj_t *obj, lv_anim_enable_t anim_en) {
    (void)obj;
    (void)anim_en;
}

void lv_obj_get_scrollbar_area(lv_obj_t *obj, lv_area_t *hor_area, lv_area_t *ver_area) {
    // Both areas start empty (width 0, since x2 = x1 - 1), and every early return leaves them so.
    lv_area_set(hor_area, 0, 0, -1, -1);
    lv_area_set(ver_area, 0, 0, -1, -1);
    if (!lv_obj_has_flag(obj, LV_OBJ_FLAG_SCROLLABLE))
        return;
    lv_scrollbar_mode_t sm = lv_obj_get_scrollbar_mode(obj);
    if (sm == LV_SCROLLBAR_MODE_OFF)
        return;
    lv_indev_t *indev = lv_indev_get_next(nullptr);
    // In ACTIVE mode, bars appear only while an input device is scrolling this object. That
    // device's scroll direction then chooses the bar, and the other modes never read indev.
    if (sm == LV_SCROLLBAR_MODE_ACTIVE) {
        while (indev) {
            if (lv_indev_get_scroll_obj(indev) == obj)
                break;
            indev = lv_indev_get_next(indev);
        }
        if (indev == nullptr)
            return;
    }

    int32_t st = lv_obj_get_scroll_top(obj), sb = lv_obj_get_scroll_bottom(obj);
    int32_t sl = lv_obj_get_scroll_left(obj), sr = lv_obj_get_scroll_right(obj);
    lv_dir_t dir = lv_obj_get_scroll_dir(obj);

    // AUTO shows a bar only when content remains beyond either end of that axis.
    bool ver_draw =
        (dir & LV_DIR_VER) &&
        (sm == LV_SCROLLBAR_MODE_ON || (sm == LV_SCROLLBAR_MODE_AUTO && (st > 0 || sb > 0)) ||
         (sm == LV_SCROLLBAR_MODE_ACTIVE && lv_indev_get_scroll_dir(indev) == LV_DIR_VER));
    bool hor_draw =
        (dir & LV_DIR_HOR) &&
        (sm == LV_SCROLLBAR_MODE_ON || (sm == LV_SCROLLBAR_MODE_AUTO && (sl > 0 || sr > 0)) ||
         (sm == LV_SCROLLBAR_MODE_ACTIVE && lv_indev_get_scroll_dir(indev) == LV_DIR_HOR));
    if (!hor_draw && !ver_draw)
        return;

    // The scrollbar part's top padding is the gap at both track ends, its right padding the gap
    // from the object's edge (used for the bottom edge too), and its width the thickness.
    int32_t end_space = lv_obj_get_style_pad_top(obj, LV_PART_SCROLLBAR);
    int32_t side_space = lv_obj_get_style_pad_right(obj, LV_PART_SCROLLBAR);
    int32_t tickness = lv_obj_get_style_width(obj, LV_PART_SCROLLBAR);
    int32_t obj_h = lv_obj_get_height(obj);
    int32_t obj_w = lv_obj_get_width(obj);
    // Each bar's track is shortened by the other bar's thickness so the two do not overlap in the
    // corner.
    int32_t ver_reg_space = ver_draw ? tickness : 0;
    int32_t hor_req_space = hor_draw ? tickness : 0;

    // When the bar would be invisible in both background and border, the areas stay empty.
    if (lv_obj_get_style_bg_opa(obj, LV_PART_SCROLLBAR) < LV_OPA_MIN &&
        lv_obj_get_style_border_opa(obj, LV_PART_SCROLLBAR) < LV_OPA_MIN)
        return;

    // content_h is the visible height plus the hidden parts above and below. The zero check guards
    // the division.
    int32_t content_h = obj_h + st + sb;
    if (ver_draw && content_h) {
        ver_area->y1 = obj->coords.y1;
        ver_area->y2 = obj->coords.y2;
        ver_area->x2 = (lv_coord_t)(obj->coords.x2 - side_space);
        ver_area->x1 = (lv_coord_t)(ver_area->x2 - tickness + 1);
        // The thumb's share of the track equals the view's share of the content, floored at the
        // minimum size. Example: obj_h 200, end_space 5, no horizontal bar gives a 190 track;
        // content 400 gives a 95 thumb with rem 95 px of travel.
        int32_t sb_h = ((obj_h - end_space * 2 - hor_req_space) * obj_h) / content_h;
        sb_h = LV_MAX(sb_h, (int32_t)kScrollbarMinSize);
        int32_t rem = (obj_h - end_space * 2 - hor_req_space) - sb_h;
        int32_t scroll_h = content_h - obj_h;
        // scroll_h is st + sb. At zero or below, nothing is hidden and the thumb fills the track.
        if (scroll_h <= 0) {
            ver_area->y1 = (lv_coord_t)(obj->coords.y1 + end_space);
            ver_area->y2 = (lv_coord_t)(obj->coords.y2 - end_space - hor_req_space - 1);
        } else {
            // The thumb's offset in the track grows as the room below (sb) shrinks: sb equal to
            // scroll_h puts it at the top, sb 0 at the bottom. With rem 95, sb 100, scroll_h 200:
            // 95 - 47 = 48.
            int32_t sb_y = (rem * sb) / scroll_h;
            sb_y = rem - sb_y;
            ver_area->y1 = (lv_coord_t)(obj->coords.y1 + sb_y + end_space);
            ver_area->y2 = (lv_coord_t)(ver_area->y1 + sb_h - 1);
            // Overscroll (negative st or sb) can push the thumb past a track end. It is pulled
            // back to the end and kept at least kScrollbarMinSize long.
            if (ver_area->y1 < obj->coords.y1 + end_space) {
                ver_area->y1 = (lv_coord_t)(obj->coords.y1 + end_space);
                if (ver_area->y1 + kScrollbarMinSize > ver_area->y2)
                    ver_area->y2 = (lv_coord_t)(ver_area->y1 + kScrollbarMinSize);
            }
            if (ver_area->y2 > obj->coords.y2 - hor_req_space - end_space) {
                ver_area->y2 = (lv_coord_t)(obj->coords.y2 - hor_req_space - end_space);
                if (ver_area->y2 - kScrollbarMinSize < ver_area->y1)
                    ver_area->y1 = (lv_coord_t)(ver_area->y2 - kScrollbarMinSize);
            }
        }
    }

    int32_t content_w = obj_w + sl + sr;
    if (hor_draw && content_w) {
        hor_area->y2 = (lv_coord_t)(obj->coords.y2 - side_space);
        hor_area->y1 = (lv_coord_t)(hor_area->y2 - tickness + 1);
        hor_area->x1 = obj->coords.x1;
        hor_area->x2 = obj->coords.x2;
        // Horizontal twin, where the right remainder sr places the thumb: full sr puts it at the
        // left end.
        int32_t sb_w = ((obj_w - end_space * 2 - ver_reg_space) * obj_w) / content_w;
        sb_w = LV_MAX(sb_w, (int32_t)kScrollbarMinSize);
        int32_t rem = (obj_w - end_space * 2 - ver_reg_space) - sb_w;
        int32_t scroll_w = content_w - obj_w;
        if (scroll_w <= 0) {
            hor_area->x1 = (lv_coord_t)(obj->coords.x1 + end_space);
            hor_area->x2 = (lv_coord_t)(obj->coords.x2 - end_space - ver_reg_space - 1);
        } else {
            int32_t sb_x = (rem * sr) / scroll_w;
            sb_x = rem - sb_x;
            hor_area->x1 = (lv_coord_t)(obj->coords.x1 + sb_x + end_space);
            hor_area->x2 = (lv_coord_t)(hor_area->x1 + sb_w - 1);
            if (hor_area->x1 < obj->coords.x1 + end_space) {
                hor_area->x1 = (lv_coord_t)(obj->coords.x1 + end_space);
                if (hor_area->x1 + kScrollbarMinSize > hor_area->x2)
                    hor_area->x2 = (lv_coord_t)(hor_area->x1 + kScrollbarMinSize);
            }
            if (hor_area->x2 > obj->coords.x2 - ver_reg_space - end_space) {
                hor_area->x2 = (lv_coord_t)(obj->coords.x2 - ver_reg_space - end_space);
                if (hor_area->x2 - kScrollbarMinSize < hor_area->x1)
                    hor_area->x1 = (lv_coord_t)(hor_area->x2 - kScrollbarMinSize);
            }
        }
    }
}

void lv_obj_scrollbar_invalidate(lv_obj_t *obj) {
    lv_area_t hor_area, ver_area;
    lv_obj_get_scrollbar_area(obj, &hor_area, &ver_area);
    if (lv_area_get_size(&hor_area) > 0)
        lv_obj_invalidate_area(obj, &hor_area);
    if (lv_area_get_size(&ver_area) > 0)
        lv_obj_invalidate_area(obj, &ver_area);
}

// After a size change, bring a scroll position that is now past the end back to it.
void lv_obj_readjust_scroll(lv_obj_t *obj, lv_anim_enable_t anim_en) {
    lv_coord_t st = lv_obj_get_scroll_top(obj);
    lv_coord_t sb = lv_obj_get_scroll_bottom(obj);
    // A negative sb means empty room below the content while st > 0 means the view is scrolled
    // down. Scrolling back by the smaller of the two removes the gap without passing the top.
    // Example: st 50, sb -20 gives dy 20, leaving st 30 and sb 0.
    if (sb < 0 && st > 0) {
        sb = LV_MIN(st, (lv_coord_t)-sb);
        lv_obj_scroll_by(obj, 0, sb, anim_en);
    }
    lv_coord_t sl = lv_obj_get_scroll_left(obj);
    lv_coord_t sr = lv_obj_get_scroll_right(obj);
    if (sr < 0 && sl > 0) {
        sr = LV_MIN(sl, (lv_coord_t)-sr);
        lv_obj_scroll_by(obj, sr, 0, anim_en);
    }
}

}  // extern "C"
