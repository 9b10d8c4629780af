// Name lookups for the device manager: every object and image name, and
// the text operation by name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "screen.h"
#include "ui.h"
#include "ui_harness.h"
#include "ui_index.h"

namespace {

// The names the device manager sends, in registry order.
const char *const kObjectNames[] = {
    "ui_Boot_Screen",
    "ui_Boot_Container_0",
    "ui_Boot_Container_1",
    "ui_Boot_Logo",
    "ui_Settings_Overview_Screen",
    "ui_Settings_Overview_Container_0",
    "ui_Settings_Overview_Container_1",
    "ui_Settings_Overview_Header_Back_Button",
    "ui_Settings_Overview_Header_Back_Button_Icon",
    "ui_Settings_Overview_Header_Page_Name_Label",
    "ui_Settings_Overview_Container_2",
    "ui_Settings_Overview_Network_Button",
    "ui_Settings_Overview_Network_Button_Label",
    "ui_Settings_Overview_Status_Button",
    "ui_Settings_Overview_Status_Button_Label",
    "ui_Settings_Overview_About_Button",
    "ui_Settings_Overview_About_Button_Label",
    "ui_Settings_Overview_Reset_Device_Button",
    "ui_Settings_Overview_Reset_Device_Button_Label",
    "ui_Home_Screen",
    "ui_Home_Container_0",
    "ui_Home_Container_1",
    "ui_Home_Header_Logo",
    "ui_Home_Container_2",
    "ui_Home_Header_Cloud_Status_Icon",
    "ui_Home_Header_Cloud_Status_Label",
    "ui_Home_Container_3",
    "ui_Home_Content_Ip",
    "ui_Home_Content_Mac",
    "ui_Divider",
    "ui_Status_Area",
    "ui_USB_Status1",
    "ui_USB_Inidicator",
    "ui_Home_Footer_Usb_Icon",
    "ui_Home_Footer_Usb_Icon_Label",
    "ui_Home_Footer_Usb_Status_Label",
    "ui_HDMI_Status",
    "ui_HDMI_Indicator",
    "ui_Home_Footer_Hdmi_Icon",
    "ui_Home_Footer_Hdmi_Icon_Label",
    "ui_Home_Footer_Hdmi_Status_Label",
    "ui_Manual_Dhcp_Wizard_Screen",
    "ui_Manual_Dhcp_Wizard_Container_0",
    "ui_Manual_Dhcp_Wizard_Container_1",
    "ui_Manual_Dhcp_Wizard_Header_IP_Label",
    "ui_Manual_Dhcp_Wizard_Header_IP_Type",
    "ui_Manual_Dhcp_Wizard_Container_2",
    "ui_Manual_Dhcp_Wizard_Container_3",
    "ui_Manual_Dhcp_Wizard_Container_4",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_1",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_1_Label",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_2",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_2_Label",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_3",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_3_Label",
    "ui_Manual_Dhcp_Wizard_Container_5",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_4",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_4_Label",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_5",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_5_Label",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_6",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_6_Label",
    "ui_Manual_Dhcp_Wizard_Container_6",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_7",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_7_Label",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_8",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_8_Label",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_9",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_9_Label",
    "ui_Manual_Dhcp_Wizard_Container_7",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_10",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_10_Label",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_11",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_11_Label",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_12",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_12_Label",
    "ui_Manual_Dhcp_Wizard_Container_8",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel_Label",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm",
    "ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm_Label",
    "ui_Status_Screen",
    "ui_Status_Container_0",
    "ui_Status_Container_1",
    "ui_Status_Header_Back_Button",
    "ui_Status_Header_Back_Button_Icon",
    "ui_Status_Header_Page_Name_Label",
    "ui_Status_Container_2",
    "ui_Status_Content_Device_Id_Headline_Label",
    "ui_Status_Content_Device_Id_Content_Label",
    "ui_Status_Container_3",
    "ui_Status_Content_Cloud_Account_Id_Headline_Label",
    "ui_Status_Content_Cloud_Account_Id_Content_Label",
    "ui_About_Screen",
    "ui_About_Container_0",
    "ui_About_Container_1",
    "ui_About_Header_Back_Button",
    "ui_About_Header_Back_Button_Icon",
    "ui_About_Header_Page_Name_Label",
    "ui_About_Container_2",
    "ui_About_Content_Operating_System_Version_Headline_Label",
    "ui_About_Content_Operating_System_Version_ContentLabel",
    "ui_About_Container_3",
    "ui_About_Content_App_Version_Headline_Label",
    "ui_About_Content_App_Version_Content_Label",
    "ui_Reset_Device_Screen",
    "ui_Reset_Container_0",
    "ui_Reset_Container_1",
    "ui_Reset_Device_Header_Back_Button",
    "ui_Reset_Device_Header_Back_Button_Icon",
    "ui_Reset_Device_Header_Page_Name_Label",
    "ui_Reset_Container_2",
    "ui_Reset_Content_Headline_Label",
    "ui_Reset_Content_Button",
    "ui_Reset_Content_Button_Label",
    "ui_Network_Screen",
    "ui_Network_Container_0",
    "ui_Network_Container_1",
    "ui_Network_Header_Back_Button",
    "ui_Network_Header_Back_Button_Icon",
    "ui_Network_Header_Page_Name_Label",
    "ui_Network_Content_Section_Headline",
    "ui_Network_Container_2",
    "ui_Network_Content_IP_Automatic_Button",
    "ui_Network_Content_IP_Automatic_Button_Label",
    "ui_Network_Content_IP_Automatic_Button_Checkbox_Icon",
    "ui_Network_Content_IP_Divider",
    "ui_Network_Content_IP_Manual_Button",
    "ui_Network_Content_IP_Manual_Button_Label",
    "ui_Network_Content_IP_Manual_Button_Checkbox_Icon",
    "ui_Network_Content_Configure_Manually_Button",
    "ui_Network_Content_Configure_Manually_Button_Label",
    "ui_Network_Setup_Failed_Screen",
    "ui_Network_Setup_Failed_Container_0",
    "ui_Network_Setup_Failed_Container_1",
    "ui_Network_Setup_Failed_Header_Logo",
    "ui_Network_Setup_Failed_Container_2",
    "ui_Network_Setup_Failed_Container_3",
    "ui_Network_Setup_Failed_Container_4",
    "ui_Network_Setup_Failed_Content_Headline",
    "ui_Network_Setup_Failed_Content_Sub_Title",
    "ui_Network_Setup_Failed_Content_Button",
    "ui_Network_Setup_Failed_Content_Button_Label",
    "ui_Network_Setup_Failed_Content_Button_Icon",
    "ui_No_Network_Screen",
    "ui_No_Network_Container_0",
    "ui_No_Network_Container_1",
    "ui_No_Network_Header_Logo",
    "ui_No_Network_Container_2",
    "ui_No_Network_Container_3",
    "ui_No_Network_Container_4",
    "ui_No_Network_Content_Icon",
    "ui_No_Network_Content_Headline",
    "ui_No_Network_Content_Sub_Title",
    "ui____initial_actions0",
};

// The four registry names whose handles stay null once the UI is started; each of them is also
// listed in kObjectNames, and the resolve test expects nullptr for exactly these names and a
// handle for every other one.
const char *const kNeverCreated[] = {
    "ui_Settings_Overview_Network_Button",
    "ui_Settings_Overview_Network_Button_Label",
    "ui_Settings_Overview_Reset_Device_Button",
    "ui_Settings_Overview_Reset_Device_Button_Label",
};

// A linear strcmp scan over kNeverCreated, so only an exact byte match counts; a name that differs
// only in case returns false.
bool never_created(const char *name) {
    for (const char *n : kNeverCreated) {
        if (strcmp(n, name) == 0) {
            return true;
        }
    }
    return false;
}

// Starts the harness once for the whole suite. No per-test SetUp rebuilds anything, so each test
// works on the same objects, and a text set by one test is still there for the next.
class RegistryTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { uitest::start(); }
};

