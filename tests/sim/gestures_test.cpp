/*
 * Checks that tap, press and swipe gestures become timed batches of Linux input events in the
 * touch panel's raw axes, each batch closed by a SYN_REPORT, with BTN_TOUCH 1 on the press and 0
 * on the release.
 */
#include "gestures.h"

#include <gtest/gtest.h>
#include <linux/input.h>

namespace tavrin_sim {
namespace {

// Returns the value of the first event with this type and code, or -1 when the batch has none; the
// swipe test relies on that -1 to show an axis was left out.
int value_of(const TouchBatch &batch, std::uint16_t type, std::uint16_t code) {
    for (const InputRecord &e : batch.events) {
        if (e.type == type && e.code == code)
            return e.value;
    }
    return -1;
}

void expect_ends_with_report(const TouchBatch &batch) {
    ASSERT_FALSE(batch.events.empty());
    EXPECT_EQ(batch.events.back().type, EV_SYN);
    EXPECT_EQ(batch.events.back().code, SYN_REPORT);
}

TEST(Gestures, TapPressesAtTheRawPointAndReleasesAfterAHold) {
    const auto tap = tap_gesture({100, 50});
    ASSERT_EQ(tap.size(), 2u);
    EXPECT_EQ(tap[0].at_ms, 0);
    // The raw axes are swapped against the screen: point (100, 50) gives raw X 239 - 50 = 189 and
    // raw Y 100.
    EXPECT_EQ(value_of(tap[0], EV_ABS, ABS_X), 239 - 50);
    EXPECT_EQ(value_of(tap[0], EV_ABS, ABS_Y), 100);
    EXPECT_EQ(value_of(tap[0], EV_KEY, BTN_TOUCH), 1);
    EXPECT_EQ(tap[1].at_ms, kTapHoldMs);
    EXPECT_EQ(value_of(tap[1], EV_KEY, BTN_TOUCH), 0);
    for (const auto &b : tap)
        expect_ends_with_report(b);
}

TEST(Gestures, PressHoldsForTheGivenTime) {
    const auto press = press_gesture({10, 10}, 750);
    ASSERT_EQ(press.size(), 2u);
    EXPECT_EQ(press[1].at_ms, 750);
}

TEST(Gestures, SwipeMovesInTenMillisecondSteps) {
    const auto swipe = swipe_gesture({250, 120}, {50, 120}, 200);
    ASSERT_GE(swipe.size(), 3u);
    EXPECT_EQ(value_of(swipe.front(), EV_KEY, BTN_TOUCH), 1);
    EXPECT_EQ(value_of(swipe.front(), EV_ABS, ABS_Y), 250);
    EXPECT_EQ(value_of(swipe.back(), EV_KEY, BTN_TOUCH), 0);
    int last_y = 250, last_ms = 0;
    // Only the batches between the press and the release are moves; each comes kSwipeStepMs after
    // the one before, with raw Y falling from 250 until it reaches 50 at 200 ms.
    for (size_t i = 1; i + 1 < swipe.size(); ++i) {
        expect_ends_with_report(swipe[i]);
        EXPECT_EQ(swipe[i].at_ms - last_ms, kSwipeStepMs);
        EXPECT_EQ(value_of(swipe[i], EV_ABS, ABS_X), -1) << "unchanged axis not repeated";
        const int y = value_of(swipe[i], EV_ABS, ABS_Y);
        EXPECT_LT(y, last_y);
        last_y = y;
        last_ms = swipe[i].at_ms;
    }
    EXPECT_EQ(last_y, 50);
    EXPECT_EQ(last_ms, 200);
    EXPECT_GT(swipe.back().at_ms, last_ms);
}

}  // namespace
}  // namespace tavrin_sim
