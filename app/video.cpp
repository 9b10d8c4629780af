// Streaming control: initialisation, start, stop, restart and shutdown of
// the video subsystem.
#include "video.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <rk_mpi_mb.h>
#include <rk_mpi_sys.h>

#include "clock.h"
#include "edid.h"
#include "lifecycle.h"
#include "media_log.h"
#include "retry_pacer.h"
#include "threads.h"
#include "video_internal.h"
#include "video_pool.h"
#include "video_snapshot.h"
#include "video_stats.h"

static const char VIDEO_SOCKET_PATH[] = "/var/run/tavrin_video.sock";

static int sub_dev_fd = -1;
MB_POOL memPool = (MB_POOL)-1;
std::atomic<float> quality_factor{1.0f};
std::atomic<bool> streaming_flag{false};
std::atomic<bool> should_exit{false};

static pthread_t format_thread;

// Start, stop and restart come from the main, control and signal-detection
// threads and from shutdown: each sees and changes the streaming thread and
// its flag as one step under this lock. The streaming thread never takes it.
static std::mutex streaming_mutex;
static pthread_t streaming_thread;
static bool streaming_thread_recorded = false;

// Streaming wanted, but its thread could not be created (a thread limit, no
// memory for a stack): the main thread tries again after the back-off's
// pause, until a start succeeds or streaming is stopped. Under
// streaming_mutex; the eventfd wakes the main thread for a new failure.
static bool start_owed = false;
static RetryPacer start_pacer;
static int start_owed_fd = -1;

// Guards sub_dev_fd against a close while a call uses it.
static std::mutex sub_dev_mutex;
static int sub_dev_holders = 0;
static int sub_dev_close_pending = -1;

int sub_dev_hold(void) {
    std::lock_guard<std::mutex> lock(sub_dev_mutex);
    if (sub_dev_fd < 0) {
        return -1;
    }
    sub_dev_holders++;
    return sub_dev_fd;
}

void sub_dev_release(void) {
    std::lock_guard<std::mutex> lock(sub_dev_mutex);
    sub_dev_holders--;
    if (sub_dev_holders == 0 && sub_dev_close_pending >= 0) {
        close(sub_dev_close_pending);
        sub_dev_close_pending = -1;
    }
}

bool sub_dev_close(void) {
    std::lock_guard<std::mutex> lock(sub_dev_mutex);
    if (sub_dev_fd < 0) {
        return false;
    }
    if (sub_dev_holders == 0) {
        close(sub_dev_fd);
    } else {
        sub_dev_close_pending = sub_dev_fd;
    }
    sub_dev_fd = -1;
    return true;
}

static int buf_init(void) {
    MB_POOL_CONFIG_S config;
    memset(&config, 0, sizeof(config));
    config.u64MBSize = VIDEO_POOL_BLOCK_SIZE;
    config.u32MBCnt = VIDEO_POOL_BLOCK_COUNT;
    config.enAllocType = MB_ALLOC_TYPE_DMA;
    config.bPreAlloc = RK_TRUE;
    memPool = RK_MPI_MB_CreatePool(&config);
    if (memPool == (MB_POOL)-1) {
        return -1;
    }
    puts("Created memory pool");
    return 0;
}

int video_init(void) {
    if (connect_video_client(VIDEO_SOCKET_PATH) != 0) {
        if (!stop_requested()) {
            puts("can not connect to video socket");
        }
        return -1;
    }
    puts("Connected to video socket");

    if (sub_dev_fd < 0) {
        int fd = open(SUB_DEVICE_PATH, O_RDWR);
        if (fd < 0) {
            int err = errno;
            printf("failed to open control sub device %s: %s\n", SUB_DEVICE_PATH, strerror(err));
            return err;
        }
        std::lock_guard<std::mutex> lock(sub_dev_mutex);
        sub_dev_fd = fd;
        printf("Opened control sub device %s\n", SUB_DEVICE_PATH);
    }

    int ret = buf_init();
    if (ret != 0) {
        LOG_MPI_ERR("buf_init failed with error: %d", ret);
        return ret;
    }
    puts("buf_init completed successfully");

    if (start_owed_fd < 0) {
        start_owed_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (start_owed_fd < 0) {
            int err = errno;
            printf("cannot create the streaming retry's wake-up: %s\n", strerror(err));
            return err;
        }
    }

    int err = create_worker_thread(&format_thread, run_detect_format, nullptr);
    if (err != 0) {
        printf("cannot start the signal detection thread: %s\n", strerror(err));
        return err;
    }
    return 0;
}

