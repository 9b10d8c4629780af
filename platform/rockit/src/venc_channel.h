// One H.264 encoder channel on top of x264: frames are converted into
// x264's 4:2:0 input pictures, and each coded picture is one pack.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "encoder_channel.h"
#include "rk_comm_venc.h"

struct x264_t;

namespace rockit {

// The encoder settings derived from a channel's attributes.
struct VencConfig {
    uint32_t pic_width = 0;  // as asked
    uint32_t pic_height = 0;
    uint32_t enc_width = 0;  // rounded up to even: what x264 encodes
    uint32_t enc_height = 0;
    uint32_t profile = 0;
    uint32_t gop = 0;
    // The rate the stream is coded for (SPS timing, level, the rate
    // control's budget per picture), from the attributes alone.
    uint32_t fps_num = 0;
    uint32_t fps_den = 0;
    bool cbr = false;
    uint32_t bitrate = 0;      // kbit/s
    uint32_t max_bitrate = 0;  // kbit/s
    uint32_t buf_size = 0;     // bytes per stream buffer
    uint32_t buf_count = 0;
};

// Checks the attributes and fills *config; returns 0 or an RK_ERR_VENC code.
uint32_t venc_config_from_attr(const VENC_CHN_ATTR_S &attr, VencConfig *config);

// Macroblock rows / refresh_num, rounded up: pictures per intra refresh.
uint32_t refresh_period(const VencConfig &config, const VENC_INTRA_REFRESH_S &refresh);

class VencChannel : public EncoderChannel {
   public:
    // Returns the running channel, or null with *error set.
    static std::shared_ptr<VencChannel> create(int id, const VencConfig &config,
                                               const VENC_CHN_ATTR_S &attr, uint32_t *error);
    ~VencChannel() override;
    // The next picture the encoder thread takes up is coded as an IDR
    // picture, with SPS and PPS in front of it.
    void request_idr();
    // New attributes (checked, with the created picture and buffers) and
    // intra refresh setting: the encoder thread opens a new encoder for them
    // before the next picture.
    void set_attr(const VENC_CHN_ATTR_S &attr, const VencConfig &config);
    VENC_CHN_ATTR_S attr();
    uint32_t set_intra_refresh(const VENC_INTRA_REFRESH_S &refresh);
    VENC_INTRA_REFRESH_S intra_refresh();
    // The VUI's video signal type, taken up like new attributes; the colour
    // description comes from each frame's gamut.
    uint32_t set_vui(const VENC_H264_VUI_S &vui);
    VENC_H264_VUI_S vui();
    // The configuration the channel was created with.
    const VencConfig &config() const { return config_; }

   private:
    // What the encoder codes beyond the channel's attributes.
    struct Coding {
        VENC_INTRA_REFRESH_S refresh;
        VENC_VUI_VIDEO_SIGNAL_S signal;  // RW members as set
        int gamut;                       // of the frames (COLOR_GAMUT_E)
    };

    VencChannel(int id, const VencConfig &config, const VENC_CHN_ATTR_S &attr);
    uint32_t open();
    // An encoder for this configuration and coding, or null.
    static x264_t *open_encoder(const VencConfig &config, const Coding &coding);
    // Encoder thread, lock held: replaces the encoder with one for the
    // wanted attributes and the frames' gamut. The next picture is then an
    // IDR picture.
    void reconfigure(std::unique_lock<std::mutex> &lock, int gamut);

    void take_in(int slot, const uint8_t *yuyv, size_t stride, const VIDEO_FRAME_S &frame) override;
    void prepare(std::unique_lock<std::mutex> &lock, int input) override;
    void encode(int input, int output) override;
    void describe(const Ready &ready, VENC_STREAM_S &stream) override;
    void release_encoder() override;

    struct Input;

    const VencConfig config_;  // as created: the picture and buffers never change
    x264_t *encoder_ = nullptr;
    std::vector<std::unique_ptr<Input>> inputs_;

    bool idr_requested_ = false;
    // Set by SetChnAttr and SetIntraRefresh, taken up by the encoder thread.
    VENC_CHN_ATTR_S attr_;
    VencConfig wanted_;
    VENC_INTRA_REFRESH_S refresh_;
    VENC_H264_VUI_S vui_{};
    bool reconfigure_ = false;
    // The video signal type as written to the stream (read by GetH264Vui).
    VENC_VUI_VIDEO_SIGNAL_S written_signal_{};
    // The encoder thread's own: what the encoder codes for, x264's frame
    // counter, pictures since the last IDR picture, and whether the next
    // picture was asked to be one.
    VencConfig coded_;
    Coding coded_coding_;
    int64_t next_pts_ = 0;
    uint32_t since_idr_ = 0;
    bool idr_next_ = false;
};

}  // namespace rockit
