// A machine-readable stripe along the top of every captured frame: the
// frame's sequence number and capture time (CLOCK_MONOTONIC microseconds)
// with a check value, drawn as 16 x 16 black or white luma blocks aligned to
// the H.264 macroblock grid, so it survives lossy encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavrin_sim {

struct StripeData {
    std::uint32_t sequence;
    std::uint64_t timestamp_us;
    bool operator==(const StripeData &) const = default;
};

inline constexpr int kStripeBlock = 16;
inline constexpr int kStripeBits = 32 + 64 + 32;

// Rows of pixels the stripe covers at this width, or 0 if the frame is too
// narrow (fewer than 8 blocks per row).
int stripe_height(int width);

// Draws the stripe into a packed YUYV picture. Returns false (and draws
// nothing) when the picture is too small for it.
bool stripe_encode_yuyv(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                        const StripeData &data);

// Reads the stripe back from an 8-bit luma plane (for example a decoded
// frame). Returns nothing when the picture is too small or the check value
// does not match.
std::optional<StripeData> stripe_decode_luma(const std::uint8_t *luma, int width, int height,
                                             std::size_t stride);

// Same, from a packed YUYV picture.
std::optional<StripeData> stripe_decode_yuyv(const std::uint8_t *yuyv, int width, int height,
                                             std::size_t stride);

}  // namespace tavrin_sim
