// The public headers declare what the board's media library declares (types, constant
// values, the signedness of status codes, the order of structure members), so that code
// built against them meets the same diagnostics as against the real headers. They also build
// as C (see headers_c.c) and agree with C++.
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "rk_debug.h"
#include "rk_mpi_mb.h"
#include "rk_mpi_mmz.h"
#include "rk_mpi_sys.h"
#include "rk_mpi_venc.h"

// These have C linkage, so the test can compare sizes the C compiler computed against the C++
// sizeof in CAndCppAgreeOnLayout.
extern "C" unsigned rockit_c_sizeof_chn_attr(void);
extern "C" unsigned rockit_c_sizeof_frame(void);

namespace {

// Fixed-width types; RK_UL and RK_SL are 32 bits also on a 64-bit host.
static_assert(std::is_same_v<RK_S8, int8_t> && std::is_same_v<RK_S16, int16_t> &&
              std::is_same_v<RK_S32, int32_t> && std::is_same_v<RK_S64, int64_t>);
// The unsigned counterparts match the standard fixed-width types exactly, so they mix with uint*_t
// without conversions.
static_assert(std::is_same_v<RK_U8, uint8_t> && std::is_same_v<RK_U16, uint16_t> &&
              std::is_same_v<RK_U32, uint32_t> && std::is_same_v<RK_U64, uint64_t>);
static_assert(std::is_same_v<RK_UL, uint32_t> && std::is_same_v<RK_SL, int32_t>);
// Sizes and lengths are 32-bit unsigned even where size_t is wider, and RK_HANDLE is exactly
// unsigned int.
static_assert(std::is_same_v<RK_SIZE_T, uint32_t> && std::is_same_v<RK_LENGTH_T, uint32_t> &&
              std::is_same_v<RK_HANDLE, unsigned int>);
// RK_BOOL is an enum, not bool. In C++ a bool or int does not convert implicitly to it, so callers
// must pass RK_TRUE or RK_FALSE.
static_assert(std::is_enum_v<RK_BOOL> && RK_FALSE == 0 && RK_TRUE == 1);
// A pool is a 32-bit id, a block is an opaque pointer, and an encoder channel is a signed 32-bit
// number.
static_assert(std::is_same_v<MB_POOL, RK_U32> && std::is_same_v<MB_BLK, void *> &&
              std::is_same_v<VENC_CHN, RK_S32>);
// A pool id with every bit set marks failure. The fault tests compare RK_MPI_MB_CreatePool results
// against it.
static_assert(MB_INVALID_POOLID == 0xFFFFFFFFu);

// Status codes are negative RK_S32 values: comparing a result with them needs no cast, and
// comparing one with an unsigned value is a sign-compare diagnostic, as on the board.
static_assert(std::is_same_v<decltype(RK_ERR_VENC_BUF_EMPTY), RK_S32>);
// The MB and SYS status codes have the same RK_S32 type as the encoder ones.
static_assert(std::is_same_v<decltype(RK_ERR_MB_ILLEGAL_PARAM), RK_S32>);
static_assert(std::is_same_v<decltype(RK_ERR_SYS_NOTREADY), RK_S32>);
// The 32-bit pattern 0xA004800E read as signed is 2684649486 - 4294967296 = -1610317810.
static_assert(RK_ERR_VENC_BUF_EMPTY == -1610317810);
// Each code is pinned by its unsigned bit pattern, so the signed value and the hex form always
// describe the same code.
static_assert(static_cast<RK_U32>(RK_ERR_VENC_BUF_EMPTY) == 0xA004800Eu);
static_assert(static_cast<RK_U32>(RK_ERR_VENC_BUF_FULL) == 0xA004800Fu);
static_assert(static_cast<RK_U32>(RK_ERR_VENC_EXIST) == 0xA0048004u);
static_assert(static_cast<RK_U32>(RK_ERR_VENC_UNEXIST) == 0xA0048005u);
// Only the sign is checked for these, which is enough for callers that test a result with < 0.
static_assert(RK_ERR_VENC_NULL_PTR < 0 && RK_ERR_MB_NOMEM < 0 && RK_ERR_SYS_NOT_PERM < 0);
// RK_ID_BUTT is the count sentinel that follows the last module id.
static_assert(RK_ID_VENC == 4 && RK_ID_VPSS == 6 && RK_ID_VI == 8 && RK_ID_BUTT == 23);

// Constants.
static_assert(RK_FMT_YUV422_YUYV == 9 && RK_FMT_RGB888 == 0x10006);
static_assert(RK_VIDEO_ID_AVC == 8 && RK_VIDEO_ID_JPEG == 15);
static_assert(VENC_RC_MODE_H264VBR == 2);
static_assert(std::is_enum_v<H264E_PROFILE_E> && H264E_PROFILE_BASELINE == 66 &&
              H264E_PROFILE_MAIN == 77 && H264E_PROFILE_HIGH == 100);
static_assert(COMPRESS_MODE_NONE == 0 && MIRROR_NONE == 0 && MB_ALLOC_TYPE_DMA == 0);
// The remap modes and the DMA type are fixed numeric values and do not count up from zero.
static_assert(MB_REMAP_MODE_NOCACHE == 256 && MB_REMAP_MODE_CACHED == 512);
static_assert(MB_DMA_TYPE_CMA == 4096);
static_assert(VENC_MAX_CHN_NUM == 64);
// Debug levels rise from FATAL at 1 to VERBOSE at 6, so a larger number means more output.
static_assert(RK_DBG_FATAL == 1 && RK_DBG_ERR == 2 && RK_DBG_WARN == 3 && RK_DBG_INFO == 4 &&
              RK_DBG_DEBUG == 5 && RK_DBG_VERBOSE == 6);

// Prototypes, with the parameter types of the real ones.
static_assert(std::is_same_v<decltype(&RK_LOG),
                             void (*)(RK_S32, RK_S32, const char *, const char *, RK_U32, ...)>);
// decltype of the function's address has to match the whole pointer type exactly, including const
// on pointed-to parameters. A differing parameter or return type makes the build fail here.
static_assert(std::is_same_v<decltype(&RK_MPI_MB_GetMB), MB_BLK (*)(MB_POOL, RK_U64, RK_BOOL)>);
static_assert(std::is_same_v<decltype(&RK_MPI_MB_CreatePool), MB_POOL (*)(MB_POOL_CONFIG_S *)>);
static_assert(std::is_same_v<decltype(&RK_MPI_MMZ_Fd2Handle), MB_BLK (*)(RK_S32)>);
// The frame is taken through a const pointer, so callers can pass a const frame without a cast.
static_assert(std::is_same_v<decltype(&RK_MPI_VENC_SendFrame),
                             RK_S32 (*)(VENC_CHN, const VIDEO_FRAME_INFO_S *, RK_S32)>);
static_assert(std::is_same_v<decltype(&RK_MPI_VENC_GetStream),
                             RK_S32 (*)(VENC_CHN, VENC_STREAM_S *, RK_S32)>);
// The IDR request takes an RK_BOOL, not a C++ bool.
static_assert(std::is_same_v<decltype(&RK_MPI_VENC_RequestIDR), RK_S32 (*)(VENC_CHN, RK_BOOL)>);
static_assert(std::is_same_v<decltype(&RK_MPI_VENC_SetChnAttr),
                             RK_S32 (*)(VENC_CHN, const VENC_CHN_ATTR_S *)>);
// The getter takes a non-const pointer because it fills the structure in.
static_assert(
    std::is_same_v<decltype(&RK_MPI_VENC_GetChnAttr), RK_S32 (*)(VENC_CHN, VENC_CHN_ATTR_S *)>);
static_assert(std::is_same_v<decltype(&RK_MPI_VENC_SetIntraRefresh),
                             RK_S32 (*)(VENC_CHN, const VENC_INTRA_REFRESH_S *)>);
static_assert(std::is_same_v<decltype(&RK_MPI_VENC_GetIntraRefresh),
                             RK_S32 (*)(VENC_CHN, VENC_INTRA_REFRESH_S *)>);

// Encoder controls: GOP modes and intra refresh.
static_assert(VENC_GOPMODE_INIT == 0 && VENC_GOPMODE_NORMALP == 1 && VENC_GOPMODE_TSVC2 == 2 &&
              VENC_GOPMODE_TSVC3 == 3 && VENC_GOPMODE_TSVC4 == 4 && VENC_GOPMODE_SMARTP == 5);
static_assert(INTRA_REFRESH_ROW == 0 && INTRA_REFRESH_COLUMN == 1 && INTRA_REFRESH_BUTT == 2);

// Member order, where the notes fix it.
#define IN_ORDER(type, a, b) (offsetof(type, a) < offsetof(type, b))
// IN_ORDER checks only the relative order of two members, not exact offsets. Padding or extra
// members between the named ones would still pass.
static_assert(IN_ORDER(MB_POOL_CONFIG_S, u64MBSize, u32MBCnt) &&
              IN_ORDER(MB_POOL_CONFIG_S, u32MBCnt, enRemapMode) &&
              IN_ORDER(MB_POOL_CONFIG_S, enRemapMode, enAllocType) &&
              IN_ORDER(MB_POOL_CONFIG_S, enAllocType, enDmaType) &&
              IN_ORDER(MB_POOL_CONFIG_S, enDmaType, bPreAlloc));
// u32Width must be the first member, and the rest follow in this chain, ending with u64PTS after
// u32TimeRef.
static_assert(offsetof(VIDEO_FRAME_S, u32Width) == 0 &&
              IN_ORDER(VIDEO_FRAME_S, u32Width, u32Height) &&
              IN_ORDER(VIDEO_FRAME_S, u32Height, u32VirWidth) &&
              IN_ORDER(VIDEO_FRAME_S, u32VirWidth, u32VirHeight) &&
              IN_ORDER(VIDEO_FRAME_S, u32VirHeight, enField) &&
              IN_ORDER(VIDEO_FRAME_S, enField, enPixelFormat) &&
              IN_ORDER(VIDEO_FRAME_S, enPixelFormat, enVideoFormat) &&
              IN_ORDER(VIDEO_FRAME_S, enVideoFormat, enCompressMode) &&
              IN_ORDER(VIDEO_FRAME_S, enCompressMode, pMbBlk) &&
              IN_ORDER(VIDEO_FRAME_S, pMbBlk, enDynamicRange) &&
              IN_ORDER(VIDEO_FRAME_S, enDynamicRange, enColorGamut) &&
              IN_ORDER(VIDEO_FRAME_S, enColorGamut, pVirAddr) &&
              IN_ORDER(VIDEO_FRAME_S, pVirAddr, u32TimeRef) &&
              IN_ORDER(VIDEO_FRAME_S, u32TimeRef, u64PTS));
// pVirAddr has the size of two pointers, whatever the host's pointer width.
static_assert(sizeof(VIDEO_FRAME_S::pVirAddr) == 2 * sizeof(void *));
// enType opens the encoder attributes, and the maximum picture size comes before the buffer size
// and the picture width.
static_assert(offsetof(VENC_ATTR_S, enType) == 0 && IN_ORDER(VENC_ATTR_S, enType, u32MaxPicWidth) &&
              IN_ORDER(VENC_ATTR_S, u32MaxPicWidth, u32MaxPicHeight) &&
              IN_ORDER(VENC_ATTR_S, u32MaxPicHeight, u32BufSize) &&
              IN_ORDER(VENC_ATTR_S, u32BufSize, u32PicWidth));
// u32StatTime is the last member with no trailing padding: its offset plus 4 bytes equals the
// structure's size.
static_assert(offsetof(VENC_H264_VBR_S, u32Gop) == 0 &&
              IN_ORDER(VENC_H264_VBR_S, u32Gop, u32BitRate) &&
              IN_ORDER(VENC_H264_VBR_S, u32BitRate, u32MaxBitRate) &&
              offsetof(VENC_H264_VBR_S, u32StatTime) + sizeof(RK_U32) == sizeof(VENC_H264_VBR_S));
// The frame-rate fields sit between u32Gop and u32BitRate, and u32MinBitRate follows
// u32MaxBitRate.
static_assert(IN_ORDER(VENC_H264_VBR_S, u32Gop, u32SrcFrameRateNum) &&
              IN_ORDER(VENC_H264_VBR_S, u32SrcFrameRateNum, u32SrcFrameRateDen) &&
              IN_ORDER(VENC_H264_VBR_S, u32SrcFrameRateDen, fr32DstFrameRateNum) &&
              IN_ORDER(VENC_H264_VBR_S, fr32DstFrameRateNum, fr32DstFrameRateDen) &&
              IN_ORDER(VENC_H264_VBR_S, fr32DstFrameRateDen, u32BitRate) &&
              IN_ORDER(VENC_H264_VBR_S, u32MaxBitRate, u32MinBitRate) &&
              IN_ORDER(VENC_H264_VBR_S, u32MinBitRate, u32StatTime));
// The channel attributes are encoder, then rate control, then GOP, and the GOP mode opens its
// structure.
static_assert(IN_ORDER(VENC_CHN_ATTR_S, stVencAttr, stRcAttr) &&
              IN_ORDER(VENC_CHN_ATTR_S, stRcAttr, stGopAttr) &&
              offsetof(VENC_GOP_ATTR_S, enGopMode) == 0);
// Four members of 4 bytes each, with a total size of 16, leave no room for padding or extra
// fields.
static_assert(offsetof(VENC_INTRA_REFRESH_S, bRefreshEnable) == 0 &&
              IN_ORDER(VENC_INTRA_REFRESH_S, bRefreshEnable, enIntraRefreshMode) &&
              IN_ORDER(VENC_INTRA_REFRESH_S, enIntraRefreshMode, u32RefreshNum) &&
              IN_ORDER(VENC_INTRA_REFRESH_S, u32RefreshNum, u32ReqIQp) &&
              sizeof(VENC_INTRA_REFRESH_S) == 4 * sizeof(RK_U32));
// The refresh count and QP are unsigned 32-bit, and the enable flag is the RK_BOOL enum.
static_assert(std::is_same_v<decltype(VENC_INTRA_REFRESH_S::u32RefreshNum), RK_U32> &&
              std::is_same_v<decltype(VENC_INTRA_REFRESH_S::u32ReqIQp), RK_U32> &&
              std::is_same_v<decltype(VENC_INTRA_REFRESH_S::bRefreshEnable), RK_BOOL>);
// The block handle comes first in a pack, then the length, then the data count and the pack info
// array.
static_assert(offsetof(VENC_PACK_S, pMbBlk) == 0 && IN_ORDER(VENC_PACK_S, pMbBlk, u32Len) &&
              IN_ORDER(VENC_PACK_S, u32Len, u32DataNum) &&
              IN_ORDER(VENC_PACK_S, u32DataNum, stPackInfo));
// Dividing the array's size by its element size gives an element count of 8.
static_assert(sizeof(VENC_PACK_S::stPackInfo) / sizeof(VENC_PACK_S::stPackInfo[0]) == 8);
// pstPack opens the stream structure and is followed by the pack count, then the JPEG stream info.
static_assert(offsetof(VENC_STREAM_S, pstPack) == 0 &&
              IN_ORDER(VENC_STREAM_S, pstPack, u32PackCount) &&
              IN_ORDER(VENC_STREAM_S, u32PackCount, stJpegInfo));

// Colour and still pictures.
static_assert(DYNAMIC_RANGE_SDR8 == 0 && DYNAMIC_RANGE_SDR10 == 1 && DYNAMIC_RANGE_HDR10 == 2);
// The colour gamuts count from 0, with COLOR_GAMUT_USER after the three standard ones.
static_assert(COLOR_GAMUT_BT601 == 0 && COLOR_GAMUT_BT709 == 1 && COLOR_GAMUT_BT2020 == 2 &&
              COLOR_GAMUT_USER == 3);
// These rate-control modes are pinned one by one, because the values are not one continuous run
// per codec.
static_assert(VENC_RC_MODE_H264CBR == 1 && VENC_RC_MODE_H264FIXQP == 4 &&
              VENC_RC_MODE_MJPEGCBR == 5 && VENC_RC_MODE_MJPEGVBR == 6 &&
              VENC_RC_MODE_MJPEGFIXQP == 7 && VENC_RC_MODE_H265CBR == 8 &&
              VENC_RC_MODE_H265FIXQP == 11);
// Single and multi picture receive are 0 and 1.
static_assert(VENC_PIC_RECEIVE_SINGLE == 0 && VENC_PIC_RECEIVE_MULTI == 1);
// The helper is true only when the given type is exactly RK_U8.
template <typename T>
constexpr bool all_u8 = std::is_same_v<T, RK_U8>;
// A size of 7 bytes holds seven one-byte members with no padding. The next assertion pins each
// member's offset from 0 to 6.
static_assert(sizeof(VENC_VUI_VIDEO_SIGNAL_S) == 7 &&
              all_u8<decltype(VENC_VUI_VIDEO_SIGNAL_S::video_signal_type_present_flag)> &&
              all_u8<decltype(VENC_VUI_VIDEO_SIGNAL_S::matrix_coefficients)>);
static_assert(offsetof(VENC_VUI_VIDEO_SIGNAL_S, video_signal_type_present_flag) == 0 &&
              offsetof(VENC_VUI_VIDEO_SIGNAL_S, video_format) == 1 &&
              offsetof(VENC_VUI_VIDEO_SIGNAL_S, video_full_range_flag) == 2 &&
              offsetof(VENC_VUI_VIDEO_SIGNAL_S, colour_description_present_flag) == 3 &&
              offsetof(VENC_VUI_VIDEO_SIGNAL_S, colour_primaries) == 4 &&
              offsetof(VENC_VUI_VIDEO_SIGNAL_S, transfer_characteristics) == 5 &&
              offsetof(VENC_VUI_VIDEO_SIGNAL_S, matrix_coefficients) == 6);
// sar_width and sar_height come after the overscan flags, and sar_width is 16-bit.
static_assert(offsetof(VENC_VUI_ASPECT_RATIO_S, aspect_ratio_info_present_flag) == 0 &&
              IN_ORDER(VENC_VUI_ASPECT_RATIO_S, aspect_ratio_idc, overscan_info_present_flag) &&
              IN_ORDER(VENC_VUI_ASPECT_RATIO_S, overscan_appropriate_flag, sar_width) &&
              IN_ORDER(VENC_VUI_ASPECT_RATIO_S, sar_width, sar_height) &&
              std::is_same_v<decltype(VENC_VUI_ASPECT_RATIO_S::sar_width), RK_U16>);
// The timing flags precede num_units_in_tick, which precedes time_scale.
static_assert(IN_ORDER(VENC_VUI_H264_TIME_INFO_S, timing_info_present_flag,
                       fixed_frame_rate_flag) &&
              IN_ORDER(VENC_VUI_H264_TIME_INFO_S, fixed_frame_rate_flag, num_units_in_tick) &&
              IN_ORDER(VENC_VUI_H264_TIME_INFO_S, num_units_in_tick, time_scale));
// The four VUI parts must appear in this order, starting at offset 0.
static_assert(offsetof(VENC_H264_VUI_S, stVuiAspectRatio) == 0 &&
              IN_ORDER(VENC_H264_VUI_S, stVuiAspectRatio, stVuiTimeInfo) &&
              IN_ORDER(VENC_H264_VUI_S, stVuiTimeInfo, stVuiVideoSignal) &&
              IN_ORDER(VENC_H264_VUI_S, stVuiVideoSignal, stVuiBitstreamRestric));
// The large-thumbnail sizes are an array of exactly two SIZE_S.
static_assert(offsetof(VENC_ATTR_JPEG_S, bSupportDCF) == 0 &&
              IN_ORDER(VENC_ATTR_JPEG_S, bSupportDCF, stMPFCfg) &&
              IN_ORDER(VENC_ATTR_JPEG_S, stMPFCfg, enReceiveMode) &&
              sizeof(VENC_MPF_CFG_S::astLargeThumbNailSize) == 2 * sizeof(SIZE_S));
// u32Qfactor comes after four 32-bit fields, at offset 16.
static_assert(offsetof(VENC_MJPEG_FIXQP_S, u32SrcFrameRateNum) == 0 &&
              offsetof(VENC_MJPEG_FIXQP_S, u32Qfactor) == 4 * sizeof(RK_U32));
// The luma table starts right after the 4-byte u32Qfactor and is 64 bytes long, with the chroma
// tables and u32MCUPerECS after it.
static_assert(offsetof(VENC_JPEG_PARAM_S, u32Qfactor) == 0 &&
              offsetof(VENC_JPEG_PARAM_S, u8YQt) == sizeof(RK_U32) &&
              IN_ORDER(VENC_JPEG_PARAM_S, u8YQt, u8CbQt) &&
              IN_ORDER(VENC_JPEG_PARAM_S, u8CbQt, u8CrQt) &&
              IN_ORDER(VENC_JPEG_PARAM_S, u8CrQt, u32MCUPerECS) &&
              sizeof(VENC_JPEG_PARAM_S::u8YQt) == 64);
// u32PicBytesNum comes first, then u32UpdateAttrCnt, then u32Qfactor.
static_assert(offsetof(VENC_STREAM_INFO_JPEG_S, u32PicBytesNum) == 0 &&
              IN_ORDER(VENC_STREAM_INFO_JPEG_S, u32PicBytesNum, u32UpdateAttrCnt) &&
              IN_ORDER(VENC_STREAM_INFO_JPEG_S, u32UpdateAttrCnt, u32Qfactor));
static_assert(std::is_same_v<decltype(&RK_MPI_VENC_SetH264Vui),
                             RK_S32 (*)(VENC_CHN, const VENC_H264_VUI_S *)>);
static_assert(
    std::is_same_v<decltype(&RK_MPI_VENC_GetH264Vui), RK_S32 (*)(VENC_CHN, VENC_H264_VUI_S *)>);
static_assert(std::is_same_v<decltype(&RK_MPI_VENC_SetJpegParam),
                             RK_S32 (*)(VENC_CHN, const VENC_JPEG_PARAM_S *)>);
static_assert(
    std::is_same_v<decltype(&RK_MPI_VENC_GetJpegParam), RK_S32 (*)(VENC_CHN, VENC_JPEG_PARAM_S *)>);
#undef IN_ORDER

// Matching sizes show that both languages lay out the two largest structures the same way.
TEST(RockitHeaders, CAndCppAgreeOnLayout) {
    EXPECT_EQ(rockit_c_sizeof_chn_attr(), sizeof(VENC_CHN_ATTR_S));
    EXPECT_EQ(rockit_c_sizeof_frame(), sizeof(VIDEO_FRAME_INFO_S));
}

}  // namespace
