/* Periodic timers driven by lv_timer_handler, and the millisecond tick. */
#ifndef LV_TIMER_H
#define LV_TIMER_H

#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0xFFFFFFFF is the largest uint32_t value. */
#define LV_NO_TIMER_READY 0xFFFFFFFF

/* The tick comes from the application (LV_TICK_CUSTOM). */
uint32_t custom_tick_get(void);
uint32_t lv_tick_get(void);
uint32_t lv_tick_elaps(uint32_t prev_tick);

struct _lv_timer_t;
typedef void (*lv_timer_cb_t)(struct _lv_timer_t *);

/* repeat_count is signed, so it can hold negative values; paused is a one-bit field. */
typedef struct _lv_timer_t {
    uint32_t period;
    uint32_t last_run;
    lv_timer_cb_t timer_cb;
    void *user_data;
    int32_t repeat_count;
    uint32_t paused : 1;
} lv_timer_t;

void _lv_timer_core_init(void);
uint32_t lv_timer_handler(void);
/* The static local lives in a static inline function, so each file that calls it keeps its own
   last_tick. Unsigned subtraction keeps working across tick wrap: a last tick of 0xFFFFFFF0 and a
   current tick of 0x10 give 32. It returns 1 without calling lv_timer_handler while the period has
   not yet passed. */
static inline uint32_t lv_timer_handler_run_in_period(uint32_t ms) {
    static uint32_t last_tick = 0;
    uint32_t curr_tick = lv_tick_get();
    if ((curr_tick - last_tick) >= (ms)) {
        last_tick = curr_tick;
        return lv_timer_handler();
    }
    return 1;
}
lv_timer_t *lv_timer_create_basic(void);
lv_timer_t *lv_timer_create(lv_timer_cb_t timer_xcb, uint32_t period, void *user_data);
void lv_timer_del(lv_timer_t *timer);
void lv_timer_pause(lv_timer_t *timer);
void lv_timer_resume(lv_timer_t *timer);
void lv_timer_set_cb(lv_timer_t *timer, lv_timer_cb_t timer_cb);
void lv_timer_set_period(lv_timer_t *timer, uint32_t period);
void lv_timer_ready(lv_timer_t *timer);
void lv_timer_set_repeat_count(lv_timer_t *timer, int32_t repeat_count);
void lv_timer_reset(lv_timer_t *timer);
void lv_timer_enable(bool en);
uint8_t lv_timer_get_idle(void);
lv_timer_t *lv_timer_get_next(lv_timer_t *timer);

#ifdef __cplusplus
}
#endif

#endif /* LV_TIMER_H */
