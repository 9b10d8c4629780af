// Capture loop: HDMI frames into pool blocks, handed to the encoder uncopied.
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <rk_mpi_mb.h>
#include <rk_mpi_mmz.h>
#include <rk_mpi_venc.h>

#include "clock.h"
#include "log_throttle.h"
#include "media_log.h"
#include "retry_pacer.h"
#include "video_colour.h"
#include "video_internal.h"
#include "video_pool.h"
#include "video_snapshot.h"
#include "video_stats.h"

static const char CAPTURE_DEVICE_PATH[] = "/dev/video0";
enum {
    CAPTURE_BUFFER_COUNT = 3,
    SIGNAL_POLL_US = 100000,
    SEND_FRAME_TIMEOUT_MS = 2000,
    SEND_FRAME_RETRY_US = 1000,
    // Frames offered without a packet out, besides the time, before the
    // encoder counts as stalled (or this long spent in refused hand-overs):
    // a process paused as a whole (stopped, starved) offers nothing meanwhile
    // and is not taken for a stall.
    STALL_MIN_FRAMES = 30,
    STALL_MIN_BLOCKED_US = 2000000,
};

// How a capture cycle ended.
enum CycleEnd { CYCLE_STOPPED, CYCLE_FAILED, CYCLE_STALLED };

// The encoder watchdog: frames go in but no packet has come out for this
// long since the first frame handed in after the last packet (the cycle's
// size is fixed, so the input is stable meanwhile): the cycle is restarted. So many restarts within
// the window re-initialise the media system.
static const uint64_t ENCODER_STALL_US = 3000000;
static const uint64_t STALL_WINDOW_US = 60000000;
enum { STALLS_BEFORE_REINIT = 3 };
// Times of the latest stall restarts; only the streaming thread of the
// moment uses them, and one ends before the next starts.
static uint64_t stall_times[STALLS_BEFORE_REINIT];
static int stall_count = 0;

static void note_stall_restart(void) {
    uint64_t now = monotonic_us();
    int kept = 0;
    for (int i = 0; i < stall_count; i++) {
        if (now - stall_times[i] < STALL_WINDOW_US) {
            stall_times[kept++] = stall_times[i];
        }
    }
    stall_times[kept++] = now;
    stall_count = kept;
    if (stall_count >= STALLS_BEFORE_REINIT) {
        stall_count = 0;
        printf("encoder stalled %d times within a minute, re-initialising the media system\n",
               STALLS_BEFORE_REINIT);
        video_reinit_media();
    }
}

// One capture cycle: the device, its size and the three buffers lent to it.
struct CaptureCycle {
    int fd;
    int32_t width;
    int32_t height;
    struct v4l2_plane planes[CAPTURE_BUFFER_COUNT];
    MB_BLK blocks[CAPTURE_BUFFER_COUNT];
};

static LogThrottle release_log;

// Gives the cycle's blocks back to the pool. A block the library would not
// take back stays recorded and is given back before the next cycle takes
// blocks; false while one is held so.
static bool release_blocks(CaptureCycle *cycle) {
    bool all = true;
    for (int i = 0; i < CAPTURE_BUFFER_COUNT; i++) {
        if (cycle->blocks[i] == nullptr) {
            continue;
        }
        int ret = RK_MPI_MB_ReleaseMB(cycle->blocks[i]);
        if (ret != 0) {
            video_stats_failure();
            unsigned long long count = 0;
            if (throttle_due(&release_log, &count)) {
                LOG_MPI_ERR("RK_MPI_MB_ReleaseMB failed with %#x (%llu times)", ret, count);
            }
            all = false;
            continue;
        }
        cycle->blocks[i] = nullptr;
    }
    return all;
}

// A picture larger than a pool block cannot be captured at all. Say so once
// and wait for another size (a source change restarts streaming) or a stop.
static void wait_out_oversized_picture(int32_t width, int32_t height) {
    printf("picture of %dx%d does not fit a capture buffer of %d bytes, not capturing\n", width,
           height, (int)VIDEO_POOL_BLOCK_SIZE);
    int32_t now_width = width;
    int32_t now_height = height;
    while (streaming_flag && detected_size(&now_width, &now_height) && now_width == width &&
           now_height == height) {
        usleep(SIGNAL_POLL_US);
    }
}

