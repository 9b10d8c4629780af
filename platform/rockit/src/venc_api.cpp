// RK_MPI_VENC_*: the channel table and argument checks in front of
// VencChannel.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "faults.h"
#include "rk_mpi_venc.h"
#include "status.h"
#include "sys_state.h"
#include "venc_channel.h"
#include "venc_registry.h"

namespace rockit {
namespace {

std::mutex g_table_mutex;
std::array<std::shared_ptr<VencChannel>, VENC_MAX_CHN_NUM> g_channels;
std::atomic<uint64_t> g_frames_in{0};
std::atomic<uint64_t> g_packets_out{0};

bool valid_channel(VENC_CHN chn) {
    return chn >= 0 && chn < VENC_MAX_CHN_NUM;
}

std::shared_ptr<VencChannel> find_channel(VENC_CHN chn) {
    std::lock_guard lock(g_table_mutex);
    return g_channels[static_cast<size_t>(chn)];
}

// The checks every call on an existing channel starts with.
uint32_t lookup(VENC_CHN chn, std::shared_ptr<VencChannel> *channel) {
    if (!sys_ready()) {
        return RK_ERR_VENC_SYS_NOTREADY;
    }
    if (!valid_channel(chn)) {
        return RK_ERR_VENC_INVALID_CHNID;
    }
    *channel = find_channel(chn);
    return *channel ? 0 : RK_ERR_VENC_UNEXIST;
}

RK_S32 status(uint32_t code) {
    return static_cast<RK_S32>(code);
}

}  // namespace

VencCounts venc_counts() {
    VencCounts counts;
    std::lock_guard lock(g_table_mutex);
    for (const auto &channel : g_channels) {
        if (channel) {
            ++counts.channels;
            if (channel->receiving()) {
                ++counts.receiving;
            }
        }
    }
    counts.frames_in = g_frames_in.load();
    counts.packets_out = g_packets_out.load();
    return counts;
}

void venc_reset_counters() {
    g_frames_in = 0;
    g_packets_out = 0;
}

void venc_destroy_all() {
    std::array<std::shared_ptr<VencChannel>, VENC_MAX_CHN_NUM> channels;
    {
        std::lock_guard lock(g_table_mutex);
        channels.swap(g_channels);
    }
    for (auto &channel : channels) {
        if (channel) {
            channel->shutdown();
        }
    }
}

}  // namespace rockit

using rockit::status;
using rockit::VencChannel;

