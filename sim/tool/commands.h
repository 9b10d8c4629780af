// The commands of tavrin-sim. Each returns the process exit status.
#pragma once

#include "args.h"

namespace tavrin_sim {

int command_run(const Args &args);
int command_signal(const Args &args);
int command_event(const Args &args);
int command_edid(const Args &args);
int command_fail(const Args &args);
int command_log(const Args &args);
int command_stats(const Args &args);
int command_screenshot(const Args &args);
int command_touch(const Args &args);  // tap, press, swipe
int command_rate(const Args &args);
int command_picture(const Args &args);
int command_colorimetry(const Args &args);
int command_corrupt(const Args &args);

inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailure = 1;

}  // namespace tavrin_sim
