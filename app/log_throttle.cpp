// Rate-limited lines about repeated events.
#include "log_throttle.h"

// Called once per event: events before next_line_us only add to untold, and the line that comes
// due tells them all at once with their count.
bool throttle_due_at(LogThrottle *throttle, uint64_t now_us, unsigned long long *count) {
    // Unsigned difference: a gap longer than 4 s since the last event (or no event yet) starts a
    // burst whose first event is told at once.
    if (throttle->step_us == 0 || now_us - throttle->last_event_us > THROTTLE_QUIET_US) {
        throttle->step_us = THROTTLE_FIRST_STEP_US;
        throttle->next_line_us = now_us;
    } else if (throttle->step_us < THROTTLE_MAX_STEP_US) {
        // The step doubles on each event of the burst, not on each line: 100, 200, 400, 800, 1600
        // ms, then capped at 2000 ms from the sixth event on.
        throttle->step_us *= 2;
        if (throttle->step_us > THROTTLE_MAX_STEP_US) {
            throttle->step_us = THROTTLE_MAX_STEP_US;
        }
    }
    throttle->last_event_us = now_us;
    throttle->untold++;
    if (now_us < throttle->next_line_us) {
        return false;
    }
    *count = throttle->untold;
    throttle->untold = 0;
    throttle->next_line_us = now_us + throttle->step_us;
    return true;
}

uint64_t throttle_step_us(const LogThrottle *throttle) {
    return throttle->step_us;
}
