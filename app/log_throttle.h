// Lines about events that may repeat many times a second (a frame refused,
// a packet lost): while they go on, one line per step with the number of
// events it tells of, the step doubling from 100 ms to 2 s, so a lasting
// fault costs a line every 2 s, never one per event. After 4 s without an
// event the next one is told at once and the steps start again.
#pragma once

#include <cstdint>

#include "clock.h"

struct LogThrottle {
    uint64_t step_us;  // 0: no event yet, or none for 4 s
    uint64_t last_event_us;
    uint64_t next_line_us;
    unsigned long long untold;  // events not yet told in a line
};

enum : uint64_t {
    THROTTLE_FIRST_STEP_US = 100000,
    THROTTLE_MAX_STEP_US = 2000000,
    // Quiet this long ends a burst: the next event is told at once.
    THROTTLE_QUIET_US = 2 * THROTTLE_MAX_STEP_US,
};

// Counts an event at `now_us`. True when a line is due; `*count` then holds
// the events it tells of (those since the last line, this one included).
bool throttle_due_at(LogThrottle *throttle, uint64_t now_us, unsigned long long *count);

inline bool throttle_due(LogThrottle *throttle, unsigned long long *count) {
    return throttle_due_at(throttle, monotonic_us(), count);
}

// The step the throttle is at, from 100 ms to 2 s (0 before any event).
uint64_t throttle_step_us(const LogThrottle *throttle);
