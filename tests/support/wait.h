// Waiting in tests for what the code under test shows: a condition polled
// until it holds or a deadline passes.
#pragma once

#include <chrono>
#include <cstdlib>
#include <thread>

// Where the programs run many times slower than natively (under a processor
// emulator), TAVRIN_TEST_TIME_SCALE=N stretches the deadline of every wait N
// times; what is waited for stays the same.
inline int time_scale() {
    static const int scale = [] {
        const char *text = std::getenv("TAVRIN_TEST_TIME_SCALE");
        int n = text != nullptr ? std::atoi(text) : 1;
        return n > 0 ? n : 1;
    }();
    return scale;
}

// Polls `pred` every few milliseconds until it holds or the time is up.
template <class Pred>
bool wait_until(Pred pred, int timeout_ms = 10000) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long long>(timeout_ms) * time_scale());
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
