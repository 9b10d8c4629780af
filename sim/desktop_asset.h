// The desktop picture (assets/desktop.png) as built into the simulator.
#pragma once

#include <span>

namespace tavrin_sim {

// The PNG file's bytes: 1920 x 1104, the desktop in the top 1080 rows and
// the clock's glyphs below (see tools/assets/desktop.html).
std::span<const unsigned char> desktop_png();

}  // namespace tavrin_sim
