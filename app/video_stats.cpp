// Statistics of the video stream.
//
// The counters are atomics, each written by one thread at a time (frames by
// the streaming thread, packets by the encoder read thread) and read by the
// control thread. The last second's figures come from a ring of the latest
// packets, which the read thread fills under a lock held for one record.
#include "video_stats.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "clock.h"
#include "video_config.h"

enum { WINDOW_US = 1000000, RING_SIZE = 512 };

static std::atomic<uint64_t> frames{0};
static std::atomic<uint64_t> frames_corrupt{0};
static std::atomic<uint64_t> packets{0};
static std::atomic<uint64_t> bytes{0};
static std::atomic<uint64_t> keyframes{0};
static std::atomic<uint64_t> keyframes_requested{0};
static std::atomic<uint64_t> packets_dropped{0};
static std::atomic<uint64_t> packets_lost{0};
static std::atomic<uint64_t> channels_started{0};
static std::atomic<uint64_t> failures{0};

// The running channel's size and rate, changed together.
static std::mutex channel_mutex;
static int32_t channel_width = 0;
static int32_t channel_height = 0;
static FrameRate channel_rate = {0, 0};

// The latest packets sent; more than a second's worth at any rate the
// encoder runs at (a faster stream has its figures from its latest 512
// packets).
struct PacketRecord {
    uint64_t sent_us;
    uint32_t len;
    uint32_t encode_us;  // UINT32_MAX: not known
};
static std::mutex ring_mutex;
static PacketRecord ring[RING_SIZE];
static unsigned ring_next = 0;
static unsigned ring_count = 0;

void video_stats_frame(void) {
    frames.fetch_add(1, std::memory_order_relaxed);
}

void video_stats_frame_corrupt(void) {
    frames_corrupt.fetch_add(1, std::memory_order_relaxed);
}

void video_stats_packet(uint32_t len, bool idr, uint64_t pts_us) {
    packets.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(len, std::memory_order_relaxed);
    if (idr) {
        keyframes.fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t now = monotonic_us();
    uint32_t encode_us = UINT32_MAX;
    if (pts_us != 0 && pts_us <= now && now - pts_us < UINT32_MAX) {
        encode_us = (uint32_t)(now - pts_us);
    }
    std::lock_guard<std::mutex> lock(ring_mutex);
    ring[ring_next] = PacketRecord{now, len, encode_us};
    ring_next = (ring_next + 1) % RING_SIZE;
    if (ring_count < RING_SIZE) {
        ring_count++;
    }
}

void video_stats_dropped(void) {
    packets_dropped.fetch_add(1, std::memory_order_relaxed);
}

void video_stats_lost(void) {
    packets_lost.fetch_add(1, std::memory_order_relaxed);
}

void video_stats_failure(void) {
    failures.fetch_add(1, std::memory_order_relaxed);
}

void video_stats_keyframe_requested(void) {
    keyframes_requested.fetch_add(1, std::memory_order_relaxed);
}

void video_stats_channel_started(int32_t width, int32_t height, FrameRate rate) {
    channels_started.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(channel_mutex);
    channel_width = width;
    channel_height = height;
    channel_rate = rate;
}

void video_stats_channel_stopped(void) {
    std::lock_guard<std::mutex> lock(channel_mutex);
    channel_width = 0;
    channel_height = 0;
    channel_rate = FrameRate{0, 0};
}

// Calls `visit` with each packet sent in the last second, newest first.
template <class Visit>
static void for_each_packet_of_last_second(const Visit &visit) {
    std::lock_guard<std::mutex> lock(ring_mutex);
    uint64_t now = monotonic_us();
    for (unsigned i = 0; i < ring_count; i++) {
        const PacketRecord &r = ring[(ring_next + RING_SIZE - 1 - i) % RING_SIZE];
        if (now - r.sent_us >= WINDOW_US) {
            break;
        }
        visit(r);
    }
}

// The value below which `fraction` of the sorted values lie (nearest rank).
static double percentile_ms(const uint32_t *sorted, unsigned count, double fraction) {
    if (count == 0) {
        return 0;
    }
    unsigned rank = (unsigned)std::ceil(fraction * count);
    return sorted[std::clamp(rank, 1u, count) - 1] / 1000.0;
}

void video_stats_read(VideoStats *stats) {
    StreamConfig config;
    stream_config_read(&config);
    stats->streaming = config.run != 0;
    {
        std::lock_guard<std::mutex> lock(channel_mutex);
        stats->width = channel_width;
        stats->height = channel_height;
        stats->fps = channel_rate.den != 0 ? (double)channel_rate.num / channel_rate.den : 0;
    }
    stats->frames = frames.load(std::memory_order_relaxed);
    stats->frames_corrupt = frames_corrupt.load(std::memory_order_relaxed);
    stats->packets = packets.load(std::memory_order_relaxed);
    stats->bytes = bytes.load(std::memory_order_relaxed);
    stats->keyframes = keyframes.load(std::memory_order_relaxed);
    stats->keyframes_requested = keyframes_requested.load(std::memory_order_relaxed);
    stats->packets_dropped = packets_dropped.load(std::memory_order_relaxed);
    stats->packets_lost = packets_lost.load(std::memory_order_relaxed);
    uint64_t started = channels_started.load(std::memory_order_relaxed);
    stats->restarts = started > 0 ? started - 1 : 0;
    stats->failures = failures.load(std::memory_order_relaxed);

    uint64_t window_bytes = 0;
    uint64_t count = 0;
    uint64_t largest = 0;
    uint32_t encode[RING_SIZE];
    unsigned encode_count = 0;
    for_each_packet_of_last_second([&](const PacketRecord &r) {
        window_bytes += r.len;
        count++;
        largest = std::max<uint64_t>(largest, r.len);
        if (r.encode_us != UINT32_MAX) {
            encode[encode_count++] = r.encode_us;
        }
    });
    std::sort(encode, encode + encode_count);
    stats->kbps = (double)window_bytes * 8 / 1000;
    stats->packets_per_second = count;
    stats->largest_packet = largest;
    stats->encode_ms_median = percentile_ms(encode, encode_count, 0.5);
    stats->encode_ms_p95 = percentile_ms(encode, encode_count, 0.95);
}
