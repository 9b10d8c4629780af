// Module identifiers, status-code layout and codec identifiers shared by all
// parts of the media library.
#ifndef RK_COMMON_H
#define RK_COMMON_H

#include "rk_type.h"

#ifdef __cplusplus
extern "C" {
#endif

// Only the modules this library implements, and the neighbours whose ids are known; the
// gaps are modules of the chip maker's library that are not emulated here.
typedef enum {
    RK_ID_CMPI = 0,
    RK_ID_MB = 1,
    RK_ID_SYS = 2,
    RK_ID_RGN = 3,
    RK_ID_VENC = 4,
    RK_ID_VDEC = 5,
    RK_ID_VPSS = 6,
    RK_ID_VI = 8,
    RK_ID_BUTT = 23,
} MOD_ID_E;

typedef enum {
    RK_ERR_LEVEL_DEBUG = 0,
    RK_ERR_LEVEL_INFO = 1,
    RK_ERR_LEVEL_NOTICE = 2,
    RK_ERR_LEVEL_WARNING = 3,
    RK_ERR_LEVEL_ERROR = 4,
    RK_ERR_LEVEL_CRIT = 5,
    RK_ERR_LEVEL_ALERT = 6,
    RK_ERR_LEVEL_FATAL = 7,
} ERR_LEVEL_E;

// The low bits of every status code.
typedef enum {
    RK_ERR_INVALID_DEVID = 1,
    RK_ERR_INVALID_CHNID = 2,
    RK_ERR_ILLEGAL_PARAM = 3,
    RK_ERR_EXIST = 4,
    RK_ERR_UNEXIST = 5,
    RK_ERR_NULL_PTR = 6,
    RK_ERR_NOT_CONFIG = 7,
    RK_ERR_NOT_SUPPORT = 8,
    RK_ERR_NOT_PERM = 9,
    RK_ERR_NOMEM = 12,
    RK_ERR_NOBUF = 13,
    RK_ERR_BUF_EMPTY = 14,
    RK_ERR_BUF_FULL = 15,
    RK_ERR_NOTREADY = 16,
    RK_ERR_BADADDR = 17,
    RK_ERR_BUSY = 18,
    RK_ERR_BUTT = 63,
} RK_ERR_CODE_E;

// A status code has the bits 0xA0000000 | module << 16 | level << 13 | code and is an RK_S32,
// negative like every failure the functions return: compare the returned RK_S32 with these
// constants as it is, or test ret < 0 for any failure.
#define RK_ERR_APPID (0x80000000L + 0x20000000L)
#define RK_DEF_ERR(module, level, errid) \
    ((RK_S32)(RK_ERR_APPID | ((module) << 16) | ((level) << 13) | (errid)))

typedef struct {
    RK_U32 u32Width;
    RK_U32 u32Height;
} SIZE_S;

typedef enum {
    RK_VIDEO_ID_Unused = 0,
    RK_VIDEO_ID_AVC = 8,
    RK_VIDEO_ID_MJPEG = 9,
    RK_VIDEO_ID_HEVC = 12,
    RK_VIDEO_ID_JPEG = 15,
    RK_VIDEO_ID_Max = 0x7FFFFFFF,
} RK_CODEC_ID_E;

#ifdef __cplusplus
}
#endif

#endif
