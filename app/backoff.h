// Failures that repeat while they last: the pause before the next attempt
// and the gap between log lines grow from 100 ms, doubling, to 2 s, so a
// lasting fault costs no more than a waiting process and logs one line per
// step with the number of failures, never one per attempt.
#pragma once

#include <atomic>
#include <cstdint>

struct Backoff {
    uint64_t step_us;               // 0: nothing failed since the last success
    unsigned long long failures;    // since the last success
    unsigned long long unreported;  // failures not yet told in a line
    uint64_t last_failure_us;
    uint64_t next_report_us;
};

enum : uint64_t { BACKOFF_FIRST_US = 100000, BACKOFF_MAX_US = 2000000 };

// Counts a failure and doubles the step (the first failure after a success,
// or after a quiet maximum step, starts again at the first step). True when
// a line is due now; `*count` then holds the failures it tells of (those
// since the last line, this one included).
bool backoff_failed(Backoff *backoff, unsigned long long *count);

// Sleeps the current step in slices, returning early once `flag` no longer
// holds `while_value` (a flag to go on while true, such as streaming_flag, or
// one to stop once true, such as should_exit). False when it returned early.
bool backoff_pause(const Backoff *backoff, const std::atomic<bool> &flag, bool while_value = true);

// A success: the next failure starts at the first step again. True when
// there were failures since the last success (`*failures` says how many).
bool backoff_succeeded(Backoff *backoff, unsigned long long *failures);
