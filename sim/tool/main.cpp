// tavrin-sim: runs programs on a simulated board and drives the board from
// outside (input signal, events, faults, touches) while they run.
#include <cstdio>
#include <string>

#include "args.h"
#include "commands.h"

namespace {

// The text printed for help and after every usage error. It lists each command with its arguments
// and the values its options and positional words accept, so it has to be kept in step with the
// checks in commands.cpp and parse_args.
const char kUsage[] =
    "usage: tavrin-sim COMMAND --root DIR [ARGS]\n"
    "  run --root DIR [--signal MODE] [--edid-blocks N] [--colorimetry NAME]\n"
    "      -- PROGRAM [ARG...]\n"
    "  signal --root DIR MODE        none, nolock, range, 640x480p60, 800x600p60,\n"
    "                                1024x768p60, 1280x720p60, 1920x1080p30,\n"
    "                                1920x1080p50, 1920x1080p59.94, 1920x1080p60,\n"
    "                                3840x2160p30\n"
    "  event --root DIR              post a source-change event\n"
    "  edid --root DIR BLOCKS        the receiver holds the first BLOCKS (0, 1, 2) of\n"
    "                                the built-in EDID\n"
    "  fail --root DIR OP[@SKIP] ERRNO [COUNT]   OP: an ioctl name, open:/dev/...,\n"
    "                                klogctl, pthread_create, send:/var/run/...sock,\n"
    "                                open:, write: or rename:/var/run/FILE;\n"
    "                                the first SKIP calls run normally;\n"
    "                                COUNT < 0: until cleared, 0: clear\n"
    "  log --root DIR                print the kernel log\n"
    "  stats --root DIR              print the counters as one JSON line\n"
    "  screenshot --root DIR FILE.png\n"
    "  tap --root DIR [--felt] X Y\n"
    "  press --root DIR [--felt] X Y MS\n"
    "  swipe --root DIR [--felt] X1 Y1 X2 Y2 [MS]\n"
    "                                --felt: the finger stays down until the touch\n"
    "                                was read (at most 10 s), the gesture's times\n"
    "                                counted from then\n"
    "  rate --root DIR FPS|input|unthrottled\n"
    "  picture --root DIR NAME       bars (moving, the default), desktop (still\n"
    "                                but for a clock), still, colours (colour bars\n"
    "                                and a grey ramp)\n"
    "  colorimetry --root DIR NAME   how the receiver codes the input: auto (BT.709\n"
    "                                limited from 720 lines, else BT.601 limited;\n"
    "                                the default), bt601, bt709 (limited range),\n"
    "                                bt709-full, srgb (BT.601 matrix, full range);\n"
    "                                a change posts a source-change event\n"
    "  corrupt --root DIR COUNT      the next COUNT frames the capture node fills\n"
    "                                are corrupt: black, without the stripe, and\n"
    "                                dequeued with V4L2_BUF_FLAG_ERROR;\n"
    "                                COUNT < 0: until cleared, 0: clear\n";

}  // namespace

// Parses the command line, applies the checks that hold for every command, and hands the parsed
// Args to the one command function that matches the command's name, returning its status as the
// exit status.
int main(int argc, char **argv) {
    using namespace tavrin_sim;
    std::string error;
    // A malformed command line (an unknown option, or an option without its value) prints the
    // parser's error followed by the usage text, and exits with kExitUsage.
    const auto args = parse_args(argc, argv, &error);
    if (!args) {
        std::fprintf(stderr, "tavrin-sim: %s\n%s", error.c_str(), kUsage);
        return kExitUsage;
    }
    if (args->help) {
        std::fputs(kUsage, stdout);
        // Help exits with kExitUsage when no command was given at all, so "tavrin-sim" alone
        // counts as a usage error. It exits 0 when -h or --help was asked for, even alongside a
        // command and other options.
        return argc < 2 ? kExitUsage : 0;
    }
    const std::string &c = args->command;
    // --root is required here for every command, before dispatch, so no command runs without a
    // root. An empty inline value such as "--root=" is caught here too.
    if (args->root.empty()) {
        std::fprintf(stderr, "tavrin-sim %s: --root DIR is required\n%s", c.c_str(), kUsage);
        return kExitUsage;
    }
    if (c == "run")
        return command_run(*args);
    if (c == "signal")
        return command_signal(*args);
    if (c == "event")
        return command_event(*args);
    if (c == "edid")
        return command_edid(*args);
    if (c == "fail")
        return command_fail(*args);
    if (c == "log")
        return command_log(*args);
    if (c == "stats")
        return command_stats(*args);
    if (c == "screenshot")
        return command_screenshot(*args);
    // The three touch commands share one function, which tells them apart by args.command.
    if (c == "tap" || c == "press" || c == "swipe")
        return command_touch(*args);
    if (c == "rate")
        return command_rate(*args);
    if (c == "picture")
        return command_picture(*args);
    if (c == "colorimetry")
        return command_colorimetry(*args);
    if (c == "corrupt")
        return command_corrupt(*args);
    // A command name none of the branches matches gets the usage text and kExitUsage, like a
    // malformed line.
    std::fprintf(stderr, "tavrin-sim: unknown command %s\n%s", c.c_str(), kUsage);
    return kExitUsage;
}
