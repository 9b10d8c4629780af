// The local screen: ten screens built once at start-up, their object
// handles, images and fonts, and the navigation between them.
#pragma once

#include "lvgl.h"

#ifdef __cplusplus
extern "C" {
#endif

// Builds every screen under the basic theme and loads the Boot screen.
void ui_init(void);

// Screen builders: each creates its screen and all objects on it, stores
// every object in its handle and attaches the screen's event callbacks.
void ui_Boot_Screen_screen_init(void);
// ui_init calls all ten builders once, in the order declared here; the event callbacks hand the
// same builder to _ui_screen_change together with the screen's handle.
void ui_Settings_Overview_Screen_screen_init(void);
void ui_Home_Screen_screen_init(void);
void ui_Manual_Dhcp_Wizard_Screen_screen_init(void);
void ui_Status_Screen_screen_init(void);
void ui_About_Screen_screen_init(void);
void ui_Reset_Device_Screen_screen_init(void);
void ui_Network_Screen_screen_init(void);
void ui_Network_Setup_Failed_Screen_screen_init(void);
void ui_No_Network_Screen_screen_init(void);

// Event callbacks: each reacts to one event code of its object and changes
// the screen; every other event is ignored.
void ui_event_Boot_Screen(lv_event_t *e);
// Of the screen callbacks, Home's alone waits for a long press; the rest react to a swipe, and the
// button callbacks react to a click.
void ui_event_Home_Screen(lv_event_t *e);
// Settings Overview is where paths meet: a right swipe or its back button goes Home, its Status
// and About buttons open those screens, and each of the nine other screens has a callback that
// leads to it.
void ui_event_Settings_Overview_Screen(lv_event_t *e);
void ui_event_Settings_Overview_Header_Back_Button(lv_event_t *e);
void ui_event_Settings_Overview_Status_Button(lv_event_t *e);
void ui_event_Settings_Overview_About_Button(lv_event_t *e);
void ui_event_Status_Screen(lv_event_t *e);
void ui_event_Status_Header_Back_Button(lv_event_t *e);
void ui_event_About_Screen(lv_event_t *e);
void ui_event_About_Header_Back_Button(lv_event_t *e);
// Reset Device's swipe fades over 200 ms while its back button switches at once; both end on
// Settings Overview.
void ui_event_Reset_Device_Screen(lv_event_t *e);
void ui_event_Reset_Device_Header_Back_Button(lv_event_t *e);
// Network is entered from the wizard's Cancel button and from the Setup Failed button, and left
// for Settings Overview or, by the Configure Manually button, for the wizard.
void ui_event_Network_Screen(lv_event_t *e);
void ui_event_Network_Header_Back_Button(lv_event_t *e);
void ui_event_Network_Content_Configure_Manually_Button(lv_event_t *e);
// The wizard screen leaves on a left swipe, the opposite of Network's right swipe, and goes to
// Settings Overview.
void ui_event_Manual_Dhcp_Wizard_Screen(lv_event_t *e);
void ui_event_Manual_Dhcp_Wizard_Content_Number_Button_Cancel(lv_event_t *e);
// Setup Failed and No Network both go to Settings Overview on a left swipe with a 200 ms move-left
// animation; only Setup Failed also has a button, which fades Network in.
void ui_event_Network_Setup_Failed_Screen(lv_event_t *e);
void ui_event_Network_Setup_Failed_Content_Button(lv_event_t *e);
void ui_event_No_Network_Screen(lv_event_t *e);

// Object handles: empty until their screen is built, never cleared. The four
// Settings Overview handles of a Network and a Reset Device button stay empty
// for good: those buttons are not part of the screen.
// Boot screen
extern lv_obj_t *ui_Boot_Screen;
// Only the screen object among these has a callback; no callback declared here belongs to the
// containers or the logo.
extern lv_obj_t *ui_Boot_Container_0;
extern lv_obj_t *ui_Boot_Container_1;
extern lv_obj_t *ui_Boot_Logo;

// Settings Overview screen
extern lv_obj_t *ui_Settings_Overview_Screen;
// Containers 0 to 2 carry no callbacks declared here; of this screen's buttons, only Back, Status
// and About have one.
extern lv_obj_t *ui_Settings_Overview_Container_0;
extern lv_obj_t *ui_Settings_Overview_Container_1;
// Clicked, it returns to Home without animation.
extern lv_obj_t *ui_Settings_Overview_Header_Back_Button;
extern lv_obj_t *ui_Settings_Overview_Header_Back_Button_Icon;
extern lv_obj_t *ui_Settings_Overview_Header_Page_Name_Label;
extern lv_obj_t *ui_Settings_Overview_Container_2;
extern lv_obj_t *ui_Settings_Overview_Network_Button;
extern lv_obj_t *ui_Settings_Overview_Network_Button_Label;
// Its click opens the Status screen without animation.
extern lv_obj_t *ui_Settings_Overview_Status_Button;
extern lv_obj_t *ui_Settings_Overview_Status_Button_Label;
// Its click opens the About screen without animation.
extern lv_obj_t *ui_Settings_Overview_About_Button;
extern lv_obj_t *ui_Settings_Overview_About_Button_Label;
extern lv_obj_t *ui_Settings_Overview_Reset_Device_Button;
extern lv_obj_t *ui_Settings_Overview_Reset_Device_Button_Label;

// Home screen
extern lv_obj_t *ui_Home_Screen;
// None of the Home handles has a callback declared here; the long press on ui_Home_Screen itself
// is the only way off this screen.
extern lv_obj_t *ui_Home_Container_0;
extern lv_obj_t *ui_Home_Container_1;
extern lv_obj_t *ui_Home_Header_Logo;
extern lv_obj_t *ui_Home_Container_2;
extern lv_obj_t *ui_Home_Header_Cloud_Status_Icon;
extern lv_obj_t *ui_Home_Header_Cloud_Status_Label;
extern lv_obj_t *ui_Home_Container_3;
extern lv_obj_t *ui_Home_Content_Ip;
extern lv_obj_t *ui_Home_Content_Mac;
// These five names lack the Home prefix of the rest of the block, so they are global across all
// screens and must not be reused for another screen's objects.
extern lv_obj_t *ui_Divider;
extern lv_obj_t *ui_Status_Area;
extern lv_obj_t *ui_USB_Status1;
extern lv_obj_t *ui_USB_Inidicator;
extern lv_obj_t *ui_Home_Footer_Usb_Icon;
extern lv_obj_t *ui_Home_Footer_Usb_Icon_Label;
extern lv_obj_t *ui_Home_Footer_Usb_Status_Label;
extern lv_obj_t *ui_HDMI_Status;
extern lv_obj_t *ui_HDMI_Indicator;
extern lv_obj_t *ui_Home_Footer_Hdmi_Icon;
extern lv_obj_t *ui_Home_Footer_Hdmi_Icon_Label;
extern lv_obj_t *ui_Home_Footer_Hdmi_Status_Label;

// Manual DHCP wizard screen
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Screen;
// Among the wizard's objects only the Cancel button has a callback declared here; the numbered
// buttons and Confirm have none.
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Container_0;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Container_1;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Header_IP_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Header_IP_Type;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Container_2;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Container_3;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Container_4;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_1;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_1_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_2;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_2_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_3;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_3_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Container_5;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_4;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_4_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_5;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_5_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_6;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_6_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Container_6;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_7;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_7_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_8;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_8_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_9;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_9_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Container_7;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_10;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_10_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_11;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_11_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_12;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_12_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Container_8;
// Clicked, it returns to the Network screen with no animation, not to Settings Overview as the
// wizard's swipe does.
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_Cancel_Label;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm;
extern lv_obj_t *ui_Manual_Dhcp_Wizard_Content_Number_Button_Confirm_Label;

// Status screen
extern lv_obj_t *ui_Status_Screen;
extern lv_obj_t *ui_Status_Container_0;
extern lv_obj_t *ui_Status_Container_1;
// Clicked, it returns to Settings Overview; so does a right swipe on the screen.
extern lv_obj_t *ui_Status_Header_Back_Button;
extern lv_obj_t *ui_Status_Header_Back_Button_Icon;
extern lv_obj_t *ui_Status_Header_Page_Name_Label;
extern lv_obj_t *ui_Status_Container_2;
extern lv_obj_t *ui_Status_Content_Device_Id_Headline_Label;
extern lv_obj_t *ui_Status_Content_Device_Id_Content_Label;
extern lv_obj_t *ui_Status_Container_3;
extern lv_obj_t *ui_Status_Content_Cloud_Account_Id_Headline_Label;
extern lv_obj_t *ui_Status_Content_Cloud_Account_Id_Content_Label;

// About screen
extern lv_obj_t *ui_About_Screen;
extern lv_obj_t *ui_About_Container_0;
extern lv_obj_t *ui_About_Container_1;
// As on Status, a click here or a right swipe on the screen returns to Settings Overview.
extern lv_obj_t *ui_About_Header_Back_Button;
extern lv_obj_t *ui_About_Header_Back_Button_Icon;
extern lv_obj_t *ui_About_Header_Page_Name_Label;
extern lv_obj_t *ui_About_Container_2;
extern lv_obj_t *ui_About_Content_Operating_System_Version_Headline_Label;
extern lv_obj_t *ui_About_Content_Operating_System_Version_ContentLabel;
extern lv_obj_t *ui_About_Container_3;
extern lv_obj_t *ui_About_Content_App_Version_Headline_Label;
extern lv_obj_t *ui_About_Content_App_Version_Content_Label;

// Reset Device screen
extern lv_obj_t *ui_Reset_Device_Screen;
extern lv_obj_t *ui_Reset_Container_0;
extern lv_obj_t *ui_Reset_Container_1;
// Clicked, it returns to Settings Overview without the fade used by the screen's swipe.
extern lv_obj_t *ui_Reset_Device_Header_Back_Button;
extern lv_obj_t *ui_Reset_Device_Header_Back_Button_Icon;
extern lv_obj_t *ui_Reset_Device_Header_Page_Name_Label;
extern lv_obj_t *ui_Reset_Container_2;
extern lv_obj_t *ui_Reset_Content_Headline_Label;
extern lv_obj_t *ui_Reset_Content_Button;
extern lv_obj_t *ui_Reset_Content_Button_Label;

// Network screen
extern lv_obj_t *ui_Network_Screen;
extern lv_obj_t *ui_Network_Container_0;
extern lv_obj_t *ui_Network_Container_1;
// Clicked, it returns to Settings Overview, as a right swipe on the screen does.
extern lv_obj_t *ui_Network_Header_Back_Button;
extern lv_obj_t *ui_Network_Header_Back_Button_Icon;
extern lv_obj_t *ui_Network_Header_Page_Name_Label;
extern lv_obj_t *ui_Network_Content_Section_Headline;
extern lv_obj_t *ui_Network_Container_2;
extern lv_obj_t *ui_Network_Content_IP_Automatic_Button;
extern lv_obj_t *ui_Network_Content_IP_Automatic_Button_Label;
extern lv_obj_t *ui_Network_Content_IP_Automatic_Button_Checkbox_Icon;
extern lv_obj_t *ui_Network_Content_IP_Divider;
extern lv_obj_t *ui_Network_Content_IP_Manual_Button;
extern lv_obj_t *ui_Network_Content_IP_Manual_Button_Label;
extern lv_obj_t *ui_Network_Content_IP_Manual_Button_Checkbox_Icon;
// Clicked, it opens the Manual DHCP wizard screen, the one way into it among these callbacks.
extern lv_obj_t *ui_Network_Content_Configure_Manually_Button;
extern lv_obj_t *ui_Network_Content_Configure_Manually_Button_Label;

// Network Setup Failed screen
extern lv_obj_t *ui_Network_Setup_Failed_Screen;
extern lv_obj_t *ui_Network_Setup_Failed_Container_0;
extern lv_obj_t *ui_Network_Setup_Failed_Container_1;
extern lv_obj_t *ui_Network_Setup_Failed_Header_Logo;
extern lv_obj_t *ui_Network_Setup_Failed_Container_2;
extern lv_obj_t *ui_Network_Setup_Failed_Container_3;
extern lv_obj_t *ui_Network_Setup_Failed_Container_4;
extern lv_obj_t *ui_Network_Setup_Failed_Content_Headline;
extern lv_obj_t *ui_Network_Setup_Failed_Content_Sub_Title;
// Clicked, it fades the Network screen in over 200 ms.
extern lv_obj_t *ui_Network_Setup_Failed_Content_Button;
extern lv_obj_t *ui_Network_Setup_Failed_Content_Button_Label;
extern lv_obj_t *ui_Network_Setup_Failed_Content_Button_Icon;

// No Network screen
extern lv_obj_t *ui_No_Network_Screen;
// No Network's objects have no callbacks declared here; only its screen object reacts, to a left
// swipe.
extern lv_obj_t *ui_No_Network_Container_0;
extern lv_obj_t *ui_No_Network_Container_1;
extern lv_obj_t *ui_No_Network_Header_Logo;
extern lv_obj_t *ui_No_Network_Container_2;
extern lv_obj_t *ui_No_Network_Container_3;
extern lv_obj_t *ui_No_Network_Container_4;
extern lv_obj_t *ui_No_Network_Content_Icon;
extern lv_obj_t *ui_No_Network_Content_Headline;
extern lv_obj_t *ui_No_Network_Content_Sub_Title;

// Empty screen, reachable by name only
extern lv_obj_t *ui____initial_actions0;

// Images, one data file each under images/.
LV_IMG_DECLARE(ui_img_1796371062);              // boot-logo-2.png
// Each LV_IMG_DECLARE declares an extern image descriptor defined in its data file; the numbered
// names say nothing of the picture, so go by the file name in the trailing comment.
LV_IMG_DECLARE(ui_img_352891484);               // back-caret.png
LV_IMG_DECLARE(ui_img_tavrin_png);              // tavrin.png
LV_IMG_DECLARE(ui_img_cloud_png);               // cloud.png
LV_IMG_DECLARE(ui_img_usb_png);                 // usb.png
LV_IMG_DECLARE(ui_img_hdmi_png);                // hdmi.png
LV_IMG_DECLARE(ui_img_1318103182);              // back-icon.png
LV_IMG_DECLARE(ui_img_2138704335);              // x-icon.png
LV_IMG_DECLARE(ui_img_536642073);               // check-icon.png
LV_IMG_DECLARE(ui_img_1582207408);              // arrow-icon.png
LV_IMG_DECLARE(ui_img_ethernet_png);            // ethernet.png
LV_IMG_DECLARE(ui_img_cloud_disconnected_png);  // cloud_disconnected.png
LV_IMG_DECLARE(ui_img_d2_png);                  // d2.png

// Fonts, one data file each under fonts/.
LV_FONT_DECLARE(ui_font_Font_Book_16);
// Each LV_FONT_DECLARE declares an extern font defined in its data file under fonts/.
LV_FONT_DECLARE(ui_font_Font_Book_18);
LV_FONT_DECLARE(ui_font_Font_Book_20);
LV_FONT_DECLARE(ui_font_Font_Bold_30);

#ifdef __cplusplus
}  // extern "C"
#endif
