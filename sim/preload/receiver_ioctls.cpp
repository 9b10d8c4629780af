/*
 * Emulates a video receiver's DV-timings ioctls. receiver_ioctl sends each request it recognises
 * to a handler and returns nullopt for others, leaving them to its caller. Handlers return 0 or a
 * negative errno, kernel-style. Query reports the board's current signal, get reports timings kept
 * by set or else the signal's or default signal's mode, and set validates against the same limits
 * that the capability handler reports. Log status gathers the signal, the EDID blocks and whether
 * any live process is streaming, and writes a report to the board's kernel log.
 */
#include "receiver_ioctls.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>

#include "board_state.h"
#include "kernel_messages.h"
#include "timings.h"

namespace tavrin_sim {
namespace {

// The timings last set with VIDIOC_S_DV_TIMINGS, which G_DV_TIMINGS reports from then on,
// as a receiver driver keeps them. Held for this process's handles of the receiver.
std::mutex g_set_mutex;
// Empty until a set succeeds. Only this file can reach it and nothing here resets it, so once set
// it stays for the life of the process.
std::optional<v4l2_bt_timings> g_set_timings;

// The limits come from receiver_dv_timings_cap itself, so validation and the reported capabilities
// cannot drift apart. A zeroed cap has pad 0, so that call fills it. Progressive 1920x1080 at
// 148500000 Hz passes; a height of 2400 fails.
bool within_cap(const v4l2_bt_timings &bt) {
    v4l2_dv_timings_cap cap{};
    receiver_dv_timings_cap(&cap);
    return bt.interlaced == V4L2_DV_PROGRESSIVE && bt.width >= cap.bt.min_width &&
           bt.width <= cap.bt.max_width && bt.height >= cap.bt.min_height &&
           bt.height <= cap.bt.max_height && bt.pixelclock >= cap.bt.min_pixelclock &&
           bt.pixelclock <= cap.bt.max_pixelclock;
}

}  // namespace

long receiver_query_dv_timings(Board &board, v4l2_dv_timings *timings) {
    if (timings == nullptr)
        return -EFAULT;
    const int signal = board.signal();
    // A nonzero signal_errno means the signal gives no timings; it is returned negated and the
    // caller's struct is left untouched.
    if (const int error = signal_errno(signal))
        return -error;
    std::memset(timings, 0, sizeof *timings);
    timings->type = V4L2_DV_BT_656_1120;
    timings->bt = signal_mode(signal)->bt;
    return 0;
}

long receiver_get_dv_timings(Board &board, v4l2_dv_timings *timings) {
    if (timings == nullptr)
        return -EFAULT;
    // The driver keeps the timings it was set to, or else the last ones it detected; with
    // no signal it still answers with the mode it was last set up for.
    std::memset(timings, 0, sizeof *timings);
    timings->type = V4L2_DV_BT_656_1120;
    std::lock_guard lock(g_set_mutex);
    if (g_set_timings) {
        timings->bt = *g_set_timings;
        return 0;
    }
    // Without a set value, the current signal's mode is used, falling back to the default signal's
    // mode when the current one has none.
    const VideoMode *mode = signal_mode(board.signal());
    if (mode == nullptr)
        mode = signal_mode(default_signal());
    timings->bt = mode->bt;
    return 0;
}

long receiver_set_dv_timings(Board &, v4l2_dv_timings *timings) {
    if (timings == nullptr)
        return -EFAULT;
    // The V4L2 core zeroes what follows the flags before a driver sees the request.
    constexpr size_t kUsed = offsetof(v4l2_dv_timings, bt.flags) + sizeof timings->bt.flags;
    // The tail is cleared before validation, so the caller sees it zeroed even when the request
    // fails with EINVAL.
    std::memset(reinterpret_cast<char *>(timings) + kUsed, 0, sizeof *timings - kUsed);
    if (timings->type != V4L2_DV_BT_656_1120 || !within_cap(timings->bt))
        return -EINVAL;
    // Capture follows the source whatever is set; the timings are only kept to be reported.
    std::lock_guard lock(g_set_mutex);
    g_set_timings = timings->bt;
    return 0;
}

long receiver_dv_timings_cap(v4l2_dv_timings_cap *cap) {
    if (cap == nullptr)
        return -EFAULT;
    // pad is checked before the memset, which would otherwise clear it.
    if (cap->pad != 0)
        return -EINVAL;
    std::memset(cap, 0, sizeof *cap);
    cap->type = V4L2_DV_BT_656_1120;
    cap->bt.min_width = 640;
    cap->bt.max_width = 4096;
    cap->bt.min_height = 480;
    cap->bt.max_height = 2160;
    cap->bt.min_pixelclock = 25000000;
    cap->bt.max_pixelclock = 600000000;
    cap->bt.standards =
        V4L2_DV_BT_STD_CEA861 | V4L2_DV_BT_STD_DMT | V4L2_DV_BT_STD_CVT | V4L2_DV_BT_STD_GTF;
    cap->bt.capabilities =
        V4L2_DV_BT_CAP_PROGRESSIVE | V4L2_DV_BT_CAP_REDUCED_BLANKING | V4L2_DV_BT_CAP_CUSTOM;
    return 0;
}

long receiver_enum_dv_timings(v4l2_enum_dv_timings *timings) {
    if (timings == nullptr)
        return -EFAULT;
    const std::span<const VideoMode> modes = video_modes();
    if (timings->pad != 0 || timings->index >= modes.size())
        return -EINVAL;
    // index is saved because the memset clears it; the bound check above keeps modes[index] in
    // range.
    const __u32 index = timings->index;
    std::memset(timings, 0, sizeof *timings);
    timings->index = index;
    timings->timings.type = V4L2_DV_BT_656_1120;
    timings->timings.bt = modes[index].bt;
    return 0;
}

std::optional<long> receiver_ioctl(Board &board, unsigned long request, void *arg) {
    switch (request) {
        case VIDIOC_QUERY_DV_TIMINGS:
            return receiver_query_dv_timings(board, static_cast<v4l2_dv_timings *>(arg));
        case VIDIOC_G_DV_TIMINGS:
            return receiver_get_dv_timings(board, static_cast<v4l2_dv_timings *>(arg));
        case VIDIOC_DV_TIMINGS_CAP:
            return receiver_dv_timings_cap(static_cast<v4l2_dv_timings_cap *>(arg));
        case VIDIOC_ENUM_DV_TIMINGS:
            return receiver_enum_dv_timings(static_cast<v4l2_enum_dv_timings *>(arg));
        case VIDIOC_LOG_STATUS:
            return receiver_log_status(board);
        default:
            return std::nullopt;
    }
}

// A slot counts only when it has a pid, a positive streaming count and a live process, so slots
// left behind by dead processes are ignored.
bool board_streaming(Board &board) {
    Board::Lock lock(board);
    for (const ProcSlot &p : board.state().procs) {
        if (p.pid != 0 && p.streaming > 0 && process_alive(p.pid))
            return true;
    }
    return false;
}

long receiver_log_status(Board &board) {
    // board_streaming takes its own Board::Lock, so it runs before this function takes the lock.
    const bool streaming = board_streaming(board);
    Board::Lock lock(board);
    const ReceiverStatus status{board.state().signal, board.state().edid.blocks, streaming};
    board.klog_locked(status_report(board.uptime_ns(), status));
    board.count(board.state().counters.log_status);
    return 0;
}

}  // namespace tavrin_sim
