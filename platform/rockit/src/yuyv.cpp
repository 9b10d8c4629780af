/*
 * Converts packed YUYV into planar 4:2:0 two rows at a time: each pair of source rows gives two
 * luma rows and one chroma row. Source rows past height repeat the last row, so height 5 into
 * dst.height 6 reads row 4 twice for the final pair.
 */
#include "yuyv.h"

namespace rockit {

void yuyv_to_i420(const uint8_t *src, size_t src_stride, uint32_t width, uint32_t height,
                  const PlanarImage &dst) {
    const uint32_t pairs = dst.width / 2;
    const bool odd_width = (width & 1u) != 0;
    for (uint32_t row = 0; row < dst.height; row += 2) {
        const uint32_t r0 = row < height ? row : height - 1;
        const uint32_t r1 = row + 1 < height ? row + 1 : height - 1;
        const uint8_t *__restrict a = src + r0 * src_stride;
        const uint8_t *__restrict b = src + r1 * src_stride;
        uint8_t *__restrict ya = dst.plane[0] + static_cast<size_t>(row) * dst.stride[0];
        uint8_t *__restrict yb = ya + dst.stride[0];
        uint8_t *__restrict u = dst.plane[1] + static_cast<size_t>(row / 2) * dst.stride[1];
        uint8_t *__restrict v = dst.plane[2] + static_cast<size_t>(row / 2) * dst.stride[2];
        for (uint32_t i = 0; i < pairs; ++i) {
            ya[2 * i] = a[4 * i];
            ya[2 * i + 1] = a[4 * i + 2];
            yb[2 * i] = b[4 * i];
            yb[2 * i + 1] = b[4 * i + 2];
            // Each YUYV pixel pair holds one U and one V; the two rows' samples are averaged with
            // rounding up, so 100 and 101 give 101.
            u[i] = static_cast<uint8_t>((a[4 * i + 1] + b[4 * i + 1] + 1) >> 1);
            v[i] = static_cast<uint8_t>((a[4 * i + 3] + b[4 * i + 3] + 1) >> 1);
        }
        if (odd_width) {
            ya[width] = ya[width - 1];
            yb[width] = yb[width - 1];
        }
    }
}

}  // namespace rockit
