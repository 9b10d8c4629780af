// One JPEG encoder channel on top of libjpeg-turbo.
//
// Like an H.264 channel, it takes packed YUYV frames (copied into one of
// its input pictures while the sender waits) and gives back one pack per
// frame, in order, coded on the channel's own thread: a complete JFIF
// picture. JFIF's Y'CbCr is BT.601 at full range; a frame's own coding
// (the matrix of its gamut, at video levels) is converted to it first.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rk_comm_venc.h"

namespace rockit {

struct MbBlock;

class JpegChannel {
   public:
    // Returns the channel, or null with *error set: RK_ERR_VENC_ILLEGAL_PARAM
    // or RK_ERR_VENC_NOT_SUPPORT for attributes it cannot honour.
    static std::shared_ptr<JpegChannel> create(int id, const VENC_CHN_ATTR_S &attr,
                                               uint32_t *error);
    ~JpegChannel();
    JpegChannel(const JpegChannel &) = delete;
    JpegChannel &operator=(const JpegChannel &) = delete;

    uint32_t start_recv(int32_t frames);
    bool stop_recv();
    uint32_t send_frame(const VIDEO_FRAME_S &frame, int32_t timeout_ms, bool *stopped);
    uint32_t get_stream(VENC_STREAM_S &stream, int32_t timeout_ms);
    uint32_t release_stream(const VENC_STREAM_S &stream);
    void shutdown();
    bool receiving();
    // New attributes: only the quality may change.
    uint32_t set_attr(const VENC_CHN_ATTR_S &attr);
    VENC_CHN_ATTR_S attr();
    uint32_t set_param(const VENC_JPEG_PARAM_S &param);
    VENC_JPEG_PARAM_S param();

   private:
    struct Input;
    struct Ready {
        uint32_t error = 0;  // non-zero: the frame is lost, GetStream reports this
        int slot = -1;
        uint32_t len = 0;
        uint64_t pts = 0;
        uint32_t quality = 0;
        uint32_t updates = 0;
        uint32_t seq = 0;
    };

    JpegChannel(int id, const VENC_CHN_ATTR_S &attr);
    uint32_t open();
    void run();
    void encode_one(int input, int output);

    const int id_;
    uint32_t width_ = 0, height_ = 0;  // of the picture
    uint32_t buf_size_ = 0;
    std::vector<std::unique_ptr<Input>> inputs_;
    std::vector<MbBlock *> streams_;
    std::vector<bool> taken_;

    std::mutex mutex_;
    std::condition_variable input_free_;
    std::condition_variable work_;
    std::condition_variable ready_cv_;
    std::deque<int> free_inputs_;
    std::deque<int> queued_inputs_;
    std::deque<int> free_streams_;
    std::deque<Ready> ready_;
    bool receiving_ = false;
    int64_t frames_left_ = -1;
    bool closed_ = false;
    uint32_t next_seq_ = 0;
    VENC_CHN_ATTR_S attr_;
    uint32_t quality_ = 0;
    uint32_t updates_ = 0;  // changes of the quality
    std::thread worker_;
};

// The checks of a JPEG channel's attributes; 0 or an RK_ERR_VENC code.
uint32_t jpeg_check_attr(const VENC_CHN_ATTR_S &attr);

}  // namespace rockit