// Both with streaming_mutex held. Start returns 0 or the error of the
// thread's creation.
static int start_streaming_locked(void) {
    if (streaming_thread_recorded) {
        puts("video streaming already started");
        return 0;
    }
    // Once shutdown has begun the pool is about to go: nothing starts again.
    if (should_exit) {
        return 0;
    }
    streaming_flag = true;
    int err = create_worker_thread(&streaming_thread, run_video_stream, nullptr);
    if (err != 0) {
        // Nothing was started: record nothing, so no stop waits for it.
        streaming_flag = false;
        video_stats_failure();
        unsigned long long count = 0;
        if (pacer_failed(&start_pacer, &count)) {
            printf(
                "cannot start the streaming thread: %s, %llu failures in a row, next attempt in "
                "%u ms\n",
                strerror(err), start_pacer.failures, (unsigned)(start_pacer.pause_us / 1000));
        }
        start_owed = true;
        uint64_t one = 1;
        if (write(start_owed_fd, &one, sizeof(one)) < 0) {
            // Already pending, or no wake-up: the main thread looks anyway.
        }
        return err;
    }
    streaming_thread_recorded = true;
    start_owed = false;
    unsigned long long failures = 0;
    if (pacer_succeeded(&start_pacer, &failures)) {
        printf("streaming thread started after %llu failures\n", failures);
    }
    return 0;
}

static void stop_streaming_locked(void) {
    if (!streaming_thread_recorded) {
        return;
    }
    streaming_flag = false;
    pthread_join(streaming_thread, nullptr);
    streaming_thread_recorded = false;
    puts("video streaming stopped");
}

void video_reinit_media(void) {
    if (memPool != (MB_POOL)-1) {
        RK_MPI_MB_DestroyPool(memPool);
        memPool = (MB_POOL)-1;
    }
    RK_MPI_SYS_Exit();
    if (RK_MPI_SYS_Init() != 0) {
        LOG_MPI_ERR("RK_MPI_SYS_Init fail!");
        return;
    }
    int ret = buf_init();
    if (ret != 0) {
        LOG_MPI_ERR("buf_init failed with error: %d", ret);
    }
}

// Streaming asked for by start and not stopped since; unlike streaming_flag,
// it stays set through a restart.
static std::atomic<bool> streaming_wanted{false};

bool video_streaming_wanted(void) {
    return streaming_wanted;
}

int video_start_streaming(void) {
    std::lock_guard<std::mutex> lock(streaming_mutex);
    streaming_wanted = true;
    return start_streaming_locked();
}

void video_stop_streaming(void) {
    std::lock_guard<std::mutex> lock(streaming_mutex);
    streaming_wanted = false;
    // Stopped: a start that failed is no longer owed.
    start_owed = false;
    stop_streaming_locked();
}

void video_serve_until_stop(void) {
    for (;;) {
        int timeout_ms = -1;
        {
            std::lock_guard<std::mutex> lock(streaming_mutex);
            if (start_owed && !should_exit) {
                uint64_t due = pacer_next_attempt_us(&start_pacer);
                uint64_t now = monotonic_us();
                if (now >= due) {
                    start_streaming_locked();
                    continue;
                }
                timeout_ms = (int)((due - now + 999) / 1000);
            }
        }
        if (wait_for_stop_request_or(start_owed_fd, timeout_ms)) {
            return;
        }
        uint64_t pending = 0;
        if (read(start_owed_fd, &pending, sizeof(pending)) < 0) {
            // Nothing pending: the pause ran out.
        }
    }
}

// A restart is one step with respect to start and stop: the check that
// streaming is on, the stop and the start happen under one hold of the lock,
// so a stop requested meanwhile is not undone by the start.
void video_restart_streaming(const char *line) {
    std::lock_guard<std::mutex> lock(streaming_mutex);
    // A start still owed is wanted streaming too: the restart tries it now.
    if ((!streaming_flag && !start_owed) || should_exit) {
        return;
    }
    puts(line);
    stop_streaming_locked();
    start_streaming_locked();
}

void video_request_keyframe(void) {
    video_stats_keyframe_requested();
    std::lock_guard<std::mutex> lock(streaming_mutex);
    if (streaming_thread_recorded) {
        venc_request_idr();
    }
}

void video_set_quality_factor(float factor) {
    quality_factor = factor;
    video_restart_streaming("restarting on going video streaming due to quality factor change");
}

void video_shutdown(void) {
    snapshot_shutdown();
    {
        // should_exit is set under the lock that start takes, so no start can
        // slip in after the stop below, with the pool about to be destroyed.
        std::lock_guard<std::mutex> lock(streaming_mutex);
        if (should_exit.exchange(true)) {
            puts("shutting down in progress already");
            return;
        }
        stop_streaming_locked();
    }
    if (sub_dev_close()) {
        puts("Closed sub_dev_fd");
    }
    if (memPool != (MB_POOL)-1) {
        RK_MPI_MB_DestroyPool(memPool);
    }
    puts("Destroyed memory pool");
}
