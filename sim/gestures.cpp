/*
 * Turns screen points into timed batches of evdev records, each point passed through
 * touch_raw_for_screen first: a press is a touch-down batch at 0 ms and a touch-up batch after the
 * hold, and a swipe puts move batches between the two.
 */
#include "gestures.h"

#include <linux/input.h>

#include <algorithm>

namespace tavrin_sim {
namespace {

TouchBatch touch_down(int at_ms, Point raw) {
    return {at_ms,
            {{EV_ABS, ABS_X, raw.x},
             {EV_ABS, ABS_Y, raw.y},
             {EV_KEY, BTN_TOUCH, 1},
             {EV_SYN, SYN_REPORT, 0}}};
}

TouchBatch touch_up(int at_ms) {
    return {at_ms, {{EV_KEY, BTN_TOUCH, 0}, {EV_SYN, SYN_REPORT, 0}}};
}

}  // namespace

// A negative hold is clamped to 0, so the up batch never comes before the down batch.
std::vector<TouchBatch> press_gesture(Point screen, int hold_ms) {
    return {touch_down(0, touch_raw_for_screen(screen)), touch_up(std::max(0, hold_ms))};
}

std::vector<TouchBatch> tap_gesture(Point screen) {
    return press_gesture(screen, kTapHoldMs);
}

std::vector<TouchBatch> swipe_gesture(Point from, Point to, int duration_ms) {
    // Durations under one step become one step; e.g. 50 ms gives 5 steps, points at 1/5 to 5/5 of
    // the way, batches at 10, 20 .. 50 ms and the up at 60 ms, after the last move.
    duration_ms = std::max(kSwipeStepMs, duration_ms);
    const int steps = std::max(1, duration_ms / kSwipeStepMs);
    std::vector<TouchBatch> batches;
    Point last = touch_raw_for_screen(from);
    batches.push_back(touch_down(0, last));
    for (int i = 1; i <= steps; ++i) {
        const Point screen{from.x + (to.x - from.x) * i / steps,
                           from.y + (to.y - from.y) * i / steps};
        const Point raw = touch_raw_for_screen(screen);
        TouchBatch batch{i * duration_ms / steps, {}};
        // Like a real controller, only changed axes are reported.
        if (raw.x != last.x)
            batch.events.push_back({EV_ABS, ABS_X, raw.x});
        if (raw.y != last.y)
            batch.events.push_back({EV_ABS, ABS_Y, raw.y});
        // A step whose raw point did not change writes nothing, and `last` is kept, so the next
        // change is measured from the last point sent.
        if (batch.events.empty())
            continue;
        batch.events.push_back({EV_SYN, SYN_REPORT, 0});
        batches.push_back(std::move(batch));
        last = raw;
    }
    batches.push_back(touch_up(duration_ms + kSwipeStepMs));
    return batches;
}

}  // namespace tavrin_sim
