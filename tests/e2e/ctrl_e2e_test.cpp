// The control channel on the simulated board: envelope, dispatch, replies,
// the stop sequence and the end of the connection.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>

#include "board.h"

namespace {

// A request the product always answers: used to prove that what was sent
// before it got no reply of its own.
const char kProbe[] = R"({"action": "stop_video", "seq": 4242})";
const char kProbeReply[] = R"({"seq": 4242})";

class Ctrl : public ::testing::Test {
   protected:
    void SetUp() override {
        board_ = std::make_unique<Board>(options());
        board_->start();
        // The input state reported at start-up comes first.
        ASSERT_TRUE(board_->peer().wait_event(10000).has_value());
    }
    virtual BoardOptions options() { return {}; }

    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply(15000);
        return reply ? *reply : "<no reply>";
    }
    // Sends `request` and checks that the next reply is the probe's.
    void expect_no_reply(const std::string &request) {
        ASSERT_TRUE(board_->peer().send(request));
        EXPECT_EQ(ask(kProbe), kProbeReply) << "for " << request;
    }

    std::unique_ptr<Board> board_;
};

TEST_F(Ctrl, SuccessReplyIsElevenBytesWithoutTerminator) {
    ASSERT_TRUE(board_->peer().send(R"({"action": "stop_video", "seq": 12})"));
    auto reply = board_->reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, R"({"seq": 12})");
    EXPECT_EQ(reply->size(), 11u);
}

TEST_F(Ctrl, MissingSeqIsAnsweredWithMinusOne) {
    EXPECT_EQ(ask(R"({"action": "start_video"})"), R"({"seq": -1})");
}

TEST_F(Ctrl, MembersInAnyOrderWithExtras) {
    EXPECT_EQ(ask(R"({"seq": 9, "params": {}, "action": "stop_video"})"), R"({"seq": 9})");
}

TEST_F(Ctrl, PacketsWithoutAnActionOrUnknownActionsGetNoReply) {
    for (const char *request : {
             R"({"seq": 5})",
             R"({"action": null, "seq": 5})",
             "plain words, no json",
             R"([{"action": "stop_video", "seq": 5}])",
             R"({"action": "no_such_action", "seq": 5})",
             R"({"action": "start_videos", "seq": 5})",
             R"({"action": "STOP_VIDEO", "seq": 5})",
             R"({"params": {"action": "stop_video"}, "seq": 5})",
         }) {
        expect_no_reply(request);
    }
}

TEST_F(Ctrl, EveryLvPrefixGoesToTheScreenCalls) {
    expect_no_reply(R"({"action": "lv_whatever", "seq": 3})");
    EXPECT_TRUE(board_->proc().wait_out(
        "handle_lvgl_call: No object name provided for method lv_whatever\n", 5000));
    expect_no_reply(R"({"action": "lv_", "seq": 3})");
    EXPECT_TRUE(board_->proc().wait_out(
        "handle_lvgl_call: No object name provided for method lv_\n", 5000));
}

TEST_F(Ctrl, PacketOf1023BytesIsReadWhole) {
    std::string head = R"({"action": "stop_video", "seq": 77, "pad": ")";
    std::string packet = head + std::string(1023 - head.size() - 2, 'x') + "\"}";
    ASSERT_EQ(packet.size(), 1023u);
    EXPECT_EQ(ask(packet), R"({"seq": 77})");
}

TEST_F(Ctrl, LongerPacketIsCutAndMembersInsideTheCutAreFound) {
    std::string head = R"({"action": "stop_video", "seq": 78, "pad": ")";
    std::string packet = head + std::string(3000, 'y') + R"(", "seq": 99})";
    EXPECT_EQ(ask(packet), R"({"seq": 78})");
    // The rest of the long packet was lost, not read as another request.
    expect_no_reply("{}");
}

