/*
 * Shared machinery of an encoder channel. send_frame checks a YUYV frame, claims a free input
 * slot, copies the picture in and queues the slot. run, on the channel's own thread, waits until a
 * queued input and a free stream buffer both exist and hands them to the channel type's encode,
 * which gives them back through finish together with a Ready entry. get_stream pops that entry and
 * marks its buffer taken until release_stream. All queues and flags are guarded by mutex_, with
 * one condition variable each for senders, the thread and readers.
 */
#include "encoder_channel.h"

#include <pthread.h>

#include <chrono>
#include <cstring>
#include <system_error>

#include "faults.h"
#include "mb_registry.h"
#include "raw_enum.h"

namespace rockit {
namespace {

// A negative timeout waits until ready holds and so always returns true. Otherwise the result is
// ready's value when the wait ends, so a timeout that races with a notify still counts as ready.
template <typename Predicate>
bool wait_for(std::unique_lock<std::mutex> &lock, std::condition_variable &cv, int32_t timeout_ms,
              Predicate ready) {
    if (timeout_ms < 0) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
}

}  // namespace

EncoderChannel::EncoderChannel(int id, uint32_t width, uint32_t height)
    : id_(id), width_(width), height_(height) {}

EncoderChannel::~EncoderChannel() = default;

// On a failing stream buffer the blocks made so far stay in streams_ for shutdown to free.
// thread_name is read on the new thread, so it must still be valid then; JpegChannel passes a
// literal.
uint32_t EncoderChannel::start(int inputs, uint32_t buf_count, uint32_t buf_size,
                               const char *thread_name) {
    for (int i = 0; i < inputs; ++i) {
        free_inputs_.push_back(i);
    }
    for (uint32_t i = 0; i < buf_count; ++i) {
        MbBlock *block = MbRegistry::instance().create_private(buf_size);
        if (block == nullptr) {
            return RK_ERR_VENC_NOMEM;
        }
        streams_.push_back(block);
        taken_.push_back(false);
        free_streams_.push_back(static_cast<int>(i));
    }
    // A C library reports a thread it cannot create (a thread limit) with
    // its status code; it never throws into its caller.
    try {
        worker_ = std::thread([this, thread_name] {
            pthread_setname_np(pthread_self(), thread_name);
            run();
        });
    } catch (const std::system_error &) {
        return RK_ERR_VENC_NOMEM;
    }
    return 0;
}

void EncoderChannel::shutdown() {
    {
        // closed_ is set under the lock before anyone is woken, so every waiter's predicate sees
        // it: callers return RK_ERR_VENC_UNEXIST and run exits.
        std::lock_guard lock(mutex_);
        closed_ = true;
        receiving_ = false;
    }
    input_free_.notify_all();
    work_.notify_all();
    ready_cv_.notify_all();
    // The join must come before the buffers are freed, because the thread may be inside encode
    // writing a stream buffer. A second call finds the thread already joined and the vectors
    // empty.
    if (worker_.joinable()) {
        worker_.join();
    }
    std::lock_guard lock(mutex_);
    release_encoder();
    for (MbBlock *block : streams_) {
        MbRegistry::instance().destroy_private(block);
    }
    streams_.clear();
    taken_.clear();
    free_streams_.clear();
    ready_.clear();
}

bool EncoderChannel::receiving() {
    std::lock_guard lock(mutex_);
    return receiving_;
}

uint32_t EncoderChannel::start_recv(int32_t frames) {
    // frames is a positive frame limit or -1 for none; 0 and anything below -1 are rejected. A
    // restart replaces any limit still counting.
    if (frames == 0 || frames < -1) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    std::lock_guard lock(mutex_);
    if (closed_) {
        return RK_ERR_VENC_UNEXIST;
    }
    receiving_ = true;
    frames_left_ = frames;
    return 0;
}

bool EncoderChannel::stop_recv() {
    bool was;
    {
        std::lock_guard lock(mutex_);
        was = receiving_;
        receiving_ = false;
    }
    // Wakes senders that are waiting for a free input slot, so they return RK_ERR_VENC_NOT_PERM
    // instead of waiting out their timeout.
    input_free_.notify_all();
    return was;
}

uint32_t EncoderChannel::send_frame(const VIDEO_FRAME_S &frame, int32_t timeout_ms, bool *stopped) {
    *stopped = false;
    if (frame.pMbBlk == nullptr) {
        return RK_ERR_VENC_NULL_PTR;
    }
    if (raw_enum(frame.enPixelFormat) != RK_FMT_YUV422_YUYV ||
        raw_enum(frame.enCompressMode) != COMPRESS_MODE_NONE || frame.u32Width != width_ ||
        frame.u32Height != height_) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    // A line of YUYV holds whole pairs of pixels.
    const uint32_t even_width = width_ + (width_ & 1u);
    // Example: width 641 gives even_width 642. With u32VirWidth 0 the stride is 642 * 2 = 1284
    // bytes, and the block must hold at least 1284 * height bytes. A u32VirHeight of 0 is
    // accepted.
    const uint32_t vir_width = frame.u32VirWidth != 0 ? frame.u32VirWidth : even_width;
    if (vir_width < even_width || (frame.u32VirHeight != 0 && frame.u32VirHeight < height_)) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    const size_t stride = static_cast<size_t>(vir_width) * 2;
    MbView view;
    if (!MbRegistry::instance().view(frame.pMbBlk, &view) || view.size < stride * height_) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }

