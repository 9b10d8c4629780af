// Timers and the tick.
#include <gtest/gtest.h>

#include "lvgl_env.h"

using namespace lvgl_test;

namespace {

// Each test starts from a fresh library with the tick already at 5000, so timer periods in the
// tests count from that value; TearDown undoes lv_init so timers never leak between tests.
class TimerTest : public ::testing::Test {
   protected:
    void SetUp() override {
        set_tick(5000);
        lv_init();
    }
    void TearDown() override { lv_deinit(); }
};

// The timer's user_data must point to an int; every run of the timer adds one to it.
void count_cb(lv_timer_t *t) {
    ++*static_cast<int *>(t->user_data);
}

// The timer is made at tick 5000 with a 100 ms period. At 5030 it is not due, and the handler
// returns the 70 ms left. At 5100 it runs, the next run is due at 5200, and 100 is returned. At
// 5150 the 50 ms left come back without another run.
TEST_F(TimerTest, HandlerRunsDueTimersAndTellsWhenTheNextIsDue) {
    int runs = 0;
    lv_timer_create(count_cb, 100, &runs);
    set_tick(5030);
    EXPECT_EQ(lv_timer_handler(), 70u);
    EXPECT_EQ(runs, 0);
    set_tick(5100);
    EXPECT_EQ(lv_timer_handler(), 100u);
    EXPECT_EQ(runs, 1);
    set_tick(5150);
    EXPECT_EQ(lv_timer_handler(), 50u);
    EXPECT_EQ(runs, 1);
}

// Ten 10 ms steps would give ten runs, but a repeat count of 2 stops it after two. After that no
// timer is left, so the handler reports LV_NO_TIMER_READY.
TEST_F(TimerTest, RepeatCountEndsTheTimer) {
    int runs = 0;
    lv_timer_t *t = lv_timer_create(count_cb, 10, &runs);
    lv_timer_set_repeat_count(t, 2);
    for (int i = 0; i < 10; i++) {
        set_tick(tick() + 10);
        lv_timer_handler();
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(lv_timer_handler(), LV_NO_TIMER_READY);
}

// Made at 5000 with a 10 ms period, the timer is long overdue at 5100. Once resumed, it runs on
// the very next handler call without the tick moving.
TEST_F(TimerTest, PausedTimersDoNotRun) {
    int runs = 0;
    lv_timer_t *t = lv_timer_create(count_cb, 10, &runs);
    lv_timer_pause(t);
    set_tick(5100);
    lv_timer_handler();
    EXPECT_EQ(runs, 0);
    lv_timer_resume(t);
    lv_timer_handler();
    EXPECT_EQ(runs, 1);
}

TEST_F(TimerTest, TimersMayDeleteThemselves) {
    int runs = 0;
    // A lambda without captures converts to the plain C callback pointer. This one deletes its own
    // timer while the handler is still walking the list.
    lv_timer_create(
        [](lv_timer_t *t) {
            ++*static_cast<int *>(t->user_data);
            lv_timer_del(t);
        },
        10, &runs);
    // The second timer must still run in the same handler pass after the first one deleted itself,
    // which makes the total 2.
    lv_timer_create(count_cb, 10, &runs);
    set_tick(5010);
    lv_timer_handler();
    EXPECT_EQ(runs, 2);
}

// The library reads the tick the test sets. lv_tick_elaps subtracts in unsigned 32-bit arithmetic:
// 0x10 - 0xFFFFFFF0 wraps to 0x20.
TEST_F(TimerTest, TickIsTheApplicationsAndElapsedTimeWraps) {
    set_tick(1234);
    EXPECT_EQ(lv_tick_get(), 1234u);
    set_tick(0x10);
    EXPECT_EQ(lv_tick_elaps(0xFFFFFFF0u), 0x20u);
}

// The value goes from 0 to 100 over 100 ms. The first run_for should land on the linear midpoint,
// 50. The second carries past the end, which sets 100, fires the ready callback and leaves no
// running animation.
TEST_F(TimerTest, AnimationsStepLinearlyAndCallBackWhenReady) {
    struct Seen {
        int32_t value = -1;
        bool ready = false;
    } seen;
    lv_anim_t a;
    lv_anim_init(&a);
    lv_anim_set_var(&a, &seen);
    lv_anim_set_values(&a, 0, 100);
    lv_anim_set_time(&a, 100);
    lv_anim_set_exec_cb(&a, [](void *var, int32_t v) { static_cast<Seen *>(var)->value = v; });
    lv_anim_set_ready_cb(&a, [](lv_anim_t *an) { static_cast<Seen *>(an->var)->ready = true; });
    lv_anim_start(&a);
    EXPECT_EQ(seen.value, 0);  // Applied at once
    run_for(50, 10);
    EXPECT_EQ(seen.value, 50);
    EXPECT_FALSE(seen.ready);
    run_for(60, 10);
    EXPECT_EQ(seen.value, 100);
    EXPECT_TRUE(seen.ready);
    EXPECT_EQ(lv_anim_count_running(), 0);
}

}  // namespace
