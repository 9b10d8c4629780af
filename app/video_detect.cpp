// Input signal detection on the HDMI receiver sub-device.
#include "video_detect.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "edid.h"
#include "frame_rate.h"
#include "retry_pacer.h"
#include "video_config.h"
#include "video_pool.h"
#include "video_stats.h"
#include "video_state.h"

static int sub_dev_fd = -1;
// Guards sub_dev_fd against a close while a call uses it.
static std::mutex sub_dev_mutex;
static int sub_dev_holders = 0;
static int sub_dev_close_pending = -1;

int sub_dev_open(void) {
    std::lock_guard<std::mutex> lock(sub_dev_mutex);
    if (sub_dev_fd >= 0) {
        return 0;
    }
    int fd = open(SUB_DEVICE_PATH, O_RDWR);
    if (fd < 0) {
        int err = errno;
        printf("failed to open control sub device %s: %s\n", SUB_DEVICE_PATH, strerror(err));
        return err;
    }
    sub_dev_fd = fd;
    printf("Opened control sub device %s\n", SUB_DEVICE_PATH);
    return 0;
}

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

static uint32_t total_width(const struct v4l2_bt_timings *bt) {
    return bt->width + bt->hfrontporch + bt->hsync + bt->hbackporch;
}

static uint32_t total_height(const struct v4l2_bt_timings *bt) {
    return bt->height + bt->vfrontporch + bt->vsync + bt->vbackporch;
}

// 0 (unknown) when the totals are 0, not the NaN or infinity of a division
// by 0.
static double frame_rate(const struct v4l2_bt_timings *bt) {
    uint64_t total = (uint64_t)total_width(bt) * total_height(bt);
    if (total == 0) {
        return 0.0;
    }
    return (double)bt->pixelclock / (double)total;
}

// Reports a failed timings query. False when the failure is not one of the
// receiver's input states: then nothing is reported.
static bool report_query_failure(int err) {
    const char *line;
    const char *name;
    switch (err) {
        case ENOLINK:
            line = "HDMI status: no signal";
            name = "no_signal";
            break;
        case ENOLCK:
            line = "HDMI status: no lock";
            name = "no_lock";
            break;
        case ERANGE:
            line = "HDMI status: out of range";
            name = "out_of_range";
            break;
        default:
            return false;
    }
    puts(line);
    report_video_format(false, name, 0, 0, 0.0);
    return true;
}

// `unchanged_only`: after a failed wait for events, timings the same as
// those stored are not news (no report, no restart).
static void handle_timings(const struct v4l2_bt_timings *bt, bool unchanged_only,
                           bool source_changed) {
    int32_t width = (int32_t)bt->width;
    int32_t height = (int32_t)bt->height;
    FrameRate rate = frame_rate_of(bt->pixelclock, total_width(bt), total_height(bt),
                                   (bt->flags & V4L2_DV_FL_REDUCED_FPS) != 0);
    if (unchanged_only) {
        StreamConfig config;
        stream_config_read(&config);
        if (config.signal && config.width == width && config.height == height &&
            config.rate.num == rate.num && config.rate.den == rate.den) {
            return;
        }
    }
    printf("Active width: %d\n", (int)bt->width);
    printf("Active height: %d\n", (int)bt->height);
    double fps = frame_rate(bt);
    printf("Frames per second: %.2f fps\n", fps);

    // Published before the report, so a device manager that hears of the
    // input finds it known; the streaming thread takes it up itself (timings
    // the same as before change nothing, unless the receiver said the
    // source changed).
    stream_config_set_input(true, width, height, rate, source_changed);

    if (picture_fits_block(width, height)) {
        report_video_format(true, nullptr, (uint16_t)bt->width, (uint16_t)bt->height, fps);
    } else {
        // Nothing of it can be captured: the device manager hears so, with
        // what the source sends.
        printf("HDMI status: %dx%d does not fit a capture buffer, out of range\n", (int)width,
               (int)height);
        report_video_format(false, "out_of_range", (uint16_t)bt->width, (uint16_t)bt->height, fps);
    }
}

