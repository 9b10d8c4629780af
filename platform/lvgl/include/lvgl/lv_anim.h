/* Value animations, stepped by a timer every display refresh period. */
#ifndef LV_ANIM_H
#define LV_ANIM_H

#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0xFFFF is the largest value repeat_cnt, a uint16_t, can hold, so that value is reserved as the
   endless-repeat marker. */
#define LV_ANIM_REPEAT_INFINITE 0xFFFF
/* The largest uint32_t, matching the return type of lv_anim_get_playtime. */
#define LV_ANIM_PLAYTIME_INFINITE 0xFFFFFFFF
/* 1024 is 1 << LV_ANIM_RES_SHIFT, so the two must be changed together. */
#define LV_ANIM_RESOLUTION 1024
#define LV_ANIM_RES_SHIFT 10

struct _lv_anim_t;
typedef int32_t (*lv_anim_path_cb_t)(const struct _lv_anim_t *);
/* The plain executor gets the animated variable and the new value; the custom form below gets the
   animation itself instead. */
typedef void (*lv_anim_exec_xcb_t)(void *, int32_t);
typedef void (*lv_anim_custom_exec_cb_t)(struct _lv_anim_t *, int32_t);
typedef void (*lv_anim_ready_cb_t)(struct _lv_anim_t *);
typedef void (*lv_anim_start_cb_t)(struct _lv_anim_t *);
typedef int32_t (*lv_anim_get_value_cb_t)(struct _lv_anim_t *);
typedef void (*lv_anim_deleted_cb_t)(struct _lv_anim_t *);

typedef struct _lv_anim_t {
    void *var;
    lv_anim_exec_xcb_t exec_cb;
    lv_anim_start_cb_t start_cb;
    lv_anim_ready_cb_t ready_cb;
    lv_anim_deleted_cb_t deleted_cb;
    lv_anim_get_value_cb_t get_value_cb;
    void *user_data;
    lv_anim_path_cb_t path_cb;
    int32_t start_value;
    int32_t current_value;
    int32_t end_value;
    int32_t time;
    /* Holds the start delay as a negative number until the animation runs (see lv_anim_set_delay). */
    int32_t act_time;
    uint32_t playback_delay;
    uint32_t playback_time;
    uint32_t repeat_delay;
    /* LV_ANIM_REPEAT_INFINITE (0xFFFF) marks endless repetition. */
    uint16_t repeat_cnt;
    uint8_t early_apply : 1;
    uint8_t playback_now : 1;
    uint8_t run_round : 1;
    uint8_t start_cb_called : 1;
} lv_anim_t;

void _lv_anim_core_init(void);
void lv_anim_init(lv_anim_t *a);
static inline void lv_anim_set_var(lv_anim_t *a, void *var) {
    a->var = var;
}
static inline void lv_anim_set_exec_cb(lv_anim_t *a, lv_anim_exec_xcb_t exec_cb) {
    a->exec_cb = exec_cb;
}
static inline void lv_anim_set_time(lv_anim_t *a, uint32_t duration) {
    /* Durations above INT32_MAX do not fit the signed field. */
    a->time = (int32_t)duration;
}
static inline void lv_anim_set_delay(lv_anim_t *a, uint32_t delay) {
    /* The delay is kept as a negative act_time, and lv_anim_get_delay negates it back: a delay of
       300 stores -300 and reads back 300. */
    a->act_time = -(int32_t)(delay);
}
static inline void lv_anim_set_values(lv_anim_t *a, int32_t start, int32_t end) {
    a->start_value = start;
    /* current_value starts at start_value, so a freshly set animation already reports its first
       value. */
    a->current_value = start;
    a->end_value = end;
}
static inline void lv_anim_set_custom_exec_cb(lv_anim_t *a, lv_anim_custom_exec_cb_t exec_cb) {
    /* var points at the lv_anim_t itself, so the executor's void * argument is the animation. Call
       this after lv_anim_set_var, which would otherwise overwrite var. */
    a->var = a;
    /* The cast through void * lets the custom callback be stored in the plain executor field. */
    a->exec_cb = (lv_anim_exec_xcb_t)(void *)exec_cb;
}
static inline void lv_anim_set_path_cb(lv_anim_t *a, lv_anim_path_cb_t path_cb) {
    a->path_cb = path_cb;
}
static inline void lv_anim_set_start_cb(lv_anim_t *a, lv_anim_start_cb_t start_cb) {
    a->start_cb = start_cb;
}
static inline void lv_anim_set_get_value_cb(lv_anim_t *a, lv_anim_get_value_cb_t get_value_cb) {
    a->get_value_cb = get_value_cb;
}
static inline void lv_anim_set_ready_cb(lv_anim_t *a, lv_anim_ready_cb_t ready_cb) {
    a->ready_cb = ready_cb;
}
static inline void lv_anim_set_deleted_cb(lv_anim_t *a, lv_anim_deleted_cb_t deleted_cb) {
    a->deleted_cb = deleted_cb;
}
static inline void lv_anim_set_playback_time(lv_anim_t *a, uint32_t time) {
    a->playback_time = time;
}
static inline void lv_anim_set_playback_delay(lv_anim_t *a, uint32_t delay) {
    a->playback_delay = delay;
}
static inline void lv_anim_set_repeat_count(lv_anim_t *a, uint16_t cnt) {
    a->repeat_cnt = cnt;
}
static inline void lv_anim_set_repeat_delay(lv_anim_t *a, uint32_t delay) {
    a->repeat_delay = delay;
}
static inline void lv_anim_set_early_apply(lv_anim_t *a, bool en) {
    a->early_apply = en;
}
static inline void lv_anim_set_user_data(lv_anim_t *a, void *user_data) {
    a->user_data = user_data;
}
static inline void *lv_anim_get_user_data(lv_anim_t *a) {
    return a->user_data;
}
static inline uint32_t lv_anim_get_delay(lv_anim_t *a) {
    return (uint32_t)(-a->act_time);
}
lv_anim_t *lv_anim_start(const lv_anim_t *a);
uint32_t lv_anim_get_playtime(lv_anim_t *a);
bool lv_anim_del(void *var, lv_anim_exec_xcb_t exec_cb);
void lv_anim_del_all(void);
lv_anim_t *lv_anim_get(void *var, lv_anim_exec_xcb_t exec_cb);
struct _lv_timer_t *lv_anim_get_timer(void);
uint16_t lv_anim_count_running(void);
uint32_t lv_anim_speed_to_time(uint32_t speed, int32_t start, int32_t end);
void lv_anim_refr_now(void);

/* These match lv_anim_path_cb_t and are meant for lv_anim_set_path_cb. */
int32_t lv_anim_path_linear(const lv_anim_t *a);
int32_t lv_anim_path_ease_in(const lv_anim_t *a);
int32_t lv_anim_path_ease_out(const lv_anim_t *a);
int32_t lv_anim_path_ease_in_out(const lv_anim_t *a);
int32_t lv_anim_path_overshoot(const lv_anim_t *a);
int32_t lv_anim_path_bounce(const lv_anim_t *a);
int32_t lv_anim_path_step(const lv_anim_t *a);

#ifdef __cplusplus
}
#endif

#endif /* LV_ANIM_H */
