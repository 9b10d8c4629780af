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

// The encoder's side of a mode, for a channel of `height` rows. The GOP
// length its channel is created with: 60 frames for periodic, else the
// longest the encoder takes (65536 frames, so in practice no periodic IDR);
// and what it sets on the created channel before it takes frames: 0 or the
// library's refusal (logged), and a channel refused its refresh must not
// stream (nothing would ever renew its picture).
uint32_t refresh_gop(VideoRefresh mode);
int refresh_apply(VENC_CHN channel, VideoRefresh mode, int32_t height);
