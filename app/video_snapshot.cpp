// Still pictures: a JPEG channel beside the H.264 one.
//
// Three threads take part. The control thread takes a request and hands it
// to the snapshot thread. The snapshot thread asks the streaming thread for
// the next frame, fetches the JPEG picture, writes the file and replies.
// The streaming thread owns the JPEG channel (it creates it on the first
// frame asked for in a capture cycle and destroys it at the cycle's end)
// and hands it the asked-for frame right after the H.264 channel took it,
// while the block still holds the picture. The snapshot thread reads the
// channel only under jpeg_mutex while jpeg_open says it exists, so the
// streaming thread never destroys it under a fetch.
#include "video_snapshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <rk_mpi_mb.h>
#include <rk_mpi_venc.h>

#include "clock.h"
#include "ctrl.h"
#include "media_log.h"
#include "threads.h"
#include "video_config.h"
#include "video_internal.h"
#include "video_pool.h"
#include "video_stats.h"

static const VENC_CHN JPEG_CHANNEL = 1;
static const char SNAPSHOT_TEMP_PATH[] = "/var/run/tavrin_snapshot.jpg.tmp";

enum {
    // Waits of one request: for a captured frame (a restart of the capture
    // cycle on the way included), and for its picture once the frame is in.
    FRAME_WAIT_MS = 3000,
    PICTURE_WAIT_MS = 3000,
    // The step of every wait: how soon a stop, a lost input or a channel
    // going away is noticed.
    STEP_MS = 100,
    // Frames asked for again after the channel went away with its capture
    // cycle before the picture came out.
    ATTEMPTS = 3,
    JPEG_STREAM_BUFFERS = 2,
};

// The request in hand and the hand-over of its frame.
static std::mutex snap_mutex;
static std::condition_variable snap_cv;
static bool busy = false;      // a request taken and not yet answered
static bool pending = false;   // ... and not yet picked up by the snapshot thread
static bool stopping = false;  // shutdown
static int request_seq = 0;
static int request_quality = SNAPSHOT_QUALITY_DEFAULT;
static bool frame_wanted = false;
static std::atomic<bool> frame_wanted_hint{false};  // read on every frame without the lock
static bool frame_sent = false;
static bool send_failed = false;
static uint32_t sent_sequence = 0;
static uint64_t sent_pts = 0;
static int32_t sent_width = 0;
static int32_t sent_height = 0;
static uint32_t sent_generation = 0;

static pthread_t snapshot_thread;
static bool snapshot_thread_started = false;  // under snap_mutex

// The JPEG channel, as the snapshot thread may use it.
static std::mutex jpeg_mutex;
static bool jpeg_open = false;
static uint32_t jpeg_generation = 0;  // channels created so far
// The streaming thread's own.
static bool jpeg_created = false;
static int jpeg_quality = 0;
static uint32_t jpeg_width = 0;
static uint32_t jpeg_height = 0;

// ---- the streaming thread's side ----

static void destroy_jpeg_channel(void) {
    int ret = RK_MPI_VENC_DestroyChn(JPEG_CHANNEL);
    if (ret != 0 && ret != RK_ERR_VENC_UNEXIST) {
        LOG_MPI_ERR("Failed to destroy the JPEG channel, error code: %d", ret);
        video_stats_failure();
    }
}

