// Encoder channel and video channel.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <rk_mpi_mb.h>
#include <rk_mpi_venc.h>

#include "log_throttle.h"
#include "media_log.h"
#include "retry_pacer.h"
#include "threads.h"
#include "unix_socket.h"
#include "video_colour.h"
#include "video_internal.h"
#include "video_keyframe.h"
#include "video_pool.h"
#include "video_refresh.h"
#include "video_stats.h"

enum {
    VENC_STREAM_BUF_COUNT = 3,
    GET_STREAM_TIMEOUT_MS = 200,
    // The largest stream buffer the encoder is ever given: w * h * 3 / 2 of
    // the largest picture a capture block holds.
    MAX_VIDEO_PACKET = VIDEO_MAX_CAPTURE_PIXELS * 3 / 2,
};

static void *venc_read_stream(void *arg);

static std::atomic<bool> venc_running{false};
static std::atomic<uint64_t> packets_out{0};
static int video_client_fd = 0;
// The channel exists in the library (created and not yet destroyed); only
// the streaming thread changes it.
static bool channel_created = false;

static pthread_t venc_read_thread;
static bool venc_read_thread_started = false;

// A live stream never waits on a slow reader: a packet the video socket has
// no room for is dropped. After a drop the decoder would miss a reference,
// so every packet up to the next IDR picture is dropped as well; the IDR is
// asked for once the socket has room again. A packet lost for good (too
// large for the socket, or no address for its block) ends the same way, but
// its keyframe is asked for after a pause (video_keyframe.cpp). Only the
// encoder read thread uses these.
static unsigned long long burst_packets = 0;  // dropped or lost in the current burst
static bool room_awaited = false;  // a send found no room, and no keyframe was asked since
// Packets lost for good, logged once per step.
static LogThrottle lost_packet_log;

double calculate_bitrate(int32_t width, int32_t height, float quality_factor) {
    int rate_1080p = (int)(1488.0f * quality_factor) + 512;
    double scale = (double)width * (double)height / (double)(1920 * 1080);
    int rate = (int)((double)rate_1080p * scale);
    if (rate < 100) {
        rate = 100;
    }
    return (double)rate;
}

static uint32_t round_up_even(int32_t value) {
    return (uint32_t)((value + 1) & ~1);
}

static void populate_venc_attr(VENC_CHN_ATTR_S *attr, int32_t bitrate, int32_t max_bitrate,
                               int32_t width, int32_t height, FrameRate rate,
                               VideoRefresh refresh) {
    memset(attr, 0, sizeof(*attr));
    attr->stVencAttr.enType = RK_VIDEO_ID_AVC;
    attr->stVencAttr.enPixelFormat = RK_FMT_YUV422_YUYV;
    attr->stVencAttr.enMirror = MIRROR_NONE;
    attr->stVencAttr.u32BufSize = (uint32_t)width * (uint32_t)height * 3 / 2;
    attr->stVencAttr.u32Profile = H264E_PROFILE_HIGH;
    attr->stVencAttr.u32PicWidth = (uint32_t)width;
    attr->stVencAttr.u32PicHeight = (uint32_t)height;
    attr->stVencAttr.u32VirWidth = round_up_even(width);
    attr->stVencAttr.u32VirHeight = round_up_even(height);
    attr->stVencAttr.u32StreamBufCnt = VENC_STREAM_BUF_COUNT;
    attr->stRcAttr.enRcMode = VENC_RC_MODE_H264VBR;
    attr->stRcAttr.stH264Vbr.u32Gop = refresh_gop(refresh);
    attr->stRcAttr.stH264Vbr.u32BitRate = (uint32_t)bitrate;
    attr->stRcAttr.stH264Vbr.u32MaxBitRate = (uint32_t)max_bitrate;
    // Left at 0 the rates are whatever the hardware assumes; the stream's
    // timing and its rate control need the input's true rate.
    attr->stRcAttr.stH264Vbr.u32SrcFrameRateNum = rate.num;
    attr->stRcAttr.stH264Vbr.u32SrcFrameRateDen = rate.den;
    attr->stRcAttr.stH264Vbr.fr32DstFrameRateNum = rate.num;
    attr->stRcAttr.stH264Vbr.fr32DstFrameRateDen = rate.den;
}

uint64_t venc_packets_out(void) {
    return packets_out;
}

// Destroys the channel; true when it is gone.
static bool destroy_channel(void) {
    int ret = RK_MPI_VENC_DestroyChn(VENC_CHANNEL);
    if (ret != 0 && ret != RK_ERR_VENC_UNEXIST) {
        LOG_MPI_ERR("Failed to destroy VENC_CHANNEL, error code: %d", ret);
        video_stats_failure();
        return false;
    }
    channel_created = false;
    return true;
}

