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
    uint32_t fps_num = 0;
    uint32_t fps_den = 0;
    // No frame rate in the attributes: the encoder follows the rate of the
    // frames' time stamps (SPS timing, level, rate control), starting from
    // fps_num / fps_den when it cannot measure it.
    bool rate_from_input = false;
    bool cbr = false;
    uint32_t bitrate = 0;      // kbit/s
    uint32_t max_bitrate = 0;  // kbit/s
    uint32_t buf_size = 0;     // bytes per stream buffer
    uint32_t buf_count = 0;
};

// Checks the attributes and fills *config; returns 0 or an RK_ERR_VENC code.
uint32_t venc_config_from_attr(const VENC_CHN_ATTR_S &attr, VencConfig *config);

class VencChannel {
   public:
    // Returns the running channel, or null with *error set.
    static std::shared_ptr<VencChannel> create(const VencConfig &config, uint32_t *error);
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

   private:
    explicit VencChannel(const VencConfig &config);
    uint32_t open();
    // An encoder for the configuration at this frame rate, or null.
    x264_t *open_encoder(uint32_t fps_num, uint32_t fps_den) const;
    // Encoder thread: reopens the encoder when the input's rate, measured
    // over `frames` frames from `first_pts` to `last_pts`, is not the one it
    // codes for. The next picture is then an IDR picture with a new SPS.
    void follow_input_rate(uint64_t first_pts, uint64_t last_pts, uint32_t frames,
                           double tolerance);
    void wait_for_rate_frames(std::unique_lock<std::mutex> &lock);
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

    const VencConfig config_;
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
    int64_t next_pts_ = 0;  // x264's own frame counter
    // The rate the encoder codes for, measured once from the first frames.
    uint32_t fps_num_ = 0, fps_den_ = 1;
    bool rate_measured_ = false;
    std::vector<uint64_t> offered_pts_;  // time stamps of the first frames sent
    std::thread worker_;
};

}  // namespace rockit
