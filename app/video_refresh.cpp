// The stream's refresh mode.
#include "video_refresh.h"

#include <cstring>

#include <rk_mpi_venc.h>

#include "media_log.h"

enum {
    // Frames from one IDR picture to the next (periodic), and in which the
    // whole picture is renewed by intra rows (rolling).
    REFRESH_PERIOD = 60,
    // The longest GOP the encoder takes: practically no periodic IDR.
    GOP_MAX = 65536,
    MACROBLOCK = 16,
};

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

uint32_t refresh_gop(VideoRefresh mode) {
    return mode == REFRESH_PERIODIC ? REFRESH_PERIOD : GOP_MAX;
}

int refresh_apply(VENC_CHN channel, VideoRefresh mode, int32_t height) {
    if (mode != REFRESH_ROLLING) {
        return 0;
    }
    // Starts from the channel's own setting, so that what this does not
    // choose (the QP of a requested I picture) stays the library's.
    VENC_INTRA_REFRESH_S refresh;
    memset(&refresh, 0, sizeof(refresh));
    int ret = RK_MPI_VENC_GetIntraRefresh(channel, &refresh);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_GetIntraRefresh, %d", ret);
        return ret;
    }
    uint32_t rows = ((uint32_t)height + MACROBLOCK - 1) / MACROBLOCK;
    refresh.bRefreshEnable = RK_TRUE;
    refresh.enIntraRefreshMode = INTRA_REFRESH_ROW;
    refresh.u32RefreshNum = (rows + REFRESH_PERIOD - 1) / REFRESH_PERIOD;
    ret = RK_MPI_VENC_SetIntraRefresh(channel, &refresh);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_SetIntraRefresh, %d", ret);
    }
    return ret;
}