static int set_format(CaptureCycle *cycle) {
    struct v4l2_format fmt;
    memset(&fmt, 0, sizeof(fmt));
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    fmt.fmt.pix_mp.width = (uint32_t)cycle->width;
    fmt.fmt.pix_mp.height = (uint32_t)cycle->height;
    fmt.fmt.pix_mp.pixelformat = V4L2_PIX_FMT_YUYV;
    fmt.fmt.pix_mp.field = V4L2_FIELD_ANY;
    int rc = ioctl(cycle->fd, VIDIOC_S_FMT, &fmt);
    if (rc == 0) {
        // The driver gives back the format it set, with the colorimetry of
        // what it will capture.
        colour_capture_format(&fmt.fmt.pix_mp);
    }
    return rc;
}

static void init_buffer(struct v4l2_buffer *buf, struct v4l2_plane *plane, int index) {
    memset(buf, 0, sizeof(*buf));
    buf->index = (uint32_t)index;
    buf->type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    buf->memory = V4L2_MEMORY_DMABUF;
    buf->m.planes = plane;
    buf->length = 1;
}

// Requests, lends and queues the three buffers. False means the cycle
// failed (the caller tears it down).
static bool setup_buffers(CaptureCycle *cycle) {
    struct v4l2_requestbuffers req;
    memset(&req, 0, sizeof(req));
    req.count = CAPTURE_BUFFER_COUNT;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    req.memory = V4L2_MEMORY_DMABUF;
    if (ioctl(cycle->fd, VIDIOC_REQBUFS, &req) < 0) {
        perror("VIDIOC_REQBUFS failed");
        return false;
    }
    puts("VIDIOC_REQBUFS successful");
    memset(cycle->planes, 0, sizeof(cycle->planes));
    // Blocks an earlier cycle could not give back are given back first: the
    // pool holds no more than the three.
    if (!release_blocks(cycle)) {
        return false;
    }
    puts("Allocated buffers");

    for (int i = 0; i < CAPTURE_BUFFER_COUNT; i++) {
        struct v4l2_buffer buf;
        init_buffer(&buf, &cycle->planes[i], i);
        if (ioctl(cycle->fd, VIDIOC_QUERYBUF, &buf) < 0) {
            perror("VIDIOC_QUERYBUF failed");
            return false;
        }
        printf("VIDIOC_QUERYBUF successful for buffer %d\n", i);
        printf("plane: length = %d\n", (int)cycle->planes[i].length);
        printf("plane: offset = %d\n", (int)cycle->planes[i].m.mem_offset);

        MB_BLK block = RK_MPI_MB_GetMB(memPool, cycle->planes[i].length, RK_TRUE);
        if (block == nullptr) {
            LOG_MPI_ERR("get mb blk failed!");
            return false;
        }
        printf("Got memory block for buffer %d\n", i);
        cycle->blocks[i] = block;

        int dma_fd = RK_MPI_MB_Handle2Fd(block);
        if (dma_fd < 0) {
            LOG_MPI_ERR("RK_MPI_MB_Handle2Fd failed!");
            return false;
        }
        printf("Converted memory block to file descriptor for buffer %d\n", i);
        cycle->planes[i].m.fd = dma_fd;
    }

    for (int i = 0; i < CAPTURE_BUFFER_COUNT; i++) {
        struct v4l2_buffer buf;
        init_buffer(&buf, &cycle->planes[i], i);
        if (ioctl(cycle->fd, VIDIOC_QBUF, &buf) < 0) {
            perror("VIDIOC_QBUF failed");
            return false;
        }
        printf("VIDIOC_QBUF successful for buffer %d\n", i);
    }
    return true;
}

// Failures repeated frame after frame are told once per step.
static LogThrottle send_frame_log;
static LogThrottle send_retry_log;
static LogThrottle requeue_log;

static void tell_repeats(unsigned long long count, const char *what) {
    if (count > 1) {
        printf("%s %llu times since the last report\n", what, count);
    }
}

// True when the encoder took the frame.
static bool send_frame(VIDEO_FRAME_INFO_S *frame) {
    if (RK_MPI_VENC_SendFrame(VENC_CHANNEL, frame, SEND_FRAME_TIMEOUT_MS) == 0) {
        video_stats_frame();
        return true;
    }
    video_stats_failure();
    unsigned long long count = 0;
    if (throttle_due(&send_frame_log, &count)) {
        LOG_MPI_ERR("RK_MPI_VENC_SendFrame failed,retrying");
        tell_repeats(count, "the encoder refused a frame");
    }
    usleep(SEND_FRAME_RETRY_US);
    if (RK_MPI_VENC_SendFrame(VENC_CHANNEL, frame, SEND_FRAME_TIMEOUT_MS) != 0) {
        video_stats_failure();
        if (throttle_due(&send_retry_log, &count)) {
            LOG_MPI_ERR("RK_MPI_VENC_SendFrame retry failed");
            tell_repeats(count, "a frame was dropped");
        }
        return false;
    }
    video_stats_frame();
    return true;
}

