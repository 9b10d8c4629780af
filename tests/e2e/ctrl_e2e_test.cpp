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

// A request the product always answers, and that changes nothing the tests
// look at: used to prove that what was sent before it got no reply of its own.
const char kProbe[] = R"({"action": "request_keyframe", "seq": 4242})";
const char kProbeReply[] = R"({"seq": 4242})";

class Ctrl : public ::testing::Test {
   protected:
    void SetUp() override {
        board_ = std::make_unique<Board>(options());
        board_->start();
        // The input state reported at start-up comes first.
        ASSERT_TRUE(board_->event().has_value());
    }
    // The picture is not the point of any of these: the cheapest to encode.
    virtual BoardOptions options() { return still_picture(); }

    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply();
        return reply ? *reply : "<no reply>";
    }
    // Sends `request` and checks that the next reply is the probe's.
    void expect_no_reply(const std::string &request) {
        ASSERT_TRUE(board_->peer().send(request));
        EXPECT_EQ(ask(kProbe), kProbeReply) << "for " << request;
    }

    // Waits until the stream is on: packets arrive.
    bool streaming() { return board_->wait_packets(5); }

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

// A packet longer than the longest request is not carried out cut: it is
// answered with the error when its start says which request it was, and
// changes nothing (streaming stays on, the refresh mode stays).
TEST_F(Ctrl, LongerPacketIsRefusedAndChangesNothing) {
    ASSERT_TRUE(streaming());
    auto padded = [](const std::string &head, size_t size) {
        return head + std::string(size - head.size() - 2, 'y') + "\"}";
    };
    const std::string stop = R"({"action": "stop_video", "seq": 78, "pad": ")";
    const std::string refresh =
        R"({"action": "set_video_refresh", "seq": 79, "params": {"mode": "rolling"}, "pad": ")";
    const std::string seq_only = R"({"seq": 80, "pad": ")";
    const std::string action_only = R"({"action": "stop_video", "pad": ")";
    struct Case {
        std::string packet;
        const char *reply;  // nullptr: none
    } cases[] = {
        {padded(stop, 1024), R"({"seq": 78, "error": "request too long", "errno": 0})"},
        {padded(stop, 4000), R"({"seq": 78, "error": "request too long", "errno": 0})"},
        {padded(refresh, 1024), R"({"seq": 79, "error": "request too long", "errno": 0})"},
        {padded(seq_only, 2000), R"({"seq": 80, "error": "request too long", "errno": 0})"},
        {padded(action_only, 2000), R"({"seq": -1, "error": "request too long", "errno": 0})"},
        // Nothing in its first 1023 bytes says what it was.
        {R"({"pad": ")" + std::string(1100, 'z') + R"(", "action": "stop_video", "seq": 81})",
         nullptr},
    };
    for (const Case &c : cases) {
        if (c.reply == nullptr) {
            expect_no_reply(c.packet);
        } else {
            EXPECT_EQ(ask(c.packet), c.reply) << c.packet.substr(0, 60);
        }
        // The rest of the long packet was lost, not read as another request.
        expect_no_reply("{}");
    }
    const std::string stats = ask(R"({"action": "get_video_stats", "seq": 82})");
    EXPECT_EQ(json_member(stats, "streaming"), "true") << stats;
    EXPECT_EQ(json_member(stats, "refresh"), R"("periodic")") << stats;
}

