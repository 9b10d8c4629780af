// Look-up of blocks by their shared descriptor.
#ifndef RK_MPI_MMZ_H
#define RK_MPI_MMZ_H

#include "rk_comm_mb.h"

#ifdef __cplusplus
extern "C" {
#endif

// The block whose descriptor is fd (or a duplicate of it); NULL when the
// descriptor belongs to no block.
MB_BLK RK_MPI_MMZ_Fd2Handle(RK_S32 fd);

#ifdef __cplusplus
}
#endif

#endif
