// Video encoder channels (H.264 and JPEG).
//
// A channel takes packed YUYV frames from pool blocks and gives back one
// pack per frame, in order: an H.264 access unit, or a whole JPEG picture. RK_MPI_VENC_SendFrame
// copies the picture before it returns, so the caller may reuse the block at once; encoding runs on
// the channel's own thread. Frames may be sent on one thread while another
// takes packets. Every function returns 0 or an RK_ERR_VENC_* code
// (negative as RK_S32). Timeouts are in milliseconds; -1 waits for ever.
#ifndef RK_MPI_VENC_H
#define RK_MPI_VENC_H

#include "rk_comm_venc.h"

#ifdef __cplusplus
extern "C" {
#endif

// RK_ERR_VENC_EXIST when the channel exists; RK_ERR_VENC_ILLEGAL_PARAM or
// RK_ERR_VENC_NOT_SUPPORT for attributes the encoder cannot honour.
RK_S32 RK_MPI_VENC_CreateChn(VENC_CHN VeChn, const VENC_CHN_ATTR_S *pstAttr);

// Starts (or restarts, resetting the frame limit) taking frames.
RK_S32 RK_MPI_VENC_StartRecvFrame(VENC_CHN VeChn, const VENC_RECV_PIC_PARAM_S *pstRecvParam);

// Takes one frame. Waits up to s32MilliSec for room in the input queue and
// fails with RK_ERR_VENC_BUF_FULL; RK_ERR_VENC_NOT_PERM when the channel
// is not taking frames.
RK_S32 RK_MPI_VENC_SendFrame(VENC_CHN VeChn, const VIDEO_FRAME_INFO_S *pstFrame,
                             RK_S32 s32MilliSec);

// Waits up to s32MilliSec for the next pack and fills pstStream->pstPack[0];
// RK_ERR_VENC_BUF_EMPTY when none became ready. RK_ERR_VENC_NOMEM when a
// frame did not fit in a stream buffer (that frame is lost).
RK_S32 RK_MPI_VENC_GetStream(VENC_CHN VeChn, VENC_STREAM_S *pstStream, RK_S32 s32MilliSec);

// Hands the pack's stream buffer back to the encoder.
RK_S32 RK_MPI_VENC_ReleaseStream(VENC_CHN VeChn, VENC_STREAM_S *pstStream);

// Stops taking frames; frames already taken are still encoded. 0 also when
// the channel exists but was not taking frames.
RK_S32 RK_MPI_VENC_StopRecvFrame(VENC_CHN VeChn);

// The next picture the encoder takes up is coded as an IDR picture with
// SPS and PPS in front of it, so a decoder can start there.
RK_S32 RK_MPI_VENC_RequestIDR(VENC_CHN VeChn, RK_BOOL bInstant);

// Changes the attributes of a created channel. Only the rate control's
// members may change (GOP, frame rates, bit rates); the picture, codec,
// profile and buffers must stay as created (RK_ERR_VENC_NOT_SUPPORT). The
// next picture the encoder takes up is coded with the new attributes.
// RK_ERR_VENC_ILLEGAL_PARAM for a GOP outside 1..65536 and the checks of
// RK_MPI_VENC_CreateChn.
RK_S32 RK_MPI_VENC_SetChnAttr(VENC_CHN VeChn, const VENC_CHN_ATTR_S *pstChnAttr);

// The channel's current attributes.
RK_S32 RK_MPI_VENC_GetChnAttr(VENC_CHN VeChn, VENC_CHN_ATTR_S *pstChnAttr);

// Turns intra refresh on or off from the next picture the encoder takes
// up. With it on, every picture codes u32RefreshNum macroblock rows as
// intra, so the whole picture is renewed every ceil(rows / u32RefreshNum)
// pictures without a large picture. IDR pictures still come every u32Gop
// pictures of the rate control (65536 for practically none) and on
// RK_MPI_VENC_RequestIDR. RK_ERR_VENC_ILLEGAL_PARAM for u32RefreshNum 0 or
// u32ReqIQp above 51; INTRA_REFRESH_COLUMN: RK_ERR_VENC_NOT_SUPPORT.
RK_S32 RK_MPI_VENC_SetIntraRefresh(VENC_CHN VeChn, const VENC_INTRA_REFRESH_S *pstIntraRefresh);

// The channel's intra refresh setting (off for a new channel).
RK_S32 RK_MPI_VENC_GetIntraRefresh(VENC_CHN VeChn, VENC_INTRA_REFRESH_S *pstIntraRefresh);

// The H.264 stream's video usability information: the RW members of the
// video signal type (present flag, video format, full-range flag) are
// checked (RK_ERR_VENC_ILLEGAL_PARAM) and taken up like new attributes;
// the colour description follows each frame's enColorGamut while the
// signal type is present. A JPEG channel: RK_ERR_VENC_NOT_SUPPORT.
RK_S32 RK_MPI_VENC_SetH264Vui(VENC_CHN VeChn, const VENC_H264_VUI_S *pstVui);
// Gives the RO members as last written to the stream.
RK_S32 RK_MPI_VENC_GetH264Vui(VENC_CHN VeChn, VENC_H264_VUI_S *pstVui);

// A JPEG channel's quality (u32Qfactor 1..99, else
// RK_ERR_VENC_ILLEGAL_PARAM), for the frames sent from now on. An H.264
// channel: RK_ERR_VENC_NOT_SUPPORT.
RK_S32 RK_MPI_VENC_SetJpegParam(VENC_CHN VeChn, const VENC_JPEG_PARAM_S *pstJpegParam);
RK_S32 RK_MPI_VENC_GetJpegParam(VENC_CHN VeChn, VENC_JPEG_PARAM_S *pstJpegParam);

// Stops the encoder thread and frees the channel with its stream buffers.
RK_S32 RK_MPI_VENC_DestroyChn(VENC_CHN VeChn);

#ifdef __cplusplus
}
#endif

#endif
