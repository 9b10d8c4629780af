// Packed YUYV 4:2:2 to planar 4:2:0, the conversion the encoder's input
// stage does before x264 sees a picture.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rockit {

struct PlanarImage {
    uint8_t *plane[3];  // Y, U, V
    int stride[3];
    uint32_t width;   // even
    uint32_t height;  // even
};

// Reads width x height pixels from rows of src_stride bytes and fills the
// even-sized destination: an odd last column or row is repeated. Chroma of
// each pair of rows is averaged.
void yuyv_to_i420(const uint8_t *src, size_t src_stride, uint32_t width, uint32_t height,
                  const PlanarImage &dst);

}  // namespace rockit
