// Video pipeline: signal detection, capture, encoder and streaming control.
// What the rest of the process uses; the files of the subsystem share more
// among themselves (video_internal.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "video_refresh.h"

// Streaming control.
int video_init(void);
// 0, or why streaming is not on: the error that kept the streaming thread
// from starting, or ESHUTDOWN once the stop of the process has begun.
int video_start_streaming(void);
// Ends streaming and joins the streaming thread (never under a lock).
void video_stop_streaming(void);
// The main thread's wait after start-up: returns once a stop is requested.
// Meanwhile a start of streaming whose thread could not be created is tried
// again after a pause that doubles from 100 ms to 2 s, until it succeeds or
// streaming is stopped.
void video_serve_until_stop(void);
// The stream's settings, kept across restarts, source changes and stop and
// start; a change is taken up by the streaming thread at its next frame,
// and a setting equal to the current one changes nothing. Neither waits
// for the streaming thread. 0, or, while a start of streaming is owed (its
// thread could not be created), the error of the start each tries again.
int video_set_quality_factor(float factor);
int video_set_refresh(VideoRefresh mode);
VideoRefresh video_refresh(void);
// The next packet begins with SPS, PPS and an IDR picture; nothing when not
// streaming.
void video_request_keyframe(void);
void video_shutdown(void);

// Encoder channel and video channel.
double calculate_bitrate(int32_t width, int32_t height, float quality_factor);
int connect_video_client(const char *path);
int socket_send_frame(const void *data, size_t len);
