// Fixed facts of the simulated board: which device nodes exist, their
// device numbers and the panel geometry. Shared by the preload library and
// the tool so both agree on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrin_sim {

enum DeviceId : int {
    kSubdev = 0,
    kVideo = 1,
    kFb = 2,
    kTouch = 3,
    kDmaHeap = 4,
    kDeviceCount = 5
};

struct DeviceNode {
    DeviceId id;
    const char *path;     // the absolute path the process opens
    const char *devname;  // DEVNAME in the node's uevent
    unsigned major;
    unsigned minor;
    unsigned gid;  // group owning the node on the board (video, input)
};

inline constexpr DeviceNode kDeviceNodes[kDeviceCount] = {
    {kSubdev, "/dev/v4l-subdev2", "v4l-subdev2", 81, 7, 44},
    {kVideo, "/dev/video0", "video0", 81, 0, 44},
    {kFb, "/dev/fb0", "fb0", 29, 0, 44},
    {kTouch, "/dev/input/event1", "input/event1", 13, 65, 105},
    // The heap's major number is given out at boot; this is the board's.
    {kDmaHeap, "/dev/dma_heap/system", "dma_heap/system", 251, 0, 0},
};

// Returns the node for an emulated path, or nullptr.
const DeviceNode *find_device_node(std::string_view path);

// Unix socket paths the product connects to; they are moved under the root.
inline constexpr const char *kRemappedSockets[] = {"/var/run/tavrin_ctrl.sock",
                                                   "/var/run/tavrin_video.sock"};

// The panel as the framebuffer holds it: 240 pixels per row, 300 rows.
inline constexpr int kPanelWidth = 240;
inline constexpr int kPanelHeight = 300;
inline constexpr int kPanelBytesPerPixel = 2;
inline constexpr std::size_t kFbSize =
    std::size_t(kPanelWidth) * kPanelHeight * kPanelBytesPerPixel;

// The upright screen a person sees (toolkit rotated by 270 degrees).
inline constexpr int kScreenWidth = 300;
inline constexpr int kScreenHeight = 240;

// Where the receiver driver lives, for the kernel log and capabilities.
inline constexpr const char *kHdmirxDriver = "rk_hdmirx";
inline constexpr const char *kHdmirxDevice = "fdee0000.hdmirx-controller";
inline constexpr const char *kTouchName = "Goodix Capacitive TouchScreen";

}  // namespace tavrin_sim
