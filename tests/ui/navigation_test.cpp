// Moving between the screens with the (scripted) finger: swipes, the long
// press on Home, the buttons, and swipes that must do nothing.
#include <gtest/gtest.h>

#include <ostream>

#include <chrono>

#include "ui.h"
#include "ui_harness.h"

namespace {

using uitest::pump;
using uitest::pump_until;
using uitest::settled_on;

// Swipe paths and a tap point that cross nothing clickable on any screen:
// a press that starts on a button, or passes over one while the screen
// holds it, would end in that button's click.
constexpr int TAP_X = 150;
constexpr int TAP_Y = 40;

enum class Action { SwipeLeft, SwipeRight, SwipeUp, SwipeDown, Click, Tap };

struct NavCase {
    const char *name;
    lv_obj_t **from;
    Action action;
    lv_obj_t **target;  // the object clicked, for Click
    lv_obj_t **to;      // nullptr: the screen must not change
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const NavCase &c, std::ostream *os) {
    *os << c.name;
}

void perform(Action action, lv_obj_t *target) {
    switch (action) {
        case Action::SwipeLeft:
            uitest::swipe(250, 40, -1, 0);
            break;
        case Action::SwipeRight:
            uitest::swipe(100, 40, 1, 0);
            break;
        case Action::SwipeUp:
            uitest::swipe(150, 140, 0, -1);
            break;
        case Action::SwipeDown:
            uitest::swipe(150, 40, 0, 1);
            break;
        case Action::Click:
            uitest::click(target);
            break;
        case Action::Tap:
            uitest::press(TAP_X, TAP_Y);
            uitest::release();
            break;
    }
}

class NavigationTest : public ::testing::TestWithParam<NavCase> {
   protected:
    static void SetUpTestSuite() { uitest::start(); }
};

TEST_P(NavigationTest, LeadsToTheExpectedScreen) {
    const NavCase &c = GetParam();
    uitest::show(*c.from);
    perform(c.action, c.target != nullptr ? *c.target : nullptr);
    if (c.to != nullptr) {
        EXPECT_TRUE(pump_until([&] { return settled_on(*c.to); })) << c.name;
    } else {
        // Long enough for any load animation to have started and ended.
        pump(500);
        EXPECT_TRUE(settled_on(*c.from)) << c.name;
    }
    uitest::release();
}

// clang-format off
const NavCase kCases[] = {
    {"boot_swipe_left", &ui_Boot_Screen, Action::SwipeLeft, nullptr, &ui_Settings_Overview_Screen},
    {"boot_swipe_right", &ui_Boot_Screen, Action::SwipeRight, nullptr, nullptr},
    {"boot_swipe_up", &ui_Boot_Screen, Action::SwipeUp, nullptr, nullptr},
    {"boot_swipe_down", &ui_Boot_Screen, Action::SwipeDown, nullptr, nullptr},
    {"boot_tap", &ui_Boot_Screen, Action::Tap, nullptr, nullptr},
    {"home_tap", &ui_Home_Screen, Action::Tap, nullptr, nullptr},
    {"home_swipe_left", &ui_Home_Screen, Action::SwipeLeft, nullptr, nullptr},
    {"home_swipe_right", &ui_Home_Screen, Action::SwipeRight, nullptr, nullptr},
    {"settings_swipe_right", &ui_Settings_Overview_Screen, Action::SwipeRight, nullptr, &ui_Home_Screen},
    {"settings_swipe_left", &ui_Settings_Overview_Screen, Action::SwipeLeft, nullptr, nullptr},
    {"settings_back", &ui_Settings_Overview_Screen, Action::Click, &ui_Settings_Overview_Header_Back_Button, &ui_Home_Screen},
    {"settings_status", &ui_Settings_Overview_Screen, Action::Click, &ui_Settings_Overview_Status_Button, &ui_Status_Screen},
    {"settings_about", &ui_Settings_Overview_Screen, Action::Click, &ui_Settings_Overview_About_Button, &ui_About_Screen},
    {"status_swipe_right", &ui_Status_Screen, Action::SwipeRight, nullptr, &ui_Settings_Overview_Screen},
    {"status_swipe_left", &ui_Status_Screen, Action::SwipeLeft, nullptr, nullptr},
    {"status_back", &ui_Status_Screen, Action::Click, &ui_Status_Header_Back_Button, &ui_Settings_Overview_Screen},
    {"about_swipe_right", &ui_About_Screen, Action::SwipeRight, nullptr, &ui_Settings_Overview_Screen},
    {"about_swipe_left", &ui_About_Screen, Action::SwipeLeft, nullptr, nullptr},
    {"about_back", &ui_About_Screen, Action::Click, &ui_About_Header_Back_Button, &ui_Settings_Overview_Screen},
    {"reset_swipe_right", &ui_Reset_Device_Screen, Action::SwipeRight, nullptr, &ui_Settings_Overview_Screen},
    {"reset_swipe_left", &ui_Reset_Device_Screen, Action::SwipeLeft, nullptr, nullptr},
    {"reset_back", &ui_Reset_Device_Screen, Action::Click, &ui_Reset_Device_Header_Back_Button, &ui_Settings_Overview_Screen},
    {"reset_hold_button", &ui_Reset_Device_Screen, Action::Click, &ui_Reset_Content_Button, nullptr},
    {"network_swipe_right", &ui_Network_Screen, Action::SwipeRight, nullptr, &ui_Settings_Overview_Screen},
    {"network_swipe_left", &ui_Network_Screen, Action::SwipeLeft, nullptr, nullptr},
    {"network_back", &ui_Network_Screen, Action::Click, &ui_Network_Header_Back_Button, &ui_Settings_Overview_Screen},
    {"network_configure", &ui_Network_Screen, Action::Click, &ui_Network_Content_Configure_Manually_Button, &ui_Manual_Dhcp_Wizard_Screen},
    {"network_automatic_row", &ui_Network_Screen, Action::Click, &ui_Network_Content_IP_Automatic_Button, nullptr},
    {"network_manual_row", &ui_Network_Screen, Action::Click, &ui_Network_Content_IP_Manual_Button, nullptr},
    {"wizard_swipe_left", &ui_Manual_Dhcp_Wizard_Screen, Action::SwipeLeft, nullptr, &ui_Settings_Overview_Screen},
    {"wizard_swipe_right", &ui_Manual_Dhcp_Wizard_Screen, Action::SwipeRight, nullptr, nullptr},
    {"wizard_cancel", &ui_Manual_Dhcp_Wizard_Screen, Action::Click, &ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel, &ui_Network_Screen},
    {"wizard_confirm", &ui_Manual_Dhcp_Wizard_Screen, Action::Click, &ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm, nullptr},
    {"wizard_key_5", &ui_Manual_Dhcp_Wizard_Screen, Action::Click, &ui_Manual_Dhcp_Wizard_Content_Number_Button_5, nullptr},
    {"wizard_key_arrow", &ui_Manual_Dhcp_Wizard_Screen, Action::Click, &ui_Manual_Dhcp_Wizard_Content_Number_Button_12, nullptr},
    {"failed_swipe_left", &ui_Network_Setup_Failed_Screen, Action::SwipeLeft, nullptr, &ui_Settings_Overview_Screen},
    {"failed_swipe_right", &ui_Network_Setup_Failed_Screen, Action::SwipeRight, nullptr, nullptr},
    {"failed_swipe_up", &ui_Network_Setup_Failed_Screen, Action::SwipeUp, nullptr, nullptr},
    {"failed_button", &ui_Network_Setup_Failed_Screen, Action::Click, &ui_Network_Setup_Failed_Content_Button, &ui_Network_Screen},
    {"no_network_swipe_left", &ui_No_Network_Screen, Action::SwipeLeft, nullptr, &ui_Settings_Overview_Screen},
    {"no_network_swipe_right", &ui_No_Network_Screen, Action::SwipeRight, nullptr, nullptr},
    {"no_network_swipe_down", &ui_No_Network_Screen, Action::SwipeDown, nullptr, nullptr},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, NavigationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NavCase> &info) {
                             return std::string(info.param.name);
                         });

class NavigationDetailTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { uitest::start(); }
};

TEST_F(NavigationDetailTest, LongPressOnHomeOpensSettingsBeforeRelease) {
    uitest::show(ui_Home_Screen);
    // On the logo: images are not clickable, the press is the screen's. The
    // same point of Settings Overview holds nothing clickable either, so the
    // release after the change clicks nothing there.
    uitest::press(120, 40);
    EXPECT_TRUE(pump_until([] { return settled_on(ui_Settings_Overview_Screen); }, 3000));
    uitest::release();
}

// The long press changes the screen under the finger: its release must not
// click the button that now lies there.
TEST_F(NavigationDetailTest, LongPressOverWhereTheStatusButtonIsClicksNothingOnRelease) {
    uitest::show(ui_Settings_Overview_Screen);
    lv_area_t a;
    lv_obj_get_coords(ui_Settings_Overview_Status_Button, &a);
    uitest::show(ui_Home_Screen);
    uitest::press((a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2);
    EXPECT_TRUE(pump_until([] { return settled_on(ui_Settings_Overview_Screen); }, 3000));
    uitest::release();
    pump(500);
    EXPECT_TRUE(settled_on(ui_Settings_Overview_Screen));
}

TEST_F(NavigationDetailTest, ShortTapOnHomeDoesNothing) {
    uitest::show(ui_Home_Screen);
    auto begin = std::chrono::steady_clock::now();
    uitest::press(TAP_X, TAP_Y);
    uitest::release();
    if (std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(300)) {
        GTEST_SKIP() << "machine too busy for a short tap";
    }
    pump(500);
    EXPECT_TRUE(settled_on(ui_Home_Screen));
}

// After a swipe changed the screen, the rest of that press must not act on
// the new screen: a swipe that starts on a button gives no click.
TEST_F(NavigationDetailTest, SwipeStartingOnFailedScreenButtonGivesNoClick) {
    uitest::show(ui_Network_Setup_Failed_Screen);
    lv_area_t a;
    lv_obj_get_coords(ui_Network_Setup_Failed_Content_Button, &a);
    uitest::swipe(a.x2 - 10, (a.y1 + a.y2) / 2, -1, 0);
    EXPECT_TRUE(pump_until([] { return settled_on(ui_Settings_Overview_Screen); }));
    pump(500);
    EXPECT_TRUE(settled_on(ui_Settings_Overview_Screen));
}

TEST_F(NavigationDetailTest, SwipeStartingOnCancelKeyGivesNoClick) {
    uitest::show(ui_Manual_Dhcp_Wizard_Screen);
    lv_area_t a;
    lv_obj_get_coords(ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel, &a);
    uitest::swipe(a.x2 - 2, (a.y1 + a.y2) / 2, -1, 0);
    EXPECT_TRUE(pump_until([] { return settled_on(ui_Settings_Overview_Screen); }));
    pump(500);
    EXPECT_TRUE(settled_on(ui_Settings_Overview_Screen));
}

TEST_F(NavigationDetailTest, FingerMovingOnAfterSwipeDoesNothingUntilLifted) {
    uitest::show(ui_Boot_Screen);
    uitest::swipe(250, 120, -1, 0, 8, false);
    ASSERT_TRUE(pump_until([] { return settled_on(ui_Settings_Overview_Screen); }));
    // Still the same press: now a move to the right, which would be a swipe
    // back to Home on this screen.
    for (int i = 1; i <= 12; i++) {
        uitest::move_to(170 + 10 * i, 120);
    }
    uitest::release();
    pump(500);
    EXPECT_TRUE(settled_on(ui_Settings_Overview_Screen));
}

TEST_F(NavigationDetailTest, ScreensKeepTheirTextsWhileHidden) {
    uitest::show(ui_Status_Screen);
    lv_label_set_text(ui_Status_Content_Device_Id_Content_Label, "abc");
    uitest::show(ui_Home_Screen);
    uitest::show(ui_Status_Screen);
    EXPECT_STREQ(lv_label_get_text(ui_Status_Content_Device_Id_Content_Label), "abc");
}

}  // namespace