TEST_F(RegistryTest, TableHoldsEveryNameInOrder) {
    // Both counts are asserted before the loop so that indexing kObjectNames[i] up to
    // ui_objects_size stays in bounds; if either count differs, the test stops before any rows are
    // compared.
    ASSERT_EQ(ui_objects_size, 155u);
    ASSERT_EQ(sizeof(kObjectNames) / sizeof(kObjectNames[0]), 155u);
    for (size_t i = 0; i < ui_objects_size; i++) {
        // The row index is printed so that an out-of-order or misspelt row can be found directly.
        EXPECT_STREQ(ui_objects[i].name, kObjectNames[i]) << "row " << i;
    }
}

TEST_F(RegistryTest, EveryNameResolvesExceptTheFourNeverCreated) {
    for (const char *name : kObjectNames) {
        lv_obj_t *obj = ui_get_obj(name);
        // For example, "ui_Settings_Overview_Network_Button" must give nullptr, while
        // "ui_Settings_Overview_Status_Button" must give a handle.
        if (never_created(name)) {
            EXPECT_EQ(obj, nullptr) << name;
        } else {
            EXPECT_NE(obj, nullptr) << name;
        }
    }
}

TEST_F(RegistryTest, NamesResolveToTheirOwnHandles) {
    EXPECT_EQ(ui_get_obj("ui_Home_Content_Ip"), ui_Home_Content_Ip);
    EXPECT_EQ(ui_get_obj("ui_Boot_Screen"), ui_Boot_Screen);
    // The odd spellings in the names ("Inidicator", "ContentLabel") are the ones the table holds,
    // and they must resolve as written.
    EXPECT_EQ(ui_get_obj("ui_USB_Inidicator"), ui_USB_Inidicator);
    EXPECT_EQ(ui_get_obj("ui_About_Content_Operating_System_Version_ContentLabel"),
              ui_About_Content_Operating_System_Version_ContentLabel);
    for (size_t i = 0; i < ui_objects_size; i++) {
        // Each row's handle is read through its pointer at lookup time. For the four never-created
        // rows, both sides are null, so those rows pass here too.
        EXPECT_EQ(ui_get_obj(ui_objects[i].name), *ui_objects[i].obj) << ui_objects[i].name;
    }
}

