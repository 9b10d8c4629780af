#include "test_picture.h"

#include <algorithm>
#include <cstring>

namespace tavrin_sim {
namespace {

struct Yuv {
    std::uint8_t y, u, v;
};

// 75% colour bars in BT.601 limited range.
constexpr Yuv kBars[8] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                          {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};

}  // namespace

void TestPicture::prepare(int width) {
    if (width == width_)
        return;
    width_ = width;
    pattern_.assign(static_cast<std::size_t>(width) * 2 * 2, 0);
    const int bar_width = std::max(2, width / 8);
    for (int x = 0; x < 2 * width; x += 2) {
        const Yuv c = kBars[(x % width) / bar_width % 8];
        // Fine vertical texture inside the bars gives the encoder detail.
        const int texture = ((x / 4) % 2) * 12;
        std::uint8_t *p = &pattern_[static_cast<std::size_t>(x) * 2];
        p[0] = static_cast<std::uint8_t>(std::min(235, c.y + texture));
        p[1] = c.u;
        p[2] = static_cast<std::uint8_t>(std::min(235, c.y + texture));
        p[3] = c.v;
    }
}

void TestPicture::fill(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                       std::uint32_t frame) {
    if (width < 2 || height < 1)
        return;
    prepare(width);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 2;
    for (int y = 0; y < height; ++y) {
        // Each band of 16 rows slides at its own speed.
        const int band = y / 16;
        int shift = static_cast<int>(
            (frame * static_cast<unsigned>(2 + band % 5) * 2 + static_cast<unsigned>(band) * 24) %
            static_cast<unsigned>(width));
        shift &= ~1;  // whole YUYV pairs
        std::memcpy(yuyv + static_cast<std::size_t>(y) * stride,
                    &pattern_[static_cast<std::size_t>(shift) * 2], row_bytes);
    }
    // A white box bouncing across the picture.
    const int box = std::max(2, std::min(width, height) / 8) & ~1;
    const int span_x = std::max(1, width - box), span_y = std::max(1, height - box);
    const int t = static_cast<int>(frame % 100000u);
    int bx = (t * 6) % (2 * span_x), by = (t * 4) % (2 * span_y);
    if (bx >= span_x)
        bx = 2 * span_x - bx;
    if (by >= span_y)
        by = 2 * span_y - by;
    bx &= ~1;
    for (int y = by; y < std::min(height, by + box); ++y) {
        std::uint8_t *p =
            yuyv + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(bx) * 2;
        for (int x = 0; x < box && bx + x + 1 < width; x += 2, p += 4) {
            p[0] = 235;
            p[1] = 128;
            p[2] = 235;
            p[3] = 128;
        }
    }
}

}  // namespace tavrin_sim
