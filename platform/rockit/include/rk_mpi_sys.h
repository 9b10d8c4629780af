// Library set-up and tear-down.
#ifndef RK_MPI_SYS_H
#define RK_MPI_SYS_H

#include "rk_common.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RK_ERR_SYS_ILLEGAL_PARAM RK_DEF_ERR(RK_ID_SYS, RK_ERR_LEVEL_ERROR, RK_ERR_ILLEGAL_PARAM)
#define RK_ERR_SYS_NOT_PERM RK_DEF_ERR(RK_ID_SYS, RK_ERR_LEVEL_ERROR, RK_ERR_NOT_PERM)
#define RK_ERR_SYS_NOTREADY RK_DEF_ERR(RK_ID_SYS, RK_ERR_LEVEL_ERROR, RK_ERR_NOTREADY)

// Must come before any other call. Calling it again while ready does
// nothing and returns 0.
RK_S32 RK_MPI_SYS_Init(void);

// Destroys every encoder channel and pool still present; the last call.
RK_S32 RK_MPI_SYS_Exit(void);

#ifdef __cplusplus
}
#endif

#endif
