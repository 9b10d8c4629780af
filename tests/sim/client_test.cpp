// Programs nobody here wrote, run on the simulated board: v4l2-ctl and
// edid-decode must take the emulated devices for real ones. Also the
// tool's own command-line contract.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <string>
#include <vector>

#include "edid.h"
#include "sim_test_support.h"

namespace sim_test {
namespace {

// Plain substring test; an empty `what` always matches, because find of an empty string returns 0.
bool contains(const std::string &text, const std::string &what) {
    return text.find(what) != std::string::npos;
}

// Builds "tavrin-sim run --root <root> -- <program...>", so the program starts on the board kept
// under `root`, and returns that run's status and output. Any tool command given the same root
// beforehand is already in force when the program starts.
RunResult on_board(const std::string &root, const std::vector<std::string> &program) {
    std::vector<std::string> argv = {tool_path(), "run", "--root", root, "--"};
    argv.insert(argv.end(), program.begin(), program.end());
    return run(argv);
}

// gtest builds a new fixture for each test, so every test gets its own TempRoot board. Each test
// is skipped, not failed, where v4l2-ctl is absent.
class V4l2Ctl : public testing::Test {
   protected:
    void SetUp() override {
        if (!program_exists("v4l2-ctl"))
            GTEST_SKIP() << "v4l2-ctl is not installed";
    }
    TempRoot root_;
};

// Fields are text, not numbers, because they are pasted into the expected output exactly as
// v4l2-ctl prints it; fps carries two decimals for that reason.
struct ModeCase {
    const char *mode;
    const char *width;
    const char *height;
    const char *clock;
    const char *fps;
};

// gtest calls this to print a case in failure messages, so a failing case shows its mode name
// rather than raw struct bytes.
void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << c.mode;
}

// Inherits the skip-if-absent SetUp and the per-test board, and adds the ModeCase parameter.
class V4l2CtlTimings : public V4l2Ctl, public testing::WithParamInterface<ModeCase> {};

TEST_P(V4l2CtlTimings, QueryMatchesTheSignal) {
    const ModeCase &c = GetParam();
    // ASSERT, not EXPECT: if the tool rejects the mode, querying would only compare against the
    // board's previous signal.
    ASSERT_EQ(tool(root_.path(), "signal", {c.mode}).status, 0);
    const RunResult r =
        on_board(root_.path(), {"v4l2-ctl", "-d", "/dev/v4l-subdev2", "--query-dv-timings"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, std::string("Active width: ") + c.width)) << r.out;
    EXPECT_TRUE(contains(r.out, std::string("Active height: ") + c.height)) << r.out;
    EXPECT_TRUE(contains(
        r.out, std::string("Pixelclock: ") + c.clock + " Hz (" + c.fps + " frames per second)"))
        << r.out;
}

// Names are "m" plus the index because gtest test names allow only letters, digits and
// underscores, and "1920x1080p59.94" has a dot. The 59.94 case uses the 60 Hz clock times
// 1000/1001: 148500000 * 1000 / 1001 = 148351648.35, printed as 148351648.
INSTANTIATE_TEST_SUITE_P(
    Modes, V4l2CtlTimings,
    testing::Values(ModeCase{"640x480p60", "640", "480", "25175000", "59.94"},
                    ModeCase{"800x600p60", "800", "600", "40000000", "60.32"},
                    ModeCase{"1024x768p60", "1024", "768", "65000000", "60.00"},
                    ModeCase{"1280x720p60", "1280", "720", "74250000", "60.00"},
                    ModeCase{"1920x1080p30", "1920", "1080", "74250000", "30.00"},
                    ModeCase{"1920x1080p60", "1920", "1080", "148500000", "60.00"},
                    ModeCase{"3840x2160p30", "3840", "2160", "297000000", "30.00"},
                    ModeCase{"1920x1080p50", "1920", "1080", "148500000", "50.00"},
                    ModeCase{"1920x1080p59.94", "1920", "1080", "148351648", "59.94"}),
    [](const auto &info) { return std::string("m") + std::to_string(info.index); });

// The V4L2 project's own conformance suite, on both nodes of the receiver,
// streaming included (five frames for each way of waiting).
class V4l2Compliance : public testing::TestWithParam<const char *> {};

// The skip check sits inside the test because this suite has no fixture. Each node gets a fresh
// board; "-s 5" adds the streaming tests.
TEST_P(V4l2Compliance, ReportsNoFailure) {
    if (!program_exists("v4l2-compliance"))
        GTEST_SKIP() << "v4l2-compliance (package v4l-utils) is not installed";
    TempRoot root;
    const RunResult r = on_board(root.path(), {"v4l2-compliance", "-d", GetParam(), "-s", "5"});
    // Both the printed summary and the exit status are checked, and both outputs are shown on
    // failure so the failing compliance test can be found.
    EXPECT_TRUE(contains(r.out, ", Failed: 0,")) << r.out << r.err;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Index 0 is the subdevice node and index 1 the video node, matching the order of Values.
INSTANTIATE_TEST_SUITE_P(Nodes, V4l2Compliance, testing::Values("/dev/v4l-subdev2", "/dev/video0"),
                         [](const auto &info) {
                             return info.index == 0 ? std::string("subdev") : std::string("video");
                         });

// The signal is given on the run line itself rather than by an earlier `signal` command, so the
// board starts with no signal.
TEST_F(V4l2Ctl, QueryReportsNoSignal) {
    const RunResult r = run({tool_path(), "run", "--root", root_.path(), "--signal", "none", "--",
                             "v4l2-ctl", "-d", "/dev/v4l-subdev2", "--query-dv-timings"});
    EXPECT_NE(r.status, 0);
    // "Link has been severed" is the C library's text for ENOLINK, the error the query must fail
    // with when there is no signal.
    EXPECT_TRUE(contains(r.out + r.err, "VIDIOC_QUERY_DV_TIMINGS: failed: Link has been severed"))
        << r.out << r.err;
}

// On a fresh board the subdevice holds the builtin EDID in full, so the raw file must equal it
// byte for byte.
TEST_F(V4l2Ctl, GetEdidGivesTheBuiltinBytes) {
    const std::string file = root_.path() + "/edid.bin";
    const RunResult r = on_board(root_.path(), {"v4l2-ctl", "-d", "/dev/v4l-subdev2",
                                                "--get-edid=file=" + file + ",format=raw"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = read_file(file);
    const auto &builtin = tavrin_sim::builtin_edid();
    // builtin holds bytes, so a std::string is built from its range to compare with what read_file
    // returned.
    EXPECT_EQ(bytes, std::string(builtin.begin(), builtin.end()));
}

// With --edid-blocks 1 the board holds only the first block, so v4l2-ctl reads and writes exactly
// 128 bytes.
TEST_F(V4l2Ctl, GetEdidFollowsTheBlocksHeld) {
    const std::string file = root_.path() + "/edid.bin";
    const RunResult r =
        run({tool_path(), "run", "--root", root_.path(), "--edid-blocks", "1", "--", "v4l2-ctl",
             "-d", "/dev/v4l-subdev2", "--get-edid=file=" + file + ",format=raw"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(file).size(), 128u);
}

// The report reaches the kernel log only while v4l2-ctl runs, so the log is read afterwards and
// every shown line is looked up in it.
TEST_F(V4l2Ctl, LogStatusPrintsTheReportTheKernelLogHolds) {
    ASSERT_EQ(tool(root_.path(), "signal", {"1280x720p60"}).status, 0);
    const RunResult r =
        on_board(root_.path(), {"v4l2-ctl", "-d", "/dev/v4l-subdev2", "--log-status"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(contains(r.out, "START STATUS")) << r.out;
    // The report names the mode set above, with its rate to two decimals.
    EXPECT_TRUE(contains(r.out, "1280x720p60.00")) << r.out;
    const std::string log = tool(root_.path(), "log").out;
    // v4l2-ctl blanks the "<6>" prefixes of the report; every line it shows
    // is in the kernel log with its prefix.
    std::string shown = r.out.substr(r.out.find("START STATUS"));
    // Drops the "START STATUS" line itself; if it had no newline, npos + 1 wraps to 0 and the
    // whole text is kept.
    shown = shown.substr(shown.find('\n') + 1);
    for (size_t at = 0; at < shown.size();) {
        const size_t end = shown.find('\n', at);
        std::string line = shown.substr(at, end - at);
        // The last line may lack a newline; then `end` is npos and `at` jumps to the end, which
        // stops the loop.
        at = end == std::string::npos ? shown.size() : end + 1;
        if (line.empty())
            continue;
        // v4l2-ctl shows "<6>" as three blanks, so exactly three leading spaces are turned back
        // into "<6>" before the lookup.
        if (line.rfind("   ", 0) == 0)
            line = "<6>" + line.substr(3);
        // Appending "\n" forces the shown line to match a whole line end in the log, not just part
        // of a longer one.
        EXPECT_TRUE(contains(log, line + "\n")) << line;
    }
    // Only "<6>" is blanked: a "<4>" warning line in the report must appear with its prefix.
    EXPECT_TRUE(contains(shown, "<4>")) << "warnings keep their prefix";
}

// No signal command is given here: a fresh board's video node reports 1920x1080 at 148500000 Hz
// and the multiplanar capture type.
TEST_F(V4l2Ctl, VideoNodeListsItsFormatAndState) {
    RunResult r = on_board(root_.path(), {"v4l2-ctl", "-d", "/dev/video0", "--list-formats"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "'YUYV'")) << r.out;
    r = on_board(root_.path(), {"v4l2-ctl", "-d", "/dev/video0", "--all"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Driver name      : rk_hdmirx")) << r.out;
    EXPECT_TRUE(contains(r.out, "Video Capture Multiplanar")) << r.out;
    EXPECT_TRUE(contains(r.out, "Width/Height      : 1920/1080")) << r.out;
    EXPECT_TRUE(contains(r.out, "Pixelclock: 148500000 Hz")) << r.out;
}

// edid-decode only reads a file, so it runs directly, not on a board; the bytes come straight from
// builtin_edid().
TEST(EdidDecode, AcceptsTheBuiltinEdidWithoutComplaint) {
    if (!program_exists("edid-decode"))
        GTEST_SKIP() << "edid-decode is not installed";
    TempRoot root;
    const std::string file = root.path() + "/edid.bin";
    const auto &builtin = tavrin_sim::builtin_edid();
    // The temporary ofstream is flushed and closed at the end of this statement, before
    // edid-decode opens the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char *>(builtin.data()), builtin.size());
    const RunResult r = run({"edid-decode", "--check", file});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "EDID conformity: PASS")) << r.out;
    EXPECT_FALSE(contains(r.out, "Warnings:")) << r.out;
    EXPECT_FALSE(contains(r.out, "Failures:")) << r.out;
    EXPECT_TRUE(contains(r.out, "CTA-861 Extension Block")) << r.out;
}

// The tool must look transparent: the program's exit code, its environment and its deaths all come
// back through `run`.
TEST(Tool, RunPassesTheProgramsExitStatusAndEnvironment) {
    TempRoot root;
    EXPECT_EQ(on_board(root.path(), {"sh", "-c", "exit 7"}).status, 7);
    const RunResult r = on_board(
        root.path(), {"sh", "-c", "echo $TAVRIN_SIM_ROOT; echo $LD_PRELOAD; echo $ASAN_OPTIONS"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, root.path() + "\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "libtavrin_sim.so")) << r.out;
    EXPECT_TRUE(contains(r.out, "verify_asan_link_order=0")) << r.out;
    // A program killed by a signal comes back as 128 plus the signal number: SIGTERM is 15, so
    // 143.
    EXPECT_EQ(on_board(root.path(), {"sh", "-c", "kill -TERM $$"}).status, 128 + 15);
    // A program that cannot be started gives 127.
    EXPECT_EQ(on_board(root.path(), {"/nonexistent/program"}).status, 127);
}

// Both commands are asserted before the skip, so the tool's part is tested even without v4l2-ctl.
TEST(Tool, CommandsBeforeTheProgramStartsTakeEffectWhenItStarts) {
    TempRoot root;
    ASSERT_EQ(tool(root.path(), "signal", {"1024x768p60"}).status, 0);
    // Makes the board's next VIDIOC_SUBDEV_G_EDID fail with EIO, which v4l2-ctl prints as
    // "Input/output error".
    ASSERT_EQ(tool(root.path(), "fail", {"VIDIOC_SUBDEV_G_EDID", "EIO"}).status, 0);
    if (!program_exists("v4l2-ctl"))
        GTEST_SKIP() << "v4l2-ctl is not installed";
    RunResult r = on_board(root.path(), {"v4l2-ctl", "-d", "/dev/v4l-subdev2", "--get-edid"});
    EXPECT_TRUE(contains(r.out + r.err, "Input/output error")) << r.out << r.err;
    // The earlier `signal` command holds for a later program as well: the query shows 1024 wide.
    r = on_board(root.path(), {"v4l2-ctl", "-d", "/dev/v4l-subdev2", "--query-dv-timings"});
    EXPECT_TRUE(contains(r.out, "Active width: 1024")) << r.out;
}

// Two roots are two boards: commands on one must not show in the other's stats or counters.
TEST(Tool, BoardsSideBySideAreIndependent) {
    TempRoot a, b;
    ASSERT_EQ(tool(a.path(), "signal", {"none"}).status, 0);
    ASSERT_EQ(tool(b.path(), "signal", {"1280x720p60"}).status, 0);
    ASSERT_EQ(tool(b.path(), "event").status, 0);
    EXPECT_TRUE(contains(tool(a.path(), "stats").out, "\"signal\":\"none\""));
    EXPECT_TRUE(contains(tool(b.path(), "stats").out, "\"signal\":\"1280x720p60\""));
    // Board a saw one event from its `signal` command; board b saw two, one from `signal` and one
    // from `event`. A shared counter would show 3 on both.
    EXPECT_EQ(counter(a.path(), "events_posted"), 1);
    EXPECT_EQ(counter(b.path(), "events_posted"), 2);
}

TEST(Tool, StatsIsOneJsonObjectOnOneLine) {
    TempRoot root;
    const RunResult r = tool(root.path(), "stats");
    ASSERT_EQ(r.status, 0);
    // The only newline must be the last character. An empty output would pass this line, since
    // size() - 1 wraps to npos, but then fails the parse below.
    ASSERT_EQ(r.out.find('\n'), r.out.size() - 1);
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(r.out.c_str()).HasParseError()) << r.out;
    ASSERT_TRUE(doc.IsObject());
    for (const char *key : {"ioctl", "opens", "open_now", "events_posted", "edid_reads",
                            "edid_writes", "frames_produced", "frames_delivered", "frames_dropped",
                            "streaming", "touch_events", "fb_opens"}) {
        EXPECT_TRUE(doc.HasMember(key)) << key;
    }
    EXPECT_TRUE(doc["ioctl"].HasMember("VIDIOC_DQBUF"));
    EXPECT_TRUE(doc["opens"].HasMember("/dev/video0"));
}

// Each entry breaks one rule: an unknown mode, command, request name or error name, a missing
// argument, a failure target or rate the tool refuses, too many swipe arguments, an unknown
// colorimetry or picture, an EDID block count of 3, or no --root. Each must end with status 2 and
// a message on stderr.
TEST(Tool, RejectsBadArguments) {
    TempRoot root;
    const std::vector<std::vector<std::string>> bad = {
        {"signal", "--root", root.path(), "1080p"},
        {"signal", "--root", root.path()},
        {"fail", "--root", root.path(), "VIDIOC_NOPE", "EIO"},
        {"fail", "--root", root.path(), "VIDIOC_DQBUF", "EWHAT"},
        {"fail", "--root", root.path(), "open:/dev/sda", "EIO"},
        {"fail", "--root", root.path(), "send:/var/run/other.sock", "EMSGSIZE"},
        {"fail", "--root", root.path(), "pthread_create@x", "EAGAIN"},
        {"rate", "--root", root.path(), "fast"},
        {"picture", "--root", root.path(), "movie"},
        {"picture", "--root", root.path()},
        {"colorimetry", "--root", root.path(), "bt2020"},
        {"colorimetry", "--root", root.path()},
        {"run", "--root", root.path(), "--colorimetry", "rec601", "--", "true"},
        {"swipe", "--root", root.path(), "1", "2", "3"},
        {"run", "--root", root.path(), "--edid-blocks", "3", "--", "true"},
        {"signal", "none"},
        {"frobnicate", "--root", root.path()},
    };
    // Taken by value, so inserting the tool path leaves `bad` unchanged for the next pass.
    for (std::vector<std::string> args : bad) {
        args.insert(args.begin(), tool_path());
        const RunResult r = run(args);
        // After the tool path is inserted, args[1] is the command and args[4] the first value
        // after the root, e.g. "signal … 1080p".
        EXPECT_EQ(r.status, 2) << args[1] << " " << (args.size() > 4 ? args[4] : "");
        EXPECT_FALSE(r.err.empty());
    }
}

// The default picture is "bars", and the loop ends on "bars" again.
TEST(Tool, RateSignalAndPictureShowInStats) {
    TempRoot root;
    ASSERT_EQ(tool(root.path(), "rate", {"unthrottled"}).status, 0);
    EXPECT_TRUE(contains(tool(root.path(), "stats").out, "\"rate\":\"unthrottled\""));
    ASSERT_EQ(tool(root.path(), "rate", {"25"}).status, 0);
    // Only the start of the value is checked, so "25" passes however the rate is written after
    // those digits.
    EXPECT_TRUE(contains(tool(root.path(), "stats").out, "\"rate\":\"25"));
    ASSERT_EQ(tool(root.path(), "rate", {"input"}).status, 0);
    EXPECT_TRUE(contains(tool(root.path(), "stats").out, "\"rate\":\"input\""));
    EXPECT_TRUE(contains(tool(root.path(), "stats").out, "\"picture\":\"bars\""));
    for (const char *picture : {"desktop", "still", "colours", "bars"}) {
        ASSERT_EQ(tool(root.path(), "picture", {picture}).status, 0);
        EXPECT_TRUE(contains(tool(root.path(), "stats").out,
                             std::string("\"picture\":\"") + picture + "\""));
    }
}

// A new colorimetry reaches capture as a receiver tells a new coding of
// the input: with a source-change event, and only when it changes.
TEST(Tool, ColorimetryShowsInStatsAndAChangePostsAnEvent) {
    TempRoot root;
    // A fresh board's colorimetry is "auto"; `events` counts from here.
    EXPECT_TRUE(contains(tool(root.path(), "stats").out, "\"colorimetry\":\"auto\""));
    long long events = counter(root.path(), "events_posted").value_or(-1);
    // "srgb" twice on purpose: the second setting changes nothing, so it must post no event.
    // Trace: auto→bt601 +1, →bt709 +1, →bt709-full +1, →srgb +1, →srgb +0, →auto +1.
    for (const char *name : {"bt601", "bt709", "bt709-full", "srgb", "srgb", "auto"}) {
        SCOPED_TRACE(name);
        const std::string before = tool(root.path(), "stats").out;
        ASSERT_EQ(tool(root.path(), "colorimetry", {name}).status, 0);
        EXPECT_TRUE(contains(tool(root.path(), "stats").out,
                             std::string("\"colorimetry\":\"") + name + "\""));
        // Whether this step is a change is read from the stats taken before the command, not
        // assumed from the list order.
        const bool changed = !contains(before, std::string("\"colorimetry\":\"") + name + "\"");
        const long long now = counter(root.path(), "events_posted").value_or(-1);
        EXPECT_EQ(now, events + (changed ? 1 : 0));
        events = now;
    }
    // Set when the program starts, without an event.
    const RunResult r = run(
        {tool_path(), "run", "--root", root.path(), "--colorimetry", "bt709-full", "--", "true"});
    // The `true` program does nothing, so the colorimetry seen afterwards comes from the
    // --colorimetry option alone.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(tool(root.path(), "stats").out, "\"colorimetry\":\"bt709-full\""));
    // Unchanged from the last loop step: a colorimetry set at program start posts no event.
    EXPECT_EQ(counter(root.path(), "events_posted"), events);
}

// The screenshot is the upright screen, 300 wide and 240 high, of the 240 by 300 panel, and every
// channel of a fresh board is 0.
TEST(Tool, ScreenshotOfAFreshBoardIsBlack) {
    TempRoot root;
    const std::string png = root.path() + "/fresh.png";
    ASSERT_EQ(tool(root.path(), "screenshot", {png}).status, 0);
    const auto image = read_png(png);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 300);
    EXPECT_EQ(image->height, 240);
    EXPECT_TRUE(std::all_of(image->rgb.begin(), image->rgb.end(), [](auto v) { return v == 0; }));
}

}  // namespace
}  // namespace sim_test
