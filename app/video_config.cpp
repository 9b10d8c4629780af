// The stream's versioned configuration.
#include "video_config.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "clock.h"

std::atomic<bool> should_exit{false};

// The configuration changes as one under this lock; the version is also
// readable without it, for the streaming thread's look at every frame.
static std::mutex config_mutex;
static StreamConfig config = {0, 1.0f, REFRESH_PERIODIC, false, 0, 0, {0, 0}, 0};
static std::atomic<uint64_t> config_version{1};
// The newest version the streaming thread has taken up; waiters for it
// are woken by it and by every publication (a stop among them).
static uint64_t taken_version = 0;
static std::condition_variable taken_changed;
static uint32_t last_run = 0;
static std::atomic<int> wake_fd{-1};

enum { WAIT_SLICE_MS = 20 };

int stream_config_init(void) {
    if (wake_fd >= 0) {
        return 0;
    }
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    wake_fd = fd;
    return 0;
}

uint64_t stream_config_read(StreamConfig *out) {
    std::lock_guard<std::mutex> lock(config_mutex);
    *out = config;
    return config_version;
}

uint64_t stream_config_version(void) {
    return config_version;
}

// With config_mutex held, after a change.
static void publish_locked(void) {
    config_version++;
    taken_changed.notify_all();
    const int fd = wake_fd;
    if (fd >= 0) {
        uint64_t one = 1;
        if (write(fd, &one, sizeof(one)) < 0) {
            // The counter is already pending: the waiter wakes anyway.
        }
    }
}

bool stream_config_set_quality(float factor) {
    std::lock_guard<std::mutex> lock(config_mutex);
    if (config.quality_factor == factor) {
        return false;
    }
    config.quality_factor = factor;
    publish_locked();
    return true;
}

bool stream_config_set_refresh(VideoRefresh mode) {
    std::lock_guard<std::mutex> lock(config_mutex);
    if (config.refresh == mode) {
        return false;
    }
    config.refresh = mode;
    publish_locked();
    return true;
}

bool stream_config_set_input(bool signal, int32_t width, int32_t height, FrameRate rate,
                             bool source_changed) {
    std::lock_guard<std::mutex> lock(config_mutex);
    if (!signal) {
        if (!config.signal) {
            return false;
        }
        config.signal = false;
        publish_locked();
        return true;
    }
    if (!source_changed && config.signal && config.width == width && config.height == height &&
        config.rate.num == rate.num && config.rate.den == rate.den) {
        return false;
    }
    if (source_changed) {
        config.source_changes++;
    }
    config.signal = true;
    config.width = width;
    config.height = height;
    config.rate = rate;
    publish_locked();
    return true;
}

uint32_t stream_config_begin_run(void) {
    std::lock_guard<std::mutex> lock(config_mutex);
    if (++last_run == 0) {
        last_run = 1;
    }
    config.run = last_run;
    publish_locked();
    return last_run;
}

void stream_config_end_run(void) {
    std::lock_guard<std::mutex> lock(config_mutex);
    if (config.run == 0) {
        return;
    }
    config.run = 0;
    publish_locked();
}

int stream_config_wake_fd(void) {
    return wake_fd;
}

void stream_config_drain(void) {
    uint64_t count = 0;
    const int fd = wake_fd;
    if (fd >= 0 && read(fd, &count, sizeof(count)) < 0) {
        // Nothing pending.
    }
}

void stream_config_taken(uint64_t version) {
    std::lock_guard<std::mutex> lock(config_mutex);
    if (version > taken_version) {
        taken_version = version;
        taken_changed.notify_all();
    }
}

bool stream_config_wait_taken(uint64_t version, int timeout_ms) {
    std::unique_lock<std::mutex> lock(config_mutex);
    return taken_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
        return taken_version >= version || config.run == 0 || should_exit;
    });
}

bool stream_config_wait(uint64_t version, int timeout_ms) {
    // Waiting on a version is running on it, as far as it can be run.
    stream_config_taken(version);
    const uint64_t deadline = timeout_ms < 0 ? 0 : monotonic_ms() + (uint64_t)timeout_ms;
    for (;;) {
        // Drained before the look at the version: a change published after
        // the look leaves the descriptor readable for the poll below.
        stream_config_drain();
        if (config_version != version) {
            return true;
        }
        int slice = -1;
        if (timeout_ms >= 0) {
            uint64_t now = monotonic_ms();
            if (now >= deadline) {
                return false;
            }
            slice = (int)(deadline - now);
        }
        const int fd = wake_fd;
        if (fd < 0 && (slice < 0 || slice > WAIT_SLICE_MS)) {
            // No wake-up to wait on: look again every slice.
            slice = WAIT_SLICE_MS;
        }
        struct pollfd p = {fd, POLLIN, 0};
        poll(&p, fd >= 0 ? 1 : 0, slice);
    }
}
