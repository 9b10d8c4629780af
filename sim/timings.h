// The HDMI inputs the simulated receiver can be given, with their real
// CEA-861 / DMT timings, and the encoding of the input state shared between
// the tool and the process.
#pragma once

#include <linux/videodev2.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrin_sim {

struct VideoMode {
    const char *name;  // as given to `tavrin-sim signal`, e.g. "1920x1080p60"
    v4l2_bt_timings bt;
};

std::span<const VideoMode> video_modes();

// Input states other than a locked mode are negative numbers; a locked mode
// is its index in video_modes().
inline constexpr int kSignalNone = -1;    // no cable / no 5V: ENOLINK
inline constexpr int kSignalNoLock = -2;  // PLL cannot lock: ENOLCK
inline constexpr int kSignalRange = -3;   // timings out of range: ERANGE

std::optional<int> parse_signal(std::string_view name);
std::string signal_name(int signal);
const VideoMode *signal_mode(int signal);  // nullptr unless locked
int signal_errno(int signal);              // 0 for a locked mode
int default_signal();                      // 1920x1080p60

int total_width(const v4l2_bt_timings &bt);
int total_height(const v4l2_bt_timings &bt);
// Pixel clock over the frame's total size, as the product computes it.
double frame_rate(const v4l2_bt_timings &bt);

}  // namespace tavrin_sim
