/*
 * Parses a tool's command line from one table of options: the shared --root and --video come
 * first, then the tool's own. The table becomes a getopt_long array in the same order, with --help
 * added after it. Each long option's index therefore selects the matching entry, whose take
 * callback stores the value. The same table produces the usage text.
 */
#include "peer_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::vector<ToolOption> all_options(PeerOptions &o, const std::vector<ToolOption> &own) {
    // The lambdas hold references to `o`, so the returned table is only usable while `o` lives. An
    // empty DIR or FILE is rejected.
    std::vector<ToolOption> all{
        {"root", "DIR", "listen on DIR/var/run/tavrin_ctrl.sock and tavrin_video.sock",
         [&o](const char *v) {
             o.root = v;
             return !o.root.empty();
         }},
        {"video", "FILE", "record the video packets to FILE",
         [&o](const char *v) {
             o.video = v;
             return !o.video.empty();
         }},
    };
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

void usage(FILE *to, const char *tool, const std::vector<ToolOption> &all) {
    std::fprintf(to, "usage: %s", tool);
    for (const ToolOption &t : all) {
        // The usage text marks only --root as required; parse_peer_options checks that it was
        // given.
        bool required = std::string(t.name) == "root";
        std::fprintf(to,
                     required  ? " --%s %s"
                     : t.value ? " [--%s %s]"
                               : " [--%s]",
                     t.name, t.value);
    }
    std::fprintf(to, "\n");
    for (const ToolOption &t : all) {
        std::string left = std::string("--") + t.name + (t.value ? std::string(" ") + t.value : "");
        std::fprintf(to, "  %-22s %s\n", left.c_str(), t.help);
    }
}

}  // namespace

// "12x" leaves end on 'x' and gives nullopt. A number too large for long long sets ERANGE, and
// "-3" with min 0 fails the range check. strtoll skips leading blanks, so " 5" is accepted.
std::optional<long long> parse_number(const char *text, long long min, long long max) {
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (*end != '\0' || errno != 0 || v < min || v > max) {
        return std::nullopt;
    }
    return v;
}

ParseResult parse_peer_options(const char *tool, int argc, char **argv, PeerOptions &options,
                               const std::vector<ToolOption> &own) {
    std::vector<ToolOption> all = all_options(options, own);
    std::vector<option> longs;
    for (const ToolOption &t : all) {
        // With a null flag and val 0, getopt_long returns 0 and stores the option's position in
        // index.
        longs.push_back({t.name, t.value ? required_argument : no_argument, nullptr, 0});
    }
    // Only the long form --help exists, since the short option string is empty.
    longs.push_back({"help", no_argument, nullptr, 'h'});
    longs.push_back({nullptr, 0, nullptr, 0});
    // Resetting optind lets the parse run again in the same process.
    optind = 1;
    int c, index = -1;
    while ((c = getopt_long(argc, argv, "", longs.data(), &index)) != -1) {
        if (c == 'h') {
            usage(stdout, tool, all);
            return ParseResult::help;
        }
        // getopt_long returns '?' for an unknown option or a missing value, which lands here.
        if (c != 0 || index < 0 || static_cast<size_t>(index) >= all.size()) {
            usage(stderr, tool, all);
            return ParseResult::error;
        }
        const ToolOption &t = all[static_cast<size_t>(index)];
        // Flags get nullptr, whatever optarg holds.
        if (!t.take(t.value ? optarg : nullptr)) {
            std::fprintf(stderr, "%s: bad --%s: %s\n", tool, t.name, optarg ? optarg : "");
            return ParseResult::error;
        }
        // Reset so that a stale index is never reused for the next option.
        index = -1;
    }
    // Leftover positional arguments are an error too.
    if (options.root.empty() || optind != argc) {
        usage(stderr, tool, all);
        return ParseResult::error;
    }
    return ParseResult::ok;
}
