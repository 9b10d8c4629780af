// Timers run by lv_timer_handler, newest first, and the application's tick.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "priv/obj.h"

namespace {

// Never destroyed: the UI thread may still run while the process exits.
std::vector<lv_timer_t *> &timers = *new std::vector<lv_timer_t *>;  // Index 0 is the newest
// Set by lv_timer_create and lv_timer_del; lv_timer_handler clears both before each walk and
// checks them after each timer to notice that the list changed under it.
bool timer_created = false;
bool timer_deleted = false;
bool timers_enabled = true;

// Milliseconds until `t` is due, 0 once at least a full period has passed since its last run.
// Example: period 100 with 30 elapsed gives 70; with 150 elapsed it gives 0.
uint32_t time_remaining(lv_timer_t *t) {
    uint32_t elp = lv_tick_elaps(t->last_run);
    return elp >= t->period ? 0 : t->period - elp;
}

// Runs `t` if it is due; deletes it when its repeat count is used up.
bool exec(lv_timer_t *t) {
    if (t->paused)
        return false;
    bool ran = false;
    if (time_remaining(t) == 0) {
        // Kept so that the callback is skipped when the count was already 0, while a positive
        // count drops by one per run; the -1 set by lv_timer_create never reaches 0, so such a
        // timer repeats forever.
        int32_t original_repeat_count = t->repeat_count;
        if (t->repeat_count > 0)
            t->repeat_count--;
        t->last_run = lv_tick_get();
        if (t->timer_cb && original_repeat_count != 0)
            t->timer_cb(t);
        ran = true;
    }
    // Deletes here only when no timer was deleted in this pass; otherwise the count-0 timer stays
    // in the list until exec sees it on a later walk.
    if (!timer_deleted && t->repeat_count == 0)
        lv_timer_del(t);
    return ran;
}

}  // namespace

// Frees every timer still registered and gives back the vector's storage, so any timer handle
// obtained earlier no longer points to a live timer.
void lv_timer_deinit(void) {
    for (lv_timer_t *t : timers)
        std::free(t);
    timers.clear();
    timers.shrink_to_fit();
    timers_enabled = true;
}

extern "C" {

uint32_t lv_tick_get(void) {
    return custom_tick_get();
}

uint32_t lv_tick_elaps(uint32_t prev_tick) {
    // Unsigned subtraction keeps the result right when the tick counter wraps: prev 0xFFFFFFF0 and
    // now 0x10 give 0x20.
    return lv_tick_get() - prev_tick;
}

void _lv_timer_core_init(void) {
    timers_enabled = true;
}

uint32_t lv_timer_handler(void) {
    // Guards against a callback calling lv_timer_handler again; that nested call, and any call
    // while timers are disabled, return 1 at once.
    static bool already_running = false;
    if (already_running || !timers_enabled)
        return 1;
    already_running = true;

    // Creating or deleting a timer inside a callback restarts the walk from the newest.
    bool restart;
    // Each walk starts at index 0, the newest timer. A create or delete seen after any timer
    // starts the walk over, so indices shifted by insert or erase are not used. Timers that
    // already ran have a fresh last_run and are normally not due again.
    do {
        restart = false;
        timer_created = false;
        timer_deleted = false;
        for (size_t i = 0; i < timers.size(); i++) {
            if (exec(timers[i]) && (timer_created || timer_deleted)) {
                restart = true;
                break;
            }
            if (timer_deleted || timer_created) {
                restart = true;
                break;
            }
        }
    } while (restart);

    // The smallest remaining time over the unpaused timers, or LV_NO_TIMER_READY when there are
    // none.
    uint32_t time_till_next = LV_NO_TIMER_READY;
    for (lv_timer_t *t : timers) {
        if (t->paused)
            continue;
        uint32_t d = time_remaining(t);
        if (d < time_till_next)
            time_till_next = d;
    }
    already_running = false;
    return time_till_next;
}

lv_timer_t *lv_timer_create_basic(void) {
    // A 500 ms timer with no callback and no user data; the caller sets them later.
    return lv_timer_create(nullptr, 500, nullptr);
}

lv_timer_t *lv_timer_create(lv_timer_cb_t timer_xcb, uint32_t period, void *user_data) {
    // Zero-filled, so paused starts at 0 and every field not set below is 0.
    auto *t = (lv_timer_t *)std::calloc(1, sizeof(lv_timer_t));
    t->period = period;
    t->timer_cb = timer_xcb;
    t->repeat_count = -1;
    // The first run falls one full period after creation.
    t->last_run = lv_tick_get();
    t->user_data = user_data;
    // Inserted at the front, so the next handler walk reaches it before the older timers.
    timers.insert(timers.begin(), t);
    timer_created = true;
    return t;
}

// A timer that is not in the list is left alone and nothing is freed.
void lv_timer_del(lv_timer_t *timer) {
    for (size_t i = 0; i < timers.size(); i++) {
        if (timers[i] == timer) {
            timers.erase(timers.begin() + (long)i);
            std::free(timer);
            timer_deleted = true;
            return;
        }
    }
}

void lv_timer_pause(lv_timer_t *timer) {
    timer->paused = 1;
}
void lv_timer_resume(lv_timer_t *timer) {
    timer->paused = 0;
}
void lv_timer_set_cb(lv_timer_t *timer, lv_timer_cb_t timer_cb) {
    timer->timer_cb = timer_cb;
}
void lv_timer_set_period(lv_timer_t *timer, uint32_t period) {
    timer->period = period;
}
void lv_timer_ready(lv_timer_t *timer) {
    // Moves last_run more than one period back so that time_remaining returns 0 and the next
    // handler call runs it. Example: tick 1000 and period 100 give last_run 899, an elapsed time
    // of 101.
    timer->last_run = lv_tick_get() - timer->period - 1;
}
void lv_timer_set_repeat_count(lv_timer_t *timer, int32_t repeat_count) {
    timer->repeat_count = repeat_count;
}
void lv_timer_reset(lv_timer_t *timer) {
    timer->last_run = lv_tick_get();
}
void lv_timer_enable(bool en) {
    timers_enabled = en;
}
// Always reports 0.
uint8_t lv_timer_get_idle(void) {
    return 0;
}

// With nullptr it returns the newest timer; otherwise the one after `timer` in newest-to-oldest
// order, or nullptr for the last timer or one not in the list.
lv_timer_t *lv_timer_get_next(lv_timer_t *timer) {
    if (timer == nullptr)
        return timers.empty() ? nullptr : timers[0];
    for (size_t i = 0; i + 1 < timers.size(); i++)
        if (timers[i] == timer)
            return timers[i + 1];
    return nullptr;
}

}  // extern "C"
