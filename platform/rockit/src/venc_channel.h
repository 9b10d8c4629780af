// One H.264 encoder channel on top of x264.
//
// Frames are converted into one of a few input pictures while the sender
// waits (so the sender's block is free again on return) and encoded in
// order on the channel's own thread. Each encoded frame becomes one pack in
// one of the channel's stream buffers; a frame is only encoded once a
// stream buffer is free, so at most u32StreamBufCnt packs are out at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rk_comm_venc.h"

struct x264_t;

namespace rockit {

struct MbBlock;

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

class VencChannel {
   public:
    // Returns the running channel, or null with *error set.
    static std::shared_ptr<VencChannel> create(int id, const VencConfig &config,
                                               const VENC_CHN_ATTR_S &attr, uint32_t *error);
    ~VencChannel();
    VencChannel(const VencChannel &) = delete;
    VencChannel &operator=(const VencChannel &) = delete;

    uint32_t start_recv(int32_t frames);
    // Returns true when the channel was taking frames.
    bool stop_recv();
    // *stopped is set when this frame used up the receive limit.
    uint32_t send_frame(const VIDEO_FRAME_S &frame, int32_t timeout_ms, bool *stopped);
    uint32_t get_stream(VENC_STREAM_S &stream, int32_t timeout_ms);
    uint32_t release_stream(const VENC_STREAM_S &stream);
    // Stops the encoder thread and frees the encoder and the stream
    // buffers. Calls still in progress return RK_ERR_VENC_UNEXIST.
    void shutdown();
    bool receiving();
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
    void run();
    void encode_one(int input, int output, bool idr);

    struct Input;
    struct Ready {
        uint32_t error = 0;  // non-zero: the frame is lost, GetStream reports this
        int slot = -1;
        uint32_t len = 0;
        uint64_t pts = 0;
        bool idr = false;
        uint32_t seq = 0;
    };

    const int id_;
    const VencConfig config_;  // as created: the picture and buffers never change
    x264_t *encoder_ = nullptr;
    std::vector<std::unique_ptr<Input>> inputs_;
    std::vector<MbBlock *> streams_;
    std::vector<bool> taken_;  // stream buffer handed out by GetStream

    std::mutex mutex_;
    std::condition_variable input_free_;  // senders wait here
    std::condition_variable work_;        // the encoder thread waits here
    std::condition_variable ready_cv_;    // GetStream waits here
    std::deque<int> free_inputs_;
    std::deque<int> queued_inputs_;
    std::deque<int> free_streams_;
    std::deque<Ready> ready_;
    bool receiving_ = false;
    int64_t frames_left_ = -1;  // -1: no limit
    bool closed_ = false;
    bool idr_requested_ = false;
    uint32_t next_seq_ = 0;
    // Set by SetChnAttr and SetIntraRefresh, taken up by the encoder thread.
    VENC_CHN_ATTR_S attr_;
    VencConfig wanted_;
    VENC_INTRA_REFRESH_S refresh_;
    VENC_H264_VUI_S vui_{};
    bool reconfigure_ = false;
    // The video signal type as written to the stream (read by GetH264Vui).
    VENC_VUI_VIDEO_SIGNAL_S written_signal_{};
    // The encoder thread's own: what the encoder codes for, x264's frame
    // counter, and pictures since the last IDR picture.
    VencConfig coded_;
    Coding coded_coding_;
    int64_t next_pts_ = 0;
    uint32_t since_idr_ = 0;
    std::thread worker_;
};

}  // namespace rockit
