// Types of the media-buffer pool: pools of equal blocks that can be shared
// with devices as DMA-buffer descriptors.
#ifndef RK_COMM_MB_H
#define RK_COMM_MB_H

#include "rk_common.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef RK_U32 MB_POOL;
typedef void *MB_BLK;

#define MB_INVALID_POOLID (-1U)
#define MB_INVALID_HANDLE NULL

typedef enum {
    MB_ALLOC_TYPE_DMA = 0,
    MB_ALLOC_TYPE_MALLOC = 1,
    MB_ALLOC_TYPE_BUTT,
} MB_ALLOC_TYPE_E;

typedef enum {
    MB_REMAP_MODE_NONE = 0,
    MB_REMAP_MODE_NOCACHE = 1 << 8,
    MB_REMAP_MODE_CACHED = 1 << 9,
    MB_REMAP_MODE_BUTT,
} MB_REMAP_MODE_E;

typedef enum {
    MB_DMA_TYPE_NONE = 0,
    MB_DMA_TYPE_CMA = 1 << 12,
    MB_DMA_TYPE_BUTT,
} MB_DMA_TYPE_E;

typedef struct {
    RK_U64 u64MBSize;             // bytes in each block
    RK_U32 u32MBCnt;              // blocks in the pool
    MB_REMAP_MODE_E enRemapMode;  // accepted, no effect
    MB_ALLOC_TYPE_E enAllocType;  // DMA or MALLOC: both give shareable blocks here
    MB_DMA_TYPE_E enDmaType;      // accepted, no effect
    RK_BOOL bPreAlloc;            // allocate every block at creation
} MB_POOL_CONFIG_S;

#define RK_ERR_MB_INVALID_CHNID RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_INVALID_CHNID)
#define RK_ERR_MB_ILLEGAL_PARAM RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_ILLEGAL_PARAM)
#define RK_ERR_MB_EXIST RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_EXIST)
#define RK_ERR_MB_UNEXIST RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_UNEXIST)
#define RK_ERR_MB_NULL_PTR RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_NULL_PTR)
#define RK_ERR_MB_NOT_PERM RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_NOT_PERM)
#define RK_ERR_MB_NOMEM RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_NOMEM)
#define RK_ERR_MB_BUF_EMPTY RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_BUF_EMPTY)
#define RK_ERR_MB_BUF_FULL RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_BUF_FULL)
#define RK_ERR_MB_SYS_NOTREADY RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_NOTREADY)
#define RK_ERR_MB_BUSY RK_DEF_ERR(RK_ID_MB, RK_ERR_LEVEL_ERROR, RK_ERR_BUSY)

#ifdef __cplusplus
}
#endif

#endif
