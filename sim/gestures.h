// Touch gestures as timed batches of input events, in raw controller
// coordinates for screen points (rotation.h).
#pragma once

#include <cstdint>
#include <vector>

#include "rotation.h"

namespace tavrin_sim {

struct InputRecord {
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
};

// Events written together at `at_ms` after the gesture starts; each batch
// ends with SYN_REPORT.
struct TouchBatch {
    int at_ms;
    std::vector<InputRecord> events;
};

inline constexpr int kTapHoldMs = 60;
inline constexpr int kSwipeStepMs = 10;

std::vector<TouchBatch> press_gesture(Point screen, int hold_ms);
std::vector<TouchBatch> tap_gesture(Point screen);
std::vector<TouchBatch> swipe_gesture(Point from, Point to, int duration_ms);

}  // namespace tavrin_sim
