// Touches through the emulated touch device move the real binary between
// screens: what the screen shows after a gesture equals what it shows when
// the device manager loads the expected screen by name.
#include <gtest/gtest.h>
#include <signal.h>

#include "board.h"

namespace {

class Touch : public ::testing::Test {
   protected:
    void SetUp() override {
        BoardOptions options;
        options.signal = "none";
        board_ = std::make_unique<Board>(options);
        board_->start();
        ASSERT_TRUE(board_->event());
    }
    void TearDown() override { EXPECT_EQ(board_->stop(SIGTERM), 0); }

    void load(const std::string &screen) {
        static int seq = 100;
        seq++;
        auto reply = board_->request(R"({"action": "lv_scr_load", "seq": )" + std::to_string(seq) +
                                         R"(, "params": {"obj": "ui_)" + screen + "\"}}",
                                     seq);
        ASSERT_TRUE(reply);
        // Loaded without animation: drawn by the next refresh.
        ui_passes(kRefreshReads);
    }
    // The UI thread reads the touch device once an input period (10 ms of
    // its tick), so the simulator's count of those reads tells how far the
    // UI has run, however slow the machine.
    void ui_passes(long long reads) {
        long long from = board_->sim_counter("touch_reads");
        ASSERT_TRUE(
            wait_until([&] { return board_->sim_counter("touch_reads") >= from + reads; }, 10000));
    }
    // After a gesture that must change nothing: every event read, then time
    // for the longest screen animation (200 ms) to end and be drawn.
    void settle() {
        ASSERT_TRUE(wait_until(
            [&] {
                return board_->sim_counter("touch_events_read") >=
                       board_->sim_counter("touch_events");
            },
            10000));
        ui_passes(kAnimationReads);
    }
    // After a gesture that must lead to `expected`: true once the screen
    // shows it.
    bool shows(const std::string &expected) {
        return wait_until([&] { return screenshot() == expected; }, 10000);
    }
    static constexpr long long kRefreshReads = 5;     // 40 ms and more: refresh periods of 10 ms
    static constexpr long long kAnimationReads = 30;  // 290 ms and more
    std::string screenshot() {
        static int n = 0;
        std::string path = board_->root() + "/shot" + std::to_string(n++) + ".png";
        EXPECT_EQ(board_->sim("screenshot", {path}).status, 0);
        return read_file(path);
    }
    std::string reference(const std::string &screen) {
        load(screen);
        return screenshot();
    }
    std::unique_ptr<Board> board_;
};

TEST_F(Touch, GesturesAndButtonsNavigate) {
    std::string home = reference("Home_Screen");
    std::string settings = reference("Settings_Overview_Screen");
    std::string status = reference("Status_Screen");
    std::string boot = reference("Boot_Screen");
    ASSERT_NE(home, settings);
    ASSERT_NE(boot, settings);

    // Boot: a swipe to the right does nothing, one to the left opens Settings.
    board_->sim("swipe", {"50", "120", "250", "120"});
    settle();
    EXPECT_TRUE(screenshot() == boot) << "a right swipe left the Boot screen";
    board_->sim("swipe", {"250", "120", "50", "120"});
    EXPECT_TRUE(shows(settings)) << "a left swipe on Boot did not open Settings";

    // Settings: the Status button, then Status's back button, then Settings's
    // back button (the circle at the left of each header).
    board_->sim("tap", {"150", "101"});
    EXPECT_TRUE(shows(status)) << "the Status button did not open Status";
    board_->sim("tap", {"60", "40"});
    EXPECT_TRUE(shows(settings)) << "Status's back button did not return";
    board_->sim("tap", {"60", "40"});
    EXPECT_TRUE(shows(home)) << "Settings's back button did not go Home";

    // Home: a short tap does nothing; a long press opens Settings.
    board_->sim("tap", {"150", "120"});
    settle();
    EXPECT_TRUE(screenshot() == home) << "a tap left the Home screen";
    board_->sim("press", {"150", "120", "700"});
    EXPECT_TRUE(shows(settings)) << "a long press on Home did not open Settings";
}

}  // namespace
