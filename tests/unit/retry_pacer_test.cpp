// Paced retries and rate-limited lines of repeated failures.
#include <gtest/gtest.h>

#include "log_throttle.h"
#include "retry_pacer.h"

namespace {

const uint64_t T0 = 1000000000;  // any start; the clock is given

TEST(RetryPacer, PauseDoublesFrom100msTo2s) {
    RetryPacer pacer = {};
    const uint64_t expected[] = {100000, 200000, 400000, 800000, 1600000, 2000000, 2000000};
    uint64_t now = T0;
    unsigned long long untold = 0;
    for (uint64_t pause : expected) {
        EXPECT_TRUE(pacer_failed_at(&pacer, now, &untold)) << "one line per pause";
        EXPECT_EQ(untold, 1u);
        EXPECT_EQ(pacer.pause_us, pause);
        EXPECT_EQ(pacer_next_attempt_us(&pacer), now + pause);
        now += pause;
    }
    EXPECT_EQ(pacer.failures, 7u);
}

TEST(RetryPacer, FailuresWithinAPauseShareItsLine) {
    RetryPacer pacer = {};
    unsigned long long untold = 0;
    ASSERT_TRUE(pacer_failed_at(&pacer, T0, &untold));
    EXPECT_FALSE(pacer_failed_at(&pacer, T0 + 10000, &untold));
    EXPECT_FALSE(pacer_failed_at(&pacer, T0 + 20000, &untold));
    ASSERT_TRUE(pacer_failed_at(&pacer, T0 + 100000, &untold));
    EXPECT_EQ(untold, 3u);
    EXPECT_EQ(pacer.failures, 4u);
}

// What ends a run of failures: the next one is the first of a new run, at
// the first pause, and told at once.
struct RunEnd {
    const char *name;
    bool success;     // a success between the failures, else a quiet gap
    uint64_t gap_us;  // from the last failure to the next
    unsigned long long failures_after;
    uint64_t pause_after;
};

void PrintTo(const RunEnd &c, std::ostream *os) {
    *os << c.name;
}

class RetryPacerRun : public ::testing::TestWithParam<RunEnd> {};

TEST_P(RetryPacerRun, EndsOnSuccessOrQuiet) {
    const RunEnd &c = GetParam();
    RetryPacer pacer = {};
    unsigned long long untold = 0;
    uint64_t now = T0;
    for (int i = 0; i < 5; i++) {
        pacer_failed_at(&pacer, now, &untold);
        now += pacer.pause_us;
    }
    now -= pacer.pause_us;  // the last failure
    ASSERT_EQ(pacer.failures, 5u);
    if (c.success) {
        unsigned long long failures = 0;
        EXPECT_TRUE(pacer_succeeded(&pacer, &failures));
        EXPECT_EQ(failures, 5u);
        EXPECT_FALSE(pacer_succeeded(&pacer, &failures)) << "no run left to end";
    }
    bool told = pacer_failed_at(&pacer, now + c.gap_us, &untold);
    EXPECT_EQ(pacer.failures, c.failures_after);
    EXPECT_EQ(pacer.pause_us, c.pause_after);
    if (c.failures_after == 1) {
        EXPECT_TRUE(told);
        EXPECT_EQ(untold, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetryPacerRun,
    ::testing::Values(RunEnd{"success", true, 1000, 1, 100000},
                      RunEnd{"quiet_gap", false, PACER_QUIET_US + 1, 1, 100000},
                      RunEnd{"no_gap", false, PACER_QUIET_US, 6, 2000000}),
    [](const ::testing::TestParamInfo<RunEnd> &info) { return std::string(info.param.name); });

TEST(LogThrottle, OneLinePerStepWithTheCount) {
    LogThrottle throttle = {};
    unsigned long long count = 0;
    uint64_t now = T0;
    ASSERT_TRUE(throttle_due_at(&throttle, now, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(throttle_step_us(&throttle), 100000u);
    // An event every 10 ms: the step doubles with each event, so after the
    // first steps one line every 2 s, the lines together telling every
    // event once.
    unsigned long long told = 1;
    int lines = 1;
    for (int i = 1; i <= 1000; i++) {
        now += 10000;
        if (throttle_due_at(&throttle, now, &count)) {
            told += count;
            lines++;
        }
    }
    EXPECT_EQ(throttle_step_us(&throttle), 2000000u);
    EXPECT_EQ(lines, 6) << "10 s of events: at 0, 0.1 s, then every 2 s";
    // After a quiet gap the next event is told at once (with those not yet
    // told), the steps afresh.
    now += THROTTLE_QUIET_US + 1;
    ASSERT_TRUE(throttle_due_at(&throttle, now, &count));
    told += count;
    EXPECT_EQ(told, 1002u);
    EXPECT_EQ(throttle_step_us(&throttle), 100000u);
}

}  // namespace
