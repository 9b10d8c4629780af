// The process's one clock for intervals and deadlines: CLOCK_MONOTONIC, which
// no wall-clock step (NTP, date) moves.
#pragma once

#include <cstdint>

// Microseconds and milliseconds since an arbitrary fixed point. Differences
// of two readings are meant to be taken later minus earlier, the later one
// read last.
uint64_t monotonic_us(void);
uint64_t monotonic_ms(void);
