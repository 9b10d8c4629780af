// Statistics of the video stream: counters since the process started and
// figures over the last second, for the device manager's get_video_stats.
#pragma once

#include <cstdint>

#include "frame_rate.h"

// The hooks, one line each where the event happens.
// A frame was handed to the encoder.
void video_stats_frame(void);
// A captured frame the driver flagged as corrupt was given back unencoded.
void video_stats_frame_corrupt(void);
// A packet of `len` bytes went out on the video socket; `idr` when it holds
// an IDR picture; `pts_us` is the time stamp (monotonic microseconds) of the
// frame it encodes, as handed to the encoder.
void video_stats_packet(uint32_t len, bool idr, uint64_t pts_us);
// A packet was dropped: for want of room on the video socket, or skipped up
// to the keyframe that ends a burst of drops or losses.
void video_stats_dropped(void);
// A packet was lost for good: too large for the video socket, no buffer
// for it, or no address for its block.
void video_stats_lost(void);
// The device manager asked for a keyframe.
void video_stats_keyframe_requested(void);
// An encoder channel started on a capture cycle, with its size and rate;
// and stopped.
void video_stats_channel_started(int32_t width, int32_t height, FrameRate rate);
void video_stats_channel_stopped(void);
// A step of the video pipeline failed (each is logged, once per back-off
// step while it repeats): a capture cycle, a frame or packet lost, a call of
// the signal detection or of the encoder channel's set-up or tear-down.
void video_stats_failure(void);

struct VideoStats {
    bool streaming;  // streaming is on
    // The channel now running (0 when none).
    int32_t width;
    int32_t height;
    double fps;
    // Since the process started.
    uint64_t frames;
    uint64_t frames_corrupt;  // captured frames flagged corrupt, not encoded
    uint64_t packets;
    uint64_t bytes;
    uint64_t keyframes;
    uint64_t keyframes_requested;
    uint64_t packets_dropped;
    uint64_t packets_lost;
    uint64_t restarts;  // channels started after the first
    uint64_t failures;  // failed steps retried (video_stats_failure)
    // Over the last second.
    double kbps;
    uint64_t packets_per_second;
    uint64_t largest_packet;
    double encode_ms_median;  // frame handed to the encoder to its packet out
    double encode_ms_p95;
};

void video_stats_read(VideoStats *stats);
