// Streaming control: initialisation, start, stop, the settings of the
// stream and shutdown of the video subsystem. Settings and the input are
// published as the stream's configuration (video_config.h); the streaming
// thread takes each change up itself, so nothing here waits for it, and
// only start and stop create and join it.
#include "video.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "clock.h"
#include "lifecycle.h"
#include "media_log.h"
#include "retry_pacer.h"
#include "threads.h"
#include "video_capture.h"
#include "video_config.h"
#include "video_detect.h"
#include "video_internal.h"
#include "video_pool.h"
#include "video_snapshot.h"
#include "video_stats.h"

static const char VIDEO_SOCKET_PATH[] = "/var/run/tavrin_video.sock";

static pthread_t format_thread;

// Start and stop come from the main and control threads and from shutdown:
// each sees and changes the streaming thread's record as one step under
// this lock. It is never held while a thread is joined; the streaming
// thread never takes it.
static std::mutex streaming_mutex;
static pthread_t streaming_thread;
static bool streaming_thread_recorded = false;

// Streaming wanted, but its thread could not be created (a thread limit, no
// memory for a stack): the main thread tries again after the pacer's pause,
// until a start succeeds or streaming is stopped; a change of the stream's
// settings meanwhile tries it at once. Under streaming_mutex; the eventfd
// wakes the main thread for a new failure.
static bool start_owed = false;
static RetryPacer start_pacer;
static int start_owed_fd = -1;

int video_init(void) {
    if (connect_video_client(VIDEO_SOCKET_PATH) != 0) {
        if (!stop_requested()) {
            puts("can not connect to video socket");
        }
        return -1;
    }
    puts("Connected to video socket");

    int err = sub_dev_open();
    if (err != 0) {
        return err;
    }

    int ret = buf_init();
    if (ret != 0) {
        LOG_MPI_ERR("buf_init failed with error: %d", ret);
        return ret;
    }
    puts("buf_init completed successfully");

    err = stream_config_init();
    if (err != 0) {
        printf("cannot create the streaming thread's wake-up: %s\n", strerror(err));
        return err;
    }
    if (start_owed_fd < 0) {
        start_owed_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (start_owed_fd < 0) {
            err = errno;
            printf("cannot create the streaming retry's wake-up: %s\n", strerror(err));
            return err;
        }
    }

    err = create_worker_thread(&format_thread, run_detect_format, nullptr);
    if (err != 0) {
        printf("cannot start the signal detection thread: %s\n", strerror(err));
        return err;
    }
    return 0;
}

// With streaming_mutex held: starts the streaming thread unless one is
// recorded; 0, or why streaming is not on.
static int start_streaming_locked(void) {
    // Once the stop of the process has begun the pool is about to go:
    // nothing starts again, and the caller hears so.
    if (should_exit || stop_requested()) {
        start_owed = false;
        puts("video streaming not started: shutting down");
        return ESHUTDOWN;
    }
    if (streaming_thread_recorded) {
        puts("video streaming already started");
        return 0;
    }
    uint32_t run = stream_config_begin_run();
    int err = create_worker_thread(&streaming_thread, run_video_stream, (void *)(uintptr_t)run);
    if (err != 0) {
        // Nothing was started: record nothing, so no stop waits for it.
        stream_config_end_run();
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
        if (start_owed_fd >= 0 && write(start_owed_fd, &one, sizeof(one)) < 0) {
            // Already pending: the main thread looks anyway.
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

int video_start_streaming(void) {
    std::lock_guard<std::mutex> lock(streaming_mutex);
    return start_streaming_locked();
}

// Ends the streaming run and takes the thread's record; the caller joins
// the thread it got, outside the lock.
static bool take_streaming_thread(pthread_t *thread) {
    // Stopped: a start that failed is no longer owed.
    start_owed = false;
    stream_config_end_run();
    if (!streaming_thread_recorded) {
        return false;
    }
    *thread = streaming_thread;
    streaming_thread_recorded = false;
    return true;
}

static void join_streaming_thread(pthread_t thread) {
    pthread_join(thread, nullptr);
    puts("video streaming stopped");
}

void video_stop_streaming(void) {
    pthread_t thread;
    bool had;
    {
        std::lock_guard<std::mutex> lock(streaming_mutex);
        had = take_streaming_thread(&thread);
    }
    if (had) {
        join_streaming_thread(thread);
    }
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

// After a change of the stream's settings: streaming still owed is wanted
// streaming, which the change would leave stopped; it is tried now, and its
// failure is the change's answer (the setting itself is kept).
static int start_if_owed(void) {
    std::lock_guard<std::mutex> lock(streaming_mutex);
    if (!start_owed) {
        return 0;
    }
    return start_streaming_locked();
}

void video_request_keyframe(void) {
    video_stats_keyframe_requested();
    std::lock_guard<std::mutex> lock(streaming_mutex);
    if (streaming_thread_recorded) {
        venc_request_idr();
    }
}

// How long the answer to a change waits for the stream to run on it: a
// restart takes a fraction of this; a streaming thread held up longer (in
// a stalled encoder, say) finds the change stored when it comes back.
enum { TAKE_UP_WAIT_MS = 5000 };

// After a change of the stream's settings: the answer comes once the
// stream runs on it (or waits for an input to run on), as a device manager
// that asks for a keyframe next expects it of the new stream.
static int answer_change(bool changed) {
    int err = start_if_owed();
    if (changed && err == 0) {
        stream_config_wait_taken(stream_config_version(), TAKE_UP_WAIT_MS);
    }
    return err;
}

int video_set_quality_factor(float factor) {
    return answer_change(stream_config_set_quality(factor));
}

int video_set_refresh(VideoRefresh mode) {
    return answer_change(stream_config_set_refresh(mode));
}

VideoRefresh video_refresh(void) {
    StreamConfig config;
    stream_config_read(&config);
    return config.refresh;
}

void video_shutdown(void) {
    snapshot_shutdown();
    pthread_t thread;
    bool had;
    {
        // should_exit is set under the lock that start takes, so no start can
        // slip in after the stop below, with the pool about to be destroyed.
        std::lock_guard<std::mutex> lock(streaming_mutex);
        if (should_exit.exchange(true)) {
            puts("shutting down in progress already");
            return;
        }
        had = take_streaming_thread(&thread);
    }
    if (had) {
        join_streaming_thread(thread);
    }
    // A stop on another thread may still be joining a streaming thread that
    // holds blocks of the pool.
    capture_wait_idle();
    if (sub_dev_close()) {
        puts("Closed sub_dev_fd");
    }
    video_pool_destroy();
    puts("Destroyed memory pool");
}
