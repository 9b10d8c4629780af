// Encoder channel and video channel.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <rk_mpi_mb.h>
#include <rk_mpi_venc.h>

#include "clock.h"
#include "log_throttle.h"
#include "media_log.h"
#include "retry_pacer.h"
#include "threads.h"
#include "unix_socket.h"
#include "video_internal.h"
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

// Keyframes cost many times a predicted picture: however often they are
// asked for, the encoder is asked for at most one in this interval; a
// request within it is carried out when the interval has passed, unless a
// keyframe of a picture taken after the request went out meanwhile.
static const uint64_t IDR_MIN_INTERVAL_US = 250000;
// Nor do requests that keep coming take the stream above the channel's
// maximum bit rate: their keyframes may use half the room that the last
// second's packets leave under it. The next one waits, from the last
// keyframe asked for or sent (the group's own answer requests too), twice
// the time that room takes to pay for a keyframe as large as the last one,
// and this at most (no room at all: the picture alone takes the whole
// rate). A request this long after the one before it (a first viewer) is
// carried out at once.
static const uint64_t IDR_MAX_INTERVAL_US = 2000000;

static void *venc_read_stream(void *arg);

static std::atomic<bool> venc_running{false};
static std::atomic<uint64_t> packets_out{0};
static int video_client_fd = 0;
// The channel exists in the library (created and not yet destroyed); only
// the streaming thread changes it.
static bool channel_created = false;

// Keyframe requests from the control thread, the encoder read thread and
// the streaming thread.
static std::mutex idr_mutex;
static uint64_t last_request_us = 0;  // the latest request that came
static bool request_seen = false;     // last_request_us is valid
static uint64_t last_idr_request_us = 0;
static uint64_t last_idr_us = 0;  // the latest keyframe asked for or sent
static bool idr_pending = false;
static uint64_t idr_pending_since_us = 0;
// The running channel's maximum in bytes a second; the size of its latest
// keyframe sent (0: none yet).
static uint64_t channel_max_bytes = 0;
static uint32_t last_idr_bytes = 0;

static pthread_t venc_read_thread;
static bool venc_read_thread_started = false;

// A live stream never waits on a slow reader: a packet the video socket has
// no room for is dropped. After a drop the decoder would miss a reference,
// so every packet up to the next IDR picture is dropped as well; the IDR is
// requested once the socket has room again. Only the encoder read thread
// uses these.
static unsigned long long packets_dropped = 0;  // in the current burst
static bool idr_requested = false;
// A packet too large for the socket (EMSGSIZE) is lost however long we
// wait, and a keyframe asked for at once is likely too large as well. The
// keyframe the burst waits for is asked for once a pause has passed, which
// doubles from 100 ms to 2 s while such losses go on: a stream whose
// keyframes never fit costs one keyframe per pause (up to 2 s), not one
// per frame, and a refresh mode without regular keyframes still resumes.
// 0: none due.
static uint64_t oversize_idr_due_us = 0;
static RetryPacer oversize_idr_pacer;
// Packets lost for good (too large, no buffer), logged once per step.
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

int venc_start(int32_t bitrate, int32_t max_bitrate, int32_t width, int32_t height,
               FrameRate rate) {
    VENC_CHN_ATTR_S attr;
    VideoRefresh refresh = video_refresh();
    populate_venc_attr(&attr, bitrate, max_bitrate, width, height, rate, refresh);
    {
        std::lock_guard<std::mutex> lock(idr_mutex);
        channel_max_bytes = (uint64_t)max_bitrate * 1000 / 8;
        last_idr_bytes = 0;
    }
    int ret = create_channel(&attr);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_CreateChn, %d", ret);
        return ret;
    }
    channel_created = true;
    refresh_apply(VENC_CHANNEL, refresh, height);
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
    video_stats_channel_started(width, height, rate);
    return 0;
}

// With idr_mutex held.
static int send_idr_request_locked(uint64_t now) {
    idr_pending = false;
    last_idr_request_us = now;
    last_idr_us = now;
    // A channel torn down meanwhile answers with an error and no harm done.
    int ret = RK_MPI_VENC_RequestIDR(VENC_CHANNEL, RK_TRUE);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_RequestIDR, %d", ret);
        video_stats_failure();
    }
    return ret;
}