static bool create_jpeg_channel(uint32_t width, uint32_t height, int quality) {
    VENC_CHN_ATTR_S attr;
    memset(&attr, 0, sizeof(attr));
    attr.stVencAttr.enType = RK_VIDEO_ID_JPEG;
    attr.stVencAttr.enPixelFormat = RK_FMT_YUV422_YUYV;
    attr.stVencAttr.enMirror = MIRROR_NONE;
    attr.stVencAttr.u32BufSize = width * height * 3 / 2;
    attr.stVencAttr.u32PicWidth = width;
    attr.stVencAttr.u32PicHeight = height;
    attr.stVencAttr.u32VirWidth = (width + 1) & ~1u;
    attr.stVencAttr.u32VirHeight = (height + 1) & ~1u;
    attr.stVencAttr.u32StreamBufCnt = JPEG_STREAM_BUFFERS;
    attr.stVencAttr.stAttrJpege.enReceiveMode = VENC_PIC_RECEIVE_SINGLE;
    attr.stRcAttr.enRcMode = VENC_RC_MODE_MJPEGFIXQP;
    attr.stRcAttr.stMjpegFixQp.u32Qfactor = (uint32_t)quality;
    int ret = RK_MPI_VENC_CreateChn(JPEG_CHANNEL, &attr);
    if (ret == RK_ERR_VENC_EXIST) {
        // Left over by a cycle whose tear-down the library refused.
        RK_MPI_VENC_StopRecvFrame(JPEG_CHANNEL);
        destroy_jpeg_channel();
        ret = RK_MPI_VENC_CreateChn(JPEG_CHANNEL, &attr);
    }
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_CreateChn for JPEG, %d", ret);
        return false;
    }
    VENC_RECV_PIC_PARAM_S recv;
    memset(&recv, 0, sizeof(recv));
    recv.s32RecvPicNum = -1;
    ret = RK_MPI_VENC_StartRecvFrame(JPEG_CHANNEL, &recv);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_StartRecvFrame for JPEG, %d", ret);
        destroy_jpeg_channel();
        return false;
    }
    jpeg_created = true;
    jpeg_quality = quality;
    jpeg_width = width;
    jpeg_height = height;
    std::lock_guard<std::mutex> lock(jpeg_mutex);
    jpeg_open = true;
    jpeg_generation++;
    return true;
}

// The channel ready for a frame of this size at this quality.
static bool prepare_jpeg_channel(uint32_t width, uint32_t height, int quality) {
    if (jpeg_created && (width != jpeg_width || height != jpeg_height)) {
        snapshot_cycle_end();
    }
    if (!jpeg_created) {
        return create_jpeg_channel(width, height, quality);
    }
    if (quality == jpeg_quality) {
        return true;
    }
    VENC_JPEG_PARAM_S param;
    memset(&param, 0, sizeof(param));
    int ret = RK_MPI_VENC_GetJpegParam(JPEG_CHANNEL, &param);
    if (ret == 0) {
        param.u32Qfactor = (uint32_t)quality;
        ret = RK_MPI_VENC_SetJpegParam(JPEG_CHANNEL, &param);
    }
    if (ret != 0) {
        LOG_MPI_ERR("cannot set the JPEG quality, %d", ret);
        return false;
    }
    jpeg_quality = quality;
    return true;
}

void snapshot_offer_frame(const VIDEO_FRAME_INFO_S *frame, uint32_t sequence) {
    if (!frame_wanted_hint.load(std::memory_order_acquire)) {
        return;
    }
    int quality;
    {
        std::lock_guard<std::mutex> lock(snap_mutex);
        if (!frame_wanted) {
            return;
        }
        quality = request_quality;
    }
    uint32_t width = frame->stVFrame.u32Width;
    uint32_t height = frame->stVFrame.u32Height;
    bool ok = prepare_jpeg_channel(width, height, quality);
    if (ok) {
        // The channel copies the picture before it returns; it never waits
        // here, so the stream is not held up by a busy JPEG encoder.
        int ret = RK_MPI_VENC_SendFrame(JPEG_CHANNEL, frame, 0);
        if (ret != 0) {
            LOG_MPI_ERR("RK_MPI_VENC_SendFrame for JPEG failed, %d", ret);
            ok = false;
        }
    }
    uint32_t generation;
    {
        std::lock_guard<std::mutex> lock(jpeg_mutex);
        generation = jpeg_generation;
    }
    std::lock_guard<std::mutex> lock(snap_mutex);
    if (!frame_wanted) {
        return;  // given up meanwhile; a picture that comes is not taken
    }
    frame_wanted = false;
    frame_wanted_hint = false;
    if (ok) {
        frame_sent = true;
        sent_sequence = sequence;
        sent_pts = frame->stVFrame.u64PTS;
        sent_width = (int32_t)width;
        sent_height = (int32_t)height;
        sent_generation = generation;
    } else {
        send_failed = true;
    }
    snap_cv.notify_all();
}

void snapshot_cycle_end(void) {
    if (!jpeg_created) {
        return;
    }
    {
        // Waits for a fetch in progress, which holds the lock for one
        // step of its wait at most.
        std::lock_guard<std::mutex> lock(jpeg_mutex);
        jpeg_open = false;
    }
    int ret = RK_MPI_VENC_StopRecvFrame(JPEG_CHANNEL);
    if (ret != 0) {
        LOG_MPI_ERR("Failed to stop the JPEG channel, error code: %d", ret);
        video_stats_failure();
    }
    destroy_jpeg_channel();
    jpeg_created = false;
    std::lock_guard<std::mutex> lock(snap_mutex);
    snap_cv.notify_all();
}

