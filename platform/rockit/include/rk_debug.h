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
    RK_DBG_FATAL = 1,
    RK_DBG_ERR = 2,
    RK_DBG_WARN = 3,
    RK_DBG_INFO = 4,
    RK_DBG_DEBUG = 5,
    RK_DBG_VERBOSE = 6,
} RK_DBG_LEVEL_E;

// Declared without a printf format attribute, as the library declares it: the compiler
// does not check the arguments against the format.
RK_VOID RK_LOG(RK_S32 level, RK_S32 modId, const char *fmt, const char *function, const RK_U32 line,
               ...);

#ifdef __cplusplus
}
#endif

#endif