TEST_F(Ctrl, QualityFactorBoundsAndMissingParams) {
    struct Case {
        const char *params;
        bool ok;
    } cases[] = {
        {R"("params": {"quality_factor": 0})", true},
        {R"("params": {"quality_factor": 1})", true},
        {R"("params": {"quality_factor": 0.5})", true},
        {R"("params": {"quality_factor": "0.25"})", false},
        {R"("params": {"quality_factor": -0.01})", false},
        {R"("params": {"quality_factor": 1.01})", false},
        {R"("params": {"quality_factor": "high"})", false},
        {R"("params": {"quality_factor": null})", false},
        {R"("quality_factor": 0.5)", false},
        {R"("params": {})", false},
    };
    int seq = 100;
    for (const Case &c : cases) {
        seq++;
        std::string request = R"({"action": "set_video_quality_factor", "seq": )" +
                              std::to_string(seq) + ", " + c.params + "}";
        std::string reply = ask(request);
        if (c.ok) {
            EXPECT_EQ(reply, "{\"seq\": " + std::to_string(seq) + "}") << request;
        } else {
            EXPECT_EQ(reply.rfind("{\"seq\": " + std::to_string(seq) +
                                      ", \"error\": \"invalid quality factor\", \"errno\": ",
                                  0),
                      0u)
                << request << " -> " << reply;
        }
    }
}

TEST_F(Ctrl, StartVideoWhileStreamingIsStillAnswered) {
    EXPECT_EQ(ask(R"({"action": "start_video", "seq": 21})"), R"({"seq": 21})");
    EXPECT_TRUE(board_->proc().wait_out("video streaming already started\n", 5000));
}

// ---- the end of the connection ----

TEST_F(Ctrl, EmptyPacketEndsTheLoopAndTheProcessKeepsRunningSilently) {
    ASSERT_TRUE(board_->peer().send(""));
    EXPECT_TRUE(board_->peer().ctrl_eof(10000));
    // A source change would be reported if the connection were still there.
    board_->sim("signal", {"1280x720p60"});
    EXPECT_TRUE(board_->proc().wait_out("Active width: 1280\n", 10000));
    EXPECT_TRUE(board_->proc().running());
    EXPECT_EQ(board_->proc().err().find("error writing video state"), std::string::npos);
    EXPECT_EQ(board_->stop(SIGTERM), 0);
    EXPECT_NE(board_->proc().out().find("Stopped control loop\n"), std::string::npos);
    EXPECT_EQ(board_->proc().err().find("Error closing client socket"), std::string::npos);
    EXPECT_EQ(board_->proc().err().find("Error shutting down"), std::string::npos);
}

// The device manager goes: the process ends as a broken pipe would, also
// while it writes nothing (no input), since an orphan would hold the capture
// devices against the next device manager. With packets of the product left
// unread, the close resets the connection.
struct GoneCase {
    const char *name;
    const char *signal;
    bool unread;
};

void PrintTo(const GoneCase &c, std::ostream *os) {
    *os << c.name;
}

class DeviceManagerGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(DeviceManagerGone, EndsTheProcessAsABrokenPipeWould) {
    const GoneCase &c = GetParam();
    BoardOptions options;
    options.signal = c.signal;
    Board board(options);
    board.start();
    ASSERT_TRUE(board.peer().wait_event(10000));
    if (c.unread) {
        ASSERT_TRUE(board.peer().send(kProbe));
        pollfd reply = {board.peer().ctrl_fd(), POLLIN, 0};
        ASSERT_EQ(poll(&reply, 1, 10000 * time_scale()), 1) << "no reply left unread";
    }
    board.peer().close_ctrl();
    auto status = board.proc().wait(20000);
    ASSERT_TRUE(status) << "the process outlived its device manager";
    EXPECT_EQ(*status, 128 + SIGPIPE);
}

