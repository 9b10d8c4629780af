// The process's monotonic clock.
#include "clock.h"

#include <time.h>

uint64_t monotonic_us(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds to microseconds plus nanoseconds cut down: 3 s and 2,999 ns gives 3,000,002.
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

uint64_t monotonic_ms(void) {
    return monotonic_us() / 1000u;
}
