// Where every object of the screens ends up after layout. The expected
// rectangles are worked out by hand from the object tables and the flex
// rules (logical display 300 x 240; screen content box x 44..275, y 24..215
// unless a screen sets other paddings); label sizes come from the fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui.h"
#include "ui_harness.h"

using uitest::Rect;
using uitest::text_width;

namespace {

const lv_font_t *const B16 = &ui_font_Font_Book_16;
const lv_font_t *const B18 = &ui_font_Font_Book_18;
const lv_font_t *const B20 = &ui_font_Font_Book_20;
const lv_font_t *const BOLD = &ui_font_Font_Bold_30;

// LV_ALIGN_CENTER inside a parent without layout: LVGL halves both sizes
// before subtracting, so odd sizes land one pixel further right or down
// than (parent - size) / 2 would.
constexpr int centred(int parent, int size) {
    return parent / 2 - size / 2;
}

struct Expected {
    const char *name;
    lv_obj_t *const *handle;
    Rect rect;
};

class LayoutTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { uitest::start(); }

    static void expect_layout(const std::vector<Expected> &rows) {
        for (const Expected &row : rows) {
            ASSERT_NE(*row.handle, nullptr) << row.name;
            Rect got = uitest::rect_of(*row.handle);
            EXPECT_EQ(got.x, row.rect.x) << row.name;
            EXPECT_EQ(got.y, row.rect.y) << row.name;
            EXPECT_EQ(got.w, row.rect.w) << row.name;
            EXPECT_EQ(got.h, row.rect.h) << row.name;
        }
    }
};

#define ROW(handle, x, y, w, h)  \
    Expected {                   \
#handle, &handle, Rect { \
            x, y, w, h           \
        }                        \
    }

// The page header: a 32-pixel row of the round back button at the left and
// the 20-pixel page name at the right, vertically centred on the button.
std::vector<Expected> page_header(lv_obj_t *const *c0, lv_obj_t *const *c1, lv_obj_t *const *btn,
                                  lv_obj_t *const *icon, lv_obj_t *const *name, const char *page) {
    int w = text_width(B20, page);
    return {
        {"container 0", c0, {44, 24, 232, 32}},
        {"container 1", c1, {44, 24, 232, 32}},
        {"back button", btn, {44, 24, 32, 32}},
        {"back icon", icon, {44 + centred(32, 8), 24 + centred(32, 12), 8, 12}},
        {"page name", name, {276 - w, 24 + (32 - 20) / 2, w, 20}},
    };
}

TEST_F(LayoutTest, BootScreen) {
    // Container 1 grows inside a content-sized column: with no height of its
    // own it keeps a plain object's default height (LV_DPI_DEF = 130), and
    // the content-sized column takes that height. The single column item is
    // centred (SPACE_BETWEEN with one item), the logo centred within it.
    int top = 24 + (192 - 130) / 2;
    expect_layout({
        ROW(ui_Boot_Screen, 0, 0, 300, 240),
        ROW(ui_Boot_Container_0, 44, top, 232, 130),
        ROW(ui_Boot_Container_1, 44, top, 232, 130),
        ROW(ui_Boot_Logo, 44 + (232 - 153) / 2, top + (130 - 42) / 2, 153, 42),
    });
}

