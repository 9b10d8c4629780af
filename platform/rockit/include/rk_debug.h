// The media library's logger.
//
// RK_LOG formats its arguments like printf and writes one line to standard
// error, with a single write() so lines from different threads never mix:
//
//     <L> RKMPI <func>(<line>): <message>\n
//
// <L> is the level letter (F fatal, E error, W warning, I info, D debug,
// V verbose; '?' for other levels), <func> and <line> are the caller's, and
// <message> is the formatted text exactly as given, escape sequences
// included. A newline is added unless the message already ends with one. The
// module word is accepted and not shown. Every level is written.
#ifndef RK_DEBUG_H
#define RK_DEBUG_H

#include "rk_type.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    RK_LOG_LEVEL_NONE = 0,
    RK_LOG_LEVEL_FATAL = 1,
    RK_LOG_LEVEL_ERROR = 2,
    RK_LOG_LEVEL_WARN = 3,
    RK_LOG_LEVEL_INFO = 4,
    RK_LOG_LEVEL_DEBUG = 5,
    RK_LOG_LEVEL_VERBOSE = 6,
} RK_LOG_LEVEL_E;

RK_VOID RK_LOG(RK_S32 level, RK_U32 module, const char *fmt, const char *func, RK_S32 line, ...)
    __attribute__((format(printf, 3, 6)));

#ifdef __cplusplus
}
#endif

#endif