// ---- the snapshot thread ----

// Writes the picture to a temporary file and renames it over the path, so
// the path only ever holds a whole picture. 0 or the error.
static int write_picture(const void *data, size_t len) {
    int fd = open(SNAPSHOT_TEMP_PATH, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno;
    }
    const char *at = (const char *)data;
    size_t left = len;
    int err = 0;
    while (left > 0) {
        ssize_t n = write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            break;
        }
        at += n;
        left -= (size_t)n;
    }
    if (close(fd) != 0 && err == 0) {
        err = errno;
    }
    if (err == 0 && rename(SNAPSHOT_TEMP_PATH, SNAPSHOT_PATH) != 0) {
        err = errno;
    }
    if (err != 0) {
        unlink(SNAPSHOT_TEMP_PATH);
    }
    return err;
}

// A request's outcome: an error text (with its errno) or the picture.
struct Outcome {
    const char *error;
    int err;
    bool counted;  // a failure of the pipeline, counted in the statistics
    uint32_t bytes;
};

static Outcome failed(int err) {
    return Outcome{"snapshot failed", err, true, 0};
}

static bool input_present(void) {
    StreamConfig config;
    stream_config_read(&config);
    return config.signal && picture_fits_block(config.width, config.height);
}

// Streaming started and not stopped since, also while it restarts.
static bool streaming_wanted(void) {
    StreamConfig config;
    stream_config_read(&config);
    return config.run != 0;
}

// Asks for the next frame and waits until it is in the JPEG channel: true,
// or false with *outcome set.
static bool wait_for_frame(std::unique_lock<std::mutex> &lock, Outcome *outcome) {
    frame_sent = false;
    send_failed = false;
    frame_wanted = true;
    frame_wanted_hint = true;
    uint64_t deadline = monotonic_us() + FRAME_WAIT_MS * 1000ull;
    while (!frame_sent) {
        const char *why = nullptr;
        if (stopping) {
            why = "";
        } else if (!streaming_wanted()) {
            why = "not streaming";
        } else if (!input_present()) {
            why = "no input";
        }
        if (why != nullptr || send_failed || monotonic_us() > deadline) {
            frame_wanted = false;
            frame_wanted_hint = false;
            if (why != nullptr) {
                *outcome = Outcome{why, 0, false, 0};
            } else {
                if (!send_failed) {
                    puts("snapshot: no frame came to take");
                }
                *outcome = failed(0);
            }
            return false;
        }
        snap_cv.wait_for(lock, std::chrono::milliseconds(STEP_MS));
    }
    return true;
}

enum Fetch { FETCHED, CHANNEL_GONE, FETCH_FAILED };

// Takes the picture of the frame sent (stale ones from a request given up
// are passed over) and writes it.
static Fetch fetch_picture(uint64_t pts, uint32_t generation, Outcome *outcome) {
    VENC_PACK_S pack;
    VENC_STREAM_S stream;
    memset(&stream, 0, sizeof(stream));
    stream.pstPack = &pack;
    uint64_t deadline = monotonic_us() + PICTURE_WAIT_MS * 1000ull;
    while (true) {
        std::lock_guard<std::mutex> lock(jpeg_mutex);
        if (!jpeg_open || jpeg_generation != generation) {
            return CHANNEL_GONE;
        }
        int ret = RK_MPI_VENC_GetStream(JPEG_CHANNEL, &stream, STEP_MS);
        if (ret == RK_ERR_VENC_BUF_EMPTY) {
            if (monotonic_us() > deadline) {
                puts("snapshot: the JPEG channel gave no picture");
                *outcome = failed(0);
                return FETCH_FAILED;
            }
            continue;
        }
        if (ret != 0) {
            LOG_MPI_ERR("RK_MPI_VENC_GetStream for JPEG fail %x", ret);
            *outcome = failed(0);
            return FETCH_FAILED;
        }
        bool ours = pack.u64PTS == pts;
        int err = 0;
        const void *data = ours ? RK_MPI_MB_Handle2VirAddr(pack.pMbBlk) : nullptr;
        if (ours && data == nullptr) {
            LOG_MPI_ERR("JPEG picture without an address");
            *outcome = failed(0);
        } else if (ours) {
            err = write_picture(data, pack.u32Len);
            if (err != 0) {
                errno = err;
                perror("cannot write /var/run/tavrin_snapshot.jpg");
                *outcome = failed(err);
            } else {
                *outcome = Outcome{nullptr, 0, false, pack.u32Len};
            }
        }
        ret = RK_MPI_VENC_ReleaseStream(JPEG_CHANNEL, &stream);
        if (ret != 0) {
            LOG_MPI_ERR("RK_MPI_VENC_ReleaseStream for JPEG fail %x", ret);
            video_stats_failure();
        }
        if (ours) {
            return outcome->error == nullptr ? FETCHED : FETCH_FAILED;
        }
    }
}

