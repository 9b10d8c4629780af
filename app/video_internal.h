// What the files of the video subsystem share among themselves; nothing
// outside the subsystem includes this.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include <rk_comm_venc.h>

#include "frame_rate.h"
#include "video.h"
#include "video_pool.h"

// The one encoder channel.
inline constexpr VENC_CHN VENC_CHANNEL = 0;

// Shared values of the video subsystem (streaming control owns them).
extern std::atomic<float> quality_factor;
extern std::atomic<bool> streaming_flag;
extern std::atomic<bool> should_exit;

// Streaming started and not stopped since, also while it restarts.
bool video_streaming_wanted(void);

// Prints `line`, stops and starts streaming, if streaming is on; as one step
// with respect to start and stop.
void video_restart_streaming(const char *line);

// The size and frame rate of the last good timings, if the last query found
// good timings (detected_signal); all of them always from the same query.
bool detected_format(int32_t *width, int32_t *height, FrameRate *rate);
bool detected_size(int32_t *width, int32_t *height);

// Signal detection and capture thread bodies.
void *run_detect_format(void *arg);
void *run_video_stream(void *arg);

// The encoder channel of one capture cycle, on the streaming thread.
// `rate` is the input's frame rate, given to the encoder as its source and
// output rate (unknown, {0, 0}: the encoder's own assumption).
int venc_start(int32_t bitrate, int32_t max_bitrate, int32_t width, int32_t height, FrameRate rate);
int venc_stop(void);
int venc_request_idr(void);
// Packets the encoder has given since the process started.
uint64_t venc_packets_out(void);
// Asks the encoder for a keyframe that was requested too soon after the
// last one, once its time has come; called by the streaming thread on every
// frame.
void venc_send_pending_idr(void);

// Whether a picture of this size fits a capture buffer at all.
inline bool picture_fits_block(int32_t width, int32_t height) {
    return (uint64_t)width * (uint64_t)height <= VIDEO_MAX_CAPTURE_PIXELS;
}

// Tears the media system down and brings it up again as at start-up (media
// library and pool). Only on the streaming thread, between capture cycles,
// when nothing holds a block of the pool.
void video_reinit_media(void);

// The receiver sub-device kept open by the video subsystem. A call on it
// holds it for its duration; a close requested meanwhile (sub_dev_close) is
// carried out by the last holder, so the descriptor is closed exactly once
// and never used after its close. sub_dev_hold returns the descriptor or -1.
int sub_dev_hold(void);
void sub_dev_release(void);
// Closes the sub-device unless it is already closed; true if this call
// closed it (or handed the close to a holder).
bool sub_dev_close(void);
