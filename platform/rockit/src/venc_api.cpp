// RK_MPI_VENC_*: the channel table and argument checks in front of
// VencChannel.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "faults.h"
#include "jpeg_channel.h"
#include "raw_enum.h"
#include "rk_mpi_venc.h"
#include "status.h"
#include "sys_state.h"
#include "venc_channel.h"
#include "venc_registry.h"

namespace rockit {
namespace {

// A channel is an H.264 or a JPEG one.
struct Channel {
    // A live slot has exactly one of the two pointers set; a free slot has neither.
    std::shared_ptr<VencChannel> h264;
    std::shared_ptr<JpegChannel> jpeg;
    explicit operator bool() const { return h264 || jpeg; }
    // Calls `call` with the channel, whichever kind it is.
    template <typename Call>
    auto either(Call call) const {
        // Dereferences jpeg whenever h264 is empty, so it may only be called on a channel that
        // tested true.
        return h264 ? call(*h264) : call(*jpeg);
    }
    bool receiving() const {
        return either([](auto &c) { return c.receiving(); });
    }
    void shutdown() const {
        either([](auto &c) { c.shutdown(); });
    }
};

// Held only to read, fill or swap slots; channel methods run with the channel's shared_ptr copy
// and without this lock.
std::mutex g_table_mutex;
// Indexed by channel number, which valid_channel keeps within 0..VENC_MAX_CHN_NUM-1.
std::array<Channel, VENC_MAX_CHN_NUM> g_channels;
// Totals over all channels, bumped without the table lock and zeroed by venc_reset_counters at
// each RK_MPI_SYS_Init.
std::atomic<uint64_t> g_frames_in{0};
std::atomic<uint64_t> g_packets_out{0};

bool valid_channel(VENC_CHN chn) {
    return chn >= 0 && chn < VENC_MAX_CHN_NUM;
}

// Returns copies of the shared_ptrs, so the channel stays alive for the caller even if DestroyChn
// empties the slot meanwhile.
Channel find_channel(VENC_CHN chn) {
    std::lock_guard lock(g_table_mutex);
    return g_channels[static_cast<size_t>(chn)];
}

// What every entry point checks first, in this order: the library is initialised, a fault
// injected into `function`, the channel number, then, when `channel` is given, that the
// channel exists (it receives it), and that none of the pointer arguments is null.
template <typename... Pointers>
RK_S32 enter(const char *function, VENC_CHN chn, Channel *channel, const Pointers *...args) {
    if (!sys_ready()) {
        return RK_ERR_VENC_SYS_NOTREADY;
    }
    // The fault check comes before the channel-number check, so an injected code is returned even
    // for an out-of-range channel.
    if (auto injected = fault_injector().check(function, chn); injected) {
        return *injected;
    }
    if (!valid_channel(chn)) {
        return RK_ERR_VENC_INVALID_CHNID;
    }
    if (channel != nullptr) {
        *channel = find_channel(chn);
        if (!*channel) {
            return RK_ERR_VENC_UNEXIST;
        }
    }
    // With no pointer arguments the fold over || is empty and yields false, so calls such as
    // StopRecvFrame pass this check.
    if ((... || !args)) {
        return RK_ERR_VENC_NULL_PTR;
    }
    return RK_SUCCESS;
}

// The channel's own results are the bit patterns of the status codes.
RK_S32 status(uint32_t code) {
    return static_cast<RK_S32>(code);
}

}  // namespace

// Counts live slots and receiving channels under the table lock; receiving() is therefore called
// with that lock held.
VencCounts venc_counts() {
    VencCounts counts;
    std::lock_guard lock(g_table_mutex);
    for (const auto &channel : g_channels) {
        if (channel) {
            ++counts.channels;
            if (channel.receiving()) {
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

// Swaps the whole table out under the lock, so lookups see empty slots at once, then shuts the
// channels down without holding it. In-flight calls holding copies keep their channel alive until
// they return.
void venc_destroy_all() {
    std::array<Channel, VENC_MAX_CHN_NUM> channels;
    {
        std::lock_guard lock(g_table_mutex);
        channels.swap(g_channels);
    }
    for (auto &channel : channels) {
        if (channel) {
            channel.shutdown();
        }
    }
}

}  // namespace rockit

using rockit::Channel;
using rockit::enter;
using rockit::JpegChannel;
using rockit::status;
using rockit::VencChannel;

extern "C" RK_S32 RK_MPI_VENC_CreateChn(VENC_CHN VeChn, const VENC_CHN_ATTR_S *pstAttr) {
    // No channel is looked up here because the slot is meant to be empty; occupancy is checked
    // below under the lock.
    if (RK_S32 error = enter(__func__, VeChn, nullptr, pstAttr); error != RK_SUCCESS) {
        return error;
    }
    {
        // The lock is held through the check and the creation, so two concurrent creates on one
        // number cannot both fill the slot; the second gets RK_ERR_VENC_EXIST.
        std::lock_guard lock(rockit::g_table_mutex);
        Channel &slot = rockit::g_channels[static_cast<size_t>(VeChn)];
        if (slot) {
            return RK_ERR_VENC_EXIST;
        }
        uint32_t error = 0;
        // Only JPEG is picked out by type; every other type goes to venc_config_from_attr, which
        // refuses anything but AVC with YUYV input.
        if (rockit::raw_enum(pstAttr->stVencAttr.enType) == RK_VIDEO_ID_JPEG) {
            slot.jpeg = JpegChannel::create(VeChn, *pstAttr, &error);
        } else {
            rockit::VencConfig config;
            error = rockit::venc_config_from_attr(*pstAttr, &config);
            if (error != 0) {
                return status(error);
            }
            slot.h264 = VencChannel::create(VeChn, config, *pstAttr, &error);
        }
        // A failed create leaves the slot empty and puts its reason in error.
        if (!slot) {
            return status(error);
        }
    }
    // Published after the lock is released: status_publish calls venc_counts, which takes
    // g_table_mutex again.
    rockit::status_publish();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_StartRecvFrame(VENC_CHN VeChn,
                                             const VENC_RECV_PIC_PARAM_S *pstRecvParam) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstRecvParam); error != RK_SUCCESS) {
        return error;
    }
    uint32_t ret =
        channel.either([&](auto &c) { return c.start_recv(pstRecvParam->s32RecvPicNum); });
    // The file changes only when the channel actually started taking frames.
    if (ret == 0) {
        rockit::status_publish();
    }
    return status(ret);
}

extern "C" RK_S32 RK_MPI_VENC_SendFrame(VENC_CHN VeChn, const VIDEO_FRAME_INFO_S *pstFrame,
                                        RK_S32 s32MilliSec) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstFrame); error != RK_SUCCESS) {
        return error;
    }
    bool stopped = false;
    uint32_t ret = channel.either(
        [&](auto &c) { return c.send_frame(pstFrame->stVFrame, s32MilliSec, &stopped); });
    if (ret == 0) {
        // Only frames the channel accepted are counted.
        ++rockit::g_frames_in;
    }
    // The file is rewritten only when this frame made the channel stop taking frames, not on every
    // frame.
    if (stopped) {
        rockit::status_publish();
    }
    return status(ret);
}