// The table's last row must be a screen: it has no parent and no children, and it is not the
// active screen.
TEST_F(RegistryTest, InitialActionsIsAnEmptyScreen) {
    lv_obj_t *obj = ui_get_obj("ui____initial_actions0");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(lv_obj_get_parent(obj), nullptr);
    EXPECT_EQ(lv_obj_get_child_cnt(obj), 0u);
    EXPECT_NE(obj, lv_scr_act());
}

TEST_F(RegistryTest, LookupIsExactAndCaseSensitive) {
    // Only an exact match resolves. Changed case, a leading or trailing space, a prefix, the
    // spelling "Indicator" (the table holds "Inidicator"), three underscores instead of four, and
    // the empty string must all give nullptr.
    for (const char *name : {"ui_home_content_ip", "UI_Home_Content_Ip", "ui_Home_Content_IP",
                             "ui_Home_Content_Ip ", " ui_Home_Content_Ip", "ui_Home_Content",
                             "ui_USB_Indicator", "ui___initial_actions0", ""}) {
        EXPECT_EQ(ui_get_obj(name), nullptr) << "'" << name << "'";
    }
}

// The file names the device manager sends in lv_img_set_src.
const char *const kWireImageNames[] = {
    "boot-logo-2.png", "back-caret.png",         "tavrin.png", "cloud.png",      "usb.png",
    "hdmi.png",        "back-icon.png",          "x-icon.png", "check-icon.png", "arrow-icon.png",
    "ethernet.png",    "cloud_disconnected.png", "d2.png",
};