static int create_channel(const VENC_CHN_ATTR_S *attr) {
    int ret = RK_MPI_VENC_CreateChn(VENC_CHANNEL, attr);
    if (ret == RK_ERR_VENC_EXIST) {
        // Left over by a cycle whose stop the library refused: finish that
        // stop and create the channel anew.
        puts("encoder channel left over from an earlier cycle, destroying it");
        RK_MPI_VENC_StopRecvFrame(VENC_CHANNEL);
        if (destroy_channel()) {
            ret = RK_MPI_VENC_CreateChn(VENC_CHANNEL, attr);
        }
    }
    return ret;
}

int venc_start(int32_t bitrate, int32_t max_bitrate, int32_t width, int32_t height, FrameRate rate,
               VideoRefresh refresh) {
    VENC_CHN_ATTR_S attr;
    populate_venc_attr(&attr, bitrate, max_bitrate, width, height, rate, refresh);
    int ret = create_channel(&attr);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_CreateChn, %d", ret);
        return ret;
    }
    channel_created = true;
    ret = refresh_apply(VENC_CHANNEL, refresh, height);
    if (ret != 0) {
        destroy_channel();
        return ret;
    }
    colour_apply(VENC_CHANNEL);
    VENC_RECV_PIC_PARAM_S recv_param;
    memset(&recv_param, 0, sizeof(recv_param));
    recv_param.s32RecvPicNum = -1;
    ret = RK_MPI_VENC_StartRecvFrame(VENC_CHANNEL, &recv_param);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_StartRecvFrame, %d", ret);
        destroy_channel();
        return ret;
    }
    venc_running = true;
    int err = create_worker_thread(&venc_read_thread, venc_read_stream, nullptr);
    if (err != 0) {
        LOG_MPI_ERR("Failed to create venc_read_thread: %s", strerror(err));
        venc_running = false;
        RK_MPI_VENC_StopRecvFrame(VENC_CHANNEL);
        destroy_channel();
        return -1;
    }
    venc_read_thread_started = true;
    keyframe_channel_started();
    video_stats_channel_started(width, height, rate);
    return 0;
}

int venc_stop(void) {
    // No keyframe is asked of the channel from here on.
    keyframe_channel_stopping();
    venc_running = false;
    if (!channel_created) {
        return 0;
    }
    video_stats_channel_stopped();
    int ret = RK_MPI_VENC_StopRecvFrame(VENC_CHANNEL);
    if (ret != 0) {
        LOG_MPI_ERR("Failed to stop receiving frames for VENC_CHANNEL, error code: %d", ret);
        video_stats_failure();
    }
    // The reader ends by itself once it sees venc_running false, whatever the
    // library said: join it even when the stop was refused, or its thread
    // would never be reclaimed.
    if (venc_read_thread_started) {
        pthread_join(venc_read_thread, nullptr);
        venc_read_thread_started = false;
    }
    // Destroyed also when the stop was refused; should the library refuse
    // that too, the next start finds the channel and finishes the job.
    if (!destroy_channel()) {
        return -1;
    }
    return ret;
}

