// Failed media-library calls are logged through the library's own logger,
// at error level, in red and bold, with the function and the source line.
#pragma once

#include <rk_debug.h>

#define MPI_LOG_LEVEL_ERROR 2
#define MPI_LOG_MODULE 0x18181800

#define LOG_MPI_ERR(fmt, ...)                                                                  \
    RK_LOG(MPI_LOG_LEVEL_ERROR, MPI_LOG_MODULE, "\033[31m\033[1m" fmt "\033[0m", __FUNCTION__, \
           __LINE__, ##__VA_ARGS__)
