#include "receiver_ioctls.h"

#include <cerrno>
#include <cstring>

#include "board_state.h"
#include "kernel_messages.h"
#include "timings.h"

namespace tavrin_sim {

long receiver_query_dv_timings(Board &board, v4l2_dv_timings *timings) {
    if (timings == nullptr)
        return -EFAULT;
    const int signal = board.signal();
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
    // The driver keeps the last timings it detected; with no signal it still
    // answers with the mode it was last set up for.
    const VideoMode *mode = signal_mode(board.signal());
    if (mode == nullptr)
        mode = signal_mode(default_signal());
    std::memset(timings, 0, sizeof *timings);
    timings->type = V4L2_DV_BT_656_1120;
    timings->bt = mode->bt;
    return 0;
}

long receiver_set_dv_timings(Board &, v4l2_dv_timings *timings) {
    if (timings == nullptr)
        return -EFAULT;
    if (timings->type != V4L2_DV_BT_656_1120)
        return -EINVAL;
    // A receiver follows its source: accepted, and the input decides.
    return 0;
}

long receiver_dv_timings_cap(v4l2_dv_timings_cap *cap) {
    if (cap == nullptr)
        return -EFAULT;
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

bool board_streaming(Board &board) {
    Board::Lock lock(board);
    for (const ProcSlot &p : board.state().procs) {
        if (p.pid != 0 && p.streaming > 0 && process_alive(p.pid))
            return true;
    }
    return false;
}

long receiver_log_status(Board &board) {
    const bool streaming = board_streaming(board);
    Board::Lock lock(board);
    const ReceiverStatus status{board.state().signal, board.state().edid.blocks, streaming};
    board.klog_locked(status_report(board.uptime_ns(), status));
    board.count(board.state().counters.log_status);
    return 0;
}

}  // namespace tavrin_sim
