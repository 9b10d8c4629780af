// Capture loop: HDMI frames into pool blocks, handed to the encoder uncopied.
// The streaming thread owns the pipeline: it runs capture cycles on the
// stream's configuration of the moment and, when a new one is published,
// ends its cycle itself and starts the next on it.
#include "video_capture.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <rk_mpi_mb.h>
#include <rk_mpi_mmz.h>
#include <rk_mpi_venc.h>

#include "clock.h"
#include "log_throttle.h"
#include "media_log.h"
#include "retry_pacer.h"
#include "video_colour.h"
#include "video_config.h"
#include "video_internal.h"
#include "video_pool.h"
#include "video_snapshot.h"
#include "video_stats.h"

static const char CAPTURE_DEVICE_PATH[] = "/dev/video0";
enum {
    CAPTURE_BUFFER_COUNT = 3,
    SEND_FRAME_TIMEOUT_MS = 2000,
    SEND_FRAME_RETRY_US = 1000,
    // Frames offered without a packet out, besides the time, before the
    // encoder counts as stalled (or this long spent in refused hand-overs):
    // a process paused as a whole (stopped, starved) offers nothing meanwhile
    // and is not taken for a stall.
    STALL_MIN_FRAMES = 30,
    STALL_MIN_BLOCKED_US = 2000000,
};

// How a capture cycle ended: a new configuration was published; no frame
// came for a second (not a failure: a source may stop sending); a step
// failed; the encoder stalled.
enum CycleEnd { CYCLE_RECONFIGURED, CYCLE_NO_FRAMES, CYCLE_FAILED, CYCLE_STALLED };

// The streaming thread that owns the pipeline (the capture device, the
// encoder channel, the pool's blocks and the media system) holds this for
// its whole life, so a thread started while an earlier one is still ending
// waits for it. Nothing else takes it but shutdown, to see the pipeline
// free.
static std::mutex pipeline_mutex;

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
// The media system is to be re-initialised before the next cycle.
static bool media_reinit_owed = false;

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
        media_reinit_owed = true;
    }
}

