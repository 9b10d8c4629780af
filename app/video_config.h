// The stream's configuration: what the streaming thread is to run on. The
// control channel's setters, the signal detection and the start and stop of
// streaming publish their changes here, each change a new version; the
// streaming thread takes a snapshot at the start of every capture cycle and
// looks for a newer version at every frame and in every wait, and so ends
// its cycle itself. Publishing never waits for the streaming thread; a
// setter's caller may then wait until the thread has taken the change up.
// Nothing here calls into the rest of the subsystem.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame_rate.h"
#include "video_refresh.h"

struct StreamConfig {
    // The streaming run asked for: every start of streaming has a number of
    // its own, and its thread runs while the run is that one. 0: streaming
    // is off.
    uint32_t run;
    float quality_factor;
    VideoRefresh refresh;
    // The input as the signal detection last read it: good timings known
    // (and then their size and rate), or not.
    bool signal;
    int32_t width;
    int32_t height;
    FrameRate rate;
    // Source changes the receiver reported with good timings: the source
    // may have changed what the timings do not show (its colorimetry, say),
    // so each one is a new input, also with the same timings.
    uint32_t source_changes;
};

// Creates the wake-up of the streaming thread's waits; 0 or the errno value.
int stream_config_init(void);

// A snapshot of the whole configuration, and its version.
uint64_t stream_config_read(StreamConfig *config);
uint64_t stream_config_version(void);

// The setters: each publishes a new version only when the configuration
// changes, and tells whether it did. A lost input keeps the last size;
// `source_changed`: good timings read after the receiver reported a source
// change, a new input whatever they are.
bool stream_config_set_quality(float factor);
bool stream_config_set_refresh(VideoRefresh mode);
bool stream_config_set_input(bool signal, int32_t width, int32_t height, FrameRate rate,
                             bool source_changed = false);
// A new streaming run: its number.
uint32_t stream_config_begin_run(void);
// Streaming off.
void stream_config_end_run(void);

// Readable once a new version has been published since the last drain:
// the streaming thread waits on it beside its capture device.
int stream_config_wake_fd(void);
void stream_config_drain(void);
// The streaming thread runs on `version`: a cycle set up on it streams, or
// goes on under it unchanged, or the thread waits on it (for an input, or a
// pause after a failure, which a newer version cuts short).
void stream_config_taken(uint64_t version);
// Waits until the streaming thread has taken up `version` or a newer one,
// streaming is off or shutting down, or `timeout_ms` has passed. True
// unless the time ran out.
bool stream_config_wait_taken(uint64_t version, int timeout_ms);
// The streaming thread's wait: until the version is no longer `version`,
// or `timeout_ms` has passed (negative: no limit). True when it is a new
// one. Taking up `version`, as above.
bool stream_config_wait(uint64_t version, int timeout_ms);

// The shutdown of the subsystem has begun.
extern std::atomic<bool> should_exit;
