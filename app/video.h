// Video pipeline: signal detection, capture, encoder and streaming control.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

// Shared values of the video subsystem.
extern int sub_dev_fd;
extern std::atomic<float> quality_factor;
extern std::atomic<bool> streaming_flag;
extern std::atomic<bool> detected_signal;
extern std::atomic<int32_t> detected_width;
extern std::atomic<int32_t> detected_height;
extern std::atomic<bool> should_exit;
extern std::atomic<bool> venc_running;
extern int video_client_fd;

// Streaming control.
int video_init(void);
int buf_init(void);
void video_start_streaming(void);
void video_stop_streaming(void);
void video_set_quality_factor(float factor);
// The next packet begins with SPS, PPS and an IDR picture; nothing when not
// streaming.
void video_request_keyframe(void);
// Prints `line`, stops and starts streaming, if streaming is on; as one step
// with respect to start and stop.
void video_restart_streaming(const char *line);
void video_shutdown(void);

// Signal detection and capture thread bodies.
void *run_detect_format(void *arg);
void *run_video_stream(void *arg);

// Encoder channel and video channel.
double calculate_bitrate(int32_t width, int32_t height, float quality_factor);
int venc_start(int32_t bitrate, int32_t max_bitrate, int32_t width, int32_t height);
int venc_stop(void);
int venc_request_idr(void);
void *venc_read_stream(void *arg);
int connect_video_client(const char *path);
int socket_send_frame(const void *data, size_t len);

// Monotonic clock in microseconds.
uint64_t get_us(void);

// The receiver sub-device kept open by the video subsystem. A call on it
// holds it for its duration; a close requested meanwhile (sub_dev_close) is
// carried out by the last holder, so the descriptor is closed exactly once
// and never used after its close. sub_dev_hold returns the descriptor or -1.
int sub_dev_hold(void);
void sub_dev_release(void);
// Closes the sub-device unless it is already closed; true if this call
// closed it (or handed the close to a holder).
bool sub_dev_close(void);
