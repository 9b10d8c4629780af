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
#include "media_log.h"
#include "video_internal.h"
#include "video_pool.h"
#include "video_stats.h"

static const char CAPTURE_DEVICE_PATH[] = "/dev/video0";
enum {
    CAPTURE_BUFFER_COUNT = 3,
    SIGNAL_POLL_US = 100000,
    OPEN_RETRY_US = 1000000,
    FORMAT_RETRY_US = 100000,
    SEND_FRAME_TIMEOUT_MS = 2000,
    SEND_FRAME_RETRY_US = 1000,
};

// The encoder watchdog: frames go in but no packet has come out for this
// long (the cycle's size is fixed, so the input is stable meanwhile): the
// cycle is restarted. So many restarts within the window re-initialise the
// media system.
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

static void release_blocks(CaptureCycle *cycle) {
    for (int i = 0; i < CAPTURE_BUFFER_COUNT; i++) {
        if (cycle->blocks[i] != nullptr) {
            RK_MPI_MB_ReleaseMB(cycle->blocks[i]);
            cycle->blocks[i] = nullptr;
        }
    }
}

static bool picture_fits_block(int32_t width, int32_t height) {
    return (uint64_t)width * (uint64_t)height <= VIDEO_MAX_CAPTURE_PIXELS;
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
    return ioctl(cycle->fd, VIDIOC_S_FMT, &fmt);
}

static void init_buffer(struct v4l2_buffer *buf, struct v4l2_plane *plane, int index) {
    memset(buf, 0, sizeof(*buf));
    buf->index = (uint32_t)index;
    buf->type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    buf->memory = V4L2_MEMORY_DMABUF;
    buf->m.planes = plane;
    buf->length = 1;
}

// Requests, lends and queues the three buffers. False means the streaming
// thread must end (after the caller released what was taken).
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
    memset(cycle->blocks, 0, sizeof(cycle->blocks));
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

static void send_frame(VIDEO_FRAME_INFO_S *frame) {
    if (RK_MPI_VENC_SendFrame(VENC_CHANNEL, frame, SEND_FRAME_TIMEOUT_MS) == 0) {
        video_stats_frame();
        return;
    }
    LOG_MPI_ERR("RK_MPI_VENC_SendFrame failed,retrying");
    usleep(SEND_FRAME_RETRY_US);
    if (RK_MPI_VENC_SendFrame(VENC_CHANNEL, frame, SEND_FRAME_TIMEOUT_MS) != 0) {
        LOG_MPI_ERR("RK_MPI_VENC_SendFrame retry failed");
        return;
    }
    video_stats_frame();
}

// Waits for captured frames and hands each to the encoder until streaming
// stops, the capture fails or the encoder stalls (then true).
static bool stream_frames(CaptureCycle *cycle) {
    VIDEO_FRAME_INFO_S frame;
    memset(&frame, 0, sizeof(frame));
    frame.stVFrame.u32Width = (uint32_t)cycle->width;
    frame.stVFrame.u32Height = (uint32_t)cycle->height;
    frame.stVFrame.u32VirWidth = (uint32_t)((cycle->width + 1) & ~1);
    frame.stVFrame.u32VirHeight = (uint32_t)((cycle->height + 1) & ~1);
    frame.stVFrame.enPixelFormat = RK_FMT_YUV422_YUYV;
    frame.stVFrame.enCompressMode = COMPRESS_MODE_NONE;

    struct v4l2_buffer buf;
    struct v4l2_plane plane;
    int32_t frame_counter = 0;
    while (streaming_flag) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(cycle->fd, &fds);
        struct timeval timeout = {1, 0};
        int r = select(cycle->fd + 1, &fds, nullptr, nullptr, &timeout);
        if (r == 0) {
            printf("select timeout \n");
            return false;
        }
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            perror("select in video streaming");
            return false;
        }

        memset(&plane, 0, sizeof(plane));
        init_buffer(&buf, &plane, 0);
        if (ioctl(cycle->fd, VIDIOC_DQBUF, &buf) < 0) {
            perror("VIDIOC_DQBUF failed");
            return false;
        }
        MB_BLK block = RK_MPI_MMZ_Fd2Handle(plane.m.fd);
        if (block == nullptr) {
            fprintf(stderr, "captured buffer %u has no pool block\n", buf.index);
            abort();
        }

        frame.stVFrame.pMbBlk = block;
        frame.stVFrame.u32TimeRef = (uint32_t)frame_counter;
        frame.stVFrame.u64PTS = monotonic_us();
        send_frame(&frame);
        frame_counter++;

        if (ioctl(cycle->fd, VIDIOC_QBUF, &buf) < 0) {
            puts("failture VIDIOC_QBUF");
        }
        if (monotonic_us() - venc_last_output_us() > ENCODER_STALL_US) {
            puts(
                "encoder gave no packet for 3 s while taking frames, restarting the capture "
                "cycle");
            return true;
        }
    }
    return false;
}

static void teardown(CaptureCycle *cycle) {
    enum v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    if (ioctl(cycle->fd, VIDIOC_STREAMOFF, &type) < 0) {
        perror("VIDIOC_STREAMOFF failed");
    }
    venc_stop();
    release_blocks(cycle);
    close(cycle->fd);
}

void *run_video_stream(void *) {
    CaptureCycle cycle;
    memset(&cycle, 0, sizeof(cycle));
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
            usleep(OPEN_RETRY_US);
            continue;
        }
        printf("Opened video capture device %s\n", CAPTURE_DEVICE_PATH);
        cycle.width = width;
        cycle.height = height;

        if (set_format(&cycle) < 0) {
            perror("Set format fail");
            usleep(FORMAT_RETRY_US);
            close(cycle.fd);
            continue;
        }
        if (!setup_buffers(&cycle)) {
            release_blocks(&cycle);
            close(cycle.fd);
            return nullptr;
        }

        enum v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
        if (ioctl(cycle.fd, VIDIOC_STREAMON, &type) < 0) {
            perror("VIDIOC_STREAMON failed");
            teardown(&cycle);
            continue;
        }
        int bitrate = (int)calculate_bitrate(width, height, quality_factor.load());
        int ret = venc_start(bitrate, bitrate * 2, width, height, rate);
        if (ret != 0) {
            LOG_MPI_ERR("Set VENC parameters failed with %#x", ret);
            teardown(&cycle);
            continue;
        }
        bool stalled = stream_frames(&cycle);
        teardown(&cycle);
        if (stalled) {
            note_stall_restart();
        }
    }
    return nullptr;
}
