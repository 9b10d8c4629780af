// The local screen under load: remote screen calls from the control channel
// while touches arrive on the touch device. Run under ThreadSanitizer too.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "board.h"

namespace {

// Two parties act at once: a thread injects touch gestures until told to stop, while this thread
// sends control requests one by one, each of which must be answered with exactly its own seq.
TEST(ScreenUnderLoad, RemoteCallsWhileTouchingLoseNoRequest) {
    BoardOptions options;
    options.signal = "none";  // nothing but the screen and the control channel
    Board board(options);
    board.start();
    ASSERT_TRUE(board.event());

    std::atomic<bool> done{false};
    std::atomic<int> gestures{0};
    // Cycles a tap, a swipe and the same swipe with its coordinates mirrored; gestures counts
    // injections so the request loop below can tell how many arrived.
    std::thread touches([&] {
        int i = 0;
        while (!done) {
            gestures++;
            switch (i++ % 3) {
                case 0:
                    board.sim("tap", {"150", "120"});
                    break;
                case 1:
                    board.sim("swipe", {"250", "120", "50", "120", "100"});
                    break;
                default:
                    board.sim("swipe", {"50", "120", "250", "120", "100"});
                    break;
            }
        }
    });

    const char *requests[] = {
        R"({"action": "lv_label_set_text", "seq": %d, "params": {"obj": "ui_Home_Content_Ip", "text": "10.0.0.%d"}})",
        R"({"action": "lv_obj_set_state", "seq": %d, "params": {"obj": "ui_Home_Footer_Hdmi_Status_Label", "state": "LV_STATE_USER_%d"}})",
        R"({"action": "lv_scr_load", "seq": %d, "params": {"obj": "ui_%s_Screen"}})",
        R"({"action": "ui_set_text", "seq": %d, "name": "ui_Home_Content_Mac", "text": "00:00:00:00:00:%02d"})",
        R"({"action": "lv_img_set_src", "seq": %d, "params": {"obj": "ui_Home_Header_Cloud_Status_Icon", "src": "%s"}})",
    };
    const char *screens[] = {"Home", "Settings_Overview", "Boot", "Status"};
    const char *images[] = {"cloud.png", "cloud_disconnected.png"};
    // At least this many requests, and on until a dozen gestures have
    // been injected meanwhile.
    const int kRequests = 400;
    int answered = 0;
    // Runs at least kRequests times and keeps going while fewer than 12 gestures were injected: if
    // only 5 had come by seq 400, requests continue.
    for (int seq = 1; seq <= kRequests || gestures < 12; seq++) {
        char buf[300];
        // seq % 5 picks the template, e.g. seq 7 gives kind 2 and screens[3], so the request loads
        // ui_Status_Screen.
        int kind = seq % 5;
        if (kind == 2) {
            snprintf(buf, sizeof buf, requests[kind], seq, screens[seq % 4]);
        } else if (kind == 4) {
            snprintf(buf, sizeof buf, requests[kind], seq, images[seq % 2]);
        } else {
            // Kind 1 alternates states 1 and 2 (seq 6 gives LV_STATE_USER_1); kinds 0 and 3 use
            // seq % 100, so seq 103 sets a MAC ending in 03.
            snprintf(buf, sizeof buf, requests[kind], seq, kind == 1 ? 1 + seq % 2 : seq % 100);
        }
        auto reply = board.request(buf, seq);
        ASSERT_TRUE(reply) << "no reply to request " << seq;
        EXPECT_EQ(*reply, "{\"seq\": " + std::to_string(seq) + "}");
        answered++;
    }
    // The thread captures board by reference, so it must stop and be joined before board is
    // stopped and destroyed.
    done = true;
    touches.join();
    EXPECT_GE(answered, kRequests);
    EXPECT_GT(board.sim_counter("touch_events_read"), 0);
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

}  // namespace
