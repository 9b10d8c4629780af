// How the stream renews its picture: the refresh mode the device manager
// chose, kept across restarts, source changes and stop and start.
#pragma once

#include <cstdint>

#include <rk_comm_venc.h>

enum VideoRefresh {
    // An IDR picture every 60 frames.
    REFRESH_PERIODIC,
    // No periodic IDR: rows of macroblocks coded intra, the whole picture
    // renewed within 60 frames.
    REFRESH_ROLLING,
    // No periodic refresh at all: an IDR only at the start of a stream and
    // when asked for.
    REFRESH_ON_REQUEST,
};

// The mode of a name ("periodic", "rolling", "on_request"); false for any
// other name.
bool video_refresh_from_name(const char *name, VideoRefresh *mode);
const char *video_refresh_name(VideoRefresh mode);

VideoRefresh video_refresh(void);
// Stores the mode and, when streaming, restarts the stream with it.
void video_set_refresh(VideoRefresh mode);

// The encoder's side of a mode, for a channel of `height` rows. The GOP
// length its channel is created with; and what it sets on the created
// channel before it takes frames (a failure is logged, and the channel
// streams without intra refresh).
uint32_t refresh_gop(VideoRefresh mode);
void refresh_apply(VENC_CHN channel, VideoRefresh mode, int32_t height);