INSTANTIATE_TEST_SUITE_P(Ends, DeviceManagerGone,
                         ::testing::Values(GoneCase{"hang_up_while_streaming", "640x480p60", false},
                                           GoneCase{"hang_up_without_input", "none", false},
                                           GoneCase{"reset_without_input", "none", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the stop sequence ----

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// `expected` lines appear in `out` in this order.
void expect_lines_in_order(const std::string &out, const std::vector<std::string> &expected) {
    auto lines = lines_of(out);
    size_t at = 0;
    for (const auto &want : expected) {
        while (at < lines.size() && lines[at] != want) {
            at++;
        }
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << want << "\n" << out;
    }
}

// The lines of the stop sequence, in the order they must come.
void expect_stop_lines(const std::string &out, int signum) {
    expect_lines_in_order(out, {
                                   "Caught signal " + std::to_string(signum) + ", stopping",
                                   "Stopped control loop",
                                   "video streaming stopped",
                                   "Closed sub_dev_fd",
                                   "Destroyed memory pool",
                                   "Video system shut down",
                                   "RK_MPI_SYS_Exit()",
                                   "video system exited",
                               });
}

class StopSequence : public Ctrl, public ::testing::WithParamInterface<int> {};

TEST_P(StopSequence, RunsOnceInOrderAndExitsZero) {
    int signum = GetParam();
    // Wait until the process idles with streaming on.
    ASSERT_TRUE(board_->proc().wait_out("video system inited\n", 10000));
    board_->proc().signal(signum);
    board_->proc().signal(signum);
    auto status = board_->proc().wait(30000);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    std::string out = board_->proc().out();
    expect_stop_lines(out, signum);
    EXPECT_EQ(board_->proc().count_out("Caught signal"), 1);
    EXPECT_EQ(board_->proc().count_out("Stopped control loop"), 1);
    EXPECT_TRUE(board_->peer().ctrl_eof(1000));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSequence, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(StartUp, StandardInputClosedDoesNotLoseTheControlConnection) {
    BoardOptions options;
    options.close_stdin = true;
    Board board(options);
    board.start();
    ASSERT_TRUE(board.peer().wait_event(10000));
    ASSERT_TRUE(board.peer().send(R"({"action": "start_video", "seq": 1})"));
    auto reply = board.reply(10000);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, R"({"seq": 1})");
    EXPECT_EQ(board.stop(SIGTERM), 0);
    expect_stop_lines(board.proc().out(), SIGTERM);
}

// ---- a stop while start-up waits ----

// Connections the listener at `path` queues but nobody accepts, until its
// backlog is full: a connect to it then waits.
std::vector<int> fill_backlog(const std::string &path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    std::vector<int> fds;
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            EXPECT_EQ(errno, EAGAIN) << path;
            if (fd >= 0) {
                close(fd);
            }
            return fds;
        }
        fds.push_back(fd);
    }
}

struct WaitCase {
    const char *name;
    const char *socket;        // the device manager's socket that takes no connection
    long long connects_begun;  // the product's connects begun once it waits there
    std::vector<std::string> lines;
};

void PrintTo(const WaitCase &c, std::ostream *os) {
    *os << c.name;
}

class StopWhileStarting : public ::testing::TestWithParam<WaitCase> {};

// The device manager listens but takes no connection; the process waits in
// its connect. A stop signal ends the wait and runs the stop sequence.
TEST_P(StopWhileStarting, EndsTheConnectWaitAndStops) {
    const WaitCase &c = GetParam();
    Board board;
    std::vector<int> queued = fill_backlog(board.root() + "/var/run/" + c.socket);
    ASSERT_FALSE(queued.empty());
    board.start(false);
    // The simulator counts each connect to a board socket as it begins.
    ASSERT_TRUE(wait_until(
        [&] { return board.sim_counter("sockets_remapped") >= c.connects_begun; }, 20000));
    EXPECT_EQ(board.stop(SIGTERM), 0) << board.proc().out() << board.proc().err();
    expect_lines_in_order(board.proc().out(), c.lines);
    EXPECT_EQ(board.proc().out().find("can not connect"), std::string::npos);
    EXPECT_EQ(board.proc().err().find("can not connect"), std::string::npos);
    for (int fd : queued) {
        close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sockets, StopWhileStarting,
    ::testing::Values(
        WaitCase{"control",
                 "tavrin_ctrl.sock",
                 1,
                 {"Caught signal 15, stopping", "Stopped control loop", "Video system shut down"}},
        WaitCase{"video",
                 "tavrin_video.sock",
                 2,
                 {"Caught signal 15, stopping", "Stopped control loop", "Video system shut down",
                  "RK_MPI_SYS_Exit()", "video system exited"}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
