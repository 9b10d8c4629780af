/*
 * Keeps a kernel-style log in a fixed ring addressed by absolute byte positions: `written` counts
 * every byte ever appended, and a position lives at `data[pos % kCapacity]`. The oldest readable
 * byte is the later of the last clear and the point where wrapping overwrote older text. The
 * whole-record readers move that start past a leading partial line, while klog_consume keeps its
 * own cursor and hands out raw bytes.
 */
#include "klog.h"

#include <algorithm>
#include <cstdio>

namespace tavrin_sim {
namespace {

std::uint64_t oldest_kept(const KlogRing &ring) {
    // With 200000 bytes written and no clear, the floor is 200000 - 131072 = 68928.
    const std::uint64_t floor =
        ring.written > KlogRing::kCapacity ? ring.written - KlogRing::kCapacity : 0;
    return std::max(floor, ring.cleared);
}

std::string copy_out(const KlogRing &ring, std::uint64_t from, std::uint64_t to) {
    std::string out;
    out.reserve(to - from);
    for (std::uint64_t pos = from; pos < to;) {
        const std::size_t offset = pos % KlogRing::kCapacity;
        // The range may wrap, so it is copied in at most two pieces: from 131000 to 131200 gives
        // 72 bytes from the end of the ring, then 128 from its start.
        const std::size_t chunk = std::min<std::uint64_t>(to - pos, KlogRing::kCapacity - offset);
        out.append(ring.data + offset, chunk);
        pos += chunk;
    }
    return out;
}

bool is_line_start(const KlogRing &ring, std::uint64_t pos) {
    // Position 0 and the clear point start a line by definition, even when the byte before them is
    // gone or is not a newline.
    if (pos == 0 || pos == ring.cleared)
        return true;
    const std::uint64_t floor =
        ring.written > KlogRing::kCapacity ? ring.written - KlogRing::kCapacity : 0;
    // The byte before `pos` must still be in the ring to tell.
    return pos - 1 >= floor && ring.data[(pos - 1) % KlogRing::kCapacity] == '\n';
}

// Moves `from` forward to the start of the next line unless it is one.
std::uint64_t align_to_line(const KlogRing &ring, std::uint64_t from) {
    if (is_line_start(ring, from))
        return from;
    // Scans to just past the next newline; if there is none, the result is `written` and the
    // reader gets nothing.
    while (from < ring.written) {
        if (ring.data[from++ % KlogRing::kCapacity] == '\n')
            break;
    }
    return from;
}

}  // namespace

void klog_append(KlogRing &ring, std::string_view text) {
    // Text longer than the ring only keeps its tail, as the kernel would.
    if (text.size() > KlogRing::kCapacity)
        text.remove_prefix(text.size() - KlogRing::kCapacity);
    for (char c : text) {
        ring.data[ring.written % KlogRing::kCapacity] = c;
        ++ring.written;
    }
}

std::size_t klog_available(const KlogRing &ring) {
    return ring.written - align_to_line(ring, oldest_kept(ring));
}

std::string klog_read_recent(const KlogRing &ring, std::size_t max_bytes) {
    const std::uint64_t lowest = oldest_kept(ring);
    // Takes the last `max_bytes`, but reaches no further back than the oldest kept byte; the
    // alignment may then drop a leading partial line, so fewer bytes can come back.
    std::uint64_t from = ring.written - std::min<std::uint64_t>(max_bytes, ring.written - lowest);
    from = align_to_line(ring, from);
    return copy_out(ring, from, ring.written);
}

void klog_clear(KlogRing &ring) {
    ring.cleared = ring.written;
}

std::string klog_consume(KlogRing &ring, std::size_t max_bytes) {
    // Reading never starts before the oldest kept byte, so text that was overwritten since the
    // last read is skipped and no error is raised.
    const std::uint64_t from = std::max(ring.consumed, oldest_kept(ring));
    const std::uint64_t to = from + std::min<std::uint64_t>(max_bytes, ring.written - from);
    ring.consumed = to;
    return copy_out(ring, from, to);
}

std::string klog_line(int level, std::uint64_t uptime_ns, std::string_view text) {
    char prefix[48];
    // Level 6 at 812402231000 ns prints "<6>[  812.402231] ": the whole seconds padded to five
    // places, then the microseconds.
    std::snprintf(prefix, sizeof prefix, "<%d>[%5llu.%06llu] ", level,
                  static_cast<unsigned long long>(uptime_ns / 1000000000ull),
                  static_cast<unsigned long long>(uptime_ns / 1000ull % 1000000ull));
    std::string line(prefix);
    line.append(text);
    line.push_back('\n');
    return line;
}

}  // namespace tavrin_sim