extern "C" RK_S32 RK_MPI_VENC_GetStream(VENC_CHN VeChn, VENC_STREAM_S *pstStream,
                                        RK_S32 s32MilliSec) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstStream); error != RK_SUCCESS) {
        return error;
    }
    uint32_t ret = channel.either([&](auto &c) { return c.get_stream(*pstStream, s32MilliSec); });
    if (ret == 0) {
        // Only packets actually handed out are counted; ReleaseStream leaves both totals alone.
        ++rockit::g_packets_out;
    }
    return status(ret);
}

extern "C" RK_S32 RK_MPI_VENC_ReleaseStream(VENC_CHN VeChn, VENC_STREAM_S *pstStream) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstStream); error != RK_SUCCESS) {
        return error;
    }
    return status(channel.either([&](auto &c) { return c.release_stream(*pstStream); }));
}

extern "C" RK_S32 RK_MPI_VENC_StopRecvFrame(VENC_CHN VeChn) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel); error != RK_SUCCESS) {
        return error;
    }
    // As the real library does, a channel that is not taking frames cannot
    // be stopped: a caller whose start failed must destroy it directly.
    if (!channel.either([](auto &c) { return c.stop_recv(); })) {
        // stop_recv reports false for a channel that is not taking frames.
        return RK_ERR_VENC_NOT_PERM;
    }
    rockit::status_publish();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_RequestIDR(VENC_CHN VeChn, RK_BOOL bInstant) {
    (void)bInstant;  // the next picture taken up is coded as IDR either way
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel); error != RK_SUCCESS) {
        return error;
    }
    // IDR requests apply only to H.264 channels; a JPEG channel gets RK_ERR_VENC_NOT_SUPPORT.
    if (!channel.h264) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    channel.h264->request_idr();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_DestroyChn(VENC_CHN VeChn) {
    // Existence is checked after the swap below, not here, so of two concurrent destroys only one
    // gets the channel and the other gets RK_ERR_VENC_UNEXIST.
    if (RK_S32 error = enter(__func__, VeChn, nullptr); error != RK_SUCCESS) {
        return error;
    }
    Channel channel;
    {
        std::lock_guard lock(rockit::g_table_mutex);
        // Empties the slot under the lock; the slow shutdown then runs outside it.
        std::swap(channel, rockit::g_channels[static_cast<size_t>(VeChn)]);
    }
    if (!channel) {
        return RK_ERR_VENC_UNEXIST;
    }
    channel.shutdown();
    rockit::status_publish();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_SetChnAttr(VENC_CHN VeChn, const VENC_CHN_ATTR_S *pstChnAttr) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstChnAttr); error != RK_SUCCESS) {
        return error;
    }
    if (channel.jpeg) {
        // A JPEG channel validates its new attributes itself.
        return status(channel.jpeg->set_attr(*pstChnAttr));
    }
    rockit::VencConfig config;
    if (uint32_t error = rockit::venc_config_from_attr(*pstChnAttr, &config); error != 0) {
        return status(error);
    }
    const rockit::VencConfig &created = channel.h264->config();
    // These fields are compared with the values fixed at creation. For example, the same
    // attributes with a new bit rate pass, while a new width or buffer count returns
    // RK_ERR_VENC_NOT_SUPPORT.
    if (config.pic_width != created.pic_width || config.pic_height != created.pic_height ||
        config.profile != created.profile || config.buf_size != created.buf_size ||
        config.buf_count != created.buf_count) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    // Only stores the attributes and marks the channel for reconfiguring; the encoder thread
    // reopens x264 with them before its next picture.
    channel.h264->set_attr(*pstChnAttr, config);
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_GetChnAttr(VENC_CHN VeChn, VENC_CHN_ATTR_S *pstChnAttr) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstChnAttr); error != RK_SUCCESS) {
        return error;
    }
    *pstChnAttr = channel.either([](auto &c) { return c.attr(); });
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_SetIntraRefresh(VENC_CHN VeChn,
                                              const VENC_INTRA_REFRESH_S *pstIntraRefresh) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstIntraRefresh); error != RK_SUCCESS) {
        return error;
    }
    if (!channel.h264) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    // Returns the channel's own check of the refresh settings; accepted settings also take effect
    // at the next picture.
    return status(channel.h264->set_intra_refresh(*pstIntraRefresh));
}

