// Failed media-library calls are logged through the library's own logger,
// at error level, in red and bold, with the function and the source line.
#pragma once

#include <rk_debug.h>

#define MPI_LOG_MODULE 0x18181800

// The library declares RK_LOG without a printf format attribute. This never-called
// declaration carries one, so the compiler still checks each message's arguments
// against its format (without evaluating them twice).
__attribute__((format(printf, 1, 2))) static inline void mpi_log_format_check(const char *, ...) {}

#define LOG_MPI_ERR(fmt, ...)                                                             \
    do {                                                                                  \
        if (0)                                                                            \
            mpi_log_format_check(fmt, ##__VA_ARGS__);                                     \
        RK_LOG(RK_DBG_ERR, MPI_LOG_MODULE, "\033[31m\033[1m" fmt "\033[0m", __FUNCTION__, \
               __LINE__, ##__VA_ARGS__);                                                  \
    } while (0)
