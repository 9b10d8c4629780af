// Command-line modes and exit statuses of tavrin-media on the simulated board.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "board.h"

namespace {

// One run of tavrin-media with `args`: the exit status it must end with, and text that its
// standard output and error must each contain; a null pointer skips that stream's check.
struct ModeCase {
    const char *name;
    std::vector<std::string> args;
    int status;
    const char *stdout_has;  // nullptr: nothing checked
    const char *stderr_has;
};

// Lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<ModeCase> {};

// No device manager listens and start(false) waits for no connection, so each mode runs to its own
// end; a status is present only if the process ended within 20 seconds.
TEST_P(CommandLine, ExitsWithItsStatus) {
    const ModeCase &c = GetParam();
    BoardOptions options;
    options.args = c.args;
    options.listen = false;
    Board board(options);
    board.start(false);
    auto status = board.proc().wait(20000);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, c.status) << board.proc().out() << board.proc().err();
    if (c.stdout_has) {
        EXPECT_NE(board.proc().out().find(c.stdout_has), std::string::npos) << board.proc().out();
    }
    if (c.stderr_has) {
        EXPECT_NE(board.proc().err().find(c.stderr_has), std::string::npos) << board.proc().err();
    }
}

// kUsageLine2 appears only in the full usage text, so unknown options must print all of it; the
// `--ioctl=1` case checks just the opening word.
const char kUsage[] = "Usage: ";
const char kUsageLine2[] = "  --log-status    Log video status\n";

// Case names become the test names through the lambda at the end; with both flags, log-status
// output is expected, and without a listening peer the product exits 255 with the connect error on
// both streams.
INSTANTIATE_TEST_SUITE_P(
    Modes, CommandLine,
    ::testing::Values(
        ModeCase{"ioctl", {"--ioctl"}, 0, "NEGOTIATION_IOCTL_SET_SOCK: 43776\n", nullptr},
        ModeCase{"log_status", {"--log-status"}, 0, "Video status:\n", nullptr},
        ModeCase{
            "both_log_status_wins", {"--ioctl", "--log-status"}, 0, "Video status:\n", nullptr},
        ModeCase{"repeated",
                 {"--ioctl", "--ioctl"},
                 0,
                 "TRANSMISSION_IOCTL_CLEAR_QUE: 43781\n",
                 nullptr},
        ModeCase{"unknown_long", {"--bogus"}, 1, nullptr, kUsageLine2},
        ModeCase{"one_letter", {"-x"}, 1, nullptr, kUsageLine2},
        ModeCase{"argument_to_ioctl", {"--ioctl=1"}, 1, nullptr, kUsage},
        ModeCase{"no_device_manager",
                 {},
                 255,
                 "can not connect to ctrl server\n",
                 "can not connect to ctrl server: "}),
    [](const auto &info) { return std::string(info.param.name); });

// Besides the exact eight lines, the simulator's statistics must show that listing the numbers
// opened nothing and remapped no socket.
TEST(CommandLineOutput, IoctlListingIsExactlyEightLinesAndTouchesNoDevice) {
    BoardOptions options;
    options.args = {"--ioctl"};
    options.listen = false;
    Board board(options);
    board.start(false);
    ASSERT_EQ(board.proc().wait(20000), 0);
    EXPECT_EQ(board.proc().out(),
              "NEGOTIATION_IOCTL_SET_SOCK: 43776\n"
              "NEGOTIATION_IOCTL_SET_BLOCKSIZE: 43777\n"
              "NEGOTIATION_IOCTL_SET_SIZE_BLOCKS: 43783\n"
              "NEGOTIATION_IOCTL_DO_IT: 43779\n"
              "NEGOTIATION_IOCTL_SET_TIMEOUT: 43785\n"
              "TRANSMISSION_IOCTL_DISCONNECT: 43784\n"
              "TRANSMISSION_IOCTL_CLEAR_SOCK: 43780\n"
              "TRANSMISSION_IOCTL_CLEAR_QUE: 43781\n");
    EXPECT_EQ(board.proc().err(), "");
    RunResult stats = board.sim("stats");
    // The "opens" object is cut out up to its first closing brace, which holds only while its
    // members are plain numbers.
    const size_t at = stats.out.find("\"opens\":{");
    ASSERT_NE(at, std::string::npos) << stats.out;
    const std::string opens = stats.out.substr(at, stats.out.find('}', at) + 1 - at);
    // Every count of opens is 0.
    for (size_t colon = opens.find(':'); colon != std::string::npos;
         colon = opens.find(':', colon + 1)) {
        EXPECT_FALSE(colon + 1 < opens.size() && opens[colon + 1] >= '1' && opens[colon + 1] <= '9')
            << opens;
    }
    // json_number gives -1 when the counter is missing, so an absent counter fails here too.
    EXPECT_EQ(board.sim_counter("sockets_remapped"), 0);
}