// Each call on the sub-device holds it (sub_dev_hold), so that shutdown
// never closes the descriptor under a call still using it.
static int sub_dev_ioctl(unsigned long request, void *arg) {
    int fd = sub_dev_hold();
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    int rc = ioctl(fd, request, arg);
    int err = errno;
    sub_dev_release();
    errno = err;
    return rc;
}

// Every retry of the receiver's calls waits a pause that grows while the
// failures go on. A timings query that fails for no reason the receiver
// names is asked again without an event in between, so nothing else paces
// it: its pauses begin at a second, not at the usual first step.
enum : uint64_t { QUERY_FIRST_PAUSE_US = 1000000 };

// A failed call of the detection (errno holds its error): counted for the
// device manager, told once per pause with the run's count, then the pause,
// cut short by shutdown. `first_pause_us` raises the run's first pause; the
// next ones double from it up to the longest.
static void detection_failed(RetryPacer *pacer, const char *line, const char *call,
                             uint64_t first_pause_us) {
    int err = errno;
    video_stats_failure();
    unsigned long long untold = 0;
    bool due = pacer_failed(pacer, &untold);
    if (pacer->pause_us < first_pause_us) {
        pacer->pause_us = first_pause_us;
    }
    if (due) {
        errno = err;
        perror(line);
        printf("signal detection failed (%s), %llu failures in a row, next attempt in %u ms\n",
               call, pacer->failures, (unsigned)(pacer->pause_us / 1000));
    }
    pacer_pause(pacer, should_exit, false);
}

void *run_detect_format(void *) {
    struct v4l2_event_subscription sub;
    memset(&sub, 0, sizeof(sub));
    sub.type = V4L2_EVENT_SOURCE_CHANGE;
    // Failures of the receiver are retried, never final: a detection that
    // gave up would never follow the input again.
    RetryPacer subscribe_pacer = {};
    RetryPacer query_pacer = {};
    RetryPacer event_pacer = {};
    unsigned long long count = 0;
    while (!should_exit && sub_dev_ioctl(VIDIOC_SUBSCRIBE_EVENT, &sub) < 0) {
        detection_failed(&subscribe_pacer, "Cannot subscribe to event", "VIDIOC_SUBSCRIBE_EVENT",
                         0);
    }
    bool after_error = false;
    // The query follows a source change the receiver reported.
    bool after_source_change = false;
    while (!should_exit) {
        struct v4l2_dv_timings timings;
        memset(&timings, 0, sizeof(timings));
        if (sub_dev_ioctl(VIDIOC_QUERY_DV_TIMINGS, &timings) < 0) {
            int err = errno;
            stream_config_set_input(false, 0, 0, FrameRate{0, 0});
            if (!report_query_failure(err)) {
                // No event may come to end this: it is asked again after
                // the pause, without waiting for one.
                errno = err;
                detection_failed(&query_pacer, "error VIDIOC_QUERY_DV_TIMINGS",
                                 "VIDIOC_QUERY_DV_TIMINGS", QUERY_FIRST_PAUSE_US);
                continue;
            }
        } else {
            handle_timings(&timings.bt, after_error, after_source_change);
        }
        pacer_succeeded(&query_pacer, &count);
        after_error = false;
        after_source_change = false;

        struct v4l2_event event;
        memset(&event, 0, sizeof(event));
        if (sub_dev_ioctl(VIDIOC_DQEVENT, &event) < 0) {
            if (should_exit) {
                break;
            }
            detection_failed(&event_pacer, "failed to VIDIOC_DQEVENT", "VIDIOC_DQEVENT", 0);
            // An event may have been lost with the failure: look again.
            after_error = true;
            continue;
        }
        pacer_succeeded(&event_pacer, &count);
        printf("New event of type %u\n", event.type);
        if (event.type == V4L2_EVENT_SOURCE_CHANGE) {
            after_source_change = true;
            puts("source change detected!");
        }
    }
    sub_dev_close();
    return nullptr;
}
