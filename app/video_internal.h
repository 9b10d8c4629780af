// The encoder channel and the video channel, as the other files of the
// video subsystem use them; nothing outside the subsystem includes this.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include <rk_comm_venc.h>

#include "frame_rate.h"
#include "video.h"
#include "video_refresh.h"

// The one encoder channel.
inline constexpr VENC_CHN VENC_CHANNEL = 0;

// The encoder channel of one capture cycle, on the streaming thread.
// `rate` is the input's frame rate, given to the encoder as its source and
// output rate (unknown, {0, 0}: the encoder's own assumption); `refresh`
// how the channel renews its picture.
int venc_start(int32_t bitrate, int32_t max_bitrate, int32_t width, int32_t height, FrameRate rate,
               VideoRefresh refresh);
int venc_stop(void);
// A keyframe request of the device manager (video_keyframe.cpp: carried out
// at once or when its time has come; ignored when no channel runs).
int venc_request_idr(void);
// Packets the encoder has given since the process started.
uint64_t venc_packets_out(void);
// Asks the encoder for a keyframe owed (a request that came too soon after
// the last, or the one a burst of dropped or lost packets waits for), once
// its time has come; called by the streaming thread on every frame.
void venc_send_pending_idr(void);
