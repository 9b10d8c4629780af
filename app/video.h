// Video pipeline: signal detection, capture, encoder and streaming control.
// What the rest of the process uses; the files of the subsystem share more
// among themselves (video_internal.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Streaming control.
int video_init(void);
// 0, or the error that kept the streaming thread from starting.
int video_start_streaming(void);
void video_stop_streaming(void);
// The main thread's wait after start-up: returns once a stop is requested.
// Meanwhile a start of streaming whose thread could not be created is tried
// again after a pause that doubles from 100 ms to 2 s, until it succeeds or
// streaming is stopped.
void video_serve_until_stop(void);
void video_set_quality_factor(float factor);
// The next packet begins with SPS, PPS and an IDR picture; nothing when not
// streaming.
void video_request_keyframe(void);
void video_shutdown(void);

// Encoder channel and video channel.
double calculate_bitrate(int32_t width, int32_t height, float quality_factor);
int connect_video_client(const char *path);
int socket_send_frame(const void *data, size_t len);
