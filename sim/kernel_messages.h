// Texts the simulated kernel writes to its log: boot messages, input changes
// and the HDMI receiver's status report (VIDIOC_LOG_STATUS).
#pragma once

#include <cstdint>
#include <string>

namespace tavrin_sim {

// Messages of the board's boot, stamped from 0 s to a few seconds.
std::string boot_messages();

// What the receiver driver logs when the input changes to `signal`.
std::string input_change_messages(std::uint64_t uptime_ns, int signal);

struct ReceiverStatus {
    int signal;  // as in timings.h
    unsigned edid_blocks;
    bool streaming;
};

// The multi-line status report, from a "START STATUS" line to an
// "END STATUS" line, with informational lines at level 6 and at least one
// warning at level 4.
std::string status_report(std::uint64_t uptime_ns, const ReceiverStatus &status);

}  // namespace tavrin_sim
