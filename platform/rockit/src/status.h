// The optional status file that lets tests in another process see the
// library's state.
//
// When ROCKIT_STATUS_FILE is set at RK_MPI_SYS_Init, the file is replaced
// (written to a temporary file, then renamed) with one JSON object each time
// the library is set up or torn down, a pool or block changes state, or a
// channel is created, starts or stops taking frames, or is destroyed:
//   {"sys":1,"pools":1,"blocks":3,"blocks_free":3,"channels":1,
//    "channels_receiving":1,"frames_in":0,"packets_out":0}
// frames_in and packets_out count frames taken and packets handed out by all
// channels since RK_MPI_SYS_Init; they are written only with the other
// changes (not per frame), so they are current after a channel stops.
//
// Beside it, at the same moments, the file of the same name with ".calls"
// appended holds, by name, how often each function that consults the fault
// rules (faults.h) was called since the process started:
//   {"RK_MPI_MB_GetMB":3,"RK_MPI_SYS_Init":1}
#pragma once

#include <cstdint>
#include <string>

namespace rockit {

struct StatusSnapshot {
    bool sys = false;
    uint32_t pools = 0;
    uint32_t blocks = 0;
    uint32_t blocks_free = 0;
    uint32_t channels = 0;
    uint32_t channels_receiving = 0;
    uint64_t frames_in = 0;
    uint64_t packets_out = 0;
};

std::string format_status(const StatusSnapshot &status);

// Reads ROCKIT_STATUS_FILE; an empty or missing variable turns the file off.
void status_configure_from_env();

// Collects the library's state and rewrites the file, if there is one.
// Callers hold none of the library's locks.
void status_publish();

}  // namespace rockit
