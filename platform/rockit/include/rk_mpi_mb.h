// Media-buffer pool functions.
//
// Blocks are shared memory (one memfd per block, mapped once), so the
// descriptor from RK_MPI_MB_Handle2Fd can be given to a V4L2 device as a
// DMA buffer and mapped by anyone who holds it. All functions are
// thread-safe and need RK_MPI_SYS_Init first.
#ifndef RK_MPI_MB_H
#define RK_MPI_MB_H

#include "rk_comm_mb.h"

#ifdef __cplusplus
extern "C" {
#endif

// Returns the new pool, or MB_INVALID_POOLID ((MB_POOL)-1) on failure.
MB_POOL RK_MPI_MB_CreatePool(MB_POOL_CONFIG_S *pstMbPoolCfg);

// Frees the pool and all of its blocks, also those still lent out: their
// handles become invalid (later calls with them fail) and their
// descriptors are closed, though mappings a device or caller made of a
// descriptor stay valid until unmapped. Threads waiting in RK_MPI_MB_GetMB
// on the pool return NULL.
RK_S32 RK_MPI_MB_DestroyPool(MB_POOL pool);

// Lends a free block of at least u64Size bytes. A size larger than the
// pool's block size can never be served: NULL at once. With bBlock
// RK_TRUE waits until a block is released; with RK_FALSE returns NULL when
// none is free.
MB_BLK RK_MPI_MB_GetMB(MB_POOL pool, RK_U64 u64Size, RK_BOOL bBlock);

// Gives a lent block back to its pool.
RK_S32 RK_MPI_MB_ReleaseMB(MB_BLK mb);

// The block's descriptor (owned by the library: do not close it); -1 for
// an unknown block.
RK_S32 RK_MPI_MB_Handle2Fd(MB_BLK mb);

// The address of the block's bytes; NULL for an unknown block.
RK_VOID *RK_MPI_MB_Handle2VirAddr(MB_BLK mb);

// The block's size in bytes; 0 for an unknown block.
RK_U64 RK_MPI_MB_GetSize(MB_BLK mb);

#ifdef __cplusplus
}
#endif

#endif