// One capture cycle: the device, its size and the three buffers lent to it.
struct CaptureCycle {
    int fd;
    int32_t width;
    int32_t height;
    struct v4l2_plane planes[CAPTURE_BUFFER_COUNT];
    MB_BLK blocks[CAPTURE_BUFFER_COUNT];
    // The configuration the cycle runs on, and the version last looked at.
    StreamConfig config;
    uint64_t seen_version;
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
// failed (the caller tears it down). `detailed`: every step is told, as it
// helps to see how far a failing set-up gets; otherwise one line says the
// buffers are ready.
static bool setup_buffers(CaptureCycle *cycle, bool detailed) {
    struct v4l2_requestbuffers req;
    memset(&req, 0, sizeof(req));
    req.count = CAPTURE_BUFFER_COUNT;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    req.memory = V4L2_MEMORY_DMABUF;
    if (ioctl(cycle->fd, VIDIOC_REQBUFS, &req) < 0) {
        perror("VIDIOC_REQBUFS failed");
        return false;
    }
    if (detailed) {
        puts("VIDIOC_REQBUFS successful");
    }
    memset(cycle->planes, 0, sizeof(cycle->planes));
    // Blocks an earlier cycle could not give back are given back first: the
    // pool holds no more than the three.
    if (!release_blocks(cycle)) {
        return false;
    }
    if (detailed) {
        puts("Allocated buffers");
    }

    for (int i = 0; i < CAPTURE_BUFFER_COUNT; i++) {
        struct v4l2_buffer buf;
        init_buffer(&buf, &cycle->planes[i], i);
        if (ioctl(cycle->fd, VIDIOC_QUERYBUF, &buf) < 0) {
            perror("VIDIOC_QUERYBUF failed");
            return false;
        }
        if (detailed) {
            printf("VIDIOC_QUERYBUF successful for buffer %d\n", i);
            printf("plane: length = %d\n", (int)cycle->planes[i].length);
            printf("plane: offset = %d\n", (int)cycle->planes[i].m.mem_offset);
        }

        MB_BLK block = RK_MPI_MB_GetMB(memPool, cycle->planes[i].length, RK_TRUE);
        if (block == nullptr) {
            LOG_MPI_ERR("get mb blk failed!");
            return false;
        }
        if (detailed) {
            printf("Got memory block for buffer %d\n", i);
        }
        cycle->blocks[i] = block;

        int dma_fd = RK_MPI_MB_Handle2Fd(block);
        if (dma_fd < 0) {
            LOG_MPI_ERR("RK_MPI_MB_Handle2Fd failed!");
            return false;
        }
        if (detailed) {
            printf("Converted memory block to file descriptor for buffer %d\n", i);
        }
        cycle->planes[i].m.fd = dma_fd;
    }

    for (int i = 0; i < CAPTURE_BUFFER_COUNT; i++) {
        struct v4l2_buffer buf;
        init_buffer(&buf, &cycle->planes[i], i);
        if (ioctl(cycle->fd, VIDIOC_QBUF, &buf) < 0) {
            perror("VIDIOC_QBUF failed");
            return false;
        }
        if (detailed) {
            printf("VIDIOC_QBUF successful for buffer %d\n", i);
        }
    }
    if (!detailed) {
        printf("capture buffers ready: %d of %u bytes at %dx%d\n", CAPTURE_BUFFER_COUNT,
               (unsigned)cycle->planes[0].length, (int)cycle->width, (int)cycle->height);
    }
    return true;
}

// Failures repeated frame after frame are told once per step.
static LogThrottle send_frame_log;
static LogThrottle send_retry_log;
static LogThrottle requeue_log;
static LogThrottle corrupt_log;

static void tell_repeats(unsigned long long count, const char *what) {
    if (count > 1) {
        printf("%s %llu times since the last report\n", what, count);
    }
}

// Gives a dequeued buffer back to the driver. A failure loses the buffer
// for the rest of the cycle (counted and told).
static void requeue(CaptureCycle *cycle, struct v4l2_buffer *buf) {
    if (ioctl(cycle->fd, VIDIOC_QBUF, buf) < 0) {
        video_stats_failure();
        unsigned long long count = 0;
        if (throttle_due(&requeue_log, &count)) {
            puts("failture VIDIOC_QBUF");
            tell_repeats(count, "a buffer could not be given back");
        }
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

// Whether a cycle set up on `a` can go on under `b`: the same run, factor,
// mode and input (a lost input ends it as well: frames will not come).
static bool same_cycle_config(const StreamConfig &a, const StreamConfig &b) {
    return a.run == b.run && a.quality_factor == b.quality_factor && a.refresh == b.refresh &&
           a.signal == b.signal && a.width == b.width && a.height == b.height &&
           a.rate.num == b.rate.num && a.rate.den == b.rate.den &&
           a.source_changes == b.source_changes;
}

// True when a configuration the cycle cannot go on under has been
// published since the cycle last looked.
static bool reconfigured(CaptureCycle *cycle) {
    if (stream_config_version() == cycle->seen_version) {
        return false;
    }
    StreamConfig latest;
    cycle->seen_version = stream_config_read(&latest);
    if (same_cycle_config(cycle->config, latest)) {
        stream_config_taken(cycle->seen_version);
        return false;
    }
    return true;
}

// Waits for captured frames and hands each to the encoder until a new
// configuration comes, the capture fails or stops, or the encoder stalls.
// `*streamed` is set once the encoder gave a packet in this cycle.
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
    const int wake_fd = stream_config_wake_fd();
    for (;;) {
        // A frame boundary: a new configuration ends the cycle here.
        if (reconfigured(cycle)) {
            return CYCLE_RECONFIGURED;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(cycle->fd, &fds);
        int nfds = cycle->fd + 1;
        if (wake_fd >= 0) {
            // A new configuration also ends the wait for a frame.
            FD_SET(wake_fd, &fds);
            if (wake_fd >= nfds) {
                nfds = wake_fd + 1;
            }
        }
        struct timeval timeout = {1, 0};
        int r = select(nfds, &fds, nullptr, nullptr, &timeout);
        if (r == 0) {
            printf("select timeout \n");
            return CYCLE_NO_FRAMES;
        }
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            perror("select in video streaming");
            return CYCLE_FAILED;
        }
        if (wake_fd >= 0 && FD_ISSET(wake_fd, &fds)) {
            // Drained before the look at the version (at the top).
            stream_config_drain();
        }
        if (!FD_ISSET(cycle->fd, &fds)) {
            continue;
        }

        memset(&plane, 0, sizeof(plane));
        init_buffer(&buf, &plane, 0);
        if (ioctl(cycle->fd, VIDIOC_DQBUF, &buf) < 0) {
            perror("VIDIOC_DQBUF failed");
            return CYCLE_FAILED;
        }
        if ((buf.flags & V4L2_BUF_FLAG_ERROR) != 0) {
            // The driver says the frame is damaged (it lost the input's sync
            // within it, say): encoded, it would show, and be referenced by
            // the frames after it. It goes back to the driver at once; the
            // next frame comes at the input's rate, so a run of them costs a
            // dequeue each and no more.
            video_stats_frame_corrupt();
            unsigned long long count = 0;
            if (throttle_due(&corrupt_log, &count)) {
                printf("captured frame %u is corrupt, not encoded\n", buf.sequence);
                tell_repeats(count, "a captured frame was corrupt");
            }
            requeue(cycle, &buf);
            continue;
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

        requeue(cycle, &buf);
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

// The pause of a retry in milliseconds, rounded up.
static int pause_ms(const RetryPacer *pacer) {
    return (int)((pacer->pause_us + 999) / 1000);
}

// A failed step of a cycle: told (once per pause, with the count), then the
// pause before the next attempt, cut short by a new configuration (a stop
// among them) published since `version`.
static void retry_after(RetryPacer *pacer, const char *what, uint64_t version) {
    unsigned long long count = 0;
    if (pacer_failed(pacer, &count)) {
        printf("capture cycle failed (%s), %llu failures in a row, next attempt in %u ms\n", what,
               pacer->failures, (unsigned)(pacer->pause_us / 1000));
    }
    video_stats_failure();
    stream_config_wait(version, pause_ms(pacer));
}

// The cycle's state outlives the streaming thread: blocks the library would
// not take back stay recorded for the next thread to give back. Only the
// streaming thread that owns the pipeline uses it.
static CaptureCycle cycle;

// Every cycle's set-up is told in detail until one streams, and again after
// a failure; restarts in between are told in a line.
static bool detailed_setup = true;

// Brings the media system up again, every block of the pool given back
// first. False when that failed: told and counted, and the pause waited
// (cut short by a new configuration).
static bool reinit_media(RetryPacer *pacer, uint64_t version) {
    const char *what = nullptr;
    if (!release_blocks(&cycle)) {
        what = "pool blocks still lent";
    } else if (!video_reinit_media()) {
        what = "media system or pool";
    }
    if (what == nullptr) {
        unsigned long long failures = 0;
        pacer_succeeded(pacer, &failures);
        media_reinit_owed = false;
        puts("media system re-initialised");
        return true;
    }
    video_stats_failure();
    unsigned long long count = 0;
    if (pacer_failed(pacer, &count)) {
        printf(
            "re-initialising the media system failed (%s), %llu failures in a row, next attempt "
            "in %u ms\n",
            what, pacer->failures, (unsigned)(pacer->pause_us / 1000));
    }
    stream_config_wait(version, pause_ms(pacer));
    return false;
}

// Why a cycle on `old` ended for `now`, in the lines a restart has always
// been told with; false when no capture follows (stopped, or no input).
static bool tell_restart(const StreamConfig &old, const StreamConfig &now) {
    if (now.run != old.run) {
        return false;
    }
    if (!now.signal) {
        puts("input lost, capture cycle ended");
        return false;
    }
    if (now.quality_factor != old.quality_factor) {
        puts("restarting on going video streaming due to quality factor change");
    }
    if (now.refresh != old.refresh) {
        puts("restarting on going video streaming due to refresh mode change");
    }
    if (!old.signal || now.width != old.width || now.height != old.height ||
        now.rate.num != old.rate.num || now.rate.den != old.rate.den ||
        now.source_changes != old.source_changes) {
        puts("restarting on going video streaming");
    }
    return true;
}

// One capture cycle on `config`: set up, stream, tear down. `*what` names
// the failed step.
static CycleEnd capture_cycle(const StreamConfig &config, uint64_t version, bool *streamed,
                              const char **what) {
    cycle.config = config;
    cycle.seen_version = version;
    cycle.fd = open(CAPTURE_DEVICE_PATH, O_RDWR);
    if (cycle.fd < 0) {
        printf("failed to open video capture device %s: %s\n", CAPTURE_DEVICE_PATH,
               strerror(errno));
        *what = "open";
        return CYCLE_FAILED;
    }
    printf("Opened video capture device %s\n", CAPTURE_DEVICE_PATH);
    cycle.width = config.width;
    cycle.height = config.height;

    if (set_format(&cycle) < 0) {
        perror("Set format fail");
        close(cycle.fd);
        *what = "format";
        return CYCLE_FAILED;
    }
    if (!setup_buffers(&cycle, detailed_setup)) {
        teardown(&cycle);
        *what = "buffers";
        return CYCLE_FAILED;
    }
    enum v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    if (ioctl(cycle.fd, VIDIOC_STREAMON, &type) < 0) {
        perror("VIDIOC_STREAMON failed");
        teardown(&cycle);
        *what = "capture start";
        return CYCLE_FAILED;
    }
    int bitrate = (int)calculate_bitrate(config.width, config.height, config.quality_factor);
    int ret =
        venc_start(bitrate, bitrate * 2, config.width, config.height, config.rate, config.refresh);
    if (ret != 0) {
        LOG_MPI_ERR("Set VENC parameters failed with %#x", ret);
        teardown(&cycle);
        *what = "encoder start";
        return CYCLE_FAILED;
    }
    stream_config_taken(version);
    CycleEnd end = stream_frames(&cycle, streamed);
    bool restart = false;
    if (end == CYCLE_RECONFIGURED) {
        StreamConfig latest;
        stream_config_read(&latest);
        restart = tell_restart(config, latest);
    }
    teardown(&cycle);
    if (restart) {
        puts("video streaming stopped");
    }
    return end;
}

void *run_video_stream(void *arg) {
    const uint32_t run = (uint32_t)(uintptr_t)arg;
    std::lock_guard<std::mutex> owner(pipeline_mutex);
    RetryPacer pacer = {};         // failed cycles
    RetryPacer reinit_pacer = {};  // failed re-initialisations of the media system
    RetryPacer no_frames = {};     // cycles that ended for want of frames
    int32_t oversized_width = 0;   // the picture last told to be too large
    int32_t oversized_height = 0;
    for (;;) {
        StreamConfig config;
        const uint64_t version = stream_config_read(&config);
        if (config.run != run || should_exit) {
            break;
        }
        if (media_reinit_owed || memPool == (MB_POOL)-1) {
            if (!reinit_media(&reinit_pacer, version)) {
                continue;
            }
        }
        if (!config.signal) {
            // Nothing to capture until the detection finds an input.
            stream_config_wait(version, -1);
            continue;
        }
        if (!picture_fits_block(config.width, config.height)) {
            // Said once; then wait for another size (or a stop).
            if (config.width != oversized_width || config.height != oversized_height) {
                printf(
                    "picture of %dx%d does not fit a capture buffer of %d bytes, not capturing\n",
                    config.width, config.height, (int)VIDEO_POOL_BLOCK_SIZE);
                oversized_width = config.width;
                oversized_height = config.height;
            }
            stream_config_wait(version, -1);
            continue;
        }
        oversized_width = 0;
        oversized_height = 0;

        bool streamed = false;
        const char *what = "capture";
        CycleEnd end = capture_cycle(config, version, &streamed, &what);
        unsigned long long count = 0;
        if (streamed) {
            detailed_setup = false;
            pacer_succeeded(&no_frames, &count);
            if (pacer_succeeded(&pacer, &count)) {
                printf("capture cycle streamed again after %llu failures\n", count);
            }
        }
        // Pauses are cut short by a configuration the cycle has not seen.
        const uint64_t seen = cycle.seen_version;
        switch (end) {
            case CYCLE_RECONFIGURED:
                break;
            case CYCLE_NO_FRAMES:
                // A source that sends nothing is no failure, but the next
                // look at it waits a pause that grows while it lasts.
                pacer_failed(&no_frames, &count);
                stream_config_wait(seen, pause_ms(&no_frames));
                break;
            case CYCLE_STALLED:
                detailed_setup = true;
                note_stall_restart();
                retry_after(&pacer, "encoder stalled", seen);
                break;
            case CYCLE_FAILED:
                detailed_setup = true;
                retry_after(&pacer, what, seen);
                break;
        }
    }
    if (!release_blocks(&cycle)) {
        puts("pool blocks still lent after streaming stopped");
    }
    return nullptr;
}

void capture_wait_idle(void) {
    std::lock_guard<std::mutex> owner(pipeline_mutex);
}
