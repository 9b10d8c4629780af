// What the screens draw, read back from the rotated framebuffer.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ui.h"
#include "ui_harness.h"

namespace {

using uitest::pixel;
using uitest::rect_of;
using uitest::rgb565;

// The normal button background, also treated as ink-free background when the failed headline is
// scanned for glyph pixels.
const uint16_t BUTTON = rgb565(0x262626);
// Background a button shows while held, as the pressed cases below also expect for most buttons.
const uint16_t BUTTON_PRESSED = rgb565(0x2E2E2E);

// Collects the distinct RGB565 values inside the object's box, both corners included, from the
// last drawn frame. It does not lay out or redraw, so callers run redraw first and get whatever
// lies under the box, background included.
std::set<uint16_t> colours_in(lv_obj_t *obj) {
    lv_area_t a;
    lv_obj_get_coords(obj, &a);
    std::set<uint16_t> seen;
    for (int y = a.y1; y <= a.y2; y++) {
        for (int x = a.x1; x <= a.x2; x++) {
            seen.insert(pixel(x, y));
        }
    }
    return seen;
}

// The brightest value drawn in a label's box: a fully covered glyph pixel,
// which shows the text colour itself.
bool shows_colour(lv_obj_t *label, uint16_t colour) {
    // The count is 1 whenever the colour appears anywhere in the box, since a set holds each value
    // once.
    return colours_in(label).count(colour) == 1;
}

// All suites derived from this one share a single LVGL instance: start returns early once the
// display exists. Widget states and label texts therefore carry from one test to the next, which
// is why several tests restore what they change.
class RenderTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { uitest::start(); }
};

// Must run before anything presses this button: it starts pressed.
TEST_F(RenderTest, NetworkBackButtonShowsPressedColourAtFirstShow) {
    // ASSERT rather than EXPECT: if an earlier press already cleared the state, the colour checks
    // below would test nothing.
    ASSERT_TRUE(lv_obj_has_state(ui_Network_Header_Back_Button, LV_STATE_PRESSED));
    uitest::show(ui_Network_Screen);
    uitest::redraw();
    // Inside the circle, clear of the caret icon.
    EXPECT_EQ(pixel(50, 40), BUTTON_PRESSED);
    // Clicking leaves for the settings overview, and showing the network screen again lets the
    // test see the pressed state cleared.
    uitest::click(ui_Network_Header_Back_Button);
    uitest::pump_until([] { return uitest::settled_on(ui_Settings_Overview_Screen); });
    uitest::show(ui_Network_Screen);
    uitest::redraw();
    EXPECT_EQ(pixel(50, 40), BUTTON);
}

TEST_F(RenderTest, BootScreenIsTheFirstScreenAndBlack) {
    EXPECT_EQ(uitest::first_screen(), ui_Boot_Screen);
    uitest::show(ui_Boot_Screen);
    uitest::redraw();
    // Two points near opposite corners of the 300 x 240 logical screen.
    EXPECT_EQ(pixel(5, 5), rgb565(0x000000));
    EXPECT_EQ(pixel(295, 235), rgb565(0x000000));
    // The logo's blue square.
    uitest::Rect logo = rect_of(ui_Boot_Logo);
    EXPECT_EQ(pixel(logo.x + 21, logo.y + 5), rgb565(0x1D4ED8));
}

TEST_F(RenderTest, HomeShowsStartUpTexts) {
    // Read before any screen is shown, so these are the texts the start-up step set.
    EXPECT_STREQ(lv_label_get_text(ui_Home_Content_Ip), "...");
    EXPECT_STREQ(lv_label_get_text(ui_Home_Header_Cloud_Status_Label), "0 active");
    EXPECT_STREQ(lv_label_get_text(ui_Home_Content_Mac), "9a:23:b9:84:ef:20");
    EXPECT_STREQ(lv_label_get_text(ui_Home_Footer_Usb_Status_Label), "Connected");
    EXPECT_STREQ(lv_label_get_text(ui_Home_Footer_Hdmi_Status_Label), "Connected");
    uitest::show(ui_Home_Screen);
    uitest::redraw();
    EXPECT_TRUE(shows_colour(ui_Home_Footer_Usb_Status_Label, rgb565(0x22C55E)));
    EXPECT_TRUE(shows_colour(ui_Home_Footer_Hdmi_Status_Label, rgb565(0x22C55E)));
    EXPECT_TRUE(shows_colour(ui_Home_Content_Ip, rgb565(0xFFFFFF)));
    EXPECT_EQ(pixel(160, 151), rgb565(0x262626));  // the divider
}

