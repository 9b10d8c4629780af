// Video frame description shared by the media library's modules.
#ifndef RK_COMM_VIDEO_H
#define RK_COMM_VIDEO_H

#include "rk_comm_mb.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    RK_FMT_YUV420SP = 0,      // NV12
    RK_FMT_YUV420P = 4,       // I420
    RK_FMT_YUV422_YUYV = 9,   // packed 4:2:2, bytes Y0 U Y1 V
    RK_FMT_YUV422_UYVY = 10,  // packed 4:2:2, bytes U Y0 V Y1
    RK_FMT_RGB888 = 0x10006,
    RK_FMT_BUTT = 0x7FFFFFFF,
} PIXEL_FORMAT_E;

typedef enum {
    COMPRESS_MODE_NONE = 0,
    COMPRESS_AFBC_16x16 = 1,
    COMPRESS_MODE_BUTT,
} COMPRESS_MODE_E;

typedef enum {
    MIRROR_NONE = 0,
    MIRROR_HORIZONTAL = 1,
    MIRROR_VERTICAL = 2,
    MIRROR_BOTH = 3,
    MIRROR_BUTT,
} MIRROR_E;

typedef enum {
    VIDEO_FIELD_TOP = 1,
    VIDEO_FIELD_BOTTOM = 2,
    VIDEO_FIELD_INTERLACED = 3,
    VIDEO_FIELD_FRAME = 4,
    VIDEO_FIELD_BUTT,
} VIDEO_FIELD_E;

typedef enum {
    VIDEO_FORMAT_LINEAR = 0,
    VIDEO_FORMAT_BUTT,
} VIDEO_FORMAT_E;

// The picture's dynamic range. Accepted and not used: the encoders code
// every picture as 8-bit SDR. The real header goes on with further values.
typedef enum {
    DYNAMIC_RANGE_SDR8 = 0,
    DYNAMIC_RANGE_SDR10 = 1,
    DYNAMIC_RANGE_HDR10 = 2,
} DYNAMIC_RANGE_E;

// The picture's colour: the matrix its Y'CbCr was coded with and the
// primaries and transfer that go with it. The H.264 encoder writes it into
// the stream's colour description; the JPEG encoder converts from it.
typedef enum {
    COLOR_GAMUT_BT601 = 0,
    COLOR_GAMUT_BT709 = 1,
    COLOR_GAMUT_BT2020 = 2,
    COLOR_GAMUT_USER = 3,
    COLOR_GAMUT_BUTT,
} COLOR_GAMUT_E;

typedef struct {
    RK_U32 u32Width;  // picture size in pixels
    RK_U32 u32Height;
    RK_U32 u32VirWidth;   // row stride in pixels (0: same as the width)
    RK_U32 u32VirHeight;  // rows in the buffer (0: same as the height)
    VIDEO_FIELD_E enField;
    PIXEL_FORMAT_E enPixelFormat;
    VIDEO_FORMAT_E enVideoFormat;
    COMPRESS_MODE_E enCompressMode;
    MB_BLK pMbBlk;  // the block holding the picture
    DYNAMIC_RANGE_E enDynamicRange;
    COLOR_GAMUT_E enColorGamut;
    RK_VOID *pVirAddr[2];
    RK_U32 u32TimeRef;  // frame number, for the caller's own use
    RK_U64 u64PTS;      // presentation time, microseconds
    RK_U64 u64PrivateData;
    RK_U32 u32FrameFlag;
} VIDEO_FRAME_S;

typedef struct {
    VIDEO_FRAME_S stVFrame;
} VIDEO_FRAME_INFO_S;

#ifdef __cplusplus
}
#endif

#endif
