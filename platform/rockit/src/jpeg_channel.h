// One JPEG encoder channel on top of libjpeg-turbo.
//
// Like an H.264 channel, it takes packed YUYV frames (copied into one of
// its input pictures while the sender waits) and gives back one pack per
// frame, in order, coded on the channel's own thread: a complete JFIF
// picture. JFIF's Y'CbCr is BT.601 at full range; a frame's own coding
// (the matrix of its gamut, at video levels) is converted to it first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "encoder_channel.h"
#include "rk_comm_venc.h"

namespace rockit {

class JpegChannel : public EncoderChannel {
   public:
    // Returns the channel, or null with *error set: RK_ERR_VENC_ILLEGAL_PARAM
    // or RK_ERR_VENC_NOT_SUPPORT for attributes it cannot honour.
    static std::shared_ptr<JpegChannel> create(int id, const VENC_CHN_ATTR_S &attr,
                                               uint32_t *error);
    ~JpegChannel() override;
    // New attributes: only the quality may change.
    uint32_t set_attr(const VENC_CHN_ATTR_S &attr);
    VENC_CHN_ATTR_S attr();
    uint32_t set_param(const VENC_JPEG_PARAM_S &param);
    VENC_JPEG_PARAM_S param();

   private:
    struct Input;

    JpegChannel(int id, const VENC_CHN_ATTR_S &attr);
    uint32_t open();

    void take_in(int slot, const uint8_t *yuyv, size_t stride, const VIDEO_FRAME_S &frame) override;
    void on_input_taken(int slot) override;
    void encode(int input, int output) override;
    void describe(const Ready &ready, VENC_STREAM_S &stream) override;

    const uint32_t buf_size_;
    std::vector<std::unique_ptr<Input>> inputs_;
    VENC_CHN_ATTR_S attr_;
    uint32_t quality_ = 0;
    uint32_t updates_ = 0;  // changes of the quality
};

// The checks of a JPEG channel's attributes; 0 or an RK_ERR_VENC code.
uint32_t jpeg_check_attr(const VENC_CHN_ATTR_S &attr);

}  // namespace rockit
