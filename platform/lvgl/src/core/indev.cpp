// Pointer processing: presses, clicks, long presses, gestures and focus.
#include "priv/obj.h"

namespace {

// The device whose read timer is running right now. It is set at the start of
// lv_indev_read_timer_cb and cleared on every exit, so lv_indev_get_act returns null outside a
// read, and event handlers can query it during one.
lv_indev_t *indev_act = nullptr;
// The object the current sample acts on. It is cleared before each sample and by reset_check, so
// handlers that call lv_indev_get_obj_act see null once a reset is queued.
lv_obj_t *indev_obj_act = nullptr;

// Called after every event send. It returns true when a handler queued a reset (for example
// lv_indev_reset on a deleted object), and the caller must then return at once, because act_obj,
// scroll_obj and the like may point at freed objects.
bool reset_check(_lv_indev_proc_t *proc) {
    if (proc->reset_query)
        indev_obj_act = nullptr;
    return proc->reset_query;
}

// Applies a queued reset by wiping all pointer tracking, so the next sample starts as a fresh
// press. It does nothing when no reset is queued. The timer calls it before reading, after reading
// and after processing.
void reset_query_handler(lv_indev_t *indev) {
    if (!indev->proc.reset_query)
        return;
    auto &p = indev->proc.types.pointer;
    p.act_obj = nullptr;
    p.last_obj = nullptr;
    p.scroll_obj = nullptr;
    p.last_pressed = nullptr;
    indev->proc.long_pr_sent = 0;
    indev->proc.pr_timestamp = 0;
    indev->proc.longpr_rep_timestamp = 0;
    p.scroll_sum.x = 0;
    p.scroll_sum.y = 0;
    p.scroll_dir = LV_DIR_NONE;
    p.scroll_throw_vect.x = 0;
    p.scroll_throw_vect.y = 0;
    p.gesture_sum.x = 0;
    p.gesture_sum.y = 0;
    indev->proc.reset_query = 0;
    indev_obj_act = nullptr;
}

lv_obj_t *search_all(lv_disp_t *disp, lv_point_t *point) {
    // The first hit wins, in the order sys_layer, top_layer, active screen, so overlays on the
    // upper layers take presses before the screen does. Null layers are skipped, and the result is
    // null if nothing is hit.
    lv_obj_t *o = disp->sys_layer ? lv_indev_search_obj(disp->sys_layer, point) : nullptr;
    if (o == nullptr && disp->top_layer)
        o = lv_indev_search_obj(disp->top_layer, point);
    if (o == nullptr && disp->act_scr)
        o = lv_indev_search_obj(disp->act_scr, point);
    return o;
}

void click_focus(_lv_indev_proc_t *proc) {
    auto &p = proc->types.pointer;
    // If the press is on the object that already has focus, nothing is sent. Without this check,
    // FOCUSED would repeat on every press of the same object.
    if (!lv_obj_has_flag(indev_obj_act, LV_OBJ_FLAG_CLICK_FOCUSABLE) ||
        p.last_pressed == indev_obj_act)
        return;
    // No groups in this build: focus moves from the last pressed object to this one.
    if (p.last_pressed) {
        lv_event_send(p.last_pressed, LV_EVENT_DEFOCUSED, indev_act);
        if (reset_check(proc))
            return;
    }
    lv_event_send(indev_obj_act, LV_EVENT_FOCUSED, indev_act);
    if (reset_check(proc))
        return;
    // last_pressed is only updated when neither focus handler queued a reset.
    p.last_pressed = indev_obj_act;
}

// Sums the movement vectors of one press until either axis passes gesture_limit. It then sends one
// LV_EVENT_GESTURE for the dominant direction. gesture_sent blocks repeats until proc_press clears
// it on a new press.
void gesture(_lv_indev_proc_t *proc) {
    auto &p = proc->types.pointer;
    if (p.scroll_obj)
        return;  // Scrolling wins over gestures
    if (p.gesture_sent)
        return;
    lv_obj_t *gesture_obj = p.act_obj;
    // Walks up while GESTURE_BUBBLE is set, so the first object without the flag receives the
    // gesture. obj_constructor leaves the flag off screens, so the walk stops at the screen.
    while (gesture_obj && lv_obj_has_flag(gesture_obj, LV_OBJ_FLAG_GESTURE_BUBBLE))
        gesture_obj = lv_obj_get_parent(gesture_obj);
    if (gesture_obj == nullptr)
        return;

    // A slow sample restarts the count.
    if (LV_ABS(p.vect.x) < indev_act->driver->gesture_min_velocity &&
        LV_ABS(p.vect.y) < indev_act->driver->gesture_min_velocity) {
        p.gesture_sum.x = 0;
        p.gesture_sum.y = 0;
    }
    // Example with gesture_min_velocity 3 and gesture_limit 50: five samples of (10,2) give a
    // sum.x of 50, which is not above the limit. A sixth gives 60 and fires. A (1,1) sample in
    // between would restart the sum at (1,1).
    p.gesture_sum.x = (lv_coord_t)(p.gesture_sum.x + p.vect.x);
    p.gesture_sum.y = (lv_coord_t)(p.gesture_sum.y + p.vect.y);

    if (LV_ABS(p.gesture_sum.x) > indev_act->driver->gesture_limit ||
        LV_ABS(p.gesture_sum.y) > indev_act->driver->gesture_limit) {
        p.gesture_sent = 1;
        // Ties go vertical. A sum of (-60,20) gives LEFT, and (60,60) gives BOTTOM.
        if (LV_ABS(p.gesture_sum.x) > LV_ABS(p.gesture_sum.y))
            p.gesture_dir = p.gesture_sum.x > 0 ? LV_DIR_RIGHT : LV_DIR_LEFT;
        else
            p.gesture_dir = p.gesture_sum.y > 0 ? LV_DIR_BOTTOM : LV_DIR_TOP;
        lv_event_send(gesture_obj, LV_EVENT_GESTURE, indev_act);
        if (reset_check(proc))
            return;
    }
}

void proc_press(_lv_indev_proc_t *proc) {
    auto &p = proc->types.pointer;
    indev_obj_act = p.act_obj;
    // During wait_until_release the press is ignored, but indev_obj_act still reports the held
    // object.
    if (proc->wait_until_release)
        return;

    lv_disp_t *disp = indev_act->driver->disp;
    bool new_obj_searched = false;
    // The target is looked up again on every sample unless a scroll is running or the object has
    // PRESS_LOCK. Without the lock, sliding off an object hands the press to whatever is under the
    // finger, and the old object gets PRESS_LOST.
    if (indev_obj_act == nullptr) {
        indev_obj_act = search_all(disp, &p.act_point);
        new_obj_searched = true;
    } else if (p.scroll_obj == nullptr && !lv_obj_has_flag(indev_obj_act, LV_OBJ_FLAG_PRESS_LOCK)) {
        indev_obj_act = search_all(disp, &p.act_point);
        new_obj_searched = true;
    }

    // A throw still running from the last press stops.
    if (new_obj_searched && p.last_obj) {
        p.scroll_throw_vect.x = 0;
        p.scroll_throw_vect.y = 0;
        _lv_indev_scroll_throw_handler(proc);
        if (reset_check(proc))
            return;
    }

    if (indev_obj_act != p.act_obj) {
        // Setting last_point to act_point makes the first vector on the new object (0,0) rather
        // than a jump from the old object's position.
        p.last_point = p.act_point;
        if (p.act_obj != nullptr) {
            lv_obj_t *last_obj = p.act_obj;
            lv_event_send(last_obj, LV_EVENT_PRESS_LOST, indev_act);
            if (reset_check(proc))
                return;
        }
        p.act_obj = indev_obj_act;
        // last_obj outlives act_obj: release clears act_obj but not last_obj. That is how the next
        // press knows that a throw may still be running.
        p.last_obj = indev_obj_act;
        if (indev_obj_act != nullptr) {
            proc->pr_timestamp = lv_tick_get();
            proc->long_pr_sent = 0;
            p.scroll_sum.x = 0;
            p.scroll_sum.y = 0;
            p.scroll_dir = LV_DIR_NONE;
            p.gesture_dir = LV_DIR_NONE;
            p.gesture_sent = 0;
            p.gesture_sum.x = 0;
            p.gesture_sum.y = 0;
            p.vect.x = 0;
            p.vect.y = 0;
            lv_event_send(indev_obj_act, LV_EVENT_PRESSED, indev_act);
            if (reset_check(proc))
                return;
            // A PRESSED handler may have called lv_indev_wait_release. Focus, scrolling, gestures
            // and long presses are then all skipped.
            if (proc->wait_until_release)
                return;
            click_focus(proc);
            if (reset_check(proc))
                return;
        }
    }

    p.vect.x = (lv_coord_t)(p.act_point.x - p.last_point.x);
    p.vect.y = (lv_coord_t)(p.act_point.y - p.last_point.y);
    // The throw vector is a running average that halves the old value each sample. For example, a
    // previous value of 10 and a vector of 4 give (10+4)/2 = 7, with integer division truncating
    // toward zero.
    p.scroll_throw_vect.x = (lv_coord_t)((p.scroll_throw_vect.x + p.vect.x) / 2);
    p.scroll_throw_vect.y = (lv_coord_t)((p.scroll_throw_vect.y + p.vect.y) / 2);
    p.scroll_throw_vect_ori = p.scroll_throw_vect;

    // A press on empty space only updates the vectors.
    if (indev_obj_act == nullptr)
        return;
    lv_event_send(indev_obj_act, LV_EVENT_PRESSING, indev_act);
    if (reset_check(proc))
        return;
    if (proc->wait_until_release)
        return;

    // Scrolling runs before gesture detection, so a scroll that starts on this sample already sets
    // scroll_obj, and gesture() then yields to it.
    _lv_indev_scroll_handler(proc);
    if (reset_check(proc))
        return;
    gesture(proc);
    if (reset_check(proc))
        return;

    if (p.scroll_obj == nullptr && proc->long_pr_sent == 0) {
        // The long press needs strictly more than long_press_time since the press began. It is
        // never sent while scrolling, and only once per press unless lv_indev_reset_long_press
        // clears long_pr_sent.
        if (lv_tick_elaps(proc->pr_timestamp) > indev_act->driver->long_press_time) {
            lv_event_send(indev_obj_act, LV_EVENT_LONG_PRESSED, indev_act);
            if (reset_check(proc))
                return;
            proc->long_pr_sent = 1;
            proc->longpr_rep_timestamp = lv_tick_get();
        }
    }
    if (p.scroll_obj == nullptr && proc->long_pr_sent == 1) {
        // Repeats are timed from the previous LONG_PRESSED or repeat. On the sample where
        // LONG_PRESSED fires, the timestamp was just set, so a repeat cannot follow in the same
        // call.
        if (lv_tick_elaps(proc->longpr_rep_timestamp) > indev_act->driver->long_press_repeat_time) {
            lv_event_send(indev_obj_act, LV_EVENT_LONG_PRESSED_REPEAT, indev_act);
            if (reset_check(proc))
                return;
            proc->longpr_rep_timestamp = lv_tick_get();
        }
    }
}

void proc_release(_lv_indev_proc_t *proc) {
    auto &p = proc->types.pointer;
    if (proc->wait_until_release) {
        // A press under wait_until_release ends with PRESS_LOST, not RELEASED or CLICKED. Clearing
        // act_obj here makes the block below skip it.
        lv_event_send(p.act_obj, LV_EVENT_PRESS_LOST, indev_act);
        if (reset_check(proc))
            return;
        p.act_obj = nullptr;
        p.last_obj = nullptr;
        proc->pr_timestamp = 0;
        proc->longpr_rep_timestamp = 0;
        proc->wait_until_release = 0;
    }
    indev_obj_act = p.act_obj;
    // scroll_obj is read once, before any events, so whether this release counts as a click and
    // whether the throw runs follow the state from before the RELEASED handlers.
    lv_obj_t *scroll_obj = p.scroll_obj;

    if (indev_obj_act) {
        lv_event_send(indev_obj_act, LV_EVENT_RELEASED, indev_act);
        if (reset_check(proc))
            return;
        // A press that became a scroll is not a click.
        if (scroll_obj == nullptr) {
            // SHORT_CLICKED is sent only if no LONG_PRESSED fired during this press. CLICKED
            // follows on every release that did not scroll.
            if (proc->long_pr_sent == 0) {
                lv_event_send(indev_obj_act, LV_EVENT_SHORT_CLICKED, indev_act);
                if (reset_check(proc))
                    return;
            }
            lv_event_send(indev_obj_act, LV_EVENT_CLICKED, indev_act);
            if (reset_check(proc))
                return;
        }
        // Clearing act_obj makes the next press search again. last_obj is kept.
        p.act_obj = nullptr;
        proc->pr_timestamp = 0;
        proc->longpr_rep_timestamp = 0;
    }
    if (scroll_obj) {
        // The throw handler runs on every released sample until it clears scroll_obj, so the
        // content keeps moving while the finger is up.
        _lv_indev_scroll_throw_handler(proc);
        if (reset_check(proc))
            return;
    }
}

void pointer_proc(lv_indev_t *i, lv_indev_data_t *data) {
    lv_disp_t *disp = i->driver->disp;
    auto &p = i->proc.types.pointer;
    // last_raw_point keeps the panel coordinate before rotation.
    p.last_raw_point = data->point;

    // Raw points are in panel pixels; turn them into the logical (rotated) frame.
    if (disp->driver->rotated == LV_DISP_ROT_180 || disp->driver->rotated == LV_DISP_ROT_270) {
        // Example with hor_res 320 and ver_res 240: at ROT_90, raw (10,20) becomes (219,10). At
        // ROT_270, it is first flipped to (309,219) and then swapped to (20,309).
        data->point.x = (lv_coord_t)(disp->driver->hor_res - data->point.x - 1);
        data->point.y = (lv_coord_t)(disp->driver->ver_res - data->point.y - 1);
    }
    if (disp->driver->rotated == LV_DISP_ROT_90 || disp->driver->rotated == LV_DISP_ROT_270) {
        lv_coord_t tmp = data->point.y;
        data->point.y = data->point.x;
        data->point.x = (lv_coord_t)(disp->driver->ver_res - tmp - 1);
    }

    p.act_point = data->point;
    if (i->proc.state == LV_INDEV_STATE_PRESSED)
        proc_press(&i->proc);
    else
        proc_release(&i->proc);
    // Stored after processing, so the next sample's vector is measured from this point.
    p.last_point = p.act_point;
}

}  // namespace

