// Paced retries of a failing step.
#include "retry_pacer.h"

#include <unistd.h>

// The pause is slept in slices of this length, so a change of the watched flag ends it within
// about 20 ms.
enum : uint64_t { PAUSE_SLICE_US = 20000 };

bool pacer_failed_at(RetryPacer *pacer, uint64_t now_us, unsigned long long *untold) {
    if (pacer->pause_us == 0 || now_us - pacer->last_failure_us > PACER_QUIET_US) {
        // A new run: its count and its lines start afresh.
        pacer->pause_us = PACER_FIRST_PAUSE_US;
        pacer->failures = 0;
        // Clearing the throttle sets its step back to 0, so the first failure of each run is told
        // at once.
        pacer->lines = LogThrottle{};
    } else if (pacer->pause_us < PACER_MAX_PAUSE_US) {
        pacer->pause_us *= 2;
        if (pacer->pause_us > PACER_MAX_PAUSE_US) {
            pacer->pause_us = PACER_MAX_PAUSE_US;
        }
    }
    pacer->last_failure_us = now_us;
    pacer->failures++;
    // The throttle is fed the same time as the pacer, so its line steps follow the pauses.
    return throttle_due_at(&pacer->lines, now_us, untold);
}

bool pacer_pause(const RetryPacer *pacer, const std::atomic<bool> &flag, bool while_value) {
    uint64_t start = monotonic_us();
    for (;;) {
        // Checked before each slice, the first included: a flag already changed returns false
        // without sleeping.
        if (flag != while_value) {
            return false;
        }
        uint64_t elapsed = monotonic_us() - start;
        if (elapsed >= pacer->pause_us) {
            return true;
        }
        uint64_t left = pacer->pause_us - elapsed;
        // With a 100 ms pause this sleeps five 20 ms slices; the last slice shrinks to what is
        // left.
        usleep((useconds_t)(left < PAUSE_SLICE_US ? left : PAUSE_SLICE_US));
    }
}

bool pacer_succeeded(RetryPacer *pacer, unsigned long long *failures) {
    *failures = pacer->failures;
    // False when no failure came since the last reset, so a success after a clean attempt logs
    // nothing.
    bool had = pacer->failures > 0;
    pacer->pause_us = 0;
    pacer->failures = 0;
    pacer->lines = LogThrottle{};
    return had;
}