TEST_F(LayoutTest, HomeScreenAfterStartUp) {
    // Column with SPACE_BETWEEN: header block 104, divider 1, footer 41, two
    // gaps of 16; the 14 pixels left over are split into two extra gaps of 7.
    int cloud_w = text_width(B16, "0 active");
    int group_w = 22 + 4 + cloud_w;
    int mac_w = text_width(B16, "9a:23:b9:84:ef:20");
    int usb_w = text_width(B18, "USB");
    int hdmi_w = text_width(B18, "HDMI");
    int conn_w = text_width(B16, "Connected");
    ASSERT_LE(text_width(BOLD, "..."), 232);
    expect_layout({
        ROW(ui_Home_Screen, 0, 0, 300, 240),
        ROW(ui_Home_Container_0, 44, 24, 232, 104),
        ROW(ui_Home_Container_1, 44, 24, 232, 32),
        ROW(ui_Home_Header_Logo, 44, 24, 116, 32),
        ROW(ui_Home_Container_2, 276 - group_w, 24 + 5, group_w, 22),
        ROW(ui_Home_Header_Cloud_Status_Icon, 276 - group_w, 29, 22, 22),
        ROW(ui_Home_Header_Cloud_Status_Label, 276 - cloud_w, 29 + 2, cloud_w, 17),
        ROW(ui_Home_Container_3, 44, 80, 232, 48),
        ROW(ui_Home_Content_Ip, 44, 80, 232, 31),
        ROW(ui_Home_Content_Mac, 44, 111, mac_w, 17),
        ROW(ui_Divider, 44, 151, 232, 1),
        ROW(ui_Status_Area, 44, 175, 232, 41),
        ROW(ui_USB_Status1, 44, 175, 116, 41),
        ROW(ui_USB_Inidicator, 44, 175, 116, 20),
        ROW(ui_Home_Footer_Usb_Icon, 44, 175, 20, 20),
        ROW(ui_Home_Footer_Usb_Icon_Label, 68, 175, usb_w, 19),
        ROW(ui_Home_Footer_Usb_Status_Label, 44, 199, conn_w, 17),
        ROW(ui_HDMI_Status, 160, 175, 116, 41),
        ROW(ui_HDMI_Indicator, 160, 175, 116, 20),
        ROW(ui_Home_Footer_Hdmi_Icon, 276 - hdmi_w - 4 - 20, 175, 20, 20),
        ROW(ui_Home_Footer_Hdmi_Icon_Label, 276 - hdmi_w, 175, hdmi_w, 19),
        ROW(ui_Home_Footer_Hdmi_Status_Label, 276 - conn_w, 199, conn_w, 17),
    });
}

TEST_F(LayoutTest, SettingsOverviewScreen) {
    // Buttons: 20-pixel label plus 20 + 20 padding; label 16 from the left.
    std::vector<Expected> rows = page_header(
        &ui_Settings_Overview_Container_0, &ui_Settings_Overview_Container_1,
        &ui_Settings_Overview_Header_Back_Button, &ui_Settings_Overview_Header_Back_Button_Icon,
        &ui_Settings_Overview_Header_Page_Name_Label, "Settings");
    std::vector<Expected> content = {
        ROW(ui_Settings_Overview_Container_2, 44, 72, 232, 60 + 12 + 60),
        ROW(ui_Settings_Overview_Status_Button, 44, 72, 232, 60),
        ROW(ui_Settings_Overview_Status_Button_Label, 60, 92, text_width(B20, "Status"), 20),
        ROW(ui_Settings_Overview_About_Button, 44, 144, 232, 60),
        ROW(ui_Settings_Overview_About_Button_Label, 60, 164, text_width(B20, "About"), 20),
    };
    rows.insert(rows.end(), content.begin(), content.end());
    expect_layout(rows);
}

TEST_F(LayoutTest, ResetDeviceScreen) {
    // No gap under the header; the content container takes the remaining
    // 160 pixels and centres 48 (two lines of 20 with 8 between) + 16 + 54.
    ASSERT_LE(text_width(B20, "Press and hold for"), 232);
    int offset = (160 - (48 + 16 + 54)) / 2;
    std::vector<Expected> rows =
        page_header(&ui_Reset_Container_0, &ui_Reset_Container_1,
                    &ui_Reset_Device_Header_Back_Button, &ui_Reset_Device_Header_Back_Button_Icon,
                    &ui_Reset_Device_Header_Page_Name_Label, "Reset Device");
    std::vector<Expected> content = {
        ROW(ui_Reset_Container_2, 44, 56, 232, 160),
        ROW(ui_Reset_Content_Headline_Label, 44, 56 + offset, 232, 48),
        ROW(ui_Reset_Content_Button, 44, 56 + offset + 48 + 16, 232, 54),
        // 54 - 40 of padding leaves 14 for the 20-pixel label: centred 3 above.
        ROW(ui_Reset_Content_Button_Label, 60, 56 + offset + 64 + 20 - 3,
            text_width(B20, "Hold to reset"), 20),
    };
    rows.insert(rows.end(), content.begin(), content.end());
    expect_layout(rows);
}