static bool video_socket_has_room(void) {
    struct pollfd p = {video_client_fd, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
}

// A packet dropped for want of room, or one skipped up to the keyframe that
// ends a burst.
static void drop_packet(void) {
    video_stats_dropped();
    if (burst_packets == 0) {
        puts("video socket full: dropping packets until the device manager catches up");
    }
    burst_packets++;
}

// A packet lost for good (its own line says so, once per step).
static void lose_packet(void) {
    video_stats_lost();
    burst_packets++;
}

static void end_drop_burst(const char *how) {
    if (burst_packets > 0) {
        printf("video stream %s after %llu dropped packets\n", how, burst_packets);
    }
    burst_packets = 0;
    room_awaited = false;
}

enum PacketFate { PACKET_SENT, PACKET_DROPPED, PACKET_LOST };

static PacketFate send_packet(const VENC_PACK_S *pack, bool idr) {
    if (burst_packets > 0 && !idr) {
        drop_packet();
        return PACKET_DROPPED;
    }
    void *data = RK_MPI_MB_Handle2VirAddr(pack->pMbBlk);
    if (data == nullptr) {
        video_stats_failure();
        unsigned long long count = 0;
        if (throttle_due(&lost_packet_log, &count)) {
            LOG_MPI_ERR(
                "RK_MPI_MB_Handle2VirAddr failed: video packet of %u bytes lost (%llu packets)",
                pack->u32Len, count);
        }
        lose_packet();
        return PACKET_LOST;
    }
    if (socket_send_frame(data, pack->u32Len) < 0) {
        if (errno == EMSGSIZE || errno == ENOBUFS) {
            lose_packet();
            return PACKET_LOST;
        }
        // No room (a requested IDR that found none is asked for again).
        room_awaited = true;
        drop_packet();
        return PACKET_DROPPED;
    }
    video_stats_packet(pack->u32Len, idr, pack->u64PTS);
    end_drop_burst("resumed on a keyframe");
    return PACKET_SENT;
}

static void forward_packet(const VENC_PACK_S *pack) {
    bool idr = pack->DataType.enH264EType == H264E_NALU_IDRSLICE;
    PacketFate fate = send_packet(pack, idr);
    // The packet is accounted for before the keyframe its fate calls for
    // is asked: it is not that keyframe.
    keyframe_packet_out(pack->u32Len, idr, fate == PACKET_SENT, pack->u64PTS);
    if (fate == PACKET_LOST) {
        // Lost however long we wait, and a keyframe asked at once would
        // likely be lost too: asked for after a pause.
        keyframe_resume_after_loss();
    } else if (fate == PACKET_DROPPED && room_awaited && video_socket_has_room()) {
        room_awaited = false;
        keyframe_resume();
    }
}

static void *venc_read_stream(void *) {
    VENC_PACK_S *pack = (VENC_PACK_S *)malloc(sizeof(VENC_PACK_S));
    VENC_STREAM_S stream;
    memset(&stream, 0, sizeof(stream));
    stream.pstPack = pack;
    // A failing call is tried again after a pause that grows while it goes
    // on; should no packet come for long, the streaming thread's watchdog
    // starts a new cycle.
    // A packet the library would not take back is given back again before
    // the next is taken: the channel has few stream buffers.
    RetryPacer get_pacer = {};
    RetryPacer release_pacer = {};
    bool release_owed = false;
    unsigned long long count = 0;
    while (pack != nullptr && venc_running) {
        if (release_owed) {
            int ret = RK_MPI_VENC_ReleaseStream(VENC_CHANNEL, &stream);
            if (ret != 0) {
                video_stats_failure();
                if (pacer_failed(&release_pacer, &count)) {
                    LOG_MPI_ERR("RK_MPI_VENC_ReleaseStream fail %x (%llu times)", (unsigned)ret,
                                count);
                }
                pacer_pause(&release_pacer, venc_running);
                continue;
            }
            pacer_succeeded(&release_pacer, &count);
            release_owed = false;
        }
        int ret = RK_MPI_VENC_GetStream(VENC_CHANNEL, &stream, GET_STREAM_TIMEOUT_MS);
        if (ret == 0) {
            packets_out++;
            pacer_succeeded(&get_pacer, &count);
            forward_packet(stream.pstPack);
            release_owed = true;
        } else if (ret == RK_ERR_VENC_BUF_EMPTY) {
            continue;
        } else {
            video_stats_failure();
            if (pacer_failed(&get_pacer, &count)) {
                LOG_MPI_ERR("RK_MPI_VENC_GetStream fail %x (%llu times)", (unsigned)ret, count);
            }
            pacer_pause(&get_pacer, venc_running);
        }
    }
    // The next cycle starts on an IDR picture, as every channel does.
    end_drop_burst("ended");
    puts("exiting venc_read_stream");
    free(pack);
    return nullptr;
}

// A packet larger than the socket's send buffer cannot go out as one
// message: size the buffer for the largest packet the encoder can produce.
// Forcing the size needs privilege; without it the kernel's limit applies.
static void size_video_send_buffer(int fd) {
    int size = MAX_VIDEO_PACKET + 64 * 1024;
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof(size)) == 0) {
        return;
    }
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    int actual = 0;
    socklen_t optlen = sizeof(actual);
    if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &actual, &optlen) == 0 && actual < size) {
        printf("video socket send buffer is %d bytes: larger packets will be lost\n", actual);
    }
}

int connect_video_client(const char *path) {
    int fd = connect_seqpacket(path, "can not connect to video socket");
    if (fd < 0) {
        return -1;
    }
    size_video_send_buffer(fd);
    video_client_fd = fd;
    return 0;
}

// Only the encoder read thread sends packets.

int socket_send_frame(const void *data, size_t len) {
    if (video_client_fd <= 0) {
        return -1;
    }
    // Never blocks: a reader that falls behind costs packets, not the stream.
    ssize_t sent = send(video_client_fd, data, len, MSG_DONTWAIT);
    if (sent < 0 && device_manager_gone(errno)) {
        end_on_broken_pipe();
    }
    if (sent < 0 && (errno == EMSGSIZE || errno == ENOBUFS)) {
        // Everything else is the device manager's business; a packet that
        // cannot be carried at all must not vanish without a word (once
        // per back-off step while it goes on).
        int err = errno;
        unsigned long long count = 0;
        if (throttle_due(&lost_packet_log, &count)) {
            printf("video packet of %zu bytes lost: %s (%llu packets)\n", len, strerror(err),
                   count);
        }
        errno = err;
    }
    return (int)sent;
}