// Whether a keyframe may be asked for at `now`, while requests keep
// coming. With idr_mutex held, `now` read under it.
static bool idr_due_locked(uint64_t now) {
    if (now - last_idr_request_us < IDR_MIN_INTERVAL_US) {
        return false;
    }
    uint64_t since = now - last_idr_us;
    if (since >= IDR_MAX_INTERVAL_US) {
        return true;
    }
    uint64_t sent = video_stats_last_second_bytes();
    if (sent >= channel_max_bytes) {
        return false;
    }
    return since >= (uint64_t)last_idr_bytes * 2 * 1000000 / (channel_max_bytes - sent);
}

int venc_request_idr(void) {
    if (!venc_running) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(idr_mutex);
    uint64_t now = monotonic_us();
    bool first = !request_seen || now - last_request_us >= IDR_MAX_INTERVAL_US;
    request_seen = true;
    last_request_us = now;
    if (!first && !idr_due_locked(now)) {
        if (!idr_pending) {
            idr_pending = true;
            idr_pending_since_us = now;
        }
        return 0;
    }
    return send_idr_request_locked(now);
}

void venc_send_pending_idr(void) {
    std::lock_guard<std::mutex> lock(idr_mutex);
    if (!idr_pending || !venc_running) {
        return;
    }
    uint64_t now = monotonic_us();
    if (idr_due_locked(now)) {
        send_idr_request_locked(now);
    }
}

int venc_stop(void) {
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
    {
        // A new channel starts on a keyframe anyway.
        std::lock_guard<std::mutex> lock(idr_mutex);
        idr_pending = false;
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

// `lost`: the packet was lost for good (its own line said so), not for a
// full socket.
static void drop_packet(bool lost = false) {
    video_stats_dropped();
    if (packets_dropped == 0 && !lost) {
        puts("video socket full: dropping packets until the device manager catches up");
    }
    packets_dropped++;
    if (oversize_idr_due_us != 0 && monotonic_us() >= oversize_idr_due_us) {
        oversize_idr_due_us = 0;
        venc_request_idr();
    }
    if (!idr_requested && video_socket_has_room()) {
        venc_request_idr();
        idr_requested = true;
    }
}

static void end_drop_burst(const char *how) {
    if (packets_dropped > 0) {
        printf("video stream %s after %llu dropped packets\n", how, packets_dropped);
    }
    packets_dropped = 0;
    idr_requested = false;
    oversize_idr_due_us = 0;
}

// A keyframe went out: it answers the requests made before its picture was
// taken.
static void idr_sent(const VENC_PACK_S *pack) {
    std::lock_guard<std::mutex> lock(idr_mutex);
    last_idr_bytes = pack->u32Len;
    last_idr_us = monotonic_us();  // read under the lock, as every `now`
    if (idr_pending && pack->u64PTS >= idr_pending_since_us) {
        idr_pending = false;
    }
}

static LogThrottle no_address_log;

static void forward_packet(const VENC_PACK_S *pack) {
    bool idr = pack->DataType.enH264EType == H264E_NALU_IDRSLICE;
    if (packets_dropped > 0 && !idr) {
        drop_packet();
        return;
    }
    void *data = RK_MPI_MB_Handle2VirAddr(pack->pMbBlk);
    if (data == nullptr) {
        video_stats_failure();
        unsigned long long count = 0;
        if (throttle_due(&no_address_log, &count)) {
            LOG_MPI_ERR("RK_MPI_MB_Handle2VirAddr failed for a packet (%llu times)", count);
        }
        drop_packet();
        return;
    }
    if (socket_send_frame(data, pack->u32Len) < 0) {
        if (errno == EMSGSIZE) {
            // Too large for the socket however long we wait: the keyframe
            // is asked for after the pause, not at once.
            unsigned long long untold = 0;
            pacer_failed(&oversize_idr_pacer, &untold);
            idr_requested = true;
            oversize_idr_due_us = monotonic_us() + oversize_idr_pacer.pause_us;
            drop_packet(true);
            return;
        }
        // A requested IDR that found no room is asked for again.
        idr_requested = false;
        drop_packet();
        return;
    }
    video_stats_packet(pack->u32Len, idr, pack->u64PTS);
    if (idr) {
        idr_sent(pack);
    }
    end_drop_burst("resumed on a keyframe");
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