TEST_F(RegistryTest, ImagesResolveByFileName) {
    // The set catches two file names that lead to the same descriptor, because insert().second is
    // false for a pointer already in the set.
    std::set<const lv_img_dsc_t *> pictures;
    for (const char *name : kWireImageNames) {
        const lv_img_dsc_t *img = ui_get_image(name);
        ASSERT_NE(img, nullptr) << name;
        // A zero width or height would mean a descriptor with no picture data in its header.
        EXPECT_GT(img->header.w, 0u) << name;
        EXPECT_GT(img->header.h, 0u) << name;
        EXPECT_TRUE(pictures.insert(img).second) << name << " shows the picture of another name";
    }
    // The 13 names resolve to 13 distinct descriptors, so an image table of equal size cannot hold
    // any further entry.
    EXPECT_EQ(ui_images_size, std::size(kWireImageNames))
        << "a name the device manager does not use";
    // File names are matched exactly: a missing extension or a change of case in the name or the
    // extension gives nullptr.
    for (const char *name : {"cloud", "Cloud.png", "tavrin.PNG", "d2", ""}) {
        EXPECT_EQ(ui_get_image(name), nullptr) << name;
    }
}

TEST_F(RegistryTest, SetTextChangesALabel) {
    // The label is found through the registry by its name rather than through its handle, and the
    // text is then read back through the handle.
    ui_set_text("ui_Status_Content_Cloud_Account_Id_Content_Label", "acct-42");
    EXPECT_STREQ(lv_label_get_text(ui_Status_Content_Cloud_Account_Id_Content_Label), "acct-42");
}

TEST_F(RegistryTest, SetTextKeepsItsOwnCopy) {
    std::string text = "10.1.2.3";
    ui_set_text("ui_Home_Content_Ip", text.c_str());
    // The caller's buffer is overwritten after the call; the label must still show the old text,
    // so ui_set_text must not keep the caller's pointer.
    text.assign("xxxxxxxx");
    EXPECT_STREQ(lv_label_get_text(ui_Home_Content_Ip), "10.1.2.3");
    // A neutral text is put back because later tests in this suite share the same label.
    ui_set_text("ui_Home_Content_Ip", "...");
}

// One refused call: the name sent and the exact line ui_set_text must print to stdout, including
// the trailing newline.
struct RefusedCase {
    const char *name;
    const char *expected_line;
};

TEST_F(RegistryTest, SetTextRefusesUnknownNamesAndNonLabels) {
    // Unknown names, a registered but never-created name, and a name in the wrong case all give
    // "obj not found". Objects that exist but are not labels (a screen, a container, a button, and
    // an image) give "obj is not a label".
    const RefusedCase cases[] = {
        {"ui_Nothing", "ui_set_text ui_Nothing hello, obj not found\n"},
        {"ui_Settings_Overview_Network_Button_Label",
         "ui_set_text ui_Settings_Overview_Network_Button_Label hello, obj not found\n"},
        {"ui_home_content_ip", "ui_set_text ui_home_content_ip hello, obj not found\n"},
        {"ui_Home_Screen", "ui_set_text ui_Home_Screen hello, obj is not a label\n"},
        {"ui_Home_Container_0", "ui_set_text ui_Home_Container_0 hello, obj is not a label\n"},
        {"ui_Status_Header_Back_Button",
         "ui_set_text ui_Status_Header_Back_Button hello, obj is not a label\n"},
        // An image, in spite of its name.
        {"ui_Manual_Dhcp_Wizard_Content_Number_Button_12_Label",
         "ui_set_text ui_Manual_Dhcp_Wizard_Content_Number_Button_12_Label hello, obj is not a "
         "label\n"},
    };
    for (const RefusedCase &c : cases) {
        lv_obj_t *obj = ui_get_obj(c.name);
        // The child count is taken before the call so the test can show that a refused call adds
        // no child to an object that does exist. A missing object has nothing to count, so it gets
        // 0 and is not checked afterwards.
        uint32_t children = obj != nullptr ? lv_obj_get_child_cnt(obj) : 0;
        ::testing::internal::CaptureStdout();
        ui_set_text(c.name, "hello");
        // stdout is flushed so that any line still held in the stdio buffer reaches the capture
        // before it is read back.
        fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected_line);
        if (obj != nullptr) {
            EXPECT_EQ(lv_obj_get_child_cnt(obj), children) << c.name;
        }
    }
    // After the refused call, the object named "_Label" that is really an image must still show
    // its image source.
    EXPECT_EQ(lv_img_get_src(ui_Manual_Dhcp_Wizard_Content_Number_Button_12_Label),
              &ui_img_1318103182);
}

}  // namespace
