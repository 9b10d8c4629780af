// Types and status codes of the video encoder.
#ifndef RK_COMM_VENC_H
#define RK_COMM_VENC_H

#include "rk_comm_mb.h"
#include "rk_comm_video.h"
#include "rk_common.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef RK_S32 VENC_CHN;

#define VENC_MAX_CHN_NUM 64

typedef enum {
    H264E_PROFILE_BASELINE = 66,
    H264E_PROFILE_MAIN = 77,
    H264E_PROFILE_HIGH = 100,
} H264E_PROFILE_E;

typedef struct {
    RK_U32 u32Level;  // accepted, the encoder chooses the level
} VENC_ATTR_H264_S;

// Multi-picture format thumbnails of a JPEG; not supported (0 thumbnails).
typedef struct {
    RK_U8 u8LargeThumbNailNum;
    SIZE_S astLargeThumbNailSize[2];
} VENC_MPF_CFG_S;

typedef enum {
    VENC_PIC_RECEIVE_SINGLE = 0,
    VENC_PIC_RECEIVE_MULTI = 1,
    VENC_PIC_RECEIVE_BUTT,
} VENC_PIC_RECEIVE_MODE_E;

typedef struct {
    RK_BOOL bSupportDCF;  // accepted, no DCF thumbnail is written
    VENC_MPF_CFG_S stMPFCfg;
    VENC_PIC_RECEIVE_MODE_E enReceiveMode;  // accepted; every frame sent gives one picture
} VENC_ATTR_JPEG_S;

typedef struct {
    RK_CODEC_ID_E enType;          // RK_VIDEO_ID_AVC or RK_VIDEO_ID_JPEG
    RK_U32 u32MaxPicWidth;         // accepted, unused
    RK_U32 u32MaxPicHeight;        //
    PIXEL_FORMAT_E enPixelFormat;  // of the frames sent in: RK_FMT_YUV422_YUYV
    MIRROR_E enMirror;             // MIRROR_NONE
    RK_U32 u32BufSize;             // bytes of one stream buffer (0: width * height * 3 / 2)
    RK_U32 u32Profile;             // an H264E_PROFILE_E (H.264 only)
    RK_BOOL bByFrame;              // accepted; packets are always whole frames
    RK_U32 u32PicWidth;            // encoded picture size
    RK_U32 u32PicHeight;
    RK_U32 u32VirWidth;  // stride of the frames sent in (0: picture width)
    RK_U32 u32VirHeight;
    RK_U32 u32StreamBufCnt;  // stream buffers (0: 3)
    union {
        VENC_ATTR_H264_S stAttrH264e;
        VENC_ATTR_JPEG_S stAttrJpege;
    };
} VENC_ATTR_S;

typedef enum {
    VENC_RC_MODE_H264CBR = 1,
    VENC_RC_MODE_H264VBR = 2,
    VENC_RC_MODE_H264AVBR = 3,
    VENC_RC_MODE_H264FIXQP = 4,
    VENC_RC_MODE_MJPEGCBR = 5,
    VENC_RC_MODE_MJPEGVBR = 6,
    VENC_RC_MODE_MJPEGFIXQP = 7,
    VENC_RC_MODE_H265CBR = 8,
    VENC_RC_MODE_H265VBR = 9,
    VENC_RC_MODE_H265AVBR = 10,
    VENC_RC_MODE_H265FIXQP = 11,
    VENC_RC_MODE_BUTT,
} VENC_RC_MODE_E;

// Frame rates (numerator / denominator, a denominator of 0 taken as 1): they
// give the stream's SPS timing, its level and the rate control's budget per
// picture; the time stamps of the frames do not. The real header documents
// no default for a source numerator of 0; this stand-in then assumes 30
// frames/s (see README.md). A destination numerator of 0 means the source
// rate.
typedef struct {
    RK_U32 u32Gop;  // frames from one IDR picture to the next
    RK_U32 u32SrcFrameRateNum;
    RK_U32 u32SrcFrameRateDen;
    RK_U32 fr32DstFrameRateNum;
    RK_U32 fr32DstFrameRateDen;
    RK_U32 u32BitRate;   // kbit/s
    RK_U32 u32StatTime;  // accepted, unused
} VENC_H264_CBR_S;