    std::unique_lock lock(mutex_);
    if (closed_) {
        return RK_ERR_VENC_UNEXIST;
    }
    if (!receiving_) {
        return RK_ERR_VENC_NOT_PERM;
    }
    // The wait drops the lock, so closed_ and receiving_ are checked again after it. A stop or
    // shutdown during the wait ends it early with that status.
    if (!wait_for(lock, input_free_, timeout_ms,
                  [this] { return closed_ || !receiving_ || !free_inputs_.empty(); })) {
        return RK_ERR_VENC_BUF_FULL;
    }
    if (closed_) {
        return RK_ERR_VENC_UNEXIST;
    }
    if (!receiving_) {
        return RK_ERR_VENC_NOT_PERM;
    }
    const int slot = free_inputs_.front();
    free_inputs_.pop_front();
    // A frames_left_ of -1 never counts down. Example: after start_recv(2) the first frame leaves
    // 1. The second leaves 0, stops receiving and sets *stopped, and a third gets
    // RK_ERR_VENC_NOT_PERM.
    if (frames_left_ > 0 && --frames_left_ == 0) {
        receiving_ = false;
        *stopped = true;
    }
    // Called while the slot is claimed under the lock, so the settings it records are those in
    // force when this frame took its place.
    on_input_taken(slot);
    // The copy runs unlocked so readers and the thread are not held up. The slot is in neither
    // free_inputs_ nor queued_inputs_, so nothing else touches it.
    lock.unlock();

    // The copy out of the caller's block, done before returning so that the
    // block can go straight back to the capture device.
    take_in(slot, static_cast<const uint8_t *>(view.addr), stride, frame);

    lock.lock();
    if (closed_) {
        return RK_ERR_VENC_UNEXIST;
    }
    queued_inputs_.push_back(slot);
    work_.notify_one();
    return 0;
}

