// What every encoder channel does the same, whatever it codes: frames are
// copied into one of a few input pictures while the sender waits (so the
// sender's block is free again on return) and coded in order on the
// channel's own thread. Each coded frame becomes one pack in one of the
// channel's stream buffers; a frame is only coded once a stream buffer is
// free, so at most the channel's count of stream buffers is out at once.
//
// A channel type supplies its input pictures, the copy into them and the
// coding itself.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "rk_comm_venc.h"

namespace rockit {

struct MbBlock;

class EncoderChannel {
   public:
    EncoderChannel(const EncoderChannel &) = delete;
    EncoderChannel &operator=(const EncoderChannel &) = delete;

    uint32_t start_recv(int32_t frames);
    // Returns true when the channel was taking frames.
    bool stop_recv();
    bool receiving();
    // *stopped is set when this frame used up the receive limit.
    uint32_t send_frame(const VIDEO_FRAME_S &frame, int32_t timeout_ms, bool *stopped);
    uint32_t get_stream(VENC_STREAM_S &stream, int32_t timeout_ms);
    uint32_t release_stream(const VENC_STREAM_S &stream);
    // Stops the channel's thread and frees the encoder and the stream
    // buffers. Calls still in progress return RK_ERR_VENC_UNEXIST.
    void shutdown();

   protected:
    // A coded frame waiting for GetStream.
    struct Ready {
        uint32_t error = 0;  // non-zero: the frame is lost, GetStream reports this
        int slot = -1;
        uint32_t len = 0;
        uint64_t pts = 0;
        uint32_t seq = 0;
        // What the pack says of its coding: an H.264 IDR picture, or the
        // quality of a JPEG picture and the count of its changes.
        bool idr = false;
        uint32_t quality = 0;
        uint32_t updates = 0;
    };

    // Frames of width x height, packed YUYV.
    EncoderChannel(int id, uint32_t width, uint32_t height);
    // A channel type's destructor calls shutdown(): the thread uses its members.
    virtual ~EncoderChannel();

    // Makes input slots 0..inputs-1 free, creates the stream buffers and
    // starts the channel's thread, named thread_name; 0 or an RK_ERR_VENC code.
    uint32_t start(int inputs, uint32_t buf_count, uint32_t buf_size, const char *thread_name);

    // The frame's pixels into input slot `slot`, without the lock; the slot
    // is the caller's until it is queued.
    virtual void take_in(int slot, const uint8_t *yuyv, size_t stride,
                         const VIDEO_FRAME_S &frame) = 0;
    // With the lock held, as slot `slot` is taken for a frame.
    virtual void on_input_taken(int /*slot*/) {}
    // On the channel's thread with the lock held, before the next queued
    // input (`input`) is taken up. It may drop and take the lock again.
    virtual void prepare(std::unique_lock<std::mutex> & /*lock*/, int /*input*/) {}
    // On the channel's thread without the lock: codes the input into the
    // stream buffer `output`, then hands both back through finish().
    virtual void encode(int input, int output) = 0;
    // With the lock held: what the pack says beyond its bytes.
    virtual void describe(const Ready & /*ready*/, VENC_STREAM_S & /*stream*/) {}
    // With the lock held, once the thread has stopped.
    virtual void release_encoder() {}

    // Gives back the input slot and, when no pack came of it, the stream
    // buffer; queues the pack or the error for GetStream.
    void finish(int input, int output, Ready ready);
    uint8_t *stream_memory(int slot) const;

    const int id_;
    const uint32_t width_, height_;
    std::mutex mutex_;
    bool closed_ = false;

   private:
    void run();

    std::vector<MbBlock *> streams_;
    std::vector<bool> taken_;             // stream buffer handed out by GetStream
    std::condition_variable input_free_;  // senders wait here
    std::condition_variable work_;        // the channel's thread waits here
    std::condition_variable ready_cv_;    // GetStream waits here
    std::deque<int> free_inputs_;
    std::deque<int> queued_inputs_;
    std::deque<int> free_streams_;
    std::deque<Ready> ready_;
    bool receiving_ = false;
    int64_t frames_left_ = -1;  // -1: no limit
    uint32_t next_seq_ = 0;
    std::thread worker_;
};

}  // namespace rockit