// Serves one request; false when nothing is to be answered (shutdown).
static bool serve(Outcome *result, uint32_t *frame, int32_t *frame_width, int32_t *frame_height) {
    Outcome outcome = failed(0);
    uint32_t sequence = 0;
    int32_t width = 0;
    int32_t height = 0;
    for (int attempt = 0; attempt < ATTEMPTS; attempt++) {
        uint64_t pts;
        uint32_t generation;
        {
            std::unique_lock<std::mutex> lock(snap_mutex);
            if (!wait_for_frame(lock, &outcome)) {
                break;
            }
            pts = sent_pts;
            generation = sent_generation;
            sequence = sent_sequence;
            width = sent_width;
            height = sent_height;
        }
        Fetch fetch = fetch_picture(pts, generation, &outcome);
        if (fetch != CHANNEL_GONE) {
            break;
        }
        // The capture cycle ended under the picture: the next one's frame.
        outcome = failed(0);
    }
    *result = outcome;
    *frame = sequence;
    *frame_width = width;
    *frame_height = height;
    return outcome.error == nullptr || outcome.error[0] != '\0';
}

static void answer(int seq, const Outcome &outcome, uint32_t sequence, int32_t width,
                   int32_t height) {
    if (outcome.error != nullptr) {
        if (outcome.counted) {
            video_stats_failure();
        }
        write_json_error(ctrl_client_fd, seq, outcome.error, outcome.err);
        return;
    }
    printf("snapshot: frame %u, %dx%d, %u bytes\n", (unsigned)sequence, (int)width, (int)height,
           (unsigned)outcome.bytes);
    write_json(ctrl_client_fd,
               "{seq: %d, path: %Q, width: %d, height: %d, bytes: %u, sequence: %u}", seq,
               SNAPSHOT_PATH, (int)width, (int)height, (unsigned)outcome.bytes, (unsigned)sequence);
}

static void *run_snapshot(void *) {
    std::unique_lock<std::mutex> lock(snap_mutex);
    while (true) {
        snap_cv.wait(lock, [] { return pending || stopping; });
        if (stopping) {
            return nullptr;
        }
        pending = false;
        int seq = request_seq;
        lock.unlock();
        Outcome outcome;
        uint32_t sequence = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool to_answer = serve(&outcome, &sequence, &width, &height);
        lock.lock();
        // Free before the answer goes out: a device manager may ask again
        // as soon as it has it.
        busy = false;
        if (to_answer) {
            lock.unlock();
            answer(seq, outcome, sequence, width, height);
            lock.lock();
        }
    }
}

void video_snapshot(int seq, int quality) {
    const char *refusal = nullptr;
    if (!streaming_wanted()) {
        refusal = "not streaming";
    } else if (!input_present()) {
        refusal = "no input";
    }
    std::unique_lock<std::mutex> lock(snap_mutex);
    if (refusal == nullptr && (busy || stopping)) {
        refusal = "snapshot busy";
    }
    if (refusal == nullptr && !snapshot_thread_started) {
        int err = create_worker_thread(&snapshot_thread, run_snapshot, nullptr);
        if (err != 0) {
            lock.unlock();
            fprintf(stderr, "Failed to create the snapshot thread: %s\n", strerror(err));
            video_stats_failure();
            write_json_error(ctrl_client_fd, seq, "snapshot failed", err);
            return;
        }
        snapshot_thread_started = true;
    }
    if (refusal != nullptr) {
        lock.unlock();
        write_json_error(ctrl_client_fd, seq, refusal, 0);
        return;
    }
    busy = true;
    pending = true;
    request_seq = seq;
    request_quality = quality;
    snap_cv.notify_all();
}

void snapshot_shutdown(void) {
    bool started;
    {
        std::lock_guard<std::mutex> lock(snap_mutex);
        stopping = true;
        started = snapshot_thread_started;
        snap_cv.notify_all();
    }
    if (started) {
        pthread_join(snapshot_thread, nullptr);
    }
}
