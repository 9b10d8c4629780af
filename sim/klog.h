// The simulated kernel log: a bounded ring of "<level>[seconds] text" lines
// that lives in the shared state file, read the way syslog(2) reads the
// kernel's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin_sim {

struct KlogRing {
    static constexpr std::size_t kCapacity = 128 * 1024;
    std::uint64_t written;   // bytes ever appended
    std::uint64_t cleared;   // `written` at the last clear (SYSLOG_ACTION_CLEAR)
    std::uint64_t consumed;  // `written` as far as SYSLOG_ACTION_READ has consumed
    char data[kCapacity];
};

void klog_append(KlogRing &ring, std::string_view text);
// Up to `max_bytes` of the most recent text since the last clear, starting at
// the beginning of a line (the kernel hands out whole records only).
std::string klog_read_recent(const KlogRing &ring, std::size_t max_bytes);
// Bytes that a read-all would return without limit.
std::size_t klog_available(const KlogRing &ring);
void klog_clear(KlogRing &ring);
// Unread text since the last SYSLOG_ACTION_READ, consumed by this call.
std::string klog_consume(KlogRing &ring, std::size_t max_bytes);

// Formats one kernel log line: "<6>[  812.402231] text\n".
std::string klog_line(int level, std::uint64_t uptime_ns, std::string_view text);

inline constexpr int kLogInfo = 6;
inline constexpr int kLogWarning = 4;
inline constexpr int kLogNotice = 5;
inline constexpr int kLogError = 3;

}  // namespace tavrin_sim
