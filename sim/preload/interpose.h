// Helpers shared by the replaced C library entry points.
#pragma once

#include <sys/types.h>

#include "board.h"

#define TAVRIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace tavrin_sim {

// The error a `tavrin-sim fail` rule gives this operation ("open:",
// "rename:", "write:") on a file under /var/run, or 0.
int run_file_fault(const char *op, const char *path);

// Opens an emulated node for the process; -1 with errno on failure.
int open_emulated(const DeviceNode &node, int flags);

// Keeps errno as the caller left it unless the call fails.
class ErrnoGuard {
   public:
    ErrnoGuard();
    ~ErrnoGuard();
    // Reports a failure: sets errno to `error` and keeps it.
    int fail(int error);

   private:
    int saved_;
    bool failed_ = false;
};

}  // namespace tavrin_sim
