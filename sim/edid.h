// The receiver's EDID: the built-in two-block EDID the board ships with, and
// the get/set rules of the sub-device's EDID ioctls.
#pragma once

#include <linux/v4l2-common.h>

#include <array>
#include <cstdint>

namespace tavrin_sim {

inline constexpr unsigned kEdidBlockSize = 128;
inline constexpr unsigned kEdidMaxBlocks = 2;
// The most blocks the kernel's ioctl layer passes to any driver: more is
// EINVAL, with the count left as it was.
inline constexpr unsigned kV4l2MaxEdidBlocks = 256;

using EdidBytes = std::array<std::uint8_t, kEdidBlockSize * kEdidMaxBlocks>;

// Base block (EDID 1.3, preferred 1920x1080p60) plus a CTA-861 extension,
// with correct checksums.
const EdidBytes &builtin_edid();

// What the receiver holds. Plain data: it lives in the shared state file.
struct EdidHeld {
    std::uint32_t blocks;
    std::uint8_t data[kEdidBlockSize * kEdidMaxBlocks];
};

void edid_reset(EdidHeld &held, unsigned blocks);  // built-in EDID, first `blocks` blocks

// VIDIOC_SUBDEV_G_EDID / S_EDID on pad 0. Return 0 or a positive errno;
// `edid` is updated as the driver would write it back.
int edid_get(const EdidHeld &held, v4l2_edid &edid);
int edid_set(EdidHeld &held, v4l2_edid &edid);

std::uint8_t edid_block_checksum(const std::uint8_t *block);  // value for byte 127

}  // namespace tavrin_sim
