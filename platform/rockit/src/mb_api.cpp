// RK_MPI_MB_* and RK_MPI_MMZ_Fd2Handle.
#include "faults.h"
#include "mb_registry.h"
#include "raw_enum.h"
#include "rk_mpi_mb.h"
#include "rk_mpi_mmz.h"
#include "status.h"
#include "sys_state.h"

using rockit::MbRegistry;

// Every entry point here refuses work before the system is ready, then passes a fault point, then
// asks the single registry; calls that change pools or lent blocks republish status only on
// success.
extern "C" MB_POOL RK_MPI_MB_CreatePool(MB_POOL_CONFIG_S *pstMbPoolCfg) {
    if (!rockit::sys_ready() || pstMbPoolCfg == nullptr) {
        return MB_INVALID_POOLID;
    }
    ROCKIT_FAULT_POINT(MB_INVALID_POOLID);
    uint32_t error = 0;
    MB_POOL pool = MbRegistry::instance().create_pool(*pstMbPoolCfg, &error);
    if (pool != MB_INVALID_POOLID) {
        rockit::status_publish();
    }
    return pool;
}

extern "C" RK_S32 RK_MPI_MB_DestroyPool(MB_POOL pool) {
    if (!rockit::sys_ready()) {
        return static_cast<RK_S32>(RK_ERR_MB_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    uint32_t ret = MbRegistry::instance().destroy_pool(pool);
    if (ret == 0) {
        rockit::status_publish();
    }
    return static_cast<RK_S32>(ret);
}

// bBlock is read as a raw integer, so any nonzero value, not just RK_TRUE, makes the call wait for
// a block to be released.
extern "C" MB_BLK RK_MPI_MB_GetMB(MB_POOL pool, RK_U64 u64Size, RK_BOOL bBlock) {
    if (!rockit::sys_ready()) {
        return nullptr;
    }
    ROCKIT_FAULT_POINT(nullptr);
    rockit::MbBlock *block =
        MbRegistry::instance().get_block(pool, u64Size, rockit::raw_enum(bBlock) != RK_FALSE);
    if (block == nullptr) {
        return nullptr;
    }
    rockit::status_publish();
    // The caller receives the registry's serial handle, not the block's address; the address comes
    // from Handle2VirAddr.
    return block->handle;
}

extern "C" RK_S32 RK_MPI_MB_ReleaseMB(MB_BLK mb) {
    if (!rockit::sys_ready()) {
        return static_cast<RK_S32>(RK_ERR_MB_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    uint32_t ret = MbRegistry::instance().release_block(mb);
    if (ret == 0) {
        rockit::status_publish();
    }
    return static_cast<RK_S32>(ret);
}

extern "C" RK_S32 RK_MPI_MB_Handle2Fd(MB_BLK mb) {
    if (!rockit::sys_ready()) {
        return -1;
    }
    ROCKIT_FAULT_POINT(-1);
    return MbRegistry::instance().fd_of(mb);
}

extern "C" RK_VOID *RK_MPI_MB_Handle2VirAddr(MB_BLK mb) {
    if (!rockit::sys_ready()) {
        return nullptr;
    }
    ROCKIT_FAULT_POINT(nullptr);
    rockit::MbView view;
    return MbRegistry::instance().view(mb, &view) ? view.addr : nullptr;
}

// No fault point here, and an unknown handle reads as size 0, the same answer as before the system
// is ready.
extern "C" RK_U64 RK_MPI_MB_GetSize(MB_BLK mb) {
    if (!rockit::sys_ready()) {
        return 0;
    }
    rockit::MbView view;
    return MbRegistry::instance().view(mb, &view) ? view.size : 0;
}

// Duplicated descriptors of a block resolve too, since the registry falls back to the buffer's
// device and inode.
extern "C" MB_BLK RK_MPI_MMZ_Fd2Handle(RK_S32 fd) {
    if (!rockit::sys_ready()) {
        return nullptr;
    }
    ROCKIT_FAULT_POINT(nullptr);
    return MbRegistry::instance().block_of_fd(fd);
}
