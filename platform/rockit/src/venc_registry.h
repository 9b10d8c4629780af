// The table of encoder channels behind the RK_MPI_VENC_* functions.
#pragma once

#include <cstdint>

namespace rockit {

struct VencCounts {
    uint32_t channels = 0;
    uint32_t receiving = 0;
    uint64_t frames_in = 0;
    uint64_t packets_out = 0;
};

VencCounts venc_counts();

// Zeroes the frame and packet totals (RK_MPI_SYS_Init).
void venc_reset_counters();

// Destroys every channel (RK_MPI_SYS_Exit).
void venc_destroy_all();

}  // namespace rockit
