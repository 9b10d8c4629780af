// The library's own error lines, in the same form as its callers' lines.
#pragma once

#include "rk_debug.h"

#define ROCKIT_LOG_ERR(fmt, ...) RK_LOG(RK_DBG_ERR, 0, fmt, __func__, __LINE__, ##__VA_ARGS__)
#define ROCKIT_LOG_WARN(fmt, ...) RK_LOG(RK_DBG_WARN, 0, fmt, __func__, __LINE__, ##__VA_ARGS__)