// The watchdog's view of one cycle: the packet count last seen, the time
// of the first frame offered after it, and what was offered since.
struct StallWatch {
    uint64_t packets_seen;
    uint64_t waiting_since_us;  // 0: no frame offered since that packet
    uint32_t frames_waiting;
    uint64_t refused_us;  // time spent in hand-overs the encoder refused
};

// Called after every frame offered to the encoder (`refused_us`: how long
// a refused hand-over took, else 0). The packet count is read before the
// clock, so a packet that comes meanwhile can only make the interval look
// shorter, never wrap it.
static bool encoder_stalled(StallWatch *watch, uint64_t refused_us) {
    uint64_t packets = venc_packets_out();
    uint64_t now = monotonic_us();
    if (packets != watch->packets_seen) {
        watch->packets_seen = packets;
        watch->waiting_since_us = 0;
        watch->frames_waiting = 0;
        watch->refused_us = 0;
        return false;
    }
    if (watch->waiting_since_us == 0) {
        watch->waiting_since_us = now;
    }
    if (watch->frames_waiting < UINT32_MAX) {
        watch->frames_waiting++;
    }
    watch->refused_us += refused_us;
    return now - watch->waiting_since_us > ENCODER_STALL_US &&
           (watch->frames_waiting >= STALL_MIN_FRAMES || watch->refused_us >= STALL_MIN_BLOCKED_US);
}

// The gamut every frame of the cycle is marked with.
static COLOR_GAMUT_E cycle_gamut(void) {
    Colorimetry c;
    return colour_capture(&c) ? colorimetry_gamut(c) : COLOR_GAMUT_BT601;
}

// Waits for captured frames and hands each to the encoder until streaming
// stops, the capture fails or the encoder stalls. `*streamed` is set once
// the encoder gave a packet in this cycle.
static CycleEnd stream_frames(CaptureCycle *cycle, bool *streamed) {
    VIDEO_FRAME_INFO_S frame;
    memset(&frame, 0, sizeof(frame));
    frame.stVFrame.u32Width = (uint32_t)cycle->width;
    frame.stVFrame.u32Height = (uint32_t)cycle->height;
    frame.stVFrame.u32VirWidth = (uint32_t)((cycle->width + 1) & ~1);
    frame.stVFrame.u32VirHeight = (uint32_t)((cycle->height + 1) & ~1);
    frame.stVFrame.enPixelFormat = RK_FMT_YUV422_YUYV;
    frame.stVFrame.enCompressMode = COMPRESS_MODE_NONE;
    frame.stVFrame.enColorGamut = cycle_gamut();

    struct v4l2_buffer buf;
    struct v4l2_plane plane;
    uint64_t frame_counter = 0;
    StallWatch watch = {venc_packets_out(), 0, 0, 0};
    uint64_t first_packet = watch.packets_seen;
    while (streaming_flag) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(cycle->fd, &fds);
        struct timeval timeout = {1, 0};
        int r = select(cycle->fd + 1, &fds, nullptr, nullptr, &timeout);
        if (r == 0) {
            printf("select timeout \n");
            return CYCLE_FAILED;
        }
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            perror("select in video streaming");
            return CYCLE_FAILED;
        }

        memset(&plane, 0, sizeof(plane));
        init_buffer(&buf, &plane, 0);
        if (ioctl(cycle->fd, VIDIOC_DQBUF, &buf) < 0) {
            perror("VIDIOC_DQBUF failed");
            return CYCLE_FAILED;
        }
        MB_BLK block = RK_MPI_MMZ_Fd2Handle(plane.m.fd);
        if (block == nullptr) {
            // The library lost track of a block it lent: nothing of this
            // cycle can be trusted, a new one starts from scratch.
            LOG_MPI_ERR("captured buffer %u has no pool block", buf.index);
            return CYCLE_FAILED;
        }

        frame.stVFrame.pMbBlk = block;
        frame.stVFrame.u32TimeRef = (uint32_t)frame_counter;
        frame.stVFrame.u64PTS = monotonic_us();
        bool taken = send_frame(&frame);
        uint64_t refused_us = taken ? 0 : monotonic_us() - frame.stVFrame.u64PTS;
        snapshot_offer_frame(&frame, buf.sequence);
        frame_counter++;

        if (ioctl(cycle->fd, VIDIOC_QBUF, &buf) < 0) {
            video_stats_failure();
            unsigned long long count = 0;
            if (throttle_due(&requeue_log, &count)) {
                puts("failture VIDIOC_QBUF");
                tell_repeats(count, "a buffer could not be given back");
            }
        }
        venc_send_pending_idr();
        if (venc_packets_out() != first_packet) {
            *streamed = true;
        }
        if (encoder_stalled(&watch, refused_us)) {
            puts(
                "encoder gave no packet for 3 s while taking frames, restarting the capture "
                "cycle");
            return CYCLE_STALLED;
        }
    }
    return CYCLE_STOPPED;
}

