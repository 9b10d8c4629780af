// Waiting in tests for what the code under test shows: a condition polled
// until it holds, either within a deadline or for as long as the code under
// test keeps making progress.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>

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
// For something that should happen at once; what takes work (frames,
// packets, a stop sequence) is waited for with wait_progress.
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

// The longest any wait that follows progress goes on: far above what the
// slowest stage needs, and below the 300 s a case may run before ctest ends
// it, so a case that fails says where.
constexpr int kProgressCapMs = 240000;

// Tells whether the code under test is still working: `count` is a number
// that grows while it works (packets, bytes printed). Going as long as the
// count moved within the last `stall_ms` (stretched by the time scale) and
// the cap has not passed. On a busy machine the work only comes later, so a
// deadline for all of it fails there; a pause this long in the work does not.
template <class Count>
class ProgressWatch {
   public:
    ProgressWatch(Count count, int stall_ms)
        : count_(std::move(count)),
          last_(count_()),
          stall_(std::chrono::milliseconds(static_cast<long long>(stall_ms) * time_scale())),
          moved_(Clock::now()),
          end_(moved_ + std::chrono::milliseconds(kProgressCapMs)) {}
    bool going() {
        const auto now = Clock::now();
        const uint64_t value = count_();
        if (value != last_) {
            last_ = value;
            moved_ = now;
        }
        return now - moved_ <= stall_ && now <= end_;
    }

   private:
    using Clock = std::chrono::steady_clock;
    Count count_;
    uint64_t last_;
    Clock::duration stall_;
    Clock::time_point moved_, end_;
};

// Polls `pred` until it holds; false once `count` (see ProgressWatch) has
// not moved for `stall_ms`, or at the cap.
template <class Pred, class Count>
bool wait_progress(Pred pred, Count count, int stall_ms) {
    ProgressWatch watch(std::move(count), stall_ms);
    while (!pred()) {
        if (!watch.going()) {
            return pred();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
