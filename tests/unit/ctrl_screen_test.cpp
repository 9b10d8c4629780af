// Remote screen calls and "ui_set_text" through the request handling path,
// in-process: the replies are read byte-exact from the control socket and the
// effect is read from the toolkit's objects.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "ctrl.h"
#include "screen.h"
#include "ui.h"

namespace {

// Fixture shared by every test below; SetUp gives each test a fresh socket pair, and the handler's
// replies arrive on peer_ because ctrl_client_fd is set to the other end.
class ScreenCalls : public ::testing::Test {
   protected:
    // Runs once for the whole suite, so the toolkit's objects (active screen, rotation, label
    // texts, image sources) carry over from one test to the next; for this reason several tests
    // end by putting an object back into a known state.
    static void SetUpTestSuite() {
        // No framebuffer or touch device here: the toolkit runs all the same.
        init_lvgl();
    }
    void SetUp() override {
        int fds[2];
        // SOCK_SEQPACKET keeps message boundaries, so one recv returns exactly one reply and the
        // comparisons can be byte-exact; ASSERT_EQ ends the test here if the pair cannot be made.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
        ctrl_client_fd = fds[0];
        peer_ = fds[1];
    }
    void TearDown() override {
        close(ctrl_client_fd);
        ctrl_client_fd = 0;
        close(peer_);
    }
    // Handles one request as the control thread does; returns the reply, or
    // "" when none was sent.
    std::string call(const std::string &request) {
        // The request is copied into a local string because buf.data() gives the non-const char
        // pointer that handle_ctrl_packet takes.
        std::string buf = request;
        handle_ctrl_packet(buf.data(), (int)buf.size());
        char reply[2048];
        // MSG_DONTWAIT makes recv return at once with -1 when nothing is queued, so a request that
        // gets no reply shows up as "" and does not block the test; a reply longer than 2048 bytes
        // would not fit the buffer.
        ssize_t n = recv(peer_, reply, sizeof(reply), MSG_DONTWAIT);
        return n > 0 ? std::string(reply, (size_t)n) : std::string();
    }
    // No screen call's failure is a system error: errno 0.
    static std::string error(int seq, const char *message) {
        // Builds the exact expected error text, e.g. error(5, "object is not a screen") gives
        // {"seq": 5, "error": "object is not a screen", "errno": 0}; most callers compare it as a
        // prefix with rfind(..., 0) == 0.
        return "{\"seq\": " + std::to_string(seq) + ", \"error\": \"" + message +
               "\", \"errno\": 0}";
    }
    // -1 until SetUp stores the reading end of the pair.
    int peer_ = -1;
};

// Only 90 and 270 are accepted, given as a string or as a number; 0, 180 and other words are
// refused with an error, and a null or absent value counts as missing.
TEST_F(ScreenCalls, Rotation) {
    struct Case {
        std::string params;
        std::string reply_prefix;
        // A negative value means the case expects the rotation that was in effect before the call.
        int rotation;  // -1: unchanged
    } cases[] = {
        {R"({"rotation": "270"})", R"({"seq": 1})", LV_DISP_ROT_270},
        {R"({"rotation": "90"})", R"({"seq": 1})", LV_DISP_ROT_90},
        {R"({"rotation": 270})", R"({"seq": 1})", LV_DISP_ROT_270},
        {R"({"rotation": "0"})", error(1, "illegal rotation value"), -1},
        {R"({"rotation": "180"})", error(1, "illegal rotation value"), -1},
        {R"({"rotation": "sideways"})", error(1, "illegal rotation value"), -1},
        {R"({"rotation": null})", error(1, "missing rotation parameter"), -1},
        {R"({})", error(1, "missing rotation parameter"), -1},
    };
    for (const Case &c : cases) {
        // Read before each call so that a refused case can be checked to have left the rotation as
        // it was.
        lv_disp_rot_t before = lv_disp_get_rotation(nullptr);
        std::string reply =
            call(R"({"action": "lv_disp_set_rotation", "seq": 1, "params": )" + c.params + "}");
        // Compares only the expected prefix; when the reply is shorter, substr returns the whole
        // reply, so an empty reply still fails.
        EXPECT_EQ(reply.substr(0, c.reply_prefix.size()), c.reply_prefix) << c.params;
        EXPECT_EQ(lv_disp_get_rotation(nullptr), c.rotation < 0 ? before : c.rotation) << c.params;
    }
    // Leaves the display at 270 for the tests that run after this one.
    call(R"({"action": "lv_disp_set_rotation", "seq": 1, "params": {"rotation": "270"}})");
}

// Counts LV_EVENT_SCREEN_LOAD_START events seen by count_loads; reset before each use.
int screen_loads = 0;
// Event callback registered on ui_Home_Screen with LV_EVENT_ALL, so it filters for load-start
// events itself.
void count_loads(lv_event_t *e) {
    if (lv_event_get_code(e) == LV_EVENT_SCREEN_LOAD_START) {
        screen_loads++;
    }
}

// Loads screens by their registered names and checks that a non-screen object is refused while the
// active screen stays where it was.
TEST_F(ScreenCalls, LoadScreen) {
    EXPECT_EQ(call(R"({"action": "lv_scr_load", "seq": 2, "params": {"obj": "ui_Home_Screen"}})"),
              R"({"seq": 2})");
    EXPECT_EQ(lv_scr_act(), ui_Home_Screen);

    // With ui_Home_Screen already active, loading it again must still reply with success but start
    // no screen load, which the counter checks.
    lv_obj_add_event_cb(ui_Home_Screen, count_loads, LV_EVENT_ALL, nullptr);
    screen_loads = 0;
    EXPECT_EQ(call(R"({"action": "lv_scr_load", "seq": 3, "params": {"obj": "ui_Home_Screen"}})"),
              R"({"seq": 3})");
    EXPECT_EQ(screen_loads, 0) << "the active screen was loaded again";
    // Removed so that later loads of ui_Home_Screen in other tests are not counted.
    lv_obj_remove_event_cb(ui_Home_Screen, count_loads);

    EXPECT_EQ(
        call(R"({"action": "lv_scr_load", "seq": 4, "params": {"obj": "ui____initial_actions0"}})"),
        R"({"seq": 4})");
    EXPECT_EQ(lv_scr_act(), ui____initial_actions0);

    // ui_Home_Content_Ip is a label, not a screen: the reply is an error and the active screen is
    // still ui____initial_actions0.
    std::string reply =
        call(R"({"action": "lv_scr_load", "seq": 5, "params": {"obj": "ui_Home_Content_Ip"}})");
    EXPECT_EQ(reply.rfind(error(5, "object is not a screen"), 0), 0u) << reply;
    EXPECT_EQ(lv_scr_act(), ui____initial_actions0);
    // Ends on ui_Boot_Screen so that later tests do not start on the screen this test left active.
    call(R"({"action": "lv_scr_load", "seq": 6, "params": {"obj": "ui_Boot_Screen"}})");
}

// Every method reports "object not found" for an unknown name, including a name that differs only
// in letter case from ui_Home_Screen; each request carries text, src and state so that only the
// object lookup can fail.
TEST_F(ScreenCalls, ObjectErrors) {
    for (const char *method : {"lv_scr_load", "lv_label_set_text", "lv_img_set_src",
                               "lv_obj_set_state", "lv_obj_add_flag"}) {
        for (const char *name :
             {"ui_Settings_Overview_Network_Button", "ui_Settings_Overview_Network_Button_Label",
              "ui_Settings_Overview_Reset_Device_Button",
              "ui_Settings_Overview_Reset_Device_Button_Label", "ui_home_screen", "nothing"}) {
            std::string reply = call(std::string(R"({"action": ")") + method +
                                     R"(", "seq": 7, "params": {"obj": ")" + name +
                                     R"(", "text": "t", "src": "d2.png", "state": "x"}})");
            EXPECT_EQ(reply.rfind(error(7, "object not found"), 0), 0u) << method << " " << name;
        }
        // A request without params names no object: the handler sends no reply and prints the
        // method name on stdout, which is captured here.
        testing::internal::CaptureStdout();
        std::string reply = call(std::string(R"({"action": ")") + method + R"(", "seq": 8})");
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reply, "") << method;
        EXPECT_EQ(out, std::string("handle_lvgl_call: No object name provided for method ") +
                           method + "\n");
    }
    // A method that is not supported, with a registered object: silence.
    EXPECT_EQ(
        call(R"({"action": "lv_obj_add_flag", "seq": 9, "params": {"obj": "ui_Home_Screen"}})"),
        "");
}

