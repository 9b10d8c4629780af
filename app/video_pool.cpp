// The media system's set-up again, and the frame-buffer pool.
#include "video_pool.h"

#include <cstdio>
#include <cstring>

#include <rk_mpi_sys.h>

#include "media_log.h"

MB_POOL memPool = (MB_POOL)-1;

// The media system came up again and the pool is still to be created.
static bool sys_fresh = false;

int buf_init(void) {
    MB_POOL_CONFIG_S config;
    memset(&config, 0, sizeof(config));
    config.u64MBSize = VIDEO_POOL_BLOCK_SIZE;
    config.u32MBCnt = VIDEO_POOL_BLOCK_COUNT;
    config.enAllocType = MB_ALLOC_TYPE_DMA;
    config.bPreAlloc = RK_TRUE;
    memPool = RK_MPI_MB_CreatePool(&config);
    if (memPool == (MB_POOL)-1) {
        return -1;
    }
    puts("Created memory pool");
    return 0;
}

bool video_reinit_media(void) {
    if (memPool != (MB_POOL)-1) {
        RK_MPI_MB_DestroyPool(memPool);
        memPool = (MB_POOL)-1;
        sys_fresh = false;
    }
    if (!sys_fresh) {
        // After a failed set-up the system may be down already: the exit
        // then only says so.
        RK_MPI_SYS_Exit();
        if (RK_MPI_SYS_Init() != 0) {
            LOG_MPI_ERR("RK_MPI_SYS_Init fail!");
            return false;
        }
        sys_fresh = true;
    }
    int ret = buf_init();
    if (ret != 0) {
        LOG_MPI_ERR("buf_init failed with error: %d", ret);
        return false;
    }
    sys_fresh = false;
    return true;
}

void video_pool_destroy(void) {
    if (memPool != (MB_POOL)-1) {
        RK_MPI_MB_DestroyPool(memPool);
        memPool = (MB_POOL)-1;
    }
}