// One HDMI label state: the user state bits to add and the 0xRRGGBB value the label's text must
// then show.
struct StateCase {
    const char *name;
    lv_state_t state;
    uint32_t colour;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const StateCase &c, std::ostream *os) {
    *os << c.name;
}

// Derives from RenderTest so that the harness is started before the parameterised cases run.
class HdmiStateTest : public RenderTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(HdmiStateTest, StatusLabelColourFollowsUserState) {
    const StateCase &c = GetParam();
    uitest::show(ui_Home_Screen);
    // Clears both user states first so that an earlier case's state cannot add to this one.
    lv_obj_clear_state(ui_Home_Footer_Hdmi_Status_Label, LV_STATE_USER_1 | LV_STATE_USER_2);
    lv_obj_add_state(ui_Home_Footer_Hdmi_Status_Label, c.state);
    uitest::redraw();
    std::set<uint16_t> seen = colours_in(ui_Home_Footer_Hdmi_Status_Label);
    EXPECT_EQ(seen.count(rgb565(c.colour)), 1u) << c.name;
    // Picks the value the other states use, which must be absent. For example, case "user2"
    // expects 0x808080, so it also requires 0x22C55E nowhere in the box.
    uint16_t other = c.colour == 0x808080 ? rgb565(0x22C55E) : rgb565(0x808080);
    EXPECT_EQ(seen.count(other), 0u) << c.name;
    // Leaves the label with no user state for later tests that share it.
    lv_obj_clear_state(ui_Home_Footer_Hdmi_Status_Label, LV_STATE_USER_1 | LV_STATE_USER_2);
}