extern "C" {

// Handles one device. The loop keeps reading while the driver sets continue_reading, so buffered
// samples are all handled in one tick.
void lv_indev_read_timer_cb(lv_timer_t *timer) {
    lv_indev_t *indev = (lv_indev_t *)timer->user_data;
    indev_act = indev;
    lv_disp_t *disp = indev->driver->disp;
    // Input is ignored while unassigned, disabled, or while a screen load animates.
    if (disp == nullptr || indev->proc.disabled || disp->prev_scr != nullptr) {
        indev_act = nullptr;
        return;
    }
    // A reset queued between ticks is applied before the read, again right after it, and again
    // after each sample is processed.
    reset_query_handler(indev);

    lv_indev_data_t data;
    bool continue_reading;
    do {
        _lv_indev_read(indev, &data);
        continue_reading = data.continue_reading;
        reset_query_handler(indev);
        // Cleared per sample so a stale object from the previous sample is never reported.
        indev_obj_act = nullptr;
        indev->proc.state = data.state;
        if (indev->proc.state == LV_INDEV_STATE_PRESSED)
            disp->last_activity_time = lv_tick_get();
        if (indev->driver->type == LV_INDEV_TYPE_POINTER)
            pointer_proc(indev, &data);
        reset_query_handler(indev);
    } while (continue_reading);

    indev_act = nullptr;
    indev_obj_act = nullptr;
}

void lv_indev_enable(lv_indev_t *indev, bool en) {
    // A null device enables or disables every registered device.
    for (lv_indev_t *i = lv_indev_get_next(nullptr); i; i = lv_indev_get_next(i))
        if (indev == nullptr || i == indev)
            i->proc.disabled = en ? 0 : 1;
}

lv_indev_t *lv_indev_get_act(void) {
    return indev_act;
}

lv_indev_type_t lv_indev_get_type(const lv_indev_t *indev) {
    return indev ? indev->driver->type : LV_INDEV_TYPE_NONE;
}

// With an object, only references equal to it are dropped; with null, all of them are. reset_query
// makes an ongoing proc_press or proc_release stop at its next reset_check, and
// reset_query_handler then wipes the rest of the state.
void lv_indev_reset(lv_indev_t *indev, lv_obj_t *obj) {
    auto reset_one = [obj](lv_indev_t *i) {
        i->proc.reset_query = 1;
        auto &p = i->proc.types.pointer;
        if (obj == nullptr || p.last_pressed == obj)
            p.last_pressed = nullptr;
        if (obj == nullptr || p.act_obj == obj)
            p.act_obj = nullptr;
        if (obj == nullptr || p.last_obj == obj)
            p.last_obj = nullptr;
    };
    if (indev) {
        reset_one(indev);
        if (indev_act == indev)
            indev_obj_act = nullptr;
    } else {
        for (lv_indev_t *i = lv_indev_get_next(nullptr); i; i = lv_indev_get_next(i))
            reset_one(i);
        indev_obj_act = nullptr;
    }
}

// Restarts long-press timing, so LONG_PRESSED can fire again after another long_press_time.
void lv_indev_reset_long_press(lv_indev_t *indev) {
    indev->proc.long_pr_sent = 0;
    indev->proc.longpr_rep_timestamp = lv_tick_get();
    indev->proc.pr_timestamp = lv_tick_get();
}

void lv_indev_get_point(const lv_indev_t *indev, lv_point_t *point) {
    if (indev == nullptr) {
        // A null device yields (-1,-1). Otherwise the pointer's last logical point is returned
        // without a type check.
        point->x = -1;
        point->y = -1;
        return;
    }
    *point = indev->proc.types.pointer.act_point;
}

// The direction stays set after LV_EVENT_GESTURE until proc_press resets it to LV_DIR_NONE on a
// new press target.
lv_dir_t lv_indev_get_gesture_dir(const lv_indev_t *indev) {
    return indev->proc.types.pointer.gesture_dir;
}

uint32_t lv_indev_get_key(const lv_indev_t *indev) {
    // Returns 0 for a null device or a device that is not a keypad.
    return indev && indev->driver->type == LV_INDEV_TYPE_KEYPAD ? indev->proc.types.keypad.last_key
                                                                : 0;
}

lv_dir_t lv_indev_get_scroll_dir(const lv_indev_t *indev) {
    if (indev == nullptr || indev->driver->type != LV_INDEV_TYPE_POINTER)
        return LV_DIR_NONE;
    return indev->proc.types.pointer.scroll_dir;
}

lv_obj_t *lv_indev_get_scroll_obj(const lv_indev_t *indev) {
    if (indev == nullptr || indev->driver->type != LV_INDEV_TYPE_POINTER)
        return nullptr;
    return indev->proc.types.pointer.scroll_obj;
}

void lv_indev_get_vect(const lv_indev_t *indev, lv_point_t *point) {
    point->x = 0;
    point->y = 0;
    if (indev && indev->driver->type == LV_INDEV_TYPE_POINTER)
        *point = indev->proc.types.pointer.vect;
}

void lv_indev_wait_release(lv_indev_t *indev) {
    if (indev == nullptr)
        return;
    // proc_press then ignores samples, and proc_release turns the eventual release into
    // PRESS_LOST.
    indev->proc.wait_until_release = 1;
}

lv_obj_t *lv_indev_get_obj_act(void) {
    return indev_obj_act;
}

lv_timer_t *lv_indev_get_read_timer(lv_disp_t *indev) {
    auto *i = (lv_indev_t *)(void *)indev;
    return i ? i->driver->read_timer : nullptr;
}

// The top-most clickable object under `point`; non-clickable objects let presses through.
lv_obj_t *lv_indev_search_obj(lv_obj_t *obj, lv_point_t *point) {
    // A hidden object hides its whole subtree from presses.
    if (lv_obj_has_flag(obj, LV_OBJ_FLAG_HIDDEN))
        return nullptr;
    bool hit_test_ok = lv_obj_hit_test(obj, point);
    // Children are searched only if the point is inside the object or the object has
    // OVERFLOW_VISIBLE, because children may lie outside it. They are searched from last to first,
    // since later children are on top. The object itself is returned only when no child is hit.
    if (_lv_area_is_point_on(&obj->coords, point, 0) ||
        lv_obj_has_flag(obj, LV_OBJ_FLAG_OVERFLOW_VISIBLE)) {
        for (int32_t i = (int32_t)obj->child_cnt - 1; i >= 0; i--) {
            lv_obj_t *found = lv_indev_search_obj(obj->children[i], point);
            if (found)
                return found;
        }
    }
    return hit_test_ok ? obj : nullptr;
}

}  // extern "C"
