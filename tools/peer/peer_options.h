// The command line of the device-manager tools (tavrinctl, tavrin-view):
// the options they share (--root, --video, --help) and each tool's own, in
// one table that also makes the usage text.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PeerOptions {
    std::string root;   // --root DIR: the sockets are DIR/var/run/tavrin_{ctrl,video}.sock
    std::string video;  // --video FILE: record the video packets
};

// One option of a tool: `--name VALUE` when `value` names the value, a flag
// when it is nullptr. `take` gets the value (nullptr for a flag) and returns
// false when it is bad.
struct ToolOption {
    const char *name;
    const char *value;
    const char *help;
    std::function<bool(const char *value)> take;
};

enum class ParseResult { ok, help, error };

// Parses the shared options and `own` into `options`; prints the usage on
// standard output for --help and on standard error, with the reason, for a
// mistake. `tool` names the program in messages.
ParseResult parse_peer_options(const char *tool, int argc, char **argv, PeerOptions &options,
                               const std::vector<ToolOption> &own);

// A whole decimal number within [min, max]; nothing otherwise.
std::optional<long long> parse_number(const char *text, long long min, long long max);
