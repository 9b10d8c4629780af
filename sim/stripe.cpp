/*
 * Turns a StripeData into a row of two-tone 16 x 16 cells drawn into YUYV, and reads such cells
 * back from a luma plane or from YUYV through one templated decoder that takes a pixel accessor.
 * Encoding builds the cell values with to_cells and paints each block. Decoding checks the marker
 * cells, then reads the same bits in the same most-significant-first order and undoes the Gray
 * code. Both sides size the layout with fits and blocks_per_row, so a picture accepted by either
 * has the same cell positions on each.
 */
#include "stripe.h"

namespace tavrin_sim {
namespace {

constexpr std::uint8_t kLumaOne = 235;
constexpr std::uint8_t kLumaZero = 16;
// A cell reads when one half is clearly light and the other clearly dark:
// each at least a sixth of the black-to-white swing away from its middle.
constexpr int kLightAtLeast = 162;
// With the levels above, the swing is 235 - 16 = 219 and its middle is 125.5; a sixth of the
// swing, 36.5, puts the bounds at 162 and 89.
constexpr int kDarkAtMost = 89;
constexpr int kMinBlocksPerRow = 8;
constexpr int kHalf = kStripeBlock / 2;
constexpr bool kMarker[kStripeMarkerCells] = {true, false, true, true};
// Only the low 40 bits of the timestamp are coded, so a decoded time equals the input only below
// 2^40 ms.
constexpr std::uint64_t kTimeMask = (std::uint64_t{1} << kStripeTimeBits) - 1;

std::uint64_t to_gray(std::uint64_t n) {
    return n ^ (n >> 1);
}

// Undoes to_gray by XOR-ing every higher bit into each lower one; shifts of 1, 2, 4 up to 32 build
// that prefix XOR over all 64 bits in six steps. Example: to_gray(5) = 5 ^ 2 = 7, and from_gray(7)
// gives 7 ^ 3 = 4, then 4 ^ 1 = 5.
std::uint64_t from_gray(std::uint64_t g) {
    for (int shift = 1; shift < 64; shift *= 2)
        g ^= g >> shift;
    return g;
}

// The cells' values in drawing order: markers, then the Gray-coded sequence
// and time, most significant bit first.
void to_cells(const StripeData &d, bool *cells) {
    // The caller's array must hold kStripeCells entries: 4 markers, 32 sequence cells and 40 time
    // cells, 76 in all.
    int n = 0;
    for (const bool m : kMarker)
        cells[n++] = m;
    const std::uint64_t sequence = to_gray(d.sequence);
    for (int i = kStripeSequenceBits - 1; i >= 0; --i)
        cells[n++] = (sequence >> i) & 1;
    const std::uint64_t time = to_gray(d.timestamp_ms & kTimeMask);
    for (int i = kStripeTimeBits - 1; i >= 0; --i)
        cells[n++] = (time >> i) & 1;
}

int blocks_per_row(int width) {
    return width / kStripeBlock;
}

// Encoder and decoders both refuse pictures under 8 whole blocks wide (128 pixels) or shorter than
// the stripe's rows.
bool fits(int width, int height) {
    return blocks_per_row(width) >= kMinBlocksPerRow && stripe_height(width) <= height;
}

// The mean luma of the inner part of one half of a cell: away from the
// block's edges and its middle, which deblocking and ringing disturb most.
template <typename LumaAt>
int half_mean(LumaAt luma_at, int x0, int y0) {
    int sum = 0;
    // Skips two pixels at every edge of the 8 x 16 half, so it averages 12 rows by 4 columns, the
    // 48 in the divisor.
    for (int y = 2; y < kStripeBlock - 2; ++y) {
        for (int x = 2; x < kHalf - 2; ++x)
            sum += luma_at(x0 + x, y0 + y);
    }
    return sum / ((kStripeBlock - 4) * (kHalf - 4));
}

// 1, 0, or -1 for a cell whose halves do not differ clearly.
template <typename LumaAt>
int read_cell(LumaAt luma_at, int cell, int per_row) {
    // Cells fill a row of per_row blocks left to right, then wrap: with per_row 40, cell 45 is
    // block 5 of the second row, at x0 80, y0 16.
    const int x0 = (cell % per_row) * kStripeBlock, y0 = (cell / per_row) * kStripeBlock;
    const int left = half_mean(luma_at, x0, y0), right = half_mean(luma_at, x0 + kHalf, y0);
    // A half between the two thresholds, or two halves on the same side, gives -1.
    if (left >= kLightAtLeast && right <= kDarkAtMost)
        return 1;
    if (right >= kLightAtLeast && left <= kDarkAtMost)
        return 0;
    return -1;
}

template <typename LumaAt>
std::optional<StripeData> decode(LumaAt luma_at, int width, int height) {
    if (!fits(width, height))
        return std::nullopt;
    const int per_row = blocks_per_row(width);
    int cell = 0;
    // Each marker must read as its exact value; an unreadable cell (-1) never matches, so a
    // missing or damaged stripe stops here.
    for (const bool m : kMarker) {
        if (read_cell(luma_at, cell++, per_row) != static_cast<int>(m))
            return std::nullopt;
    }
    // Shares `cell` with the marker loop, so the sequence starts at cell 4 and the time follows
    // it; bits arrive most significant first, as to_cells wrote them, and any unreadable cell
    // fails the whole decode.
    auto read_bits = [&](int count, std::uint64_t &out) {
        std::uint64_t gray = 0;
        for (int i = 0; i < count; ++i) {
            const int bit = read_cell(luma_at, cell++, per_row);
            if (bit < 0)
                return false;
            gray = (gray << 1) | static_cast<std::uint64_t>(bit);
        }
        out = from_gray(gray);
        return true;
    };
    std::uint64_t sequence = 0, time = 0;
    if (!read_bits(kStripeSequenceBits, sequence) || !read_bits(kStripeTimeBits, time))
        return std::nullopt;
    return StripeData{static_cast<std::uint32_t>(sequence), time};
}

}  // namespace

// Whole rows of blocks, rounded up: width 640 gives 40 blocks a row, so 76 cells need 2 rows, 32
// pixels; width 128 gives 8 a row, 10 rows, 160 pixels.
int stripe_height(int width) {
    const int per_row = blocks_per_row(width);
    if (per_row < kMinBlocksPerRow)
        return 0;
    return (kStripeCells + per_row - 1) / per_row * kStripeBlock;
}

// Cells are drawn most significant bit first, so bit 0 of the sequence is its last cell, 4 + 32 -
// 1 = 35; bit 0 of the time is cell 75.
int stripe_sequence_cell(int bit) {
    return kStripeMarkerCells + kStripeSequenceBits - 1 - bit;
}

int stripe_time_cell(int bit) {
    return kStripeMarkerCells + kStripeSequenceBits + kStripeTimeBits - 1 - bit;
}

bool stripe_encode_yuyv(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                        const StripeData &data) {
    if (!fits(width, height))
        return false;
    bool cells[kStripeCells];
    to_cells(data, cells);
    const int per_row = blocks_per_row(width);
    const int rows = stripe_height(width);
    for (int y = 0; y < rows; ++y) {
        std::uint8_t *line = yuyv + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const int cell = (y / kStripeBlock) * per_row + x / kStripeBlock;
            std::uint8_t luma = 128;  // grey beyond the last cell
            // Columns past the last whole block and cells past the 76th stay grey. cells[cell] ==
            // left is true for the left half of a 1 and the right half of a 0, which get the light
            // level.
            if (x / kStripeBlock < per_row && cell < kStripeCells) {
                const bool left = x % kStripeBlock < kHalf;
                luma = cells[cell] == left ? kLumaOne : kLumaZero;
            }
            line[2 * x] = luma;
            line[2 * x + 1] = 128;  // neutral U / V
        }
    }
    return true;
}

std::optional<StripeData> stripe_decode_luma(const std::uint8_t *luma, int width, int height,
                                             std::size_t stride) {
    // Indexes the plane directly; the YUYV accessor below takes the luma byte at 2x, stepping over
    // the chroma bytes between them.
    return decode([&](int x, int y) { return luma[static_cast<std::size_t>(y) * stride + x]; },
                  width, height);
}

std::optional<StripeData> stripe_decode_yuyv(const std::uint8_t *yuyv, int width, int height,
                                             std::size_t stride) {
    return decode([&](int x, int y) { return yuyv[static_cast<std::size_t>(y) * stride + 2 * x]; },
                  width, height);
}

}  // namespace tavrin_sim
