// Names of the ioctls the emulated devices know, for counting calls and for
// injecting failures by name.
#pragma once

#include <linux/dma-heap.h>
#include <linux/fb.h>
#include <linux/input.h>
#include <linux/v4l2-subdev.h>
#include <linux/videodev2.h>

#include <array>
#include <optional>
#include <string_view>

namespace tavrin_sim {

struct IoctlInfo {
    const char *name;
    unsigned long code;
    // Number of consecutive request numbers (nr) covered, for requests that
    // carry an index in the number, like EVIOCGABS(abs); 1 otherwise.
    unsigned nr_span;
    // Requests that carry a caller's buffer length in the size field.
    bool any_size;
};

inline constexpr std::array kIoctls = {
    // HDMI receiver sub-device (the event, timings and EDID requests share
    // their codes with the video-node versions).
    IoctlInfo{"VIDIOC_SUBDEV_QUERYCAP", VIDIOC_SUBDEV_QUERYCAP, 1, false},
    IoctlInfo{"VIDIOC_SUBSCRIBE_EVENT", VIDIOC_SUBSCRIBE_EVENT, 1, false},
    IoctlInfo{"VIDIOC_UNSUBSCRIBE_EVENT", VIDIOC_UNSUBSCRIBE_EVENT, 1, false},
    IoctlInfo{"VIDIOC_DQEVENT", VIDIOC_DQEVENT, 1, false},
    IoctlInfo{"VIDIOC_QUERY_DV_TIMINGS", VIDIOC_QUERY_DV_TIMINGS, 1, false},
    IoctlInfo{"VIDIOC_G_DV_TIMINGS", VIDIOC_G_DV_TIMINGS, 1, false},
    IoctlInfo{"VIDIOC_S_DV_TIMINGS", VIDIOC_S_DV_TIMINGS, 1, false},
    IoctlInfo{"VIDIOC_DV_TIMINGS_CAP", VIDIOC_DV_TIMINGS_CAP, 1, false},
    IoctlInfo{"VIDIOC_SUBDEV_G_EDID", VIDIOC_SUBDEV_G_EDID, 1, false},
    IoctlInfo{"VIDIOC_SUBDEV_S_EDID", VIDIOC_SUBDEV_S_EDID, 1, false},
    IoctlInfo{"VIDIOC_LOG_STATUS", VIDIOC_LOG_STATUS, 1, false},
    // Capture video node.
    IoctlInfo{"VIDIOC_QUERYCAP", VIDIOC_QUERYCAP, 1, false},
    IoctlInfo{"VIDIOC_ENUM_FMT", VIDIOC_ENUM_FMT, 1, false},
    IoctlInfo{"VIDIOC_G_FMT", VIDIOC_G_FMT, 1, false},
    IoctlInfo{"VIDIOC_S_FMT", VIDIOC_S_FMT, 1, false},
    IoctlInfo{"VIDIOC_TRY_FMT", VIDIOC_TRY_FMT, 1, false},
    IoctlInfo{"VIDIOC_REQBUFS", VIDIOC_REQBUFS, 1, false},
    IoctlInfo{"VIDIOC_QUERYBUF", VIDIOC_QUERYBUF, 1, false},
    IoctlInfo{"VIDIOC_QBUF", VIDIOC_QBUF, 1, false},
    IoctlInfo{"VIDIOC_DQBUF", VIDIOC_DQBUF, 1, false},
    IoctlInfo{"VIDIOC_STREAMON", VIDIOC_STREAMON, 1, false},
    IoctlInfo{"VIDIOC_STREAMOFF", VIDIOC_STREAMOFF, 1, false},
    IoctlInfo{"VIDIOC_ENUMINPUT", VIDIOC_ENUMINPUT, 1, false},
    IoctlInfo{"VIDIOC_G_INPUT", VIDIOC_G_INPUT, 1, false},
    IoctlInfo{"VIDIOC_S_INPUT", VIDIOC_S_INPUT, 1, false},
    // Framebuffer.
    IoctlInfo{"FBIOGET_VSCREENINFO", FBIOGET_VSCREENINFO, 1, false},
    IoctlInfo{"FBIOPUT_VSCREENINFO", FBIOPUT_VSCREENINFO, 1, false},
    IoctlInfo{"FBIOGET_FSCREENINFO", FBIOGET_FSCREENINFO, 1, false},
    IoctlInfo{"FBIOBLANK", FBIOBLANK, 1, false},
    IoctlInfo{"FBIOPAN_DISPLAY", FBIOPAN_DISPLAY, 1, false},
    // Touch input device.
    IoctlInfo{"EVIOCGVERSION", EVIOCGVERSION, 1, false},
    IoctlInfo{"EVIOCGID", EVIOCGID, 1, false},
    IoctlInfo{"EVIOCGNAME", EVIOCGNAME(0), 1, true},
    IoctlInfo{"EVIOCGPHYS", EVIOCGPHYS(0), 1, true},
    IoctlInfo{"EVIOCGPROP", EVIOCGPROP(0), 1, true},
    IoctlInfo{"EVIOCGKEY", EVIOCGKEY(0), 1, true},
    IoctlInfo{"EVIOCGBIT", EVIOCGBIT(0, 0), EV_MAX + 1, true},
    IoctlInfo{"EVIOCGABS", EVIOCGABS(0), ABS_MAX + 1, true},
    IoctlInfo{"EVIOCGRAB", EVIOCGRAB, 1, false},
    // The system dma-buf heap.
    IoctlInfo{"DMA_HEAP_IOCTL_ALLOC", DMA_HEAP_IOCTL_ALLOC, 1, false},
};

inline constexpr int kIoctlCount = static_cast<int>(kIoctls.size());

// Index in kIoctls of a request, or -1.
int ioctl_index(unsigned long request);
// Index of a name or of one of its alias spellings (VIDIOC_SUBDEV_...), or -1.
int ioctl_index(std::string_view name);

consteval int ioctl_id(std::string_view name) {
    for (int i = 0; i < kIoctlCount; ++i) {
        if (name == kIoctls[i].name)
            return i;
    }
    throw "unknown ioctl name";
}

// Parses "EIO", "ENOENT", ... or a decimal number.
std::optional<int> parse_errno(std::string_view text);

}  // namespace tavrin_sim
