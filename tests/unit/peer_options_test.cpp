// The device-manager tools' shared command line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "peer_options.h"
#include "test_names.h"

namespace {

// One command line and what parsing it should give. The root, video, timeout_ms and quiet fields
// are only checked when result is ok, so the help and error cases leave them at "", -1 and false.
struct OptionsCase {
    const char *name;
    std::vector<std::string> args;
    ParseResult result;
    std::string root, video;
    int timeout_ms;
    bool quiet;
};

// gtest prints a failing case by its name, passed through plain(), and not by dumping the argument
// vector.
void PrintTo(const OptionsCase &c, std::ostream *os) {
    *os << plain(c.name);
}

class PeerOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(PeerOptionsTest, SharedAndOwnOptions) {
    const OptionsCase &c = GetParam();
    // "tool" goes first as argv[0]. The case's own arguments follow it, as they would in a real
    // command line.
    std::vector<std::string> args{"tool"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // argv points into the strings held by args. No element may be added to args after this point,
    // or these pointers would dangle.
    std::vector<char *> argv;
    for (std::string &a : args) {
        argv.push_back(a.data());
    }
    // A null entry ends argv, as in main. The count passed is args.size(), which leaves it out.
    argv.push_back(nullptr);
    PeerOptions o;
    // -1 means the handler never set a value. The cases expect -1 whenever --timeout-ms is absent
    // or rejected.
    int timeout_ms = -1;
    bool quiet = false;
    // Both streams are captured so that the help text and error messages can be checked after
    // parsing.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Each extra option gives a name, a value name (nullptr for a flag that takes none, and "N"
    // shows in help as "--timeout-ms N"), a third string, and a handler. A handler that returns
    // false rejects the value.
    ParseResult r = parse_peer_options("tool", static_cast<int>(args.size()), argv.data(), o,
                                       {{"quiet-video", nullptr, "quiet",
                                         [&](const char *) {
                                             quiet = true;
                                             return true;
                                         }},
                                        {"timeout-ms", "N", "timeout", [&](const char *v) {
                                             // The accepted range is 0 to 1000000. "5x" and "-1"
                                             // yield no number, so the handler returns false and
                                             // the parse becomes an error.
                                             auto n = parse_number(v, 0, 1000000);
                                             timeout_ms = n ? static_cast<int>(*n) : -1;
                                             return n.has_value();
                                         }}});
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // The captured stderr is attached so that a wrong result shows what the parser said.
    EXPECT_EQ(r, c.result) << err;
    if (r == ParseResult::ok) {
        EXPECT_EQ(o.root, c.root);
        EXPECT_EQ(o.video, c.video);
        EXPECT_EQ(timeout_ms, c.timeout_ms);
        EXPECT_EQ(quiet, c.quiet);
    } else if (r == ParseResult::help) {
        // Help goes to stdout and must include the tool's own options, not only the shared ones.
        EXPECT_NE(out.find("--timeout-ms N"), std::string::npos) << out;
    } else {
        // The usage, or which value was bad.
        EXPECT_TRUE(err.find("usage: tool --root DIR") != std::string::npos ||
                    err.find("tool: bad --timeout-ms: ") != std::string::npos)
            << err;
    }
}

// The "all" case mixes the "--root=/r" form with values given as separate arguments. An unknown
// option and a stray positional argument are both errors. Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeerOptionsTest,
    ::testing::Values(
        OptionsCase{"root_only", {"--root", "/r"}, ParseResult::ok, "/r", "", -1, false},
        OptionsCase{"all",
                    {"--root=/r", "--video", "v.h264", "--timeout-ms", "250", "--quiet-video"},
                    ParseResult::ok,
                    "/r",
                    "v.h264",
                    250,
                    true},
        OptionsCase{"help", {"--help"}, ParseResult::help, "", "", -1, false},
        OptionsCase{"no_root", {"--video", "v"}, ParseResult::error, "", "", -1, false},
        OptionsCase{"bad_number",
                    {"--root", "/r", "--timeout-ms", "5x"},
                    ParseResult::error,
                    "",
                    "",
                    -1,
                    false},
        OptionsCase{"negative",
                    {"--root", "/r", "--timeout-ms", "-1"},
                    ParseResult::error,
                    "",
                    "",
                    -1,
                    false},
        OptionsCase{
            "unknown", {"--root", "/r", "--listen", "x"}, ParseResult::error, "", "", -1, false},
        OptionsCase{
            "stray_argument", {"--root", "/r", "extra"}, ParseResult::error, "", "", -1, false}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
