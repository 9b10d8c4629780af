// Requests of the HDMI receiver that both its sub-device and its video node
// answer: DV timings and the status log.
#pragma once

#include <linux/videodev2.h>

#include <optional>

namespace tavrin_sim {

class Board;

long receiver_query_dv_timings(Board &board, v4l2_dv_timings *timings);
long receiver_get_dv_timings(Board &board, v4l2_dv_timings *timings);
long receiver_set_dv_timings(Board &board, v4l2_dv_timings *timings);
long receiver_dv_timings_cap(v4l2_dv_timings_cap *cap);
// The modes the receiver can lock to, one per index.
long receiver_enum_dv_timings(v4l2_enum_dv_timings *timings);
long receiver_log_status(Board &board);

// Answers the receiver's requests that read its state the same way on both of
// its nodes (DV timings other than setting them, the status log); nothing for
// other requests.
std::optional<long> receiver_ioctl(Board &board, unsigned long request, void *arg);

// Whether some process on the board is capturing now.
bool board_streaming(Board &board);

// The kernel version the board reports (5.10.160).
inline constexpr unsigned kBoardKernelVersion = (5u << 16) | (10u << 8) | 160u;

}  // namespace tavrin_sim
