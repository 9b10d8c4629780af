// How the upright 300 x 240 screen a person sees relates to the 240 x 300
// panel framebuffer and to the touch controller's raw coordinates. The
// toolkit renders with a software rotation of 270 degrees: screen point
// (x, y) is stored at panel pixel (239 - y, x), and a raw touch point
// (rx, ry) is read as screen point (ry, 239 - rx).
#pragma once

namespace tavrin_sim {

struct Point {
    int x;
    int y;
    bool operator==(const Point &) const = default;
};

// Panel framebuffer pixel that holds screen pixel `screen`.
Point panel_pixel_for_screen(Point screen);

// Raw ABS_X / ABS_Y to report so that the toolkit reads `screen`.
Point touch_raw_for_screen(Point screen);

// What the toolkit makes of a raw point: the evdev driver clamps the raw
// values to the rotated display's size (0..299, 0..239), then the toolkit
// applies its rotation.
Point screen_for_touch_raw(Point raw);

}  // namespace tavrin_sim
