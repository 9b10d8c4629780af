#include "stripe.h"

#include <cstring>

namespace tavrin_sim {
namespace {

constexpr std::uint8_t kLumaOne = 235;
constexpr std::uint8_t kLumaZero = 16;
constexpr std::uint8_t kLumaThreshold = (kLumaOne + kLumaZero) / 2;
constexpr int kMinBlocksPerRow = 8;

std::uint32_t check_value(std::uint32_t sequence, std::uint64_t timestamp_us) {
    // A 64-bit mix (splitmix64 finaliser) folded to 32 bits; the constant
    // makes an all-black or all-white stripe fail the check.
    std::uint64_t x = timestamp_us ^ (static_cast<std::uint64_t>(sequence) * 0x9e3779b97f4a7c15ull);
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return static_cast<std::uint32_t>(x ^ (x >> 32)) ^ 0x54415652u;
}

void to_bits(const StripeData &d, bool *bits) {
    const std::uint32_t check = check_value(d.sequence, d.timestamp_us);
    int n = 0;
    for (int i = 31; i >= 0; --i)
        bits[n++] = (d.sequence >> i) & 1;
    for (int i = 63; i >= 0; --i)
        bits[n++] = (d.timestamp_us >> i) & 1;
    for (int i = 31; i >= 0; --i)
        bits[n++] = (check >> i) & 1;
}

int blocks_per_row(int width) {
    return width / kStripeBlock;
}

int block_rows(int width) {
    const int per_row = blocks_per_row(width);
    return (kStripeBits + per_row - 1) / per_row;
}

bool fits(int width, int height) {
    return blocks_per_row(width) >= kMinBlocksPerRow && stripe_height(width) <= height;
}

// Mean luma of the inner 8 x 8 pixels of a block, which lossy coding and
// chroma bleeding at the block edges disturb least.
template <typename LumaAt>
bool read_block(LumaAt luma_at, int bx, int by) {
    unsigned sum = 0;
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x)
            sum += luma_at(bx * kStripeBlock + x, by * kStripeBlock + y);
    }
    return sum / 64 >= kLumaThreshold;
}

template <typename LumaAt>
std::optional<StripeData> decode(LumaAt luma_at, int width, int height) {
    if (!fits(width, height))
        return std::nullopt;
    const int per_row = blocks_per_row(width);
    bool bits[kStripeBits];
    for (int i = 0; i < kStripeBits; ++i)
        bits[i] = read_block(luma_at, i % per_row, i / per_row);
    StripeData d{};
    std::uint32_t check = 0;
    int n = 0;
    for (int i = 0; i < 32; ++i)
        d.sequence = (d.sequence << 1) | bits[n++];
    for (int i = 0; i < 64; ++i)
        d.timestamp_us = (d.timestamp_us << 1) | bits[n++];
    for (int i = 0; i < 32; ++i)
        check = (check << 1) | bits[n++];
    if (check != check_value(d.sequence, d.timestamp_us))
        return std::nullopt;
    return d;
}

}  // namespace

int stripe_height(int width) {
    if (blocks_per_row(width) < kMinBlocksPerRow)
        return 0;
    return block_rows(width) * kStripeBlock;
}

bool stripe_encode_yuyv(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                        const StripeData &data) {
    if (!fits(width, height))
        return false;
    bool bits[kStripeBits];
    to_bits(data, bits);
    const int per_row = blocks_per_row(width);
    const int rows = stripe_height(width);
    for (int y = 0; y < rows; ++y) {
        std::uint8_t *line = yuyv + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const int block = (y / kStripeBlock) * per_row + x / kStripeBlock;
            std::uint8_t luma = 128;  // grey beyond the last bit
            if (x / kStripeBlock < per_row && block < kStripeBits) {
                luma = bits[block] ? kLumaOne : kLumaZero;
            }
            line[2 * x] = luma;
            line[2 * x + 1] = 128;  // neutral U / V
        }
    }
    return true;
}

std::optional<StripeData> stripe_decode_luma(const std::uint8_t *luma, int width, int height,
                                             std::size_t stride) {
    return decode([&](int x, int y) { return luma[static_cast<std::size_t>(y) * stride + x]; },
                  width, height);
}

std::optional<StripeData> stripe_decode_yuyv(const std::uint8_t *yuyv, int width, int height,
                                             std::size_t stride) {
    return decode([&](int x, int y) { return yuyv[static_cast<std::size_t>(y) * stride + 2 * x]; },
                  width, height);
}

}  // namespace tavrin_sim