void EncoderChannel::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        // Work needs both a queued frame and a free stream buffer. A reader that keeps every
        // buffer therefore holds frames back instead of losing them.
        work_.wait(lock, [this] {
            return closed_ || (!queued_inputs_.empty() && !free_streams_.empty());
        });
        if (closed_) {
            return;
        }
        // prepare may drop the lock, so closed_ is checked again and the queue front is read only
        // afterwards.
        prepare(lock, queued_inputs_.front());
        if (closed_) {
            return;
        }
        const int input = queued_inputs_.front();
        queued_inputs_.pop_front();
        const int output = free_streams_.front();
        free_streams_.pop_front();
        lock.unlock();
        // The stall rule is checked per frame and per channel id. A stalled frame frees its slot
        // and buffer without a Ready entry, so it uses no sequence number.
        if (fault_injector().check(kEncoderStall, id_)) {
            // A stalled encoder: the frame is taken and never comes out.
            lock.lock();
            free_inputs_.push_back(input);
            free_streams_.push_back(output);
            input_free_.notify_one();
            continue;
        }
        encode(input, output);
        lock.lock();
    }
}

void EncoderChannel::finish(int input, int output, Ready ready) {
    std::lock_guard lock(mutex_);
    free_inputs_.push_back(input);
    input_free_.notify_one();
    // A negative slot means no pack was written, so the stream buffer goes straight back. An error
    // is still queued so GetStream can report the lost frame, and sequence numbers count both
    // packs and errors.
    if (ready.slot < 0) {
        free_streams_.push_back(output);
    }
    if (ready.slot >= 0 || ready.error != 0) {
        ready.seq = next_seq_++;
        ready_.push_back(ready);
        ready_cv_.notify_one();
    }
}

// Read without the lock: streams_ changes only in start and shutdown, and the slot belongs to the
// thread between run taking it and finish.
uint8_t *EncoderChannel::stream_memory(int slot) const {
    return static_cast<uint8_t *>(streams_[static_cast<size_t>(slot)]->addr);
}

uint32_t EncoderChannel::get_stream(VENC_STREAM_S &stream, int32_t timeout_ms) {
    if (stream.pstPack == nullptr) {
        return RK_ERR_VENC_NULL_PTR;
    }
    std::unique_lock lock(mutex_);
    if (!wait_for(lock, ready_cv_, timeout_ms, [this] { return closed_ || !ready_.empty(); })) {
        return RK_ERR_VENC_BUF_EMPTY;
    }
    if (closed_) {
        return RK_ERR_VENC_UNEXIST;
    }
    const Ready ready = ready_.front();
    ready_.pop_front();
    // An error entry is used up here. The caller gets the code once, and the next call moves on to
    // the next frame.
    if (ready.error != 0) {
        return ready.error;
    }
    // Marking the buffer taken is what lets release_stream accept its handle; until then run
    // cannot reuse it.
    taken_[static_cast<size_t>(ready.slot)] = true;
    VENC_PACK_S &pack = stream.pstPack[0];
    std::memset(&pack, 0, sizeof pack);
    pack.pMbBlk = streams_[static_cast<size_t>(ready.slot)]->handle;
    pack.u32Len = ready.len;
    pack.u64PTS = ready.pts;
    pack.bFrameEnd = RK_TRUE;
    pack.bStreamEnd = RK_FALSE;
    pack.u32Offset = 0;
    stream.u32PackCount = 1;
    stream.u32Seq = ready.seq;
    describe(ready, stream);
    return 0;
}

uint32_t EncoderChannel::release_stream(const VENC_STREAM_S &stream) {
    if (stream.pstPack == nullptr) {
        return RK_ERR_VENC_NULL_PTR;
    }
    std::lock_guard lock(mutex_);
    if (closed_) {
        return RK_ERR_VENC_UNEXIST;
    }
    for (size_t i = 0; i < streams_.size(); ++i) {
        // The buffer is found by its handle and must be marked taken. Releasing the same pack
        // twice, or a pack that was never got, therefore returns RK_ERR_VENC_ILLEGAL_PARAM.
        if (streams_[i]->handle == stream.pstPack[0].pMbBlk && taken_[i]) {
            taken_[i] = false;
            free_streams_.push_back(static_cast<int>(i));
            // run may be waiting only for a free buffer.
            work_.notify_one();
            return 0;
        }
    }
    return RK_ERR_VENC_ILLEGAL_PARAM;
}

}  // namespace rockit
