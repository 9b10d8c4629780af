// Fault injection for tests that run the product against this library.
//
// ROCKIT_FAULTS, read by RK_MPI_SYS_Init, lists rules separated by commas:
//     FUNCTION[@SKIP]=CODE[*COUNT]
// The first SKIP calls of FUNCTION (counted from RK_MPI_SYS_Init, whatever
// their result) run normally; the next COUNT calls (default 1, -1 for ever)
// fail with CODE and do nothing else. Functions that return no status code
// fail in their own way (NULL, -1). When several rules name one function,
// the first whose window holds the call wins. The name "encoder_stall"
// counts the frames an encoder channel takes up: a frame in the window is
// swallowed without a packet (CODE is not used), as by a stalled encoder.
// An encoder function may be named with a channel, FUNCTION:CHN: the rule
// then counts and fails only the calls on that channel (a rule for the
// function alone comes first).
//
// ROCKIT_FAULTS_FILE, also read by RK_MPI_SYS_Init, names a file holding a
// rule list in the same form that may change while the library runs: when
// the file is replaced, its rules replace those in force, and their SKIPs
// count from then on; an empty or missing file clears them. Every call of a
// function that consults the rules is counted, rules or not (calls()).
#pragma once

#include <map>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rockit {

inline constexpr const char kEncoderStall[] = "encoder_stall";
inline constexpr int kFaultChannels = 64;

struct FaultRule {
    std::string function;
    uint64_t skip = 0;
    int32_t code = 0;
    int64_t count = 1;  // -1: for ever

    bool operator==(const FaultRule &) const = default;
};

// Parses a rule list. Spaces around items are ignored, and so are empty
// items. Unknown function names, malformed numbers, codes that do not fit
// in 32 bits, a COUNT of 0 or below -1 are errors: the message says which
// item is wrong.
bool parse_fault_rules(std::string_view text, std::vector<FaultRule> &rules, std::string &error);

// True for the names of the functions that consult the rules.
bool is_fault_function(std::string_view name);

class FaultInjector {
   public:
    void load(std::vector<FaultRule> rules);
    void clear();
    // The rule file to watch ("" for none).
    void watch_file(std::string path);
    // Counts the call; returns the code to fail with, if this call fails.
    std::optional<int32_t> check(std::string_view function);
    // The same for a call on an encoder channel: also the rules that name
    // FUNCTION:CHANNEL.
    std::optional<int32_t> check(std::string_view function, int channel);
    // Calls of each function since the process started.
    std::map<std::string, uint64_t, std::less<>> calls();

   private:
    void reload_file_locked();
    std::optional<int32_t> check_rules_locked(std::string_view function);

    std::mutex mutex_;
    std::vector<FaultRule> rules_;
    std::unordered_map<std::string, uint64_t> calls_;
    std::map<std::string, uint64_t, std::less<>> totals_;
    std::string file_;
    std::string file_seen_;  // identity of the file last read (inode, size, time)
    bool file_read_ = false;
};

FaultInjector &fault_injector();

}  // namespace rockit

// Returns from the calling API function with the injected value, if any.
#define ROCKIT_FAULT_POINT(fail_value)                                                \
    do {                                                                              \
        if (auto injected_ = ::rockit::fault_injector().check(__func__); injected_) { \
            (void)*injected_;                                                         \
            return fail_value;                                                        \
        }                                                                             \
    } while (0)

#define ROCKIT_FAULT_POINT_CODE()                                                     \
    do {                                                                              \
        if (auto injected_ = ::rockit::fault_injector().check(__func__); injected_) { \
            return *injected_;                                                        \
        }                                                                             \
    } while (0)
