// Frames in, packets out: helpers for the encoder tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rk_mpi_mb.h"
#include "rk_mpi_venc.h"

namespace rockit_test {

// Channel attributes as the product fills them for a capture size, at 60
// frames per second.
inline VENC_CHN_ATTR_S product_attr(uint32_t width, uint32_t height, uint32_t bitrate) {
    VENC_CHN_ATTR_S attr;
    memset(&attr, 0, sizeof attr);
    attr.stVencAttr.enType = RK_VIDEO_ID_AVC;
    attr.stVencAttr.enPixelFormat = RK_FMT_YUV422_YUYV;
    attr.stVencAttr.enMirror = MIRROR_NONE;
    attr.stVencAttr.u32BufSize = width * height * 3 / 2;
    attr.stVencAttr.u32Profile = H264E_PROFILE_HIGH;
    attr.stVencAttr.u32PicWidth = width;
    attr.stVencAttr.u32PicHeight = height;
    attr.stVencAttr.u32VirWidth = (width + 1) & ~1u;
    attr.stVencAttr.u32VirHeight = (height + 1) & ~1u;
    attr.stVencAttr.u32StreamBufCnt = 3;
    attr.stRcAttr.enRcMode = VENC_RC_MODE_H264VBR;
    attr.stRcAttr.stH264Vbr.u32Gop = 60;
    attr.stRcAttr.stH264Vbr.u32SrcFrameRateNum = 60;
    attr.stRcAttr.stH264Vbr.u32SrcFrameRateDen = 1;
    attr.stRcAttr.stH264Vbr.fr32DstFrameRateNum = 60;
    attr.stRcAttr.stH264Vbr.fr32DstFrameRateDen = 1;
    attr.stRcAttr.stH264Vbr.u32BitRate = bitrate;
    attr.stRcAttr.stH264Vbr.u32MaxBitRate = bitrate * 2;
    return attr;
}

inline VIDEO_FRAME_INFO_S product_frame(MB_BLK block, uint32_t width, uint32_t height,
                                        uint32_t index, uint64_t pts) {
    VIDEO_FRAME_INFO_S frame;
    memset(&frame, 0, sizeof frame);
    frame.stVFrame.pMbBlk = block;
    frame.stVFrame.u32Width = width;
    frame.stVFrame.u32Height = height;
    frame.stVFrame.u32VirWidth = (width + 1) & ~1u;
    frame.stVFrame.u32VirHeight = (height + 1) & ~1u;
    frame.stVFrame.enPixelFormat = RK_FMT_YUV422_YUYV;
    frame.stVFrame.enCompressMode = COMPRESS_MODE_NONE;
    frame.stVFrame.u32TimeRef = index;
    frame.stVFrame.u64PTS = pts;
    return frame;
}

// The test picture: smooth gradients with a bright square that moves with
// the frame number. Values are given per pixel for luma and per pair of
// pixels (and per row) for chroma.
inline uint8_t test_luma(uint32_t x, uint32_t y, uint32_t frame, uint32_t width) {
    uint32_t square_x = (frame * 8) % (width > 64 ? width - 64 : 1);
    bool in_square = x >= square_x && x < square_x + 64 && y >= 32 && y < 96;
    return in_square ? 235 : static_cast<uint8_t>(32 + (x * 96) / width + (y % 128) / 2);
}
inline uint8_t test_u(uint32_t x, uint32_t, uint32_t, uint32_t width) {
    return static_cast<uint8_t>(64 + (x * 128) / width);
}
inline uint8_t test_v(uint32_t, uint32_t y, uint32_t, uint32_t) {
    return static_cast<uint8_t>(200 - (y % 256) / 4);
}

inline void fill_yuyv(void *dst, uint32_t width, uint32_t height, uint32_t frame) {
    auto *row = static_cast<uint8_t *>(dst);
    const uint32_t stride = ((width + 1) & ~1u) * 2;
    for (uint32_t y = 0; y < height; ++y, row += stride) {
        for (uint32_t x = 0; x < width; x += 2) {
            row[2 * x] = test_luma(x, y, frame, width);
            row[2 * x + 1] = test_u(x, y, frame, width);
            row[2 * x + 2] = test_luma(x + 1, y, frame, width);
            row[2 * x + 3] = test_v(x, y, frame, width);
        }
    }
}

// NAL unit types of an Annex-B buffer, in order.
inline std::vector<int> nal_types(const uint8_t *data, size_t size) {
    std::vector<int> types;
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            types.push_back(data[i + 3] & 0x1f);
            i += 2;
        }
    }
    return types;
}

}  // namespace rockit_test
