// Animations: values stepped along a path by one timer every refresh period.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "priv/obj.h"

namespace {

// Never destroyed: the UI thread may still run while the process exits.
std::vector<lv_anim_t *> &anims = *new std::vector<lv_anim_t *>;  // In start order
// Created paused at init. It is resumed when the first animation is added and paused again by the
// timer once the list is empty.
lv_timer_t *anim_timer = nullptr;
// Tick of the last timer run. Every animation in a run is advanced by the time elapsed since this
// tick.
uint32_t last_timer_run = 0;
// Flips on every timer run. Each animation records the round it last stepped in, so restarting the
// walk after a list change never steps an animation twice in one run.
bool anim_run_round = false;
// Set by every insertion or removal so that the timer walk can notice when a callback has reshaped
// the list.
bool anim_list_changed = false;

// Only unlinks the animation. Freeing it is left to the caller.
void remove_anim(lv_anim_t *a) {
    for (size_t i = 0; i < anims.size(); i++) {
        if (anims[i] == a) {
            anims.erase(anims.begin() + (long)i);
            anim_list_changed = true;
            return;
        }
    }
}

// Runs when act_time reaches time. The repeat count drops only at the end of a forward leg, and
// the animation finishes once the count is zero and there is no playback leg still to play.
void ready_handler(lv_anim_t *a) {
    if (a->playback_now == 0 && a->repeat_cnt > 0 && a->repeat_cnt != LV_ANIM_REPEAT_INFINITE)
        a->repeat_cnt--;

    if (a->repeat_cnt == 0 && (a->playback_time == 0 || a->playback_now == 1)) {
        // The callbacks see a copy: the animation itself is already gone from the list.
        lv_anim_t tmp = *a;
        remove_anim(a);
        std::free(a);
        // Because a is already freed and unlinked, a ready or deleted callback that calls
        // lv_anim_start or lv_anim_del for the same variable finds no entry for this animation.
        if (tmp.ready_cb)
            tmp.ready_cb(&tmp);
        if (tmp.deleted_cb)
            tmp.deleted_cb(&tmp);
        return;
    }
    // A negative act_time is a wait, because values are applied only from 0 onwards. For example,
    // repeat_delay 200 gives -200, so the next leg starts 200 ms later.
    a->act_time = -(int32_t)a->repeat_delay;
    if (a->playback_time != 0) {
        if (a->playback_now == 0)
            a->act_time = -(int32_t)a->playback_delay;
        a->playback_now = a->playback_now == 0 ? 1 : 0;
        // Swapping both ends and both durations lets the same forward stepping play the return leg
        // for playback_time ms. The next swap restores the forward leg.
        int32_t tmp = a->start_value;
        a->start_value = a->end_value;
        a->end_value = tmp;
        int32_t t = a->time;
        a->time = (int32_t)a->playback_time;
        a->playback_time = (uint32_t)t;
    }
}

void anim_timer_cb(lv_timer_t *) {
    // One elapsed value is measured per run and shared by every animation stepped in it.
    uint32_t elaps = lv_tick_elaps(last_timer_run);
    anim_run_round = !anim_run_round;

    size_t i = 0;
    while (i < anims.size()) {
        lv_anim_t *a = anims[i];
        // Reset for each animation, so a change seen below comes from this animation's own
        // callbacks.
        anim_list_changed = false;
        if (a->run_round != anim_run_round) {
            a->run_round = anim_run_round;
            // First step after the delay: the start callback runs before any value is applied.
            if (!a->start_cb_called && a->act_time <= 0 && a->act_time + (int32_t)elaps >= 0) {
                if (!a->early_apply && a->get_value_cb) {
                    // Without early_apply, the start is taken from the live value now. Both ends
                    // move by the same shift, so start 0 and end 100 with a current value of 40
                    // become 40 and 140.
                    int32_t shift = a->get_value_cb(a) - a->start_value;
                    a->start_value += shift;
                    a->end_value += shift;
                }
                a->start_cb_called = 1;
                if (a->start_cb)
                    a->start_cb(a);
            }
            // If start_cb changed the list, this animation's time is not advanced in this run.
            if (!anim_list_changed) {
                a->act_time += (int32_t)elaps;
                if (a->act_time >= 0) {
                    // The clamp makes the last step land exactly on the path's end value.
                    if (a->act_time > a->time)
                        a->act_time = a->time;
                    int32_t v = a->path_cb(a);
                    if (v != a->current_value) {
                        a->current_value = v;
                        if (a->exec_cb)
                            a->exec_cb(a->var, v);
                    }
                    // If exec_cb changed the list, a may already be freed, so it is not touched. A
                    // run still sees act_time >= time and finishes it.
                    if (!anim_list_changed && a->act_time >= a->time)
                        ready_handler(a);
                }
            }
        }
        // Restarting from 0 is safe because animations that already stepped carry the current
        // run_round and are skipped.
        if (anim_list_changed)
            i = 0;  // The list was changed by a callback: walk again, skipping anims of this round
        else
            i++;
    }
    // Taken after all callbacks have run, so time spent inside them is not counted in the next
    // step.
    last_timer_run = lv_tick_get();
    if (anims.empty())
        lv_timer_pause(anim_timer);
}

}  // namespace

