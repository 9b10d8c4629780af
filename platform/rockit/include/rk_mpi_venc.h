// Video encoder channels (H.264).
//
// A channel takes packed YUYV frames from pool blocks and gives back one
// pack per frame, in order. RK_MPI_VENC_SendFrame copies the picture before
// it returns, so the caller may reuse the block at once; encoding runs on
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

// Stops the encoder thread and frees the channel with its stream buffers.
RK_S32 RK_MPI_VENC_DestroyChn(VENC_CHN VeChn);

#ifdef __cplusplus
}
#endif

#endif
