// Threads that cannot be created (a thread limit, no memory for a stack:
// pthread_create fails with EAGAIN). The fault strikes
// the Nth creation of a thread by the product after the first SKIP; at
// start-up the product creates the control thread, the UI thread, the
// signal-detection thread and then the streaming thread, in that order.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "board.h"

namespace {

const char kCannotStart[] = "cannot start the streaming thread: Resource temporarily unavailable";

class VideoThreads : public ::testing::Test {
   protected:
    // `connected`: wait for both connections of the product.
    void start(const std::vector<std::string> &fault = {}, bool connected = true) {
        if (!fault.empty()) {
            // Set before the product starts: it applies from its first call.
            ASSERT_EQ(board_.sim("fail", fault).status, 0);
        }
        board_.start(connected);
    }
    std::string ask(const std::string &action) {
        ++seq_;
        auto reply = board_.request(
            R"({"action": ")" + action + R"(", "seq": )" + std::to_string(seq_) + "}", seq_);
        return reply ? *reply : "<no reply>";
    }
    // Asks and tells whether the reply is the success reply.
    bool ask_ok(const std::string &action) {
        const std::string reply = ask(action);
        EXPECT_EQ(reply, R"({"seq": )" + std::to_string(seq_) + "}") << action;
        return reply == R"({"seq": )" + std::to_string(seq_) + "}";
    }
    // The stand-in's encoder (libx264) leaks what it had allocated when it
    // cannot create its threads: its leak, not the product's. Only the
    // sanitizer stages' products read this.
    void suppress_encoder_leaks() {
        const std::string suppressions = board_.root() + "/lsan.supp";
        FILE *f = std::fopen(suppressions.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("leak:libx264.so\n", f);
        std::fclose(f);
        board_.add_env("LSAN_OPTIONS=suppressions=" + suppressions);
    }
    uint64_t packets() { return board_.peer().video_stats().packets; }
    bool streams() { return board_.wait_packets(packets() + 10); }
    std::string output() { return board_.proc().out() + board_.proc().err(); }

    Board board_{still_picture()};
    int seq_ = 0;
};

// Streaming is wanted from start-up on: a first start whose thread cannot be
// created is tried again after the back-off's pause until it succeeds, with
// no request from the device manager, which can tell from the failures
// statistic.
TEST_F(VideoThreads, FirstStartRetriedUntilItsThreadIsCreated) {
    start({"pthread_create@3", "EAGAIN", "3"});
    ASSERT_TRUE(streams()) << output();
    const std::string out = board_.proc().out();
    EXPECT_NE(out.find(std::string(kCannotStart) + ", 1 failures in a row, next attempt in 100 ms"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("streaming thread started after 3 failures\n"), std::string::npos) << out;
    EXPECT_GE(json_number(ask("get_video_stats"), "failures"), 3);
    EXPECT_EQ(board_.stop(SIGTERM), 0);
}

// A start asked for by the device manager that cannot create its thread is
// answered with the error; streaming then comes (the start is owed and
// retried), and a later start is answered with success.
TEST_F(VideoThreads, StartThatCannotCreateItsThreadIsAnsweredWithTheError) {
    start();
    ASSERT_TRUE(streams()) << output();
    ASSERT_TRUE(ask_ok("stop_video"));
    ASSERT_EQ(board_.sim("fail", {"pthread_create", "EAGAIN", "1"}).status, 0);
    const std::string reply = ask("start_video");
    EXPECT_EQ(reply, R"({"seq": )" + std::to_string(seq_) +
                         R"(, "error": "cannot start streaming", "errno": 11})");
    EXPECT_TRUE(ask_ok("start_video"));
    EXPECT_TRUE(streams()) << output();
    EXPECT_EQ(board_.stop(SIGTERM), 0);
}

// A restart (here for a new quality factor) whose capture cycle cannot
// create its threads (the encoder's and its packet reader): the streaming
// thread goes on, and retries the cycle with back-off until it streams.
TEST_F(VideoThreads, RestartThatCannotCreateItsThreadsIsRetried) {
    suppress_encoder_leaks();
    start();
    ASSERT_TRUE(streams()) << output();
    const long long failures = json_number(ask("get_video_stats"), "failures");
    ASSERT_EQ(board_.sim("fail", {"pthread_create", "EAGAIN", "2"}).status, 0);
    ++seq_;
    auto reply =
        board_.request(R"({"action": "set_video_quality_factor", "seq": )" + std::to_string(seq_) +
                           R"(, "params": {"quality_factor": 0.5}})",
                       seq_);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, R"({"seq": )" + std::to_string(seq_) + "}");
    EXPECT_TRUE(wait_until([&] { return board_.sim_counter("faults_injected") >= 2; }, 20000))
        << output();
    EXPECT_TRUE(streams()) << output();
    EXPECT_GE(json_number(ask("get_video_stats"), "failures"), failures + 1);
    EXPECT_EQ(board_.stop(SIGTERM), 0);
}

// Streaming owed (its start could not create the thread) is wanted
// streaming: a change of mode or quality meanwhile tries the start again
// and, while that fails, is answered with the error, not with a success
// that leaves the stream stopped. The setting is kept; once threads can be
// created again the stream comes, on it.
TEST_F(VideoThreads, ChangeWhileAStartIsOwedIsAnsweredWithTheStartsError) {
    start();
    ASSERT_TRUE(streams()) << output();
    ASSERT_TRUE(ask_ok("stop_video"));
    ASSERT_EQ(board_.sim("fail", {"pthread_create", "EAGAIN", "-1"}).status, 0);
    const std::string error = R"(, "error": "cannot start streaming", "errno": 11})";
    EXPECT_EQ(ask("start_video"), R"({"seq": )" + std::to_string(seq_) + error);
    struct {
        const char *request;
    } changes[] = {
        {R"({"action": "set_video_refresh", "seq": %d, "params": {"mode": "rolling"}})"},
        {R"({"action": "set_video_quality_factor", "seq": %d, "params": {"quality_factor": 0.5}})"},
    };
    for (const auto &c : changes) {
        char request[200];
        std::snprintf(request, sizeof(request), c.request, ++seq_);
        auto reply = board_.peer().request(request, seq_, 15000);
        ASSERT_TRUE(reply);
        EXPECT_EQ(*reply, R"({"seq": )" + std::to_string(seq_) + error) << request;
    }
    EXPECT_EQ(json_member(ask("get_video_stats"), "refresh"), R"("rolling")");
    ASSERT_EQ(board_.sim("fail", {"pthread_create", "EAGAIN", "0"}).status, 0);
    EXPECT_TRUE(streams()) << output();
    const std::string stats = ask("get_video_stats");
    EXPECT_EQ(json_member(stats, "refresh"), R"("rolling")");
    EXPECT_EQ(board_.stop(SIGTERM), 0);
}

// Each thread a capture cycle creates failing in turn (the streaming
// thread, the media library's encoder threads, the packet reader): the
// process stays up and streams again by itself, until the failing creation
// is past the cycle's last.
TEST_F(VideoThreads, EachThreadOfACycleFailingInTurnIsSurvived) {
    suppress_encoder_leaks();
    start();
    ASSERT_TRUE(streams()) << output();
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 20) << "the fault still strikes";
        ASSERT_TRUE(ask_ok("stop_video"));
        const long long struck = board_.sim_counter("faults_injected");
        ASSERT_EQ(
            board_.sim("fail", {"pthread_create@" + std::to_string(skip), "EAGAIN", "1"}).status,
            0);
        ask("start_video");  // the streaming thread's own failure is answered with the error
        ASSERT_TRUE(streams()) << "thread creation " << skip + 1 << " of the cycle failing\n"
                               << output();
        if (board_.sim_counter("faults_injected") == struck) {
            ASSERT_EQ(board_.sim("fail", {"pthread_create", "EAGAIN", "0"}).status, 0);
            break;
        }
    }
    EXPECT_EQ(board_.stop(SIGTERM), 0) << board_.proc().err();
}

