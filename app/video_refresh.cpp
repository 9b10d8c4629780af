// The stream's refresh mode.
#include "video_refresh.h"

#include <atomic>
#include <cstring>

#include "video_internal.h"

static std::atomic<VideoRefresh> refresh_mode{REFRESH_PERIODIC};

static const char *const REFRESH_NAMES[] = {"periodic", "rolling", "on_request"};

bool video_refresh_from_name(const char *name, VideoRefresh *mode) {
    if (name == nullptr) {
        return false;
    }
    for (int i = 0; i < (int)(sizeof(REFRESH_NAMES) / sizeof(REFRESH_NAMES[0])); i++) {
        if (strcmp(name, REFRESH_NAMES[i]) == 0) {
            *mode = (VideoRefresh)i;
            return true;
        }
    }
    return false;
}

const char *video_refresh_name(VideoRefresh mode) {
    return REFRESH_NAMES[mode];
}

VideoRefresh video_refresh(void) {
    return refresh_mode;
}

void video_set_refresh(VideoRefresh mode) {
    refresh_mode = mode;
    video_restart_streaming("restarting on going video streaming due to refresh mode change");
}
