// Command line of tavrin-sim: a command, options, positional arguments and,
// for `run`, the program after "--".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrin_sim {

struct Args {
    std::string command;
    std::string root;
    std::optional<std::string> signal;       // run --signal
    std::optional<std::string> edid_blocks;  // run --edid-blocks
    std::optional<std::string> colorimetry;  // run --colorimetry
    bool felt = false;                       // tap, press, swipe --felt
    std::vector<std::string> positional;
    std::vector<std::string> program;
    bool help = false;
};

// Returns nothing and sets `error` on a malformed command line.
std::optional<Args> parse_args(int argc, char **argv, std::string *error);

std::optional<int> parse_int(const std::string &text);

}  // namespace tavrin_sim
