// Scrolling by the pointer: finding the object to scroll, following the finger, the throw.
#include "priv/obj.h"

namespace {

// Overscroll divisor: past an end, finger movement is divided by 4 and rounded.
constexpr int32_t kElasticSlowness = 4;

// scroll_start and scroll_end are the scroll room left at each end; a negative value means the
// content is pulled past that end. In elastic mode, a diff of 10 with scroll_end -5 becomes
// (10+2)/4 = 3. Otherwise the diff is clamped so that neither end goes below zero: with scroll_end
// 5, a diff of -8 becomes -5.
lv_coord_t elastic_diff(lv_obj_t *scroll_obj, lv_coord_t diff, lv_coord_t scroll_start,
                        lv_coord_t scroll_end) {
    if (lv_obj_has_flag(scroll_obj, LV_OBJ_FLAG_SCROLL_ELASTIC)) {
        // Past an end the content follows the finger slower.
        if (scroll_end < 0 || scroll_start < 0)
            diff = (lv_coord_t)((diff + kElasticSlowness / 2) / kElasticSlowness);
    } else {
        if (scroll_end + diff < 0)
            diff = (lv_coord_t)-scroll_end;
        if (scroll_start - diff < 0)
            diff = scroll_start;
    }
    return diff;
}

// Walks from the pressed object up through its parents and picks the object to scroll once the
// summed movement reaches scroll_limit. With a limit of 10 and a vector of 4 per sample, the sum
// goes 4, 8, 12, so the third sample decides.
lv_obj_t *find_scroll_obj(_lv_indev_proc_t *proc) {
    auto &p = proc->types.pointer;
    lv_obj_t *obj_candidate = nullptr;
    lv_dir_t dir_candidate = LV_DIR_NONE;
    lv_indev_t *indev_act = lv_indev_get_act();
    int32_t scroll_limit = indev_act->driver->scroll_limit;

    // The dominant axis decides. A sum of (12,-5) is horizontal.
    bool hor_en = LV_ABS(p.scroll_sum.x) > LV_ABS(p.scroll_sum.y);
    bool ver_en = !hor_en;  // A tie counts as vertical

    lv_obj_t *obj_act = p.act_obj;
    while (obj_act) {
        lv_point_t sum = p.scroll_sum;
        if (!lv_obj_has_flag(obj_act, LV_OBJ_FLAG_SCROLLABLE)) {
            // A non-scrollable object passes the drag to its parent only if it chains on the
            // active axis. Otherwise the search stops with no target.
            if (!lv_obj_has_flag(obj_act, LV_OBJ_FLAG_SCROLL_CHAIN_HOR) && hor_en)
                break;
            if (!lv_obj_has_flag(obj_act, LV_OBJ_FLAG_SCROLL_CHAIN_VER) && ver_en)
                break;
            obj_act = lv_obj_get_parent(obj_act);
            continue;
        }
        bool up_en = ver_en, down_en = ver_en, left_en = hor_en, right_en = hor_en;
        lv_dir_t scroll_dir = lv_obj_get_scroll_dir(obj_act);
        if ((scroll_dir & LV_DIR_LEFT) == 0)
            left_en = false;
        if ((scroll_dir & LV_DIR_RIGHT) == 0)
            right_en = false;
        if ((scroll_dir & LV_DIR_TOP) == 0)
            up_en = false;
        if ((scroll_dir & LV_DIR_BOTTOM) == 0)
            down_en = false;

        lv_coord_t st = lv_obj_get_scroll_top(obj_act);
        lv_coord_t sb = lv_obj_get_scroll_bottom(obj_act);
        lv_coord_t sl = lv_obj_get_scroll_left(obj_act);
        lv_coord_t sr = lv_obj_get_scroll_right(obj_act);

        // Scrollable on this axis at all: a candidate, at least for an elastic pull.
        if ((st > 0 || sb > 0) &&
            ((up_en && sum.y >= scroll_limit) || (down_en && sum.y <= -scroll_limit))) {
            obj_candidate = obj_act;
            dir_candidate = LV_DIR_VER;
        }
        if ((sl > 0 || sr > 0) &&
            ((left_en && sum.x >= scroll_limit) || (right_en && sum.x <= -scroll_limit))) {
            obj_candidate = obj_act;
            dir_candidate = LV_DIR_HOR;
        }
        if (st <= 0)
            up_en = false;
        if (sb <= 0)
            down_en = false;
        if (sl <= 0)
            left_en = false;
        if (sr <= 0)
            right_en = false;

        // Really scrollable in the finger's direction: take it.
        if ((left_en && sum.x >= scroll_limit) || (right_en && sum.x <= -scroll_limit) ||
            (up_en && sum.y >= scroll_limit) || (down_en && sum.y <= -scroll_limit)) {
            p.scroll_dir = hor_en ? LV_DIR_HOR : LV_DIR_VER;
            break;
        }
        // Without chaining on the active axis, the walk stops at this object, and the last
        // candidate, if any, is used.
        if (!lv_obj_has_flag(obj_act, LV_OBJ_FLAG_SCROLL_CHAIN_HOR) && hor_en)
            break;
        if (!lv_obj_has_flag(obj_act, LV_OBJ_FLAG_SCROLL_CHAIN_VER) && ver_en)
            break;
        obj_act = lv_obj_get_parent(obj_act);
    }

    if (obj_candidate) {
        p.scroll_dir = dir_candidate;
        p.scroll_obj = obj_candidate;
        // Once a target is found, scroll_sum restarts at zero and from then on counts the distance
        // actually scrolled.
        p.scroll_sum.x = 0;
        p.scroll_sum.y = 0;
    }
    return obj_candidate;
}

}  // namespace