typedef struct {
    RK_U32 u32Gop;  // 1..65536: frames from one IDR picture to the next
    RK_U32 u32SrcFrameRateNum;
    RK_U32 u32SrcFrameRateDen;
    RK_U32 fr32DstFrameRateNum;
    RK_U32 fr32DstFrameRateDen;
    RK_U32 u32BitRate;     // average, kbit/s (2..200000)
    RK_U32 u32MaxBitRate;  // ceiling, kbit/s (u32BitRate..200000)
    RK_U32 u32MinBitRate;  // accepted, unused
    RK_U32 u32StatTime;    // seconds (1..60); accepted, unused
} VENC_H264_VBR_S;

// A JPEG channel's only rate control: a fixed quality.
typedef struct {
    RK_U32 u32SrcFrameRateNum;  // accepted, unused
    RK_U32 u32SrcFrameRateDen;
    RK_U32 fr32DstFrameRateNum;
    RK_U32 fr32DstFrameRateDen;
    RK_U32 u32Qfactor;  // 1..99, as libjpeg's quality (higher is finer)
} VENC_MJPEG_FIXQP_S;

typedef struct {
    VENC_RC_MODE_E enRcMode;
    union {
        VENC_H264_CBR_S stH264Cbr;
        VENC_H264_VBR_S stH264Vbr;
        VENC_MJPEG_FIXQP_S stMjpegFixQp;
    };
} VENC_RC_ATTR_S;

typedef enum {
    VENC_GOPMODE_INIT = 0,  // plain IDR and P pictures, the only mode supported
    VENC_GOPMODE_NORMALP = 1,
    VENC_GOPMODE_TSVC2 = 2,
    VENC_GOPMODE_TSVC3 = 3,
    VENC_GOPMODE_TSVC4 = 4,
    VENC_GOPMODE_SMARTP = 5,
    VENC_GOPMODE_BUTT,
} VENC_GOP_MODE_E;

typedef struct {
    VENC_GOP_MODE_E enGopMode;
    RK_S32 s32VirIdrLen;
    RK_U32 u32MaxLtrCount;
    RK_U32 u32TsvcPreload;
} VENC_GOP_ATTR_S;

typedef struct {
    VENC_ATTR_S stVencAttr;
    VENC_RC_ATTR_S stRcAttr;
    VENC_GOP_ATTR_S stGopAttr;
} VENC_CHN_ATTR_S;

typedef enum {
    INTRA_REFRESH_ROW = 0,     // rows of macroblocks, top to bottom
    INTRA_REFRESH_COLUMN = 1,  // columns of macroblocks; not supported by this stand-in
    INTRA_REFRESH_BUTT = 2,
} VENC_INTRA_REFRESH_MODE_E;

// Intra refresh: instead of IDR pictures at every GOP start, each picture
// codes some macroblock rows (or columns) as intra, so the whole picture is
// renewed over several pictures without one large picture.
typedef struct {
    RK_BOOL bRefreshEnable;
    VENC_INTRA_REFRESH_MODE_E enIntraRefreshMode;
    RK_U32 u32RefreshNum;  // rows (or columns) of macroblocks refreshed per picture
    RK_U32 u32ReqIQp;      // 0..51
} VENC_INTRA_REFRESH_S;

typedef struct {
    RK_S32 s32RecvPicNum;  // frames to take before stopping by itself; -1: no limit
} VENC_RECV_PIC_PARAM_S;

// Kind of the picture in a pack (H.264 NAL unit types).
typedef enum {
    H264E_NALU_BSLICE = 0,
    H264E_NALU_PSLICE = 1,
    H264E_NALU_ISLICE = 2,
    H264E_NALU_IDRSLICE = 5,
    H264E_NALU_SEI = 6,
    H264E_NALU_SPS = 7,
    H264E_NALU_PPS = 8,
    H264E_NALU_BUTT,
} H264E_NALU_TYPE_E;

typedef union {
    H264E_NALU_TYPE_E enH264EType;
} VENC_DATA_TYPE_U;

// Where each NAL unit of a pack lies; not filled in (u32DataNum stays 0).
typedef struct {
    VENC_DATA_TYPE_U u32PackType;
    RK_U32 u32PackOffset;
    RK_U32 u32PackLength;
} VENC_PACK_INFO_S;

// One encoded access unit: all NAL units of one frame in Annex-B form.
typedef struct {
    MB_BLK pMbBlk;      // library-owned block with the bytes
    RK_U32 u32Len;      // bytes used in the block
    RK_U64 u64PTS;      // the PTS of the frame it encodes
    RK_BOOL bFrameEnd;  // always RK_TRUE: a pack is a whole frame
    RK_BOOL bStreamEnd;
    VENC_DATA_TYPE_U DataType;  // IDR or P picture
    RK_U32 u32Offset;           // always 0
    RK_U32 u32DataNum;          // always 0
    VENC_PACK_INFO_S stPackInfo[8];
} VENC_PACK_S;