// The name generator turns each case name into the test suffix, giving for example
// States/HdmiStateTest.StatusLabelColourFollowsUserState/user2.
INSTANTIATE_TEST_SUITE_P(States, HdmiStateTest,
                         ::testing::Values(StateCase{"none", 0, 0x22C55E},
                                           StateCase{"user1", LV_STATE_USER_1, 0x22C55E},
                                           StateCase{"user2", LV_STATE_USER_2, 0x808080}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RenderTest, AddressLabelLooksTheSameInEveryUserState) {
    uitest::show(ui_Home_Screen);
    // Real text gives the label a measurable height. The base rect is taken with neither user
    // state set.
    lv_label_set_text(ui_Home_Content_Ip, "10.0.0.1");
    uitest::Rect base = rect_of(ui_Home_Content_Ip);
    for (lv_state_t state : {LV_STATE_USER_1, LV_STATE_USER_2}) {
        lv_obj_add_state(ui_Home_Content_Ip, state);
        uitest::Rect r = rect_of(ui_Home_Content_Ip);
        EXPECT_EQ(r.h, base.h);
        // The font is compared by address, so a state style that switches to any other font fails
        // here even if the height happens to match.
        EXPECT_EQ(lv_obj_get_style_text_font(ui_Home_Content_Ip, LV_PART_MAIN),
                  &ui_font_Font_Bold_30);
        uitest::redraw();
        EXPECT_TRUE(shows_colour(ui_Home_Content_Ip, rgb565(0xFFFFFF)));
        lv_obj_clear_state(ui_Home_Content_Ip, state);
    }
    // Puts back the start-up text that other tests read.
    lv_label_set_text(ui_Home_Content_Ip, "...");
}

TEST_F(RenderTest, LongAddressWrapsWithinFullWidth) {
    uitest::show(ui_Home_Screen);
    const char *text = "2001:db8:85a3:8d3:1319:8a2e:370:7348";
    lv_label_set_text(ui_Home_Content_Ip, text);
    uitest::Rect r = rect_of(ui_Home_Content_Ip);
    // The harness wraps with the font's own advances at the label's 232 px width. The label must
    // agree both on the line count and on 31 px per line, so 2 lines means h = 62.
    size_t lines = uitest::wrap_text(&ui_font_Font_Bold_30, text, 232).size();
    EXPECT_GT(lines, 1u);
    EXPECT_EQ(r.w, 232);
    EXPECT_EQ(r.h, (int)lines * 31);
    lv_label_set_text(ui_Home_Content_Ip, "...");
}

TEST_F(RenderTest, LongStatusValueWrapsUnderFixedHeadline) {
    uitest::show(ui_Status_Screen);
    uitest::Rect headline = rect_of(ui_Status_Content_Device_Id_Headline_Label);
    const char *text = "a very long device identifier that cannot fit on one line";
    // rect_of updates the layout itself, so the new size is read without a redraw.
    lv_label_set_text(ui_Status_Content_Device_Id_Content_Label, text);
    uitest::Rect value = rect_of(ui_Status_Content_Device_Id_Content_Label);
    size_t lines = uitest::wrap_text(&ui_font_Font_Book_18, text, 232).size();
    EXPECT_GT(lines, 1u);
    EXPECT_EQ(value.w, 232);
    // At 19 px per line for this font, three lines give 57.
    EXPECT_EQ(value.h, (int)lines * 19);
    EXPECT_EQ(value.x, headline.x);
    // The value sits 4 px under the headline's bottom edge.
    EXPECT_EQ(value.y, headline.y + headline.h + 4);
    // Measured again after the text change, to prove that the growing value does not move the
    // headline.
    EXPECT_EQ(rect_of(ui_Status_Content_Device_Id_Headline_Label).x, headline.x);
}

TEST_F(RenderTest, FailedHeadlineWrapsCentredLines) {
    uitest::show(ui_Network_Setup_Failed_Screen);
    const char *text = "DHCP Error on every interface";
    lv_label_set_text(ui_Network_Setup_Failed_Content_Headline, text);
    uitest::redraw();
    uitest::Rect r = rect_of(ui_Network_Setup_Failed_Content_Headline);
    std::vector<std::string> lines = uitest::wrap_text(&ui_font_Font_Bold_30, text, 232);
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(r.h, (int)lines.size() * 31);
    // Each line's ink is centred on the label, give or take the half space a
    // line broken at a blank keeps at its end.
    int space = uitest::text_width(&ui_font_Font_Bold_30, " ");
    for (size_t i = 0; i < lines.size(); i++) {
        // The starting values make left greater than right unless at least one ink pixel is found.
        // A left of 1000 is beyond any x on the 300 px screen.
        int left = 1000;
        int right = -1;
        // Scans only the 31 px band of line i.
        for (int y = r.y + (int)i * 31; y < r.y + (int)(i + 1) * 31; y++) {
            for (int x = r.x; x < r.x + r.w; x++) {
                // Any value other than BUTTON or 0 counts as ink, including anti-aliased edge
                // pixels.
                if (pixel(x, y) != BUTTON && pixel(x, y) != rgb565(0)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        ASSERT_LE(left, right) << "line " << i << " draws nothing";
        // The ink's midpoint must lie within half a space plus 3 px of the label's centre line.
        EXPECT_NEAR((left + right) / 2.0, r.x + r.w / 2.0, space / 2.0 + 3) << "line " << i;
    }
    // Restores the headline text the screen starts with.
    lv_label_set_text(ui_Network_Setup_Failed_Content_Headline, "DHCP Error");
}

TEST_F(RenderTest, FailedScreenArrowPointsRight) {
    uitest::show(ui_Network_Setup_Failed_Screen);
    uitest::redraw();
    uitest::Rect icon = rect_of(ui_Network_Setup_Failed_Content_Button_Icon);
    const lv_img_dsc_t &img = ui_img_1582207408;
    int w = img.header.w;
    int h = img.header.h;
    // Green channel (0..63) expected where the white picture with alpha
    // `a` lies over the button.
    auto expected_green = [](int a) { return 9 + (63 - 9) * a / 255.0; };
    // Takes the third byte of each three-byte pixel, row-major, as that pixel's alpha.
    auto alpha = [&](int x, int y) { return img.data[(y * w + x) * 3 + 2]; };
    // Mean difference against the stored picture turned by 180 degrees and
    // against the picture as stored, which the test must be able to tell apart.
    double turned = 0;
    double unturned = 0;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // Bits 5..10 of RGB565 hold the green channel, 0..63.
            double shown = (pixel(icon.x + x, icon.y + y) >> 5) & 0x3F;
            // Screen pixel (x, y) is compared with the stored pixel (w-1-x, h-1-y), the same image
            // turned by 180 degrees.
            turned += std::abs(shown - expected_green(alpha(w - 1 - x, h - 1 - y)));
            unturned += std::abs(shown - expected_green(alpha(x, y)));
        }
    }
    // Per-pixel means, so the thresholds do not depend on the icon's size.
    turned /= w * h;
    unturned /= w * h;
    EXPECT_LT(turned, 4.0);
    // The unturned error must clearly exceed the turned one. An icon that looks the same either
    // way cannot pass, so the direction is really tested.
    EXPECT_GT(unturned, 2 * turned + 2.0) << "turned " << turned;
}

struct PressCase {
    const char *name;
    // The screen and button are held as addresses of the globals, which are read only when the
    // test runs, after start has built the screens.
    lv_obj_t **screen;
    lv_obj_t **button;
    uint32_t normal;
    uint32_t pressed;
};

// Test names and failure messages show the case name, not its bytes.
void PrintTo(const PressCase &c, std::ostream *os) {
    *os << c.name;
}

class PressedColourTest : public RenderTest, public ::testing::WithParamInterface<PressCase> {};

// Held down (without release) each button shows its pressed background; a
// point near its left edge is clear of its text or icon.
TEST_P(PressedColourTest, ShowsPressedBackgroundWhileHeld) {
    const PressCase &c = GetParam();
    uitest::show(*c.screen);
    uitest::redraw();
    uitest::Rect r = rect_of(*c.button);
    // Probe point 6 px in from the left edge at mid-height.
    int px = r.x + 6;
    int py = r.y + r.h / 2;
    EXPECT_EQ(pixel(px, py), rgb565(c.normal)) << c.name;
    uitest::press(r.x + r.w / 2, r.y + r.h / 2);
    // 100 ms of tick lets the input read and the pressed style take effect before the redraw.
    uitest::pump(100);
    uitest::redraw();
    EXPECT_EQ(pixel(px, py), rgb565(c.pressed)) << c.name;
    // The press alone must not move to another screen.
    EXPECT_TRUE(uitest::settled_on(*c.screen)) << c.name;
    // Releases here so the next test does not begin with the pointer held, though show also
    // releases first.
    uitest::release();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Buttons, PressedColourTest, ::testing::Values(
    PressCase{"settings_status", &ui_Settings_Overview_Screen, &ui_Settings_Overview_Status_Button, 0x262626, 0x2E2E2E},
    PressCase{"reset_hold", &ui_Reset_Device_Screen, &ui_Reset_Content_Button, 0xDC2626, 0xEF2A2A},
    PressCase{"wizard_key_7", &ui_Manual_Dhcp_Wizard_Screen, &ui_Manual_Dhcp_Wizard_Content_Number_Button_7, 0x262626, 0x2E2E2E},
    PressCase{"wizard_confirm", &ui_Manual_Dhcp_Wizard_Screen, &ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm, 0x262626, 0x2E2E2E},
    PressCase{"network_automatic", &ui_Network_Screen, &ui_Network_Content_IP_Automatic_Button, 0x262626, 0x2E2E2E},
    PressCase{"failed_button", &ui_Network_Setup_Failed_Screen, &ui_Network_Setup_Failed_Content_Button, 0x262626, 0x2E2E2E}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(RenderTest, HoldToResetKeepsScreenAndRestoresColour) {
    uitest::show(ui_Reset_Device_Screen);
    uitest::Rect r = rect_of(ui_Reset_Content_Button);
    uitest::press(r.x + r.w / 2, r.y + r.h / 2);
    // Releases and then runs another 300 ms so that anything the release starts has run before the
    // checks.
    uitest::pump(700);  // well past a long press
    uitest::release();
    uitest::pump(300);
    uitest::redraw();
    EXPECT_TRUE(uitest::settled_on(ui_Reset_Device_Screen));
    // The same normal colour as the reset_hold pressed case, so the held colour must not stay
    // after release.
    EXPECT_EQ(pixel(r.x + 6, r.y + r.h / 2), rgb565(0xDC2626));
}

TEST_F(RenderTest, NetworkCheckIconsShowOnlyOnManualRow) {
    uitest::show(ui_Network_Screen);
    uitest::redraw();
    std::set<uint16_t> automatic = colours_in(ui_Network_Content_IP_Automatic_Button_Checkbox_Icon);
    std::set<uint16_t> manual = colours_in(ui_Network_Content_IP_Manual_Button_Checkbox_Icon);
    // A box holding only the button colour means nothing is drawn for the automatic row's icon.
    EXPECT_EQ(automatic, std::set<uint16_t>{BUTTON});
    EXPECT_EQ(manual.count(rgb565(0xFFFFFF)), 1u);
}

}  // namespace
