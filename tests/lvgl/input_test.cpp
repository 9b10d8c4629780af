// Pointer input: clicks, long presses, gestures, scrolling, waiting for release, hit testing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lvgl_env.h"

using namespace lvgl_test;

namespace {

using Codes = std::vector<lv_event_code_t>;

// Only the codes a button's user would act on.
Codes actions(const EventLog &log) {
    // Keeps the events a user acts on, in arrival order and with repeats, so comparing the result
    // with a list checks the exact sequence.
    Codes r;
    for (lv_event_code_t c : log.codes) {
        switch (c) {
            case LV_EVENT_PRESSED:
            case LV_EVENT_PRESS_LOST:
            case LV_EVENT_SHORT_CLICKED:
            case LV_EVENT_LONG_PRESSED:
            case LV_EVENT_CLICKED:
            case LV_EVENT_RELEASED:
            case LV_EVENT_GESTURE:
            case LV_EVENT_SCROLL_BEGIN:
                r.push_back(c);
                break;
            // PRESSING, which keeps arriving while the pointer is held, and every code not listed
            // above are dropped, so the sequence does not depend on how long a press lasted.
            default:
                break;
        }
    }
    return r;
}

// Each test gets a fresh screen with one 40 x 40 button covering x and y from 50 to 89; points
// such as (60, 60) hit it and (200, 200) miss it.
class InputTest : public LvglTest {
   protected:
    void SetUp() override {
        LvglTest::SetUp();
        scr = fresh_screen();
        btn = lv_btn_create(scr);
        lv_obj_set_size(btn, 40, 40);
        lv_obj_set_pos(btn, 50, 50);
        // One timer pass before any input, so the button's size and position are in effect when
        // the first reading arrives.
        run_for(10);
    }
    // One reading per 10 ms read period.
    void press(int x, int y) {
        // Does not update px and py; a test that jumps with press must set them itself before
        // release.
        pointer->set(x, y, true);
        run_for(10);
    }
    // Moves the tracked point by (dx, dy) per reading with the pointer held down; from (150, 120),
    // drag(-15, 0, 4) ends at (90, 120) after 60 px.
    void drag(int dx, int dy, int samples) {
        for (int i = 0; i < samples; i++) {
            px += dx;
            py += dy;
            press(px, py);
        }
    }
    void release() {
        // Lifts at the last tracked point, so the release reading adds no movement of its own.
        pointer->set(px, py, false);
        run_for(10);
    }
    void start(int x, int y) {
        // start must come before drag, because drag adds to whatever px and py already hold.
        px = x;
        py = y;
        press(x, y);
    }
    lv_obj_t *scr = nullptr;
    lv_obj_t *btn = nullptr;
    // Last point pressed through start or drag.
    int px = 0, py = 0;
};

TEST_F(InputTest, AClickOnAButton) {
    EventLog log;
    log.attach(btn);
    start(60, 60);
    EXPECT_TRUE(lv_obj_has_state(btn, LV_STATE_PRESSED));
    // Held 60 ms in all, counting the reading inside start, which stays short of a long press, so
    // SHORT_CLICKED comes before CLICKED.
    run_for(50);
    release();
    EXPECT_FALSE(lv_obj_has_state(btn, LV_STATE_PRESSED));
    EXPECT_EQ(actions(log), (Codes{LV_EVENT_PRESSED, LV_EVENT_RELEASED, LV_EVENT_SHORT_CLICKED,
                                   LV_EVENT_CLICKED}));
    EXPECT_GT(log.count(LV_EVENT_PRESSING), 0);
}

TEST_F(InputTest, UserCallbacksSeeTheNewPressedState) {
    bool pressed_in_cb = false;
    // The handler runs for every code but records the state only on PRESSED, showing that the
    // PRESSED state is already set when user handlers hear of the press.
    lv_obj_add_event_cb(
        btn,
        [](lv_event_t *e) {
            if (lv_event_get_code(e) == LV_EVENT_PRESSED)
                *static_cast<bool *>(lv_event_get_user_data(e)) =
                    lv_obj_has_state(lv_event_get_target(e), LV_STATE_PRESSED);
        },
        LV_EVENT_ALL, &pressed_in_cb);
    start(60, 60);
    EXPECT_TRUE(pressed_in_cb);
}

TEST_F(InputTest, NonClickableChildrenPassPressesToTheirParent) {
    // Neither the label nor the image is clickable, and the 40 x 40 image covers the whole button,
    // so the press at (70, 70) lands on them first and has to reach btn instead.
    lv_obj_t *label = lv_label_create(btn);
    lv_obj_center(label);
    lv_obj_t *img = lv_img_create(btn);
    lv_img_set_src(img, &test_img_alpha);
    lv_obj_set_size(img, 40, 40);
    run_for(10);
    EventLog log;
    log.attach(btn);
    start(70, 70);
    release();
    EXPECT_EQ(log.count(LV_EVENT_CLICKED), 1);
}

TEST_F(InputTest, PressesOutsideObjectsGoToTheScreen) {
    EventLog log;
    log.attach(scr);
    // (200, 200) lies outside the button, so the screen itself becomes the pressed object.
    start(200, 200);
    release();
    EXPECT_EQ(log.count(LV_EVENT_CLICKED), 1);
}

TEST_F(InputTest, LongPressAfterMoreThan400ms) {
    EventLog log;
    log.attach(btn);
    start(60, 60);
    run_for(400);
    EXPECT_EQ(log.count(LV_EVENT_LONG_PRESSED), 0);  // Exactly 400 ms is not enough
    run_for(10);
    EXPECT_EQ(log.count(LV_EVENT_LONG_PRESSED), 1);
    // Repeats need a further interval after LONG_PRESSED: none after 100 ms, one after 110 ms.
    run_for(100);
    EXPECT_EQ(log.count(LV_EVENT_LONG_PRESSED_REPEAT), 0);
    run_for(10);
    EXPECT_EQ(log.count(LV_EVENT_LONG_PRESSED_REPEAT), 1);
    // 300 ms later LONG_PRESSED has still been sent once, while repeats have kept coming.
    run_for(300);
    EXPECT_EQ(log.count(LV_EVENT_LONG_PRESSED), 1);
    EXPECT_GE(log.count(LV_EVENT_LONG_PRESSED_REPEAT), 3);
    release();
    // After a long press: RELEASED and CLICKED but no SHORT_CLICKED.
    EXPECT_EQ(log.count(LV_EVENT_SHORT_CLICKED), 0);
    EXPECT_EQ(log.count(LV_EVENT_CLICKED), 1);
}

TEST_F(InputTest, SlidingOffAPressedButtonStillClicksIt) {
    EventLog log;
    log.attach(btn);
    start(60, 60);
    // Five 1 px moves to (65, 65), then a single reading far outside the button at (250, 200).
    drag(1, 1, 5);
    press(250, 200);
    // press does not track its point, so px and py are set by hand to release where the pointer
    // now is.
    px = 250;
    py = 200;
    release();
    // The pressed object keeps the press after the pointer leaves it, and a release elsewhere
    // still clicks it.
    EXPECT_EQ(log.count(LV_EVENT_PRESS_LOST), 0);
    EXPECT_EQ(log.count(LV_EVENT_CLICKED), 1);
}

struct GestureCase {
    // dx and dy are added once per reading, samples readings in a row.
    int dx, dy, samples;
    lv_dir_t dir;  // LV_DIR_NONE: no gesture expected
};

// Lets gtest print each case by its numbers in failure messages.
void PrintTo(const GestureCase &c, std::ostream *os) {
    *os << "dx " << c.dx << " dy " << c.dy << " samples " << c.samples;
}

class Gestures : public InputTest, public ::testing::WithParamInterface<GestureCase> {};

// Worked cases: four readings of 15 give 60 > 50; five of 10 give exactly 50 and fail; 2 px
// readings are below 3 px and never add up; 13 and 13 tie and count as vertical, downward for
// positive dy; with -14 and 13 both sums, 56 and 52, pass 50 and the larger, x, makes it LEFT.
TEST_P(Gestures, SwipesOnTheScreen) {
    lv_dir_t seen = LV_DIR_NONE;
    // The direction is read from the active input device inside the handler, the only time that
    // device is set.
    lv_obj_add_event_cb(
        scr,
        [](lv_event_t *e) {
            if (lv_event_get_code(e) != LV_EVENT_GESTURE)
                return;
            *static_cast<lv_dir_t *>(lv_event_get_user_data(e)) =
                lv_indev_get_gesture_dir(lv_indev_get_act());
        },
        LV_EVENT_ALL, &seen);
    // (150, 120) is clear of the button, and no case moves onto it; the pointer is never lifted,
    // since gestures are detected while it is down.
    start(150, 120);
    drag(GetParam().dx, GetParam().dy, GetParam().samples);
    EXPECT_EQ(seen, GetParam().dir);
}

// The movement summed over samples of at least 3 px must exceed 50 px.
INSTANTIATE_TEST_SUITE_P(
    Moves, Gestures,
    ::testing::Values(GestureCase{-15, 0, 4, LV_DIR_LEFT}, GestureCase{15, 0, 4, LV_DIR_RIGHT},
                      GestureCase{0, -15, 4, LV_DIR_TOP}, GestureCase{0, 15, 4, LV_DIR_BOTTOM},
                      GestureCase{-10, 0, 5, LV_DIR_NONE},  // 50 is not more than 50
                      GestureCase{-10, 0, 6, LV_DIR_LEFT},
                      GestureCase{-2, 0, 60, LV_DIR_NONE},    // Too slow
                      GestureCase{13, 13, 4, LV_DIR_BOTTOM},  // A tie counts as vertical
                      GestureCase{-14, 13, 4, LV_DIR_LEFT}));

TEST_F(InputTest, APauseRestartsTheGestureCount) {
    EventLog log;
    log.attach(scr);
    // From x 150: three readings of 15 make 45, the still reading restarts the sum, three more
    // make 45 again, and only the fourth brings it to 60.
    start(150, 120);
    drag(-15, 0, 3);
    drag(0, 0, 1);
    drag(-15, 0, 3);
    EXPECT_EQ(log.count(LV_EVENT_GESTURE), 0);
    drag(-15, 0, 1);
    EXPECT_EQ(log.count(LV_EVENT_GESTURE), 1);
}

TEST_F(InputTest, GesturesStartedOnAButtonReachTheScreenAndTheButtonStillClicks) {
    EventLog scr_log, btn_log;
    scr_log.attach(scr);
    btn_log.attach(btn);
    // The press starts on the button and moves 60 px left to x 0; the gesture is sent to the
    // screen, while btn keeps its press and still gets the click.
    start(60, 60);
    drag(-15, 0, 4);
    release();
    EXPECT_EQ(scr_log.count(LV_EVENT_GESTURE), 1);
    EXPECT_EQ(btn_log.count(LV_EVENT_GESTURE), 0);
    EXPECT_EQ(btn_log.count(LV_EVENT_CLICKED), 1);
    EXPECT_EQ(scr_log.count(LV_EVENT_CLICKED), 0);
}

TEST_F(InputTest, OneGesturePerPress) {
    EventLog log;
    log.attach(scr);
    // At y 120 the path from x 250 to 70 stays clear of the button; twelve readings cover 180 px,
    // over three times the threshold, yet only one gesture is sent.
    start(250, 120);
    drag(-15, 0, 12);
    EXPECT_EQ(log.count(LV_EVENT_GESTURE), 1);
}

TEST_F(InputTest, WaitReleaseAfterAGestureSwallowsTheRestOfThePress) {
    lv_obj_add_event_cb(
        scr,
        [](lv_event_t *e) {
            // Calling wait_release from the gesture handler ends the press for btn: no more
            // PRESSING, and the lift gives PRESS_LOST instead of RELEASED or CLICKED.
            if (lv_event_get_code(e) == LV_EVENT_GESTURE)
                lv_indev_wait_release(lv_indev_get_act());
        },
        LV_EVENT_ALL, nullptr);
    EventLog btn_log;
    btn_log.attach(btn);
    start(60, 60);
    drag(-15, 0, 4);
    // PRESSING count once the gesture has fired; the next four readings must leave it unchanged.
    size_t pressing = (size_t)btn_log.count(LV_EVENT_PRESSING);
    drag(-15, 0, 4);
    EXPECT_EQ((size_t)btn_log.count(LV_EVENT_PRESSING), pressing);
    release();
    EXPECT_EQ(btn_log.count(LV_EVENT_PRESS_LOST), 1);
    EXPECT_EQ(btn_log.count(LV_EVENT_RELEASED), 0);
    EXPECT_EQ(btn_log.count(LV_EVENT_CLICKED), 0);
    EXPECT_FALSE(lv_obj_has_state(btn, LV_STATE_PRESSED));
    // The next press works normally again.
    start(60, 60);
    release();
    EXPECT_EQ(btn_log.count(LV_EVENT_CLICKED), 1);
}

TEST_F(InputTest, ScrollingWinsOverGesturesAndCancelsTheClick) {
    // A 400 px tall child makes the screen scrollable vertically.
    lv_obj_t *tall = container(scr, 100, 400);  // Overflows the 240 px screen
    lv_obj_set_pos(tall, 150, 0);
    run_for(10);
    EventLog scr_log, btn_log;
    scr_log.attach(scr);
    btn_log.attach(btn);
    start(60, 60);
    // Six readings of 15 px upward from the button: the screen starts scrolling and no gesture
    // fires for the same movement.
    drag(0, -15, 6);
    release();
    EXPECT_EQ(scr_log.count(LV_EVENT_GESTURE), 0);
    EXPECT_EQ(scr_log.count(LV_EVENT_SCROLL_BEGIN), 1);
    EXPECT_GT(lv_obj_get_scroll_y(scr), 0);
    // Scrolling cancels the click, but btn is still released.
    EXPECT_EQ(btn_log.count(LV_EVENT_RELEASED), 1);
    EXPECT_EQ(btn_log.count(LV_EVENT_CLICKED), 0);
    // Time for the scroll to settle, after which SCROLL_END arrives once.
    run_for(500);
    EXPECT_EQ(scr_log.count(LV_EVENT_SCROLL_END), 1);
}

TEST_F(InputTest, ASideSwipeOnAVerticallyScrollableScreenIsStillAGesture) {
    // The screen overflows only vertically, so a horizontal drag has nothing to scroll and is read
    // as a gesture.
    lv_obj_t *tall = container(scr, 100, 400);
    lv_obj_set_pos(tall, 150, 0);
    run_for(10);
    EventLog log;
    log.attach(scr);
    start(200, 120);
    drag(-15, 0, 4);
    EXPECT_EQ(log.count(LV_EVENT_GESTURE), 1);
    EXPECT_EQ(log.count(LV_EVENT_SCROLL_BEGIN), 0);
}

TEST_F(InputTest, EventsBubbleOnlyWhenAsked) {
    // inner has no position of its own, so it sits at btn's content origin; the test expects (52,
    // 52) to hit inner, not btn.
    lv_obj_t *inner = lv_btn_create(btn);
    lv_obj_set_size(inner, 10, 10);
    run_for(10);
    EventLog btn_log;
    btn_log.attach(btn);
    start(52, 52);
    release();
    EXPECT_EQ(btn_log.count(LV_EVENT_CLICKED), 0);
    // With bubbling on, inner's CLICKED is passed on to btn as well.
    lv_obj_add_flag(inner, LV_OBJ_FLAG_EVENT_BUBBLE);
    start(52, 52);
    release();
    EXPECT_EQ(btn_log.count(LV_EVENT_CLICKED), 1);
    EXPECT_EQ(btn_log.count(LV_EVENT_SIZE_CHANGED), 0);
}

TEST_F(InputTest, HiddenAndNonClickableObjectsAreNotHit) {
    EventLog scr_log;
    scr_log.attach(scr);
    // A hidden object and a non-clickable one are both passed over, so each of the two presses
    // goes to the screen.
    lv_obj_add_flag(btn, LV_OBJ_FLAG_HIDDEN);
    start(60, 60);
    release();
    lv_obj_clear_flag(btn, LV_OBJ_FLAG_HIDDEN);
    lv_obj_clear_flag(btn, LV_OBJ_FLAG_CLICKABLE);
    start(60, 60);
    release();
    EXPECT_EQ(scr_log.count(LV_EVENT_CLICKED), 2);
}

TEST_F(InputTest, AdvancedHitTestCanRefuseAPoint) {
    // With this flag the object is asked through HIT_TEST whether a point inside its area counts;
    // setting res to false refuses it.
    lv_obj_add_flag(btn, LV_OBJ_FLAG_ADV_HITTEST);
    lv_obj_add_event_cb(
        btn,
        [](lv_event_t *e) {
            if (lv_event_get_code(e) != LV_EVENT_HIT_TEST)
                return;
            auto *info = static_cast<lv_hit_test_info_t *>(lv_event_get_param(e));
            info->res = info->point->x >= 70;  // Only the right half
        },
        LV_EVENT_ALL, nullptr);
    EventLog log;
    log.attach(btn);
    // (60, 60) is in the refused left half, so the screen takes that press; (80, 60) is accepted.
    start(60, 60);
    release();
    EXPECT_EQ(log.count(LV_EVENT_CLICKED), 0);
    start(80, 60);
    release();
    EXPECT_EQ(log.count(LV_EVENT_CLICKED), 1);
}

TEST_F(InputTest, ClickableImagesAreHitInTheirArea) {
    lv_obj_t *img = lv_img_create(scr);
    lv_img_set_src(img, &test_img_alpha);
    lv_obj_set_pos(img, 200, 10);
    lv_obj_add_flag(img, LV_OBJ_FLAG_CLICKABLE);
    run_for(10);
    EventLog log;
    log.attach(img);
    // The two presses are one pixel apart, and exactly one of them is expected to click the image.
    start(201, 10);
    release();
    start(202, 10);
    release();
    EXPECT_EQ(log.count(LV_EVENT_CLICKED), 1);
}

TEST_F(InputTest, CheckableObjectsToggleOnClick) {
    // A checkable object flips CHECKED on each click and sends VALUE_CHANGED each time: two clicks
    // leave it unchecked with two events logged.
    lv_obj_add_flag(btn, LV_OBJ_FLAG_CHECKABLE);
    EventLog log;
    log.attach(btn);
    start(60, 60);
    release();
    EXPECT_TRUE(lv_obj_has_state(btn, LV_STATE_CHECKED));
    start(60, 60);
    release();
    EXPECT_FALSE(lv_obj_has_state(btn, LV_STATE_CHECKED));
    EXPECT_EQ(log.count(LV_EVENT_VALUE_CHANGED), 2);
}

TEST_F(InputTest, DeletingThePressedObjectResetsThePointer) {
    lv_obj_add_event_cb(
        btn,
        [](lv_event_t *e) {
            // Deletes the object from its own LONG_PRESSED handler, while the press is still going
            // on.
            if (lv_event_get_code(e) == LV_EVENT_LONG_PRESSED)
                lv_obj_del(lv_event_get_target(e));
        },
        LV_EVENT_ALL, nullptr);
    EventLog scr_log;
    scr_log.attach(scr);
    start(60, 60);
    // 500 ms passes the long-press time, so the handler has run; btn now dangles and is only
    // checked with lv_obj_is_valid.
    run_for(500);
    EXPECT_FALSE(lv_obj_is_valid(btn));
    // The finger still down starts a new press on what is now under it: the screen.
    release();
    EXPECT_EQ(scr_log.count(LV_EVENT_PRESSED), 1);
    EXPECT_EQ(scr_log.count(LV_EVENT_CLICKED), 1);
    // With btn gone, (60, 60) hits the screen.
    start(60, 60);
    release();
    EXPECT_EQ(scr_log.count(LV_EVENT_CLICKED), 2);
}

TEST_F(InputTest, TheActiveInputDeviceIsKnownOnlyWhileProcessing) {
    lv_indev_t *seen = nullptr;
    lv_obj_add_event_cb(
        btn,
        [](lv_event_t *e) {
            if (lv_event_get_code(e) == LV_EVENT_CLICKED)
                *static_cast<lv_indev_t **>(lv_event_get_user_data(e)) = lv_indev_get_act();
        },
        LV_EVENT_ALL, &seen);
    start(60, 60);
    release();
    // During the handler the active device is the test's pointer; once processing is over it is
    // null again.
    EXPECT_EQ(seen, pointer->indev());
    EXPECT_EQ(lv_indev_get_act(), nullptr);
    lv_indev_wait_release(nullptr);  // Must be harmless
}

TEST_F(InputTest, PressedStateSetAtCreationClearsAfterAPress) {
    // PRESSED added by hand before any input is still cleared by a press and release.
    lv_obj_add_state(btn, LV_STATE_PRESSED);
    start(60, 60);
    release();
    EXPECT_FALSE(lv_obj_has_state(btn, LV_STATE_PRESSED));
}

class RotatedInputTest : public LvglTest {
   protected:
    // A 240 x 300 panel turned by 270 degrees, giving a 300 x 240 logical screen; the last
    // argument is the draw buffer size in pixels.
    RotatedInputTest() : LvglTest(240, 300, LV_DISP_ROT_270, 144000) {}
};

// Raw points are panel pixels: logical (x, y) = (raw_y, 239 - raw_x).
TEST_F(RotatedInputTest, TouchPointsAreTurnedIntoTheLogicalFrame) {
    // b covers logical x 250 to 279 and y 10 to 39.
    lv_obj_t *scr = fresh_screen();
    lv_obj_t *b = lv_btn_create(scr);
    lv_obj_set_size(b, 30, 30);
    lv_obj_set_pos(b, 250, 10);
    run_for(10);
    EventLog log;
    log.attach(b);
    pointer->set(239 - 20, 260, true);  // Logical (260, 20)
    run_for(10);
    pointer->set(239 - 20, 260, false);
    run_for(10);
    EXPECT_EQ(log.count(LV_EVENT_CLICKED), 1);
    lv_point_t p;
    // The device reports the turned, logical point, not the raw one.
    lv_indev_get_point(pointer->indev(), &p);
    EXPECT_EQ(p.x, 260);
    EXPECT_EQ(p.y, 20);
}

TEST_F(RotatedInputTest, ASwipeAlongThePanelsLongSideIsHorizontal) {
    lv_obj_t *scr = fresh_screen();
    lv_dir_t seen = LV_DIR_NONE;
    lv_obj_add_event_cb(
        scr,
        [](lv_event_t *e) {
            if (lv_event_get_code(e) == LV_EVENT_GESTURE)
                *static_cast<lv_dir_t *>(lv_event_get_user_data(e)) =
                    lv_indev_get_gesture_dir(lv_indev_get_act());
        },
        LV_EVENT_ALL, &seen);
    // Raw x stays at 120 (logical y 119) while raw y falls from 250 to 175; the first reading is
    // the press and the five after it move 75 px, past the 50 px needed.
    int raw_y = 250;
    for (int i = 0; i < 6; i++, raw_y -= 15) {
        pointer->set(120, raw_y, true);
        run_for(10);
    }
    EXPECT_EQ(seen, LV_DIR_LEFT);  // Raw y falling is logical x falling
}

}  // namespace