extern "C" RK_S32 RK_MPI_VENC_GetIntraRefresh(VENC_CHN VeChn,
                                              VENC_INTRA_REFRESH_S *pstIntraRefresh) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstIntraRefresh); error != RK_SUCCESS) {
        return error;
    }
    if (!channel.h264) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    *pstIntraRefresh = channel.h264->intra_refresh();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_SetH264Vui(VENC_CHN VeChn, const VENC_H264_VUI_S *pstVui) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstVui); error != RK_SUCCESS) {
        return error;
    }
    if (!channel.h264) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    // Accepted VUI settings likewise take effect when the encoder is reopened before the next
    // picture.
    return status(channel.h264->set_vui(*pstVui));
}

extern "C" RK_S32 RK_MPI_VENC_GetH264Vui(VENC_CHN VeChn, VENC_H264_VUI_S *pstVui) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstVui); error != RK_SUCCESS) {
        return error;
    }
    if (!channel.h264) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    *pstVui = channel.h264->vui();
    return RK_SUCCESS;
}

extern "C" RK_S32 RK_MPI_VENC_SetJpegParam(VENC_CHN VeChn, const VENC_JPEG_PARAM_S *pstJpegParam) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstJpegParam); error != RK_SUCCESS) {
        return error;
    }
    if (!channel.jpeg) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    // The JPEG channel checks the parameters and returns its own status code.
    return status(channel.jpeg->set_param(*pstJpegParam));
}

extern "C" RK_S32 RK_MPI_VENC_GetJpegParam(VENC_CHN VeChn, VENC_JPEG_PARAM_S *pstJpegParam) {
    Channel channel;
    if (RK_S32 error = enter(__func__, VeChn, &channel, pstJpegParam); error != RK_SUCCESS) {
        return error;
    }
    if (!channel.jpeg) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    *pstJpegParam = channel.jpeg->param();
    return RK_SUCCESS;
}