TEST(CommandLineOutput, UsageNamesTheProgramAndOnlyLogStatus) {
    BoardOptions options;
    options.args = {"--nope"};
    options.listen = false;
    Board board(options);
    board.start(false);
    ASSERT_EQ(board.proc().wait(20000), 1);
    std::string err = board.proc().err();
    // The C library's own diagnostic comes first, then the two usage lines.
    EXPECT_NE(err.find("--nope"), std::string::npos) << err;
    // The usage line names the program by the full path it was started with, which bin_path
    // rebuilds.
    EXPECT_NE(err.find(std::string("Usage: ") + bin_path("tavrin-media") +
                       " [--log-status]\n  --log-status    Log video status\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(board.proc().out(), "");
}

// The report must keep warning prefixes, drop informational ones, and appear once; the simulator's
// log is read afterwards to confirm the report came from it.
TEST(LogStatus, PrintsTheLastReportWithInformationalPrefixesBlanked) {
    BoardOptions options;
    options.args = {"--log-status"};
    options.listen = false;
    Board board(options);
    board.start(false);
    ASSERT_EQ(board.proc().wait(20000), 0);
    std::string out = board.proc().out();
    ASSERT_EQ(out.rfind("Video status:\n", 0), 0u) << out;
    std::string report = out.substr(strlen("Video status:\n"));
    EXPECT_NE(report.find("START STATUS"), std::string::npos);
    EXPECT_EQ(report.find("<6>"), std::string::npos) << report;
    EXPECT_NE(report.find("<4>"), std::string::npos) << "warning prefix kept: " << report;
    EXPECT_EQ(report.find("START STATUS"), report.rfind("START STATUS"));
    RunResult log = board.sim("log");
    EXPECT_NE(log.out.find("START STATUS"), std::string::npos);
}

TEST(LogStatus, FailureToReadTheLogStillExitsZero) {
    BoardOptions options;
    options.args = {"--log-status"};
    options.listen = false;
    Board board(options);
    // The failure is armed before the product starts, so its first VIDIOC_LOG_STATUS call returns
    // EIO.
    ASSERT_EQ(board.sim("fail", {"VIDIOC_LOG_STATUS", "EIO"}).status, 0);
    board.start(false);
    ASSERT_EQ(board.proc().wait(20000), 0);
    EXPECT_NE(board.proc().err().find("VIDIOC_LOG_STATUS failed: "), std::string::npos);
    EXPECT_NE(board.proc().err().find("Failed to get video status\n"), std::string::npos);
    EXPECT_EQ(board.proc().out().find("Video status:"), std::string::npos);
}

TEST(LogStatus, TwoReportsInTheLogOnlyTheLastIsPrinted) {
    BoardOptions options;
    options.args = {"--log-status"};
    options.listen = false;
    Board board(options);
    board.start(false);
    ASSERT_EQ(board.proc().wait(20000), 0);
    // A second run on the same board: the log now holds two reports.
    Process second({bin_path("tavrin-sim"), "run", "--root", board.root(), "--",
                    bin_path("tavrin-media"), "--log-status"},
                   board.root());
    ASSERT_EQ(second.wait(20000), 0);
    std::string out = second.out();
    // find and rfind agree only when the marker occurs once; in the log they must differ, proving
    // two reports were there to choose from.
    EXPECT_EQ(out.find("START STATUS"), out.rfind("START STATUS")) << out;
    RunResult log = board.sim("log");
    EXPECT_NE(log.out.find("START STATUS"), log.out.rfind("START STATUS"));
}

}  // namespace