static void teardown(CaptureCycle *cycle) {
    enum v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    if (ioctl(cycle->fd, VIDIOC_STREAMOFF, &type) < 0) {
        perror("VIDIOC_STREAMOFF failed");
        video_stats_failure();
    }
    venc_stop();
    snapshot_cycle_end();
    release_blocks(cycle);
    close(cycle->fd);
}

// A failed step of a cycle: told (once per back-off step, with the count),
// then the pause before the next attempt. False when streaming was stopped
// during the pause.
static bool retry_after(RetryPacer *pacer, const char *what) {
    unsigned long long count = 0;
    if (pacer_failed(pacer, &count)) {
        printf("capture cycle failed (%s), %llu failures in a row, next attempt in %u ms\n", what,
               pacer->failures, (unsigned)(pacer->pause_us / 1000));
    }
    video_stats_failure();
    return pacer_pause(pacer, streaming_flag);
}

// The cycle's state outlives the streaming thread: blocks the library would
// not take back stay recorded for the next thread to give back. Only the
// streaming thread of the moment uses it, and one ends before the next starts.
static CaptureCycle cycle;

void *run_video_stream(void *) {
    RetryPacer pacer = {};
    while (streaming_flag) {
        int32_t width = 0;
        int32_t height = 0;
        FrameRate rate = {0, 0};
        if (!detected_format(&width, &height, &rate)) {
            usleep(SIGNAL_POLL_US);
            continue;
        }
        if (!picture_fits_block(width, height)) {
            wait_out_oversized_picture(width, height);
            continue;
        }

        cycle.fd = open(CAPTURE_DEVICE_PATH, O_RDWR);
        if (cycle.fd < 0) {
            printf("failed to open video capture device %s: %s\n", CAPTURE_DEVICE_PATH,
                   strerror(errno));
            retry_after(&pacer, "open");
            continue;
        }
        printf("Opened video capture device %s\n", CAPTURE_DEVICE_PATH);
        cycle.width = width;
        cycle.height = height;

        if (set_format(&cycle) < 0) {
            perror("Set format fail");
            close(cycle.fd);
            retry_after(&pacer, "format");
            continue;
        }
        if (!setup_buffers(&cycle)) {
            teardown(&cycle);
            retry_after(&pacer, "buffers");
            continue;
        }

        enum v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
        if (ioctl(cycle.fd, VIDIOC_STREAMON, &type) < 0) {
            perror("VIDIOC_STREAMON failed");
            teardown(&cycle);
            retry_after(&pacer, "capture start");
            continue;
        }
        int bitrate = (int)calculate_bitrate(width, height, quality_factor.load());
        int ret = venc_start(bitrate, bitrate * 2, width, height, rate);
        if (ret != 0) {
            LOG_MPI_ERR("Set VENC parameters failed with %#x", ret);
            teardown(&cycle);
            retry_after(&pacer, "encoder start");
            continue;
        }
        bool streamed = false;
        CycleEnd end = stream_frames(&cycle, &streamed);
        teardown(&cycle);
        if (streamed) {
            unsigned long long failures = 0;
            if (pacer_succeeded(&pacer, &failures)) {
                printf("capture cycle streamed again after %llu failures\n", failures);
            }
        }
        if (end == CYCLE_STALLED) {
            note_stall_restart();
            retry_after(&pacer, "encoder stalled");
        } else if (end == CYCLE_FAILED) {
            retry_after(&pacer, "capture");
        }
    }
    if (!release_blocks(&cycle)) {
        puts("pool blocks still lent after streaming stopped");
    }
    return nullptr;
}