// What a JPEG channel's pack holds.
typedef struct {
    RK_U32 u32PicBytesNum;    // bytes of the picture
    RK_U32 u32UpdateAttrCnt;  // changes of the channel's quality so far
    RK_U32 u32Qfactor;        // the quality it was coded with
} VENC_STREAM_INFO_JPEG_S;

typedef struct {
    VENC_PACK_S *pstPack;  // the caller's pack record(s)
    RK_U32 u32PackCount;   // set to 1 by RK_MPI_VENC_GetStream
    RK_U32 u32Seq;         // running number of the packet in the channel
    union {
        VENC_STREAM_INFO_JPEG_S stJpegInfo;  // filled for a JPEG channel
    };
} VENC_STREAM_S;

// A JPEG channel's quality. The quantisation tables are libjpeg's standard
// ones scaled for the quality; tables given here are not used (see
// README.md), those in force are given back.
typedef struct {
    RK_U32 u32Qfactor;  // 1..99
    RK_U8 u8YQt[64];
    RK_U8 u8CbQt[64];
    RK_U8 u8CrQt[64];
    RK_U32 u32MCUPerECS;  // accepted, unused: one entropy-coded segment
} VENC_JPEG_PARAM_S;

// The H.264 stream's video usability information. The product sets the
// members marked RW; the library writes the others itself.
typedef struct {
    RK_U8 aspect_ratio_info_present_flag;
    RK_U8 aspect_ratio_idc;
    RK_U8 overscan_info_present_flag;
    RK_U8 overscan_appropriate_flag;
    RK_U16 sar_width;
    RK_U16 sar_height;
} VENC_VUI_ASPECT_RATIO_S;

typedef struct {
    RK_U8 timing_info_present_flag;
    RK_U8 fixed_frame_rate_flag;
    RK_U32 num_units_in_tick;
    RK_U32 time_scale;
} VENC_VUI_H264_TIME_INFO_S;

typedef struct {
    RK_U8 video_signal_type_present_flag;  // RW, 0..1
    RK_U8 video_format;                    // RW, 0..7 (5: unspecified)
    RK_U8 video_full_range_flag;           // RW, 0..1
    // RO: written from each frame's enColorGamut while the signal type is
    // present (BT.709 1/1/1, BT.601 6/6/6, BT.2020 9/14/9; none for USER).
    RK_U8 colour_description_present_flag;
    RK_U8 colour_primaries;
    RK_U8 transfer_characteristics;
    RK_U8 matrix_coefficients;
} VENC_VUI_VIDEO_SIGNAL_S;

typedef struct {
    RK_U8 bitstream_restriction_flag;
} VENC_VUI_BITSTREAM_RESTRIC_S;

typedef struct {
    VENC_VUI_ASPECT_RATIO_S stVuiAspectRatio;
    VENC_VUI_H264_TIME_INFO_S stVuiTimeInfo;
    VENC_VUI_VIDEO_SIGNAL_S stVuiVideoSignal;
    VENC_VUI_BITSTREAM_RESTRIC_S stVuiBitstreamRestric;
} VENC_H264_VUI_S;

#define RK_ERR_VENC_INVALID_CHNID RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_INVALID_CHNID)
#define RK_ERR_VENC_ILLEGAL_PARAM RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_ILLEGAL_PARAM)
#define RK_ERR_VENC_EXIST RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_EXIST)
#define RK_ERR_VENC_UNEXIST RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_UNEXIST)
#define RK_ERR_VENC_NULL_PTR RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_NULL_PTR)
#define RK_ERR_VENC_NOT_SUPPORT RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_NOT_SUPPORT)
#define RK_ERR_VENC_NOT_PERM RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_NOT_PERM)
#define RK_ERR_VENC_NOMEM RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_NOMEM)
#define RK_ERR_VENC_BUF_EMPTY RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_BUF_EMPTY)
#define RK_ERR_VENC_BUF_FULL RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_BUF_FULL)
#define RK_ERR_VENC_SYS_NOTREADY RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_NOTREADY)
#define RK_ERR_VENC_BUSY RK_DEF_ERR(RK_ID_VENC, RK_ERR_LEVEL_ERROR, RK_ERR_BUSY)

#ifdef __cplusplus
}
#endif

#endif
