// The product's own bring-up, on a host that may have neither a framebuffer
// nor the touch device: start-up goes on and leaves the screens ready.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>

#include "screen.h"
#include "ui.h"

// The wall clock of this process, as NTP or a date set by hand would step
// it: the real time plus the step the test sets.
static std::atomic<int64_t> wall_clock_step_us{0};

extern "C" int gettimeofday(struct timeval *__restrict tv, void *__restrict) noexcept {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    int64_t us = (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000 + wall_clock_step_us;
    tv->tv_sec = (time_t)(us / 1000000);
    tv->tv_usec = (suseconds_t)(us % 1000000);
    return 0;
}

namespace {

TEST(InitLvglTest, LeavesBootScreenActiveAndStartUpTextsOnHome) {
    init_lvgl();
    EXPECT_EQ(lv_disp_get_hor_res(nullptr), 300);
    EXPECT_EQ(lv_disp_get_ver_res(nullptr), 240);
    EXPECT_EQ(lv_scr_act(), ui_Boot_Screen);
    EXPECT_STREQ(lv_label_get_text(ui_Home_Content_Ip), "...");
    EXPECT_STREQ(lv_label_get_text(ui_Home_Header_Cloud_Status_Label), "0 active");
    EXPECT_EQ(ui_get_obj("ui_Home_Content_Ip"), ui_Home_Content_Ip);
    // The UI loop's step, under the lock the control thread shares.
    lvgl_lock();
    lv_timer_handler();
    lvgl_unlock();
    EXPECT_EQ(lv_scr_act(), ui_Boot_Screen);
}

uint64_t monotonic_clock_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000;
}

struct StepCase {
    const char *name;
    int64_t step_us;  // of the wall clock, once the first tick is read
};

void PrintTo(const StepCase &c, std::ostream *os) {
    *os << c.name;
}

class TickTest : public ::testing::TestWithParam<StepCase> {};

// The tick moves with the monotonic clock in milliseconds, whatever the wall
// clock does: its step, read between two clock readings, lies within them.
// Waits only for the tick's next step.
TEST_P(TickTest, CountsMonotonicMilliseconds) {
    const uint64_t before_first = monotonic_clock_ms();
    const uint32_t first = custom_tick_get();
    const uint64_t after_first = monotonic_clock_ms();
    wall_clock_step_us = GetParam().step_us;
    uint32_t later = first;
    uint64_t before = 0, after = 0;
    while (later == first && monotonic_clock_ms() - after_first < 2000) {
        before = monotonic_clock_ms();
        later = custom_tick_get();
        after = monotonic_clock_ms();
    }
    wall_clock_step_us = 0;
    ASSERT_NE(later, first) << "the tick did not move in 2 s";
    EXPECT_GE(later - first, before - after_first);
    EXPECT_LE(later - first, after - before_first);
}

INSTANTIATE_TEST_SUITE_P(WallClock, TickTest,
                         ::testing::Values(StepCase{"steady", 0},
                                           StepCase{"set_back_an_hour", -3600LL * 1000000},
                                           StepCase{"set_forward_a_day", 86400LL * 1000000}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