TEST_F(LayoutTest, NetworkScreen) {
    // Option rows: 16 padding around a 19-pixel line = 51; the check icon is
    // centred on the 19-pixel track (rounded up to 20). The Configure button
    // lies below the screen's content box (the column overflows).
    std::vector<Expected> rows = page_header(
        &ui_Network_Container_0, &ui_Network_Container_1, &ui_Network_Header_Back_Button,
        &ui_Network_Header_Back_Button_Icon, &ui_Network_Header_Page_Name_Label, "Network");
    std::vector<Expected> content = {
        ROW(ui_Network_Content_Section_Headline, 44, 72, text_width(B20, "IPv4 Settings"), 20),
        ROW(ui_Network_Container_2, 44, 108, 232, 103),
        ROW(ui_Network_Content_IP_Automatic_Button, 44, 108, 232, 51),
        ROW(ui_Network_Content_IP_Automatic_Button_Label, 60, 124, text_width(B18, "Automatic"),
            19),
        ROW(ui_Network_Content_IP_Automatic_Button_Checkbox_Icon, 276 - 16 - 19, 127, 19, 14),
        ROW(ui_Network_Content_IP_Divider, 44, 159, 232, 1),
        ROW(ui_Network_Content_IP_Manual_Button, 44, 160, 232, 51),
        ROW(ui_Network_Content_IP_Manual_Button_Label, 60, 176, text_width(B18, "Manual"), 19),
        ROW(ui_Network_Content_IP_Manual_Button_Checkbox_Icon, 241, 179, 19, 14),
        ROW(ui_Network_Content_Configure_Manually_Button, 44, 227, 232, 60),
        ROW(ui_Network_Content_Configure_Manually_Button_Label, 60, 247,
            text_width(B20, "Configure IPv4"), 20),
    };
    rows.insert(rows.end(), content.begin(), content.end());
    expect_layout(rows);
}

TEST_F(LayoutTest, ManualDhcpWizardScreen) {
    // Content box x 36..283 (248 wide), y 16..223 (208 high). Keypad area:
    // 208 - 20 - 16 = 172 high from y 52; key grid 248 - 52 - 8 = 188 wide.
    // Rows share 172 - 3 x 7 = 151 as 37, 38, 38, 38; keys share
    // 188 - 2 x 7 = 174 as 58 each; Cancel and Confirm share 165 as 82, 83.
    const int row_y[4] = {52, 96, 141, 186};
    const int row_h[4] = {37, 38, 38, 38};
    const int key_x[3] = {36, 101, 166};
    lv_obj_t *const *rows_c[4] = {
        &ui_Manual_Dhcp_Wizard_Container_4, &ui_Manual_Dhcp_Wizard_Container_5,
        &ui_Manual_Dhcp_Wizard_Container_6, &ui_Manual_Dhcp_Wizard_Container_7};
    lv_obj_t *const *keys[12] = {
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_1,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_2,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_3,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_4,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_5,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_6,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_7,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_8,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_9,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_10,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_11,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_12,
    };
    lv_obj_t *const *key_children[12] = {
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_1_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_2_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_3_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_4_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_5_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_6_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_7_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_8_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_9_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_10_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_11_Label,
        &ui_Manual_Dhcp_Wizard_Content_Number_Button_12_Label,
    };
    const char *key_text[11] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0"};

    int subnet_w = text_width(B20, "Subnet");
    std::vector<Expected> rows = {
        ROW(ui_Manual_Dhcp_Wizard_Screen, 0, 0, 300, 240),
        ROW(ui_Manual_Dhcp_Wizard_Container_0, 36, 16, 248, 208),
        ROW(ui_Manual_Dhcp_Wizard_Container_1, 36, 16, 248, 20),
        ROW(ui_Manual_Dhcp_Wizard_Header_IP_Label, 36, 16, text_width(B20, "192.168.255.255"), 20),
        ROW(ui_Manual_Dhcp_Wizard_Header_IP_Type, 284 - subnet_w, 16, subnet_w, 20),
        ROW(ui_Manual_Dhcp_Wizard_Container_2, 36, 52, 248, 172),
        ROW(ui_Manual_Dhcp_Wizard_Container_3, 36, 52, 188, 172),
        ROW(ui_Manual_Dhcp_Wizard_Container_8, 232, 52, 52, 172),
        ROW(ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel, 232, 52, 52, 82),
        ROW(ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel_Label, 232 + centred(52, 25),
            52 + centred(82, 24), 25, 24),
        ROW(ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm, 232, 141, 52, 83),
        ROW(ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm_Label, 232 + centred(52, 19),
            141 + centred(83, 14), 19, 14),
    };
    for (int r = 0; r < 4; r++) {
        rows.push_back({"key row", rows_c[r], {36, row_y[r], 188, row_h[r]}});
        for (int k = 0; k < 3; k++) {
            int n = r * 3 + k;
            rows.push_back({"key", keys[n], {key_x[k], row_y[r], 58, row_h[r]}});
            if (n < 11) {
                int w = text_width(B20, key_text[n]);
                rows.push_back(
                    {key_text[n],
                     key_children[n],
                     {key_x[k] + centred(58, w), row_y[r] + centred(row_h[r], 20), w, 20}});
            } else {
                rows.push_back(
                    {"arrow key image",
                     key_children[n],
                     {key_x[k] + centred(58, 17), row_y[r] + centred(row_h[r], 17), 17, 17}});
            }
        }
    }
    expect_layout(rows);
}