// Sets a label's text by name; a number as text is written out as its digits, so 42 becomes "42".
TEST_F(ScreenCalls, LabelText) {
    EXPECT_EQ(
        call(
            R"({"action": "lv_label_set_text", "seq": 10, "params": {"obj": "ui_Home_Content_Ip", "text": "10.1.2.3"}})"),
        R"({"seq": 10})");
    EXPECT_STREQ(lv_label_get_text(ui_Home_Content_Ip), "10.1.2.3");
    EXPECT_EQ(
        call(
            R"({"action": "lv_label_set_text", "seq": 11, "params": {"obj": "ui_Home_Content_Ip", "text": 42}})"),
        R"({"seq": 11})");
    EXPECT_STREQ(lv_label_get_text(ui_Home_Content_Ip), "42");

    std::string reply = call(
        R"({"action": "lv_label_set_text", "seq": 12, "params": {"obj": "ui_Home_Content_Ip"}})");
    EXPECT_EQ(reply.rfind(error(12, "missing text parameter"), 0), 0u) << reply;
    // A label operation on a button or an image is refused, never applied.
    for (const char *name : {"ui_Settings_Overview_Status_Button", "ui_Home_Header_Logo",
                             "ui_Home_Screen", "ui_Home_Container_0"}) {
        reply =
            call(std::string(R"({"action": "lv_label_set_text", "seq": 13, "params": {"obj": ")") +
                 name + R"(", "text": "x"}})");
        EXPECT_EQ(reply.rfind(error(13, "object is not a label"), 0), 0u) << name << reply;
    }
}

