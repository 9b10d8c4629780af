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

// Destroys every channel (RK_MPI_SYS_Exit) and zeroes the counters.
void venc_destroy_all();

}  // namespace rockit