TEST_F(LayoutTest, NetworkSetupFailedScreen) {
    // Under the 32-pixel logo row and a 24 gap, 136 pixels hold the centred
    // block: texts 31 + 17 + 16 padding = 64, button 16 + 21 + 20 = 57.
    ASSERT_LE(text_width(BOLD, "DHCP Error"), 232);
    ASSERT_LE(text_width(B16, "Cannot obtain IP address"), 232);
    int top = 80 + (136 - 64 - 57) / 2;
    int label_w = text_width(B20, "Network Settings");
    expect_layout({
        ROW(ui_Network_Setup_Failed_Container_0, 44, 24, 232, 192),
        ROW(ui_Network_Setup_Failed_Container_1, 44, 24, 232, 32),
        ROW(ui_Network_Setup_Failed_Header_Logo, 44, 24, 116, 32),
        ROW(ui_Network_Setup_Failed_Container_2, 44, 80, 232, 136),
        ROW(ui_Network_Setup_Failed_Container_3, 44, 80, 232, 136),
        ROW(ui_Network_Setup_Failed_Container_4, 44, top, 232, 64),
        ROW(ui_Network_Setup_Failed_Content_Headline, 44, top, 232, 31),
        ROW(ui_Network_Setup_Failed_Content_Sub_Title, 44, top + 31, 232, 17),
        ROW(ui_Network_Setup_Failed_Content_Button, 44, top + 64, 232, 57),
        // Row track of 21 (rounded up to 22): the label sits 1 lower.
        ROW(ui_Network_Setup_Failed_Content_Button_Label, 60, top + 64 + 16 + 1, label_w, 20),
        ROW(ui_Network_Setup_Failed_Content_Button_Icon, 276 - 16 - 21, top + 64 + 16, 21, 21),
    });
}

TEST_F(LayoutTest, NoNetworkScreen) {
    // The icon box is 32 x 40 (8 padding under the icon); the column of
    // 40 + 31 + 17 is centred in 136 both ways, each item on the track.
    int head_w = text_width(BOLD, "No Network");
    int sub_w = text_width(B16, "Connect Ethernet cable");
    int track = std::max({32, head_w, sub_w});
    int track_x = 44 + (232 - track) / 2;
    int even = (track + 1) & ~1;
    int top = 80 + (136 - 88) / 2;
    expect_layout({
        ROW(ui_No_Network_Container_0, 44, 24, 232, 192),
        ROW(ui_No_Network_Container_1, 44, 24, 232, 32),
        ROW(ui_No_Network_Header_Logo, 44, 24, 116, 32),
        ROW(ui_No_Network_Container_2, 44, 80, 232, 136),
        ROW(ui_No_Network_Container_3, 44, 80, 232, 136),
        ROW(ui_No_Network_Container_4, track_x + (even - 32) / 2, top, 32, 40),
        ROW(ui_No_Network_Content_Icon, track_x + (even - 32) / 2, top, 32, 32),
        ROW(ui_No_Network_Content_Headline, track_x + (even - head_w) / 2, top + 40, head_w, 31),
        ROW(ui_No_Network_Content_Sub_Title, track_x + (even - sub_w) / 2, top + 71, sub_w, 17),
    });
}

}  // namespace