// Without its UI thread the screen is not redrawn, but nothing else needs
// it: the failure is logged and the process streams and serves requests,
// the screen's included.
TEST_F(VideoThreads, ScreenThreadThatCannotBeCreatedIsLoggedAndTheProcessGoesOn) {
    start({"pthread_create@1", "EAGAIN", "1"});
    ASSERT_TRUE(streams()) << output();
    EXPECT_EQ(board_.sim_counter("faults_injected"), 1);
    EXPECT_NE(output().find("Failed to create screen_thread: Resource temporarily unavailable"),
              std::string::npos)
        << output();
    ++seq_;
    auto reply =
        board_.request(R"({"action": "lv_label_set_text", "seq": )" + std::to_string(seq_) +
                           R"(, "params": {"obj": "ui_Home_Content_Ip", "text": "10.0.0.2"}})",
                       seq_);
    EXPECT_EQ(reply.value_or("<no reply>"), R"({"seq": )" + std::to_string(seq_) + "}");
    EXPECT_TRUE(ask_ok("stop_video"));
    EXPECT_TRUE(ask_ok("start_video"));
    EXPECT_TRUE(streams()) << output();
    EXPECT_EQ(board_.stop(SIGTERM), 0) << output();
}

// Without its signal-detection thread the process could never follow the
// input: start-up fails with an error status after saying why, instead of
// running on without it.
TEST_F(VideoThreads, DetectionThreadThatCannotBeCreatedFailsStartUp) {
    start({"pthread_create@2", "EAGAIN", "1"});
    auto status = board_.proc().wait(20000);
    ASSERT_TRUE(status) << "still running\n" << output();
    EXPECT_EQ(*status, 255) << output();
    const std::string out = output();
    EXPECT_NE(
        out.find("cannot start the signal detection thread: Resource temporarily unavailable"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("Error initializing video"), std::string::npos) << out;
    EXPECT_TRUE(board_.peer().ctrl_eof(5000));
}

// Without its control thread the process would take no request and never
// notice the device manager going: start-up fails with an error status.
TEST_F(VideoThreads, ControlThreadThatCannotBeCreatedFailsStartUp) {
    start({"pthread_create", "EAGAIN", "1"}, false);
    auto status = board_.proc().wait(20000);
    ASSERT_TRUE(status) << "still running\n" << output();
    EXPECT_EQ(*status, 255) << output();
    EXPECT_NE(output().find("Failed to create ctrl_thread: Resource temporarily unavailable"),
              std::string::npos)
        << output();
}

}  // namespace