extern "C" RK_S32 RK_MPI_VENC_CreateChn(VENC_CHN VeChn, const VENC_CHN_ATTR_S *pstAttr) {
    if (!rockit::sys_ready()) {
        return status(RK_ERR_VENC_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    if (!rockit::valid_channel(VeChn)) {
        return status(RK_ERR_VENC_INVALID_CHNID);
    }
    if (pstAttr == nullptr) {
        return status(RK_ERR_VENC_NULL_PTR);
    }
    {
        std::lock_guard lock(rockit::g_table_mutex);
        auto &slot = rockit::g_channels[static_cast<size_t>(VeChn)];
        if (slot) {
            return status(RK_ERR_VENC_EXIST);
        }
        rockit::VencConfig config;
        uint32_t error = rockit::venc_config_from_attr(*pstAttr, &config);
        if (error != 0) {
            return status(error);
        }
        slot = VencChannel::create(config, &error);
        if (!slot) {
            return status(error);
        }
    }
    rockit::status_publish();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_StartRecvFrame(VENC_CHN VeChn,
                                             const VENC_RECV_PIC_PARAM_S *pstRecvParam) {
    std::shared_ptr<VencChannel> channel;
    if (!rockit::sys_ready()) {
        return status(RK_ERR_VENC_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    if (uint32_t error = rockit::lookup(VeChn, &channel); error != 0) {
        return status(error);
    }
    if (pstRecvParam == nullptr) {
        return status(RK_ERR_VENC_NULL_PTR);
    }
    uint32_t ret = channel->start_recv(pstRecvParam->s32RecvPicNum);
    if (ret == 0) {
        rockit::status_publish();
    }
    return status(ret);
}

extern "C" RK_S32 RK_MPI_VENC_SendFrame(VENC_CHN VeChn, const VIDEO_FRAME_INFO_S *pstFrame,
                                        RK_S32 s32MilliSec) {
    std::shared_ptr<VencChannel> channel;
    if (!rockit::sys_ready()) {
        return status(RK_ERR_VENC_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    if (uint32_t error = rockit::lookup(VeChn, &channel); error != 0) {
        return status(error);
    }
    if (pstFrame == nullptr) {
        return status(RK_ERR_VENC_NULL_PTR);
    }
    bool stopped = false;
    uint32_t ret = channel->send_frame(pstFrame->stVFrame, s32MilliSec, &stopped);
    if (ret == 0) {
        ++rockit::g_frames_in;
    }
    if (stopped) {
        rockit::status_publish();
    }
    return status(ret);
}

extern "C" RK_S32 RK_MPI_VENC_GetStream(VENC_CHN VeChn, VENC_STREAM_S *pstStream,
                                        RK_S32 s32MilliSec) {
    std::shared_ptr<VencChannel> channel;
    if (!rockit::sys_ready()) {
        return status(RK_ERR_VENC_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    if (uint32_t error = rockit::lookup(VeChn, &channel); error != 0) {
        return status(error);
    }
    if (pstStream == nullptr) {
        return status(RK_ERR_VENC_NULL_PTR);
    }
    uint32_t ret = channel->get_stream(*pstStream, s32MilliSec);
    if (ret == 0) {
        ++rockit::g_packets_out;
    }
    return status(ret);
}

extern "C" RK_S32 RK_MPI_VENC_ReleaseStream(VENC_CHN VeChn, VENC_STREAM_S *pstStream) {
    std::shared_ptr<VencChannel> channel;
    if (!rockit::sys_ready()) {
        return status(RK_ERR_VENC_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    if (uint32_t error = rockit::lookup(VeChn, &channel); error != 0) {
        return status(error);
    }
    if (pstStream == nullptr) {
        return status(RK_ERR_VENC_NULL_PTR);
    }
    return status(channel->release_stream(*pstStream));
}

extern "C" RK_S32 RK_MPI_VENC_StopRecvFrame(VENC_CHN VeChn) {
    std::shared_ptr<VencChannel> channel;
    if (!rockit::sys_ready()) {
        return status(RK_ERR_VENC_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    if (uint32_t error = rockit::lookup(VeChn, &channel); error != 0) {
        return status(error);
    }
    // Stopping a channel that is not taking frames succeeds, so a caller
    // whose start failed can still go on to destroy the channel.
    channel->stop_recv();
    rockit::status_publish();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_RequestIDR(VENC_CHN VeChn, RK_BOOL bInstant) {
    (void)bInstant;  // the next picture taken up is coded as IDR either way
    std::shared_ptr<VencChannel> channel;
    if (!rockit::sys_ready()) {
        return status(RK_ERR_VENC_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    if (uint32_t error = rockit::lookup(VeChn, &channel); error != 0) {
        return status(error);
    }
    channel->request_idr();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_DestroyChn(VENC_CHN VeChn) {
    if (!rockit::sys_ready()) {
        return status(RK_ERR_VENC_SYS_NOTREADY);
    }
    ROCKIT_FAULT_POINT_CODE();
    if (!rockit::valid_channel(VeChn)) {
        return status(RK_ERR_VENC_INVALID_CHNID);
    }
    std::shared_ptr<VencChannel> channel;
    {
        std::lock_guard lock(rockit::g_table_mutex);
        channel.swap(rockit::g_channels[static_cast<size_t>(VeChn)]);
    }
    if (!channel) {
        return status(RK_ERR_VENC_UNEXIST);
    }
    channel->shutdown();
    rockit::status_publish();
    return RK_SUCCESS;
}