// The src value is matched to one of the ui_img_* image descriptors, e.g. "cloud_disconnected.png"
// selects &ui_img_cloud_disconnected_png; an unknown name leaves the current source in place.
TEST_F(ScreenCalls, ImageSource) {
    EXPECT_EQ(
        call(
            R"({"action": "lv_img_set_src", "seq": 20, "params": {"obj": "ui_Home_Header_Cloud_Status_Icon", "src": "cloud_disconnected.png"}})"),
        R"({"seq": 20})");
    EXPECT_EQ(lv_img_get_src(ui_Home_Header_Cloud_Status_Icon), &ui_img_cloud_disconnected_png);

    std::string reply = call(
        R"({"action": "lv_img_set_src", "seq": 21, "params": {"obj": "ui_Home_Header_Cloud_Status_Icon", "src": "cloud"}})");
    EXPECT_EQ(reply.rfind(error(21, "image source not found"), 0), 0u) << reply;
    EXPECT_EQ(lv_img_get_src(ui_Home_Header_Cloud_Status_Icon), &ui_img_cloud_disconnected_png);

    reply = call(
        R"({"action": "lv_img_set_src", "seq": 22, "params": {"obj": "ui_Home_Header_Cloud_Status_Icon"}})");
    EXPECT_EQ(reply.rfind(error(22, "missing src parameter"), 0), 0u) << reply;

    // ui_Home_Content_Mac is a label: the image call is refused and the label still has its text.
    reply = call(
        R"({"action": "lv_img_set_src", "seq": 23, "params": {"obj": "ui_Home_Content_Mac", "src": "d2.png"}})");
    EXPECT_EQ(reply.rfind(error(23, "object is not an image"), 0), 0u) << reply;
    EXPECT_STRNE(lv_label_get_text(ui_Home_Content_Mac), nullptr);

    // Puts back the cloud.png source so that later tests see that image.
    call(
        R"({"action": "lv_img_set_src", "seq": 24, "params": {"obj": "ui_Home_Header_Cloud_Status_Icon", "src": "cloud.png"}})");
    EXPECT_EQ(lv_img_get_src(ui_Home_Header_Cloud_Status_Icon), &ui_img_cloud_png);
}