// Frees the animations without calling their ready or deleted callbacks.
void lv_anim_deinit(void) {
    for (lv_anim_t *a : anims)
        std::free(a);
    anims.clear();
    anims.shrink_to_fit();
    anim_timer = nullptr;  // Freed with the other timers
}

extern "C" {

void _lv_anim_core_init(void) {
    anim_timer = lv_timer_create(anim_timer_cb, LV_DISP_DEF_REFR_PERIOD, nullptr);
    last_timer_run = lv_tick_get();
    lv_timer_pause(anim_timer);
}

// Defaults: a single linear play from 0 to 100 over 500 ms, with the start value applied when
// started.
void lv_anim_init(lv_anim_t *a) {
    std::memset(a, 0, sizeof(*a));
    a->time = 500;
    a->start_value = 0;
    a->end_value = 100;
    a->repeat_cnt = 1;
    a->path_cb = lv_anim_path_linear;
    a->early_apply = 1;
}

lv_anim_t *lv_anim_start(const lv_anim_t *a) {
    // An animation without exec_cb never replaces another one. The replaced animation's deleted_cb
    // runs before the new one is added.
    if (a->exec_cb != nullptr)
        lv_anim_del(a->var, a->exec_cb);  // One animation per variable and callback

    // Resetting the tick keeps the idle time before the first animation out of its first step.
    if (anims.empty() && anim_timer) {
        last_timer_run = lv_tick_get();
        lv_timer_resume(anim_timer);
    }
    // A heap copy is stored, so the caller's struct can be a temporary. The returned pointer is
    // the live entry.
    auto *n = (lv_anim_t *)std::malloc(sizeof(lv_anim_t));
    *n = *a;
    // A variable that pointed at the caller's struct is pointed at the copy instead.
    if (a->var == a)
        n->var = n;
    // Marked with the current round, so an animation started from a callback during a timer run
    // waits for the next run.
    n->run_round = anim_run_round;
    n->start_cb_called = 0;
    // The start value is applied immediately, before any delay has passed.
    if (n->early_apply) {
        if (n->get_value_cb) {
            int32_t shift = n->get_value_cb(n) - n->start_value;
            n->start_value += shift;
            n->end_value += shift;
        }
        if (n->exec_cb)
            n->exec_cb(n->var, n->start_value);
    }
    anims.push_back(n);
    anim_list_changed = true;
    return n;
}

uint32_t lv_anim_get_playtime(lv_anim_t *a) {
    if (a->repeat_cnt == LV_ANIM_REPEAT_INFINITE)
        return LV_ANIM_PLAYTIME_INFINITE;
    // One cycle is the forward leg, the playback delay, the return leg and the repeat delay. For
    // example, 500 + 0 + 300 + 100 = 900 ms, which with repeat_cnt 3 gives 2700 ms.
    uint32_t one = (uint32_t)a->time + a->playback_delay + a->playback_time + a->repeat_delay;
    return one * a->repeat_cnt;
}

bool lv_anim_del(void *var, lv_anim_exec_xcb_t exec_cb) {
    bool del = false;
    for (size_t i = 0; i < anims.size();) {
        lv_anim_t *a = anims[i];
        // A null var or a null exec_cb matches anything, so passing both as null removes every
        // animation.
        if ((a->var == var || var == nullptr) && (a->exec_cb == exec_cb || exec_cb == nullptr)) {
            anims.erase(anims.begin() + (long)i);
            anim_list_changed = true;
            // Unlike the copy used on finishing, deleted_cb here sees the live entry before it is
            // freed.
            if (a->deleted_cb)
                a->deleted_cb(a);
            std::free(a);
            del = true;
        } else {
            i++;
        }
    }
    return del;
}

void lv_anim_del_all(void) {
    lv_anim_del(nullptr, nullptr);
}

// var must match exactly and is not a wildcard, while a null exec_cb matches any callback. The
// first match in start order is returned.
lv_anim_t *lv_anim_get(void *var, lv_anim_exec_xcb_t exec_cb) {
    for (lv_anim_t *a : anims)
        if (a->var == var && (a->exec_cb == exec_cb || exec_cb == nullptr))
            return a;
    return nullptr;
}

struct _lv_timer_t *lv_anim_get_timer(void) {
    return anim_timer;
}
uint16_t lv_anim_count_running(void) {
    return (uint16_t)anims.size();
}

uint32_t lv_anim_speed_to_time(uint32_t speed, int32_t start, int32_t end) {
    uint32_t d = (uint32_t)LV_ABS(start - end);
    // Speed is in units per second. For example, a distance of 200 at speed 100 gives 2000 ms. A
    // speed of 0 counts as 1, and the result is never less than 1 ms.
    uint32_t time = (d * 1000) / (speed ? speed : 1);
    return time == 0 ? 1 : time;
}

void lv_anim_refr_now(void) {
    // Steps every animation now by the time elapsed since the last run.
    anim_timer_cb(nullptr);
}

int32_t lv_anim_path_linear(const lv_anim_t *a) {
    // lv_map clamps act_time into 0..time, so the value stays between start_value and end_value.
    // For example, act_time 250 of a time of 500 gives half of LV_ANIM_RESOLUTION.
    int32_t step = lv_map(a->act_time, 0, a->time, 0, LV_ANIM_RESOLUTION);
    int32_t v = step * (a->end_value - a->start_value);
    v = v >> LV_ANIM_RES_SHIFT;
    return v + a->start_value;
}

// Cubic Bezier with the given control points, x = time, y = progress (0..1024).
static int32_t bezier3(int32_t t, int32_t u0, int32_t u1, int32_t u2, int32_t u3) {
    // All terms are in 1/1024 units and weight the four control values by the Bernstein
    // polynomials. For example, t 512 with control values 0, 100, 900 and 1024 gives 0 + 37 + 337
    // + 128 = 502.
    int32_t t_rem = 1024 - t;
    int32_t t_rem2 = (t_rem * t_rem) >> 10;
    int32_t t_rem3 = (t_rem2 * t_rem) >> 10;
    int32_t t2 = (t * t) >> 10;
    int32_t t3 = (t2 * t) >> 10;
    int32_t v1 = (t_rem3 * u0) >> 10;
    int32_t v2 = (3 * t_rem2 * t >> 10) * u1 >> 10;
    int32_t v3 = (3 * t_rem * t2 >> 10) * u2 >> 10;
    int32_t v4 = (t3 * u3) >> 10;
    return v1 + v2 + v3 + v4;
}

static int32_t path_bezier(const lv_anim_t *a, int32_t u1, int32_t u2) {
    // Only the two inner y values are free. Time feeds the curve parameter directly and is not
    // solved for as an x coordinate.
    uint32_t t = (uint32_t)lv_map(a->act_time, 0, a->time, 0, 1024);
    int32_t step = bezier3((int32_t)t, 0, u1, u2, 1024);
    int32_t v = step * (a->end_value - a->start_value);
    v = v >> 10;
    return v + a->start_value;
}

int32_t lv_anim_path_ease_in(const lv_anim_t *a) {
    return path_bezier(a, 50, 100);
}
int32_t lv_anim_path_ease_out(const lv_anim_t *a) {
    return path_bezier(a, 900, 950);
}
int32_t lv_anim_path_ease_in_out(const lv_anim_t *a) {
    return path_bezier(a, 100, 900);
}
// An inner value above 1024 carries the curve past the end: at t 768 it reaches 1120, so the value
// briefly exceeds end_value.
int32_t lv_anim_path_overshoot(const lv_anim_t *a) {
    return path_bezier(a, 1000, 1300);
}
int32_t lv_anim_path_bounce(const lv_anim_t *a) {
    return path_bezier(a, 900, 1100);
}
int32_t lv_anim_path_step(const lv_anim_t *a) {
    // The value holds start_value until the last step and then jumps to end_value.
    return a->act_time >= a->time ? a->end_value : a->start_value;
}

}  // extern "C"
