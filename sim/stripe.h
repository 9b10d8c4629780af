// A machine-readable stripe along the top of every captured frame: the
// frame's sequence number and capture time (CLOCK_MONOTONIC milliseconds),
// each in a Gray code, so that from one frame to the next only a few cells
// change: one for the sequence, two or three for the time at 60 frames a
// second. A still picture with the stripe therefore costs the encoder a few
// macroblocks a frame, as a real still desktop with a frame counter would.
//
// Each cell is one 16 x 16 block of luma on the H.264 macroblock grid, split
// into a left and a right half of 8 x 16, one black and one white: white on
// the left is a 1. The two halves check each other (a cell whose halves do
// not differ clearly is unreadable), and a fixed pattern of marker cells
// comes first, so a picture without a stripe or a damaged one reads as
// nothing. The cells run along the top row of blocks and wrap into further
// rows on narrow pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavrin_sim {

struct StripeData {
    std::uint32_t sequence;
    // Capture time in milliseconds; the stripe keeps its low 40 bits (34
    // years of CLOCK_MONOTONIC).
    std::uint64_t timestamp_ms;
    bool operator==(const StripeData &) const = default;
};

inline constexpr int kStripeBlock = 16;
inline constexpr int kStripeMarkerCells = 4;
inline constexpr int kStripeSequenceBits = 32;
inline constexpr int kStripeTimeBits = 40;
inline constexpr int kStripeCells = kStripeMarkerCells + kStripeSequenceBits + kStripeTimeBits;

// Rows of pixels the stripe covers at this width, or 0 if the frame is too
// narrow (fewer than 8 blocks per row).
int stripe_height(int width);

// The cell (index from 0, in the order they are drawn) that carries bit `bit`
// (0 = least significant) of the Gray-coded sequence or time.
int stripe_sequence_cell(int bit);
int stripe_time_cell(int bit);

// Draws the stripe into a packed YUYV picture. Returns false (and draws
// nothing) when the picture is too small for it.
bool stripe_encode_yuyv(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                        const StripeData &data);

// Reads the stripe back from an 8-bit luma plane (for example a decoded
// frame). Returns nothing when the picture is too small, the markers are not
// there or a cell cannot be read.
std::optional<StripeData> stripe_decode_luma(const std::uint8_t *luma, int width, int height,
                                             std::size_t stride);

// Same, from a packed YUYV picture.
std::optional<StripeData> stripe_decode_yuyv(const std::uint8_t *yuyv, int width, int height,
                                             std::size_t stride);

}  // namespace tavrin_sim
