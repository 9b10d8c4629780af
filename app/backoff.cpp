// Back-off and rate-limited reporting of repeated failures.
#include "backoff.h"

#include <unistd.h>

#include "clock.h"

// Longest single sleep in backoff_pause, so a change of the flag is seen within about 20 ms; a 100
// ms step sleeps in five slices.
enum : uint64_t { PAUSE_SLICE_US = 20000 };

bool backoff_failed(Backoff *backoff, unsigned long long *count) {
    uint64_t now = monotonic_us();
    // A step of 0 (after a success) or a gap above 4 s since the last failure starts over at 100
    // ms and reports at once; otherwise steps run 100, 200, 400, 800, 1600, then 2000 ms.
    if (backoff->step_us == 0 || now - backoff->last_failure_us > 2 * BACKOFF_MAX_US) {
        backoff->step_us = BACKOFF_FIRST_US;
        backoff->next_report_us = now;
    } else if (backoff->step_us < BACKOFF_MAX_US) {
        backoff->step_us *= 2;
        if (backoff->step_us > BACKOFF_MAX_US) {
            backoff->step_us = BACKOFF_MAX_US;
        }
    }
    backoff->last_failure_us = now;
    backoff->failures++;
    backoff->unreported++;
    // Failures before the due time only add to unreported and are told in the next line.
    if (now < backoff->next_report_us) {
        return false;
    }
    *count = backoff->unreported;
    backoff->unreported = 0;
    backoff->next_report_us = now + backoff->step_us;
    return true;
}

bool backoff_pause(const Backoff *backoff, const std::atomic<bool> &flag, bool while_value) {
    uint64_t start = monotonic_us();
    for (;;) {
        if (flag != while_value) {
            return false;
        }
        uint64_t elapsed = monotonic_us() - start;
        if (elapsed >= backoff->step_us) {
            return true;
        }
        uint64_t left = backoff->step_us - elapsed;
        usleep((useconds_t)(left < PAUSE_SLICE_US ? left : PAUSE_SLICE_US));
    }
}

bool backoff_succeeded(Backoff *backoff, unsigned long long *failures) {
    *failures = backoff->failures;
    bool had = backoff->failures > 0;
    backoff->step_us = 0;
    backoff->failures = 0;
    backoff->unreported = 0;
    return had;
}
