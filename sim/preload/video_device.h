// The V4L2 multi-planar capture node of the HDMI receiver. Buffers are
// dma-buf descriptors of the process (from the emulated heap, memfds
// underneath) that the emulation maps; a producer thread fills queued
// buffers at the input's frame rate with the moving test picture and the
// frame stripe.
#pragma once

#include <linux/videodev2.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "device.h"
#include "source_change_events.h"
#include "test_picture.h"

namespace tavrin_sim {

class VideoDevice : public Device {
   public:
    static int open(SimProcess &sim, const DeviceNode &node, int flags,
                    std::shared_ptr<Device> *device);
    ~VideoDevice() override;

    long ioctl(unsigned long request, void *arg) override;
    int check_mmap(size_t length, off_t &offset, int &fd) override;

   private:
    enum class BufferState { kDequeued, kQueued, kDone };
    struct Buffer {
        BufferState state = BufferState::kDequeued;
        int fd = 0;       // the process's descriptor, as given to VIDIOC_QBUF (DMA buffers)
        int memory = -1;  // the driver's own memory (memory-mapped buffers)
        std::uint8_t *map = nullptr;
        size_t map_length = 0;
        dev_t map_dev = 0;
        ino_t map_ino = 0;
        std::uint32_t sequence = 0;
        std::uint64_t timestamp_us = 0;
        bool corrupt = false;  // filled as a corrupt frame: dequeued with V4L2_BUF_FLAG_ERROR
        bool filled = false;   // filled at least once since it was allocated
    };

    VideoDevice(SimProcess &sim, const DeviceNode &node, int status_fd, Readiness readiness);

    long query_cap(v4l2_capability *cap);
    long enum_fmt(v4l2_fmtdesc *desc);
    long get_fmt(v4l2_format *format);
    long set_fmt(v4l2_format *format, bool apply);
    long request_buffers(v4l2_requestbuffers *request);
    long allocate_buffers_locked(unsigned count);
    bool valid_memory_locked(std::uint32_t memory) const;
    long query_buffer(v4l2_buffer *buffer);
    long queue_buffer(v4l2_buffer *buffer);
    long import_dmabuf_locked(Buffer &b, int dmabuf);
    long dequeue_buffer(v4l2_buffer *buffer);
    long stream_on(const int *type);
    long stream_off(const int *type);
    long enum_input(v4l2_input *input);
    long set_priority(const std::uint32_t *prio);
    long set_dv_timings(v4l2_dv_timings *timings);

    void stop_streaming();  // holds control_mutex_
    void release_buffers_locked();
    void fill_buffer_record_locked(unsigned index, v4l2_buffer *buffer);
    void produce();  // the producer thread
    // Whether the frame being filled is to be a corrupt one (`tavrin-sim corrupt`).
    bool take_corrupt_frame();
    // Fills the first queued buffer with the frame that ended at `end_us`
    // (CLOCK_MONOTONIC).
    void produce_one(std::unique_lock<std::mutex> &lock, std::uint64_t end_us);
    std::uint32_t sizeimage_locked() const { return format_.plane_fmt[0].sizeimage; }
    // What a filled buffer holds: the image, without the plane's padding.
    std::uint32_t image_bytes_locked() const {
        return format_.plane_fmt[0].bytesperline * format_.height;
    }

    // Serialises the requests that start, stop or reallocate, because
    // stopping joins the producer without holding `mutex_`.
    std::mutex control_mutex_;
    std::mutex mutex_;
    std::condition_variable changed_;
    v4l2_pix_format_mplane format_{};
    ColorimetryKind colorimetry_ = kColorimetryAuto;  // of format_, resolved
    std::vector<Buffer> buffers_;
    std::uint32_t memory_ = V4L2_MEMORY_DMABUF;  // of the buffers
    size_t buffer_span_ = 0;                     // distance of the memory-mapped buffers' offsets
    std::deque<unsigned> queued_;
    std::deque<unsigned> done_;
    bool streaming_ = false;
    bool stop_ = false;
    std::uint32_t sequence_ = 0;
    std::thread producer_;
    TestPicture picture_;
    Readiness readiness_;
    // No POLLPRI: the backing eventfd can only show buffers ready to dequeue.
    SourceChangeEvents events_{board(), std::nullopt};
    v4l2_priority priority_ = V4L2_PRIORITY_DEFAULT;  // of this file handle
};

}  // namespace tavrin_sim
