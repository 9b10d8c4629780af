// Stream commands: the refresh mode and the stream's statistics.
#include <cstdlib>

#include "ctrl.h"
#include "ctrl_handlers.h"
#include "json.h"
#include "video_colour.h"
#include "video.h"
#include "video_refresh.h"
#include "video_stats.h"

void handle_set_video_refresh(int seq, const char *buf, int len) {
    char *name = nullptr;
    // A missing or non-text mode leaves name null; the mode is applied only when
    // video_refresh_from_name reports it known.
    json_scanf(buf, len, "{params: {mode: %Q}}", &name);
    VideoRefresh mode;
    bool known = video_refresh_from_name(name, &mode);
    free(name);
    if (!known) {
        write_json_error(ctrl_client_fd, seq, "invalid refresh mode", 0);
        return;
    }
    // A nonzero result is sent as the error number of the reply.
    int err = video_set_refresh(mode);
    if (err != 0) {
        write_json_error(ctrl_client_fd, seq, "cannot start streaming", err);
        return;
    }
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

void handle_get_video_stats(int seq) {
    VideoStats s;
    // Statistics are read once into a local copy and the reply is formatted from it.
    video_stats_read(&s);
    // The colorimetry of the last capture format set; all null before any.
    Colorimetry c;
    // known picks between the four name lookups and nullptr; c is only read when known is true.
    bool known = colour_capture(&c);
    // Arguments must follow the template's order and types: counters are cast to unsigned long
    // long for %U, the streaming flag and the sizes to int for %B and %d; a new field needs both a
    // template member and an argument at the same place.
    write_json(
        ctrl_client_fd,
        "{seq: %d, stats: {streaming: %B, width: %d, height: %d, fps: %f, refresh: %Q, "
        "colorimetry: {colorspace: %Q, matrix: %Q, range: %Q, transfer: %Q}, "
        "frames: %U, frames_corrupt: %U, packets: %U, bytes: %U, keyframes: %U, "
        "keyframes_requested: %U, "
        "packets_dropped: %U, packets_lost: %U, restarts: %U, failures: %U, kbps: %f, "
        "packets_per_second: %U, "
        "largest_packet: %U, encode_ms_median: %f, encode_ms_p95: %f}}",
        seq, (int)s.streaming, (int)s.width, (int)s.height, s.fps,
        video_refresh_name(video_refresh()), known ? colorimetry_colorspace_name(c) : nullptr,
        known ? colorimetry_matrix_name(c) : nullptr, known ? colorimetry_range_name(c) : nullptr,
        known ? colorimetry_transfer_name(c) : nullptr, (unsigned long long)s.frames,
        (unsigned long long)s.frames_corrupt, (unsigned long long)s.packets,
        (unsigned long long)s.bytes, (unsigned long long)s.keyframes,
        (unsigned long long)s.keyframes_requested, (unsigned long long)s.packets_dropped,
        (unsigned long long)s.packets_lost, (unsigned long long)s.restarts,
        (unsigned long long)s.failures, s.kbps, (unsigned long long)s.packets_per_second,
        (unsigned long long)s.largest_packet, s.encode_ms_median, s.encode_ms_p95);
}
