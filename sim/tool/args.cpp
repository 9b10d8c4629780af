/*
 * Turns the tool's argv into an Args value. The first word is the command. Options take their
 * value either inline (--name=value) or from the next word. Everything after "--" is the program
 * to run, and any other word not starting with "--" is positional. parse_int is the number reader
 * that the commands use for their positional words.
 */
#include "args.h"

#include <cerrno>
#include <cstdlib>

namespace tavrin_sim {

std::optional<int> parse_int(const std::string &text) {
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    // errno is cleared first because strtol only sets it on failure, and a stale value would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Trailing text is refused, so "12abc" gives nothing. Values beyond ±1e9 are refused even
    // where long is wider, which keeps the cast to int exact.
    if (errno != 0 || *end != '\0' || value < -1000000000L || value > 1000000000L) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<Args> parse_args(int argc, char **argv, std::string *error) {
    Args args;
    // With no command at all, only help is set; main then prints the usage and exits with
    // kExitUsage.
    if (argc < 2) {
        args.help = true;
        return args;
    }
    args.command = argv[1];
    if (args.command == "-h" || args.command == "--help" || args.command == "help") {
        args.help = true;
        return args;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            for (++i; i < argc; ++i)
                args.program.push_back(argv[i]);
            break;
        }
        if (arg == "-h" || arg == "--help") {
            args.help = true;
            continue;
        }
        std::string name = arg, value;
        bool inline_value = false;
        // Only words starting with "--" split on '=': "--root=/tmp/b" gives name "--root" and
        // value "/tmp/b", while "-x=1" stays whole and becomes positional.
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            name = arg.substr(0, arg.find('='));
            value = arg.substr(arg.find('=') + 1);
            inline_value = true;
        }
        auto take_value = [&]() -> std::optional<std::string> {
            if (inline_value)
                return value;
            if (i + 1 >= argc) {
                *error = name + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        // Repeating an option is allowed and the last value wins. The --signal, --edid-blocks and
        // --colorimetry options are only known to run, so with any other command they fall through
        // to "unknown option".
        if (name == "--root") {
            auto v = take_value();
            if (!v)
                return std::nullopt;
            args.root = *v;
        } else if (name == "--signal" && args.command == "run") {
            auto v = take_value();
            if (!v)
                return std::nullopt;
            args.signal = *v;
        } else if (name == "--edid-blocks" && args.command == "run") {
            auto v = take_value();
            if (!v)
                return std::nullopt;
            args.edid_blocks = *v;
        } else if (name == "--colorimetry" && args.command == "run") {
            auto v = take_value();
            if (!v)
                return std::nullopt;
            args.colorimetry = *v;
        } else if (arg == "--felt" &&
                   (args.command == "tap" || args.command == "press" || args.command == "swipe")) {
            args.felt = true;
        } else if (arg.starts_with("--")) {
            *error = "unknown option " + name;
            return std::nullopt;
        } else {
            // Anything else, negative numbers included, is positional.
            args.positional.push_back(arg);
        }
    }
    return args;
}

}  // namespace tavrin_sim
