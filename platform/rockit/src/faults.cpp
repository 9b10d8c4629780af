/*
 * Parses fault rules and applies them at the library's API entry points. parse_fault_rules splits
 * a comma list, and parse_rule turns each FUNCTION[@SKIP]=CODE[*COUNT] item into a FaultRule.
 * FaultInjector keeps the rules in force, a per-name call index counted from the last load, and
 * call totals for the whole process. Each check counts the call, rereads the watched file when its
 * identity changed, and returns the code of the first rule whose window holds the call's index.
 * One mutex guards the injector's state, so checks from different threads are serialised.
 */
#include "faults.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "internal_log.h"

namespace rockit {
namespace {

// Rule names are matched against these entries exactly, and fault points pass __func__, so each
// API entry must match its function's spelling.
constexpr std::string_view kFunctions[] = {
    "RK_MPI_SYS_Init",
    "RK_MPI_SYS_Exit",
    "RK_MPI_MB_CreatePool",
    "RK_MPI_MB_DestroyPool",
    "RK_MPI_MB_GetMB",
    "RK_MPI_MB_ReleaseMB",
    "RK_MPI_MB_Handle2Fd",
    "RK_MPI_MB_Handle2VirAddr",
    "RK_MPI_MMZ_Fd2Handle",
    "RK_MPI_VENC_CreateChn",
    "RK_MPI_VENC_StartRecvFrame",
    "RK_MPI_VENC_SendFrame",
    "RK_MPI_VENC_GetStream",
    "RK_MPI_VENC_ReleaseStream",
    "RK_MPI_VENC_StopRecvFrame",
    "RK_MPI_VENC_RequestIDR",
    "RK_MPI_VENC_DestroyChn",
    "RK_MPI_VENC_SetChnAttr",
    "RK_MPI_VENC_GetChnAttr",
    "RK_MPI_VENC_SetIntraRefresh",
    "RK_MPI_VENC_GetIntraRefresh",
    "RK_MPI_VENC_SetH264Vui",
    "RK_MPI_VENC_GetH264Vui",
    "RK_MPI_VENC_SetJpegParam",
    "RK_MPI_VENC_GetJpegParam",
    kEncoderStall,
};

// Only spaces and tabs are stripped.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// Whole-string integer in C notation (decimal, 0x hex, leading 0 octal).
bool parse_integer(std::string_view text, long long &value) {
    text = trim(text);
    if (text.empty()) {
        return false;
    }
    // strtoll needs a terminated string, which a string_view does not give. Base 0 takes C
    // prefixes: "0x10" is 16 and "010" is 8. "12a" fails because end stops short of the end, and
    // an out-of-range value fails through errno.
    std::string copy(text);
    errno = 0;
    char *end = nullptr;
    value = std::strtoll(copy.c_str(), &end, 0);
    return errno == 0 && end == copy.c_str() + copy.size();
}

bool parse_rule(std::string_view item, FaultRule &rule, std::string &why) {
    size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
        why = "missing '='";
        return false;
    }
    std::string_view left = trim(item.substr(0, eq));
    std::string_view right = trim(item.substr(eq + 1));

    size_t at = left.find('@');
    std::string_view name = trim(left.substr(0, at));
    // FUNCTION:CHN, for an encoder function or a stall: only the calls on
    // (frames of) that channel.
    const size_t colon = name.find(':');
    // Only the part before ':' must be a known function. A channel is allowed only for encoder
    // functions and the stall, and it must lie in 0..kFaultChannels-1. Example:
    // "RK_MPI_VENC_GetStream:3" is kept whole as the rule's function.
    if (!is_fault_function(name.substr(0, colon))) {
        why = "unknown function";
        return false;
    }
    if (colon != std::string_view::npos) {
        long long channel = -1;
        if (!(name.starts_with("RK_MPI_VENC_") || name.starts_with(kEncoderStall)) ||
            !parse_integer(name.substr(colon + 1), channel) || channel < 0 ||
            channel >= kFaultChannels) {
            why = "bad channel";
            return false;
        }
    }
    // The stored name keeps the channel suffix, which is how check(function, channel) finds the
    // rule.
    rule.function = std::string(name);
    rule.skip = 0;
    if (at != std::string_view::npos) {
        long long skip = 0;
        if (!parse_integer(left.substr(at + 1), skip) || skip < 0) {
            why = "bad SKIP";
            return false;
        }
        rule.skip = static_cast<uint64_t>(skip);
    }

    size_t star = right.find('*');
    long long code = 0;
    // Codes may be written as signed or unsigned 32-bit values. Going through uint32_t makes
    // 0xFFFFFFFF and -1 the same code.
    if (!parse_integer(right.substr(0, star), code) || code < INT32_MIN || code > UINT32_MAX) {
        why = "bad CODE";
        return false;
    }
    rule.code = static_cast<int32_t>(static_cast<uint32_t>(code));
    rule.count = 1;
    if (star != std::string_view::npos) {
        long long count = 0;
        if (!parse_integer(right.substr(star + 1), count) || count == 0 || count < -1) {
            why = "bad COUNT";
            return false;
        }
        rule.count = count;
    }
    return true;
}

}  // namespace