extern "C" {

// Before a target exists, it only adds up the vectors and looks for one. Once a target exists, it
// moves the target by each sample's vector, after elastic slowing or clamping and filtering by the
// object's allowed directions.
void _lv_indev_scroll_handler(_lv_indev_proc_t *proc) {
    auto &p = proc->types.pointer;
    lv_obj_t *scroll_obj = p.scroll_obj;
    if (scroll_obj == nullptr) {
        p.scroll_sum.x = (lv_coord_t)(p.scroll_sum.x + p.vect.x);
        p.scroll_sum.y = (lv_coord_t)(p.scroll_sum.y + p.vect.y);
        scroll_obj = find_scroll_obj(proc);
        if (scroll_obj == nullptr)
            return;
        // The SCROLLED state and SCROLL_BEGIN happen once, when the target is chosen. The vector
        // of that same sample also scrolls.
        lv_obj_add_state(scroll_obj, LV_STATE_SCROLLED);
        lv_event_send(scroll_obj, LV_EVENT_SCROLL_BEGIN, nullptr);
        if (proc->reset_query)
            return;
    }

    if (p.vect.x == 0 && p.vect.y == 0)
        return;
    lv_coord_t diff_x = 0, diff_y = 0;
    if (p.scroll_dir == LV_DIR_HOR) {
        lv_coord_t sr = lv_obj_get_scroll_right(scroll_obj);
        lv_coord_t sl = lv_obj_get_scroll_left(scroll_obj);
        diff_x = elastic_diff(scroll_obj, p.vect.x, sl, sr);
    } else {
        lv_coord_t st = lv_obj_get_scroll_top(scroll_obj);
        lv_coord_t sb = lv_obj_get_scroll_bottom(scroll_obj);
        diff_y = elastic_diff(scroll_obj, p.vect.y, st, sb);
    }
    lv_dir_t scroll_dir = lv_obj_get_scroll_dir(scroll_obj);
    // Each sign of movement needs its own direction flag: positive x needs LEFT, negative x RIGHT,
    // positive y TOP and negative y BOTTOM. Without the flag, that component is dropped.
    if ((scroll_dir & LV_DIR_LEFT) == 0 && diff_x > 0)
        diff_x = 0;
    if ((scroll_dir & LV_DIR_RIGHT) == 0 && diff_x < 0)
        diff_x = 0;
    if ((scroll_dir & LV_DIR_TOP) == 0 && diff_y > 0)
        diff_y = 0;
    if ((scroll_dir & LV_DIR_BOTTOM) == 0 && diff_y < 0)
        diff_y = 0;

    _lv_obj_scroll_by_raw(scroll_obj, diff_x, diff_y);
    if (proc->reset_query)
        return;
    // The sum counts the distance applied after filtering, not the finger's movement.
    p.scroll_sum.x = (lv_coord_t)(p.scroll_sum.x + diff_x);
    p.scroll_sum.y = (lv_coord_t)(p.scroll_sum.y + diff_y);
}

// Runs on every released sample while a scrolled object keeps moving by momentum.
void _lv_indev_scroll_throw_handler(_lv_indev_proc_t *proc) {
    auto &p = proc->types.pointer;
    lv_obj_t *scroll_obj = p.scroll_obj;
    if (scroll_obj == nullptr)
        return;
    if (p.scroll_dir == LV_DIR_NONE)
        return;
    lv_indev_t *indev_act = lv_indev_get_act();
    // scroll_throw is the percent of momentum lost per call. 10 is used when no device is active.
    int32_t scroll_throw = indev_act ? indev_act->driver->scroll_throw : 10;

    // Without MOMENTUM, the scroll ends on the first call after release.
    if (!lv_obj_has_flag(scroll_obj, LV_OBJ_FLAG_SCROLL_MOMENTUM)) {
        p.scroll_throw_vect.x = 0;
        p.scroll_throw_vect.y = 0;
    }
    if (p.scroll_dir == LV_DIR_VER) {
        p.scroll_throw_vect.x = 0;
        // Example with scroll_throw 10 and a vector of 20: it decays 20, 18, 16, 14 and so on, and
        // truncation brings it to 0 (1*90/100 = 0), which ends the throw.
        p.scroll_throw_vect.y = (lv_coord_t)(p.scroll_throw_vect.y * (100 - scroll_throw) / 100);
        lv_coord_t sb = lv_obj_get_scroll_bottom(scroll_obj);
        lv_coord_t st = lv_obj_get_scroll_top(scroll_obj);
        p.scroll_throw_vect.y = elastic_diff(scroll_obj, p.scroll_throw_vect.y, st, sb);
        lv_obj_scroll_by(scroll_obj, 0, p.scroll_throw_vect.y, LV_ANIM_OFF);
    } else if (p.scroll_dir == LV_DIR_HOR) {
        p.scroll_throw_vect.y = 0;
        p.scroll_throw_vect.x = (lv_coord_t)(p.scroll_throw_vect.x * (100 - scroll_throw) / 100);
        lv_coord_t sl = lv_obj_get_scroll_left(scroll_obj);
        lv_coord_t sr = lv_obj_get_scroll_right(scroll_obj);
        p.scroll_throw_vect.x = elastic_diff(scroll_obj, p.scroll_throw_vect.x, sl, sr);
        lv_obj_scroll_by(scroll_obj, p.scroll_throw_vect.x, 0, LV_ANIM_OFF);
    }

    // Once the momentum is spent, an animated scroll pulls overscrolled content back, but only on
    // an axis with some room at one end. Then SCROLL_END is sent. If that handler queued a reset,
    // scroll_obj is left for reset_query_handler to clear.
    if (p.scroll_throw_vect.x == 0 && p.scroll_throw_vect.y == 0) {
        // Content pulled past an end springs back.
        lv_coord_t st = lv_obj_get_scroll_top(scroll_obj);
        lv_coord_t sb = lv_obj_get_scroll_bottom(scroll_obj);
        if (st > 0 || sb > 0) {
            if (st < 0)
                lv_obj_scroll_by(scroll_obj, 0, st, LV_ANIM_ON);
            else if (sb < 0)
                lv_obj_scroll_by(scroll_obj, 0, (lv_coord_t)-sb, LV_ANIM_ON);
        }
        lv_coord_t sl = lv_obj_get_scroll_left(scroll_obj);
        lv_coord_t sr = lv_obj_get_scroll_right(scroll_obj);
        if (sl > 0 || sr > 0) {
            if (sl < 0)
                lv_obj_scroll_by(scroll_obj, sl, 0, LV_ANIM_ON);
            else if (sr < 0)
                lv_obj_scroll_by(scroll_obj, (lv_coord_t)-sr, 0, LV_ANIM_ON);
        }
        lv_obj_clear_state(scroll_obj, LV_STATE_SCROLLED);
        lv_event_send(scroll_obj, LV_EVENT_SCROLL_END, indev_act);
        if (proc->reset_query)
            return;
        p.scroll_dir = LV_DIR_NONE;
        p.scroll_obj = nullptr;
    }
}

}  // extern "C"