// lv_obj_set_state sets one of LV_STATE_USER_1 or LV_STATE_USER_2 and clears the other; any other
// state name, LV_STATE_DEFAULT included, clears both, and every call still replies with success.
TEST_F(ScreenCalls, UserStates) {
    lv_obj_t *label = ui_Home_Footer_Usb_Status_Label;
    // LV_STATE_CHECKED is added first so that each case can check that states outside the two user
    // bits are kept.
    lv_obj_add_state(label, LV_STATE_CHECKED);
    struct Case {
        const char *state;
        lv_state_t user;
    } cases[] = {
        {"LV_STATE_USER_1", LV_STATE_USER_1},
        {"LV_STATE_USER_2", LV_STATE_USER_2},
        {"LV_STATE_USER_2", LV_STATE_USER_2},
        {"LV_STATE_USER_1", LV_STATE_USER_1},
        {"anything else", 0},
        {"LV_STATE_USER_2", LV_STATE_USER_2},
        {"LV_STATE_DEFAULT", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            call(
                std::string(
                    R"({"action": "lv_obj_set_state", "seq": 30, "params": {"obj": "ui_Home_Footer_Usb_Status_Label", "state": ")") +
                c.state + "\"}}"),
            R"({"seq": 30})");
        // Masks out every state bit except the two user ones, so the CHECKED bit added above does
        // not count.
        EXPECT_EQ(lv_obj_get_state(label) & (LV_STATE_USER_1 | LV_STATE_USER_2), c.user) << c.state;
        EXPECT_TRUE(lv_obj_has_state(label, LV_STATE_CHECKED)) << "other states are kept";
    }
    // Cleared before the last check so that the label is left without CHECKED for later tests.
    lv_obj_clear_state(label, LV_STATE_CHECKED);
    std::string reply = call(
        R"({"action": "lv_obj_set_state", "seq": 31, "params": {"obj": "ui_Home_Footer_Usb_Status_Label"}})");
    EXPECT_EQ(reply.rfind(error(31, "missing state parameter"), 0), 0u) << reply;
}

// ui_set_text takes name and text at the top level of the request, not under params; a reply is
// sent only for a positive seq, and failures still get a plain success reply while a message is
// printed.
TEST_F(ScreenCalls, UiSetText) {
    struct Case {
        std::string request;
        std::string reply;
        const char *label_text;  // expected text of ui_Home_Content_Mac afterwards
        const char *printed;
    } cases[] = {
        {R"({"action": "ui_set_text", "name": "ui_Home_Content_Mac", "text": "aa:bb"})", "",
         "aa:bb", ""},
        {R"({"action": "ui_set_text", "seq": 0, "name": "ui_Home_Content_Mac", "text": "cc"})", "",
         "cc", ""},
        {R"({"action": "ui_set_text", "seq": -3, "name": "ui_Home_Content_Mac", "text": "dd"})", "",
         "dd", ""},
        {R"({"action": "ui_set_text", "seq": 7, "name": "ui_Home_Content_Mac", "text": "ee"})",
         R"({"seq": 7})", "ee", ""},
        {R"({"action": "ui_set_text", "seq": 7, "name": "nope", "text": "hello"})", R"({"seq": 7})",
         "ee", "ui_set_text nope hello, obj not found\n"},
        {R"({"action": "ui_set_text", "seq": 8, "name": "ui_Settings_Overview_Reset_Device_Button_Label", "text": "x"})",
         R"({"seq": 8})", "ee",
         "ui_set_text ui_Settings_Overview_Reset_Device_Button_Label x, obj not found\n"},
        {R"({"action": "ui_set_text", "seq": 9, "params": {"name": "ui_Home_Content_Mac", "text": "ff"}})",
         R"({"seq": 9})", "ee", ""},
        {R"({"action": "ui_set_text", "seq": 10, "name": "ui_Home_Content_Mac"})", R"({"seq": 10})",
         "ee", ""},
        {R"({"action": "ui_set_text", "seq": 11, "name": "ui_Home_Screen", "text": "x"})",
         R"({"seq": 11})", "ee", "ui_set_text ui_Home_Screen x, obj is not a label\n"},
    };
    for (const Case &c : cases) {
        // stdout is captured around each call so the printed message can be compared exactly,
        // including its trailing newline.
        testing::internal::CaptureStdout();
        std::string reply = call(c.request);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reply, c.reply) << c.request;
        EXPECT_STREQ(lv_label_get_text(ui_Home_Content_Mac), c.label_text) << c.request;
        EXPECT_EQ(out, c.printed) << c.request;
    }
}

}  // namespace