bool is_fault_function(std::string_view name) {
    for (std::string_view f : kFunctions) {
        if (f == name) {
            return true;
        }
    }
    return false;
}

// On any bad item the list is emptied, so a caller never gets part of a list.
bool parse_fault_rules(std::string_view text, std::vector<FaultRule> &rules, std::string &error) {
    rules.clear();
    while (true) {
        size_t comma = text.find(',');
        std::string_view item = trim(text.substr(0, comma));
        if (!item.empty()) {
            FaultRule rule;
            std::string why;
            if (!parse_rule(item, rule, why)) {
                error = std::string(item) + ": " + why;
                rules.clear();
                return false;
            }
            rules.push_back(std::move(rule));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return true;
}

void FaultInjector::load(std::vector<FaultRule> rules) {
    std::lock_guard lock(mutex_);
    rules_ = std::move(rules);
    // Call indexes restart at zero, so SKIPs count from this load.
    calls_.clear();
    // The file's rules apply again, counted afresh.
    file_read_ = false;
}

void FaultInjector::watch_file(std::string path) {
    std::lock_guard lock(mutex_);
    file_ = std::move(path);
    file_read_ = false;
}

// The file's identity is its inode, size and modification time; a file that cannot be stat'ed is
// "none". The file is read only when that string changes, or after load or watch_file resets
// file_read_.
void FaultInjector::reload_file_locked() {
    struct stat st;
    std::string seen = "none";
    if (stat(file_.c_str(), &st) == 0) {
        char text[96];
        snprintf(text, sizeof text, "%llu:%lld:%lld.%ld",
                 static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                 static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec));
        seen = text;
    }
    if (file_read_ && seen == file_seen_) {
        return;
    }
    // The identity is recorded before parsing, so a file with a bad rule is not parsed again on
    // every call. The rules in force stay until the file changes.
    file_read_ = true;
    file_seen_ = seen;
    // A missing file reads as empty text, which parses to no rules and so clears them.
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<FaultRule> rules;
    std::string error;
    if (!parse_fault_rules(text.str(), rules, error)) {
        ROCKIT_LOG_ERR("ROCKIT_FAULTS_FILE: %s", error.c_str());
        return;
    }
    rules_ = std::move(rules);
    calls_.clear();
}

std::map<std::string, uint64_t, std::less<>> FaultInjector::calls() {
    std::lock_guard lock(mutex_);
    return totals_;
}

void FaultInjector::clear() {
    load({});
}

// A rule for the bare function wins. Only when none fires is the channel name counted and checked,
// so a channel rule's SKIP counts only calls the bare rules let through. Channels outside
// 0..kFaultChannels-1 get only the bare check.
std::optional<int32_t> FaultInjector::check(std::string_view function, int channel) {
    std::optional<int32_t> injected = check(function);
    if (injected || channel < 0 || channel >= kFaultChannels) {
        return injected;
    }
    const std::string name = std::string(function) + ":" + std::to_string(channel);
    std::lock_guard lock(mutex_);
    return check_rules_locked(name);
}

std::optional<int32_t> FaultInjector::check(std::string_view function) {
    std::lock_guard lock(mutex_);
    // totals_ counts every call, rules or not, and load never resets it, so calls() covers the
    // whole process.
    auto total = totals_.find(function);
    if (total == totals_.end()) {
        totals_.emplace(std::string(function), 1);
    } else {
        total->second++;
    }
    if (!file_.empty()) {
        reload_file_locked();
    }
    return check_rules_locked(function);
}

// With no rules nothing is counted in calls_. Example: the rule f@2=-5*3 lets indexes 0 and 1
// through, fails 2, 3 and 4 with -5, and lets 5 onward through. A COUNT of -1 fails every index
// from 2.
std::optional<int32_t> FaultInjector::check_rules_locked(std::string_view function) {
    if (rules_.empty()) {
        return std::nullopt;
    }
    // The index is taken once per call, before the rules are scanned. Several rules for one
    // function therefore share it, and the first whose window holds it wins.
    uint64_t index = calls_[std::string(function)]++;
    for (const FaultRule &rule : rules_) {
        if (rule.function != function || index < rule.skip) {
            continue;
        }
        if (rule.count < 0 || index - rule.skip < static_cast<uint64_t>(rule.count)) {
            return rule.code;
        }
    }
    return std::nullopt;
}

FaultInjector &fault_injector() {
    static FaultInjector &injector = *new FaultInjector;  // outlives exit, as above
    return injector;
}

}  // namespace rockit
