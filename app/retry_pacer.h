// A step that failed and is tried again (open a device, start a thread,
// take a packet): the pause before the next attempt doubles from 100 ms to
// 2 s while the failures go on, so a lasting fault costs no more than a
// waiting process, and the failures are told once per pause with their
// count. A success, or 4 s without a failure, ends the run of failures: the
// next one starts again at the first pause and is the first of a new run.
#pragma once

#include <atomic>
#include <cstdint>

#include "clock.h"
#include "log_throttle.h"

struct RetryPacer {
    uint64_t pause_us;            // 0: no failure since the run ended
    unsigned long long failures;  // in the current run
    uint64_t last_failure_us;
    LogThrottle lines;  // one line per pause
};

enum : uint64_t {
    PACER_FIRST_PAUSE_US = THROTTLE_FIRST_STEP_US,
    PACER_MAX_PAUSE_US = THROTTLE_MAX_STEP_US,
    // Quiet this long between two failures: the second begins a new run.
    PACER_QUIET_US = THROTTLE_QUIET_US,
};

// Counts a failure at `now_us` and doubles the pause. True when a line is
// due; `*untold` then holds the failures it tells of (those since the last
// line, this one included). `failures` holds the length of the run.
bool pacer_failed_at(RetryPacer *pacer, uint64_t now_us, unsigned long long *untold);

inline bool pacer_failed(RetryPacer *pacer, unsigned long long *untold) {
    return pacer_failed_at(pacer, monotonic_us(), untold);
}

// When the next attempt is due: the last failure plus the pause.
inline uint64_t pacer_next_attempt_us(const RetryPacer *pacer) {
    return pacer->last_failure_us + pacer->pause_us;
}

// Sleeps the current pause in slices, returning early once `flag` no longer
// holds `while_value` (a flag to go on while true, such as venc_running, or
// one to stop once true, such as should_exit). False when it returned early.
bool pacer_pause(const RetryPacer *pacer, const std::atomic<bool> &flag, bool while_value = true);

// A success ends the run. True when it ended one (`*failures` says how many
// failures it had).
bool pacer_succeeded(RetryPacer *pacer, unsigned long long *failures);