// A string holding a NUL character would be acted on cut at it (the mode
// "rolling", the EDID's valid start): such requests are refused and change
// nothing; one whose action holds it has no action known, and no reply.
TEST_F(Ctrl, StringsHoldingANulAreRefusedAndChangeNothing) {
    ASSERT_TRUE(streaming());
    const std::string edid = json_member(ask(R"({"action": "get_edid", "seq": 60})"), "edid");
    ASSERT_GT(edid.size(), 4u);
    // Valid hex for another EDID, without the quotes.
    std::string other_edid = edid.substr(1, edid.size() - 2);
    other_edid[0] = other_edid[0] == '0' ? '1' : '0';
    const char *refused = R"(, "error": "string with a NUL character", "errno": 0})";
    const std::string requests[] = {
        R"({"action": "set_video_refresh", "seq": 61, "params": {"mode": "rolling\u0000junk"}})",
        R"({"action": "set_edid", "seq": 62, "params": {"edid": ")" + other_edid +
            R"(\u0000NOT-HEX"}})",
        R"({"action": "set_video_quality_factor", "seq": 63, "params": {"quality_factor": 0.5}, "note": "a\u0000b"})",
        R"({"action": "ui_set_text", "seq": 64, "name": "ui_Home_Content_Ip", "text": "10.0.0.1\u0000x"})",
        R"({"action": "lv_scr_load", "seq": 65, "params": {"obj": "ui_Settings_Screen\u0000"}})",
    };
    int seq = 60;
    for (const std::string &request : requests) {
        ++seq;
        EXPECT_EQ(ask(request), "{\"seq\": " + std::to_string(seq) + refused) << request;
    }
    expect_no_reply(R"({"action": "stop_video\u0000", "seq": 66})");
    const std::string stats = ask(R"({"action": "get_video_stats", "seq": 67})");
    EXPECT_EQ(json_member(stats, "streaming"), "true") << stats;
    EXPECT_EQ(json_member(stats, "refresh"), R"("periodic")") << stats;
    EXPECT_EQ(json_member(ask(R"({"action": "get_edid", "seq": 68})"), "edid"), edid);
}

// An error reply's errno is its own request's failure's, 0 where that is no
// system error, whatever failed before it on the control thread.
TEST_F(Ctrl, ErrorRepliesCarryTheirOwnErrno) {
    ASSERT_TRUE(streaming());
    EXPECT_EQ(ask(R"({"action": "stop_video", "seq": 1})"), R"({"seq": 1})");
    ASSERT_EQ(board_->sim("fail", {"pthread_create", "EAGAIN", "1"}).status, 0);
    const struct {
        std::string request;
        std::string reply;
    } cases[] = {
        {R"({"action": "start_video", "seq": 2})",
         R"({"seq": 2, "error": "cannot start streaming", "errno": 11})"},
        {R"({"action": "set_video_quality_factor", "seq": 3, "params": {"quality_factor": 2}})",
         R"({"seq": 3, "error": "invalid quality factor", "errno": 0})"},
        {R"({"action": "set_edid", "seq": 4, "params": {"edid": "00ff"}})",
         R"({"seq": 4, "error": "failed to set EDID", "errno": 22})"},
        {R"({"action": "set_video_refresh", "seq": 5, "params": {"mode": "never"}})",
         R"({"seq": 5, "error": "invalid refresh mode", "errno": 0})"},
        {R"({"action": "set_edid", "seq": 6, "params": {"edid": "0"}})",
         R"({"seq": 6, "error": "invalid edid", "errno": 0})"},
        {R"({"action": "lv_scr_load", "seq": 7, "params": {"obj": "ui_No_Such_Object"}})",
         R"({"seq": 7, "error": "object not found", "errno": 0})"},
        {R"({"action": "lv_disp_set_rotation", "seq": 8, "params": {"rotation": "45"}})",
         R"({"seq": 8, "error": "illegal rotation value", "errno": 0})"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ask(c.request), c.reply);
    }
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
            EXPECT_EQ(reply, "{\"seq\": " + std::to_string(seq) +
                                 ", \"error\": \"invalid quality factor\", \"errno\": 0}")
                << request;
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
    Board board(still_picture(c.signal));
    board.start();
    ASSERT_TRUE(board.event());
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
    ASSERT_TRUE(status) << board_->proc().out() << board_->proc().err();
    EXPECT_EQ(*status, 0);
    std::string out = board_->proc().out();
    expect_stop_lines(out, signum);
    EXPECT_EQ(board_->proc().count_out("Caught signal"), 1);
    EXPECT_EQ(board_->proc().count_out("Stopped control loop"), 1);
    EXPECT_TRUE(board_->peer().ctrl_eof(1000));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSequence, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(StartUp, StandardInputClosedDoesNotLoseTheControlConnection) {
    BoardOptions options = still_picture();
    options.close_stdin = true;
    Board board(options);
    board.start();
    ASSERT_TRUE(board.event());
    ASSERT_TRUE(board.peer().send(R"({"action": "start_video", "seq": 1})"));
    auto reply = board.reply();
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
    Board board(still_picture());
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
