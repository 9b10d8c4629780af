#include "video_device.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "board_state.h"
#include "dma_heap_device.h"
#include "real_libc.h"
#include "receiver_ioctls.h"
#include "sim_process.h"
#include "stripe.h"
#include "timings.h"

namespace tavrin_sim {
namespace {

constexpr unsigned kMaxBuffers = 32;
constexpr int kMinSize = 16;
constexpr int kMaxWidth = 4096;
constexpr int kMaxHeight = 2304;
// Bytes a plane holds past the image. Kernel capture drivers may size a
// plane above bytesperline * height (the V4L2 test driver adds 128 bytes to
// a YUYV plane) and fill only the image, saying so in bytesused: a client
// must size its buffers by sizeimage and read the picture by bytesperline
// and bytesused, never by the plane's length.
constexpr std::uint32_t kPlanePadding = 128;

using Clock = std::chrono::steady_clock;

std::uint64_t monotonic_us() {
    return static_cast<std::uint64_t>(monotonic_ns() / 1000);
}

// A time of the steady clock, which reads CLOCK_MONOTONIC, in microseconds.
std::uint64_t monotonic_us(Clock::time_point t) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
}

// Access priorities of the open file handles of the node, as the V4L2 core keeps them:
// how many handles hold each priority. Only this process's handles count.
class Priorities {
   public:
    void add(v4l2_priority prio) { ++counts_[prio]; }
    void remove(v4l2_priority prio) { --counts_[prio]; }
    v4l2_priority highest() const {
        for (v4l2_priority p :
             {V4L2_PRIORITY_RECORD, V4L2_PRIORITY_INTERACTIVE, V4L2_PRIORITY_BACKGROUND}) {
            if (counts_[p] > 0)
                return p;
        }
        return V4L2_PRIORITY_UNSET;
    }

   private:
    std::array<std::atomic<int>, V4L2_PRIORITY_RECORD + 1> counts_{};
};

Priorities &priorities() {
    static Priorities instance;
    return instance;
}

bool valid_priority(std::uint32_t prio) {
    return prio == V4L2_PRIORITY_BACKGROUND || prio == V4L2_PRIORITY_INTERACTIVE ||
           prio == V4L2_PRIORITY_RECORD;
}

// The requests that change the node's set-up: refused to a handle while another one holds a
// higher priority.
bool needs_priority(unsigned long request) {
    switch (request) {
        case VIDIOC_S_FMT:
        case VIDIOC_REQBUFS:
        case VIDIOC_STREAMON:
        case VIDIOC_STREAMOFF:
        case VIDIOC_S_INPUT:
        case VIDIOC_S_DV_TIMINGS:
        case VIDIOC_S_PRIORITY:
            return true;
        default:
            return false;
    }
}

// The node has one buffer queue: the file handle that allocated buffers owns it until it
// frees them or closes, and the queue requests of any other handle are refused.
std::atomic<const void *> g_queue_owner{nullptr};

bool is_queue_request(unsigned long request) {
    switch (request) {
        case VIDIOC_REQBUFS:
        case VIDIOC_QBUF:
        case VIDIOC_DQBUF:
        case VIDIOC_STREAMON:
        case VIDIOC_STREAMOFF:
            return true;
        default:
            return false;
    }
}

bool same_timings(const v4l2_bt_timings &a, const v4l2_bt_timings &b) {
    return a.width == b.width && a.height == b.height && a.interlaced == b.interlaced &&
           a.pixelclock == b.pixelclock && a.hfrontporch == b.hfrontporch && a.hsync == b.hsync &&
           a.hbackporch == b.hbackporch && a.vfrontporch == b.vfrontporch && a.vsync == b.vsync &&
           a.vbackporch == b.vbackporch;
}

bool valid_type(std::uint32_t type) {
    return type == V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
}

// The checks of a buffer record every buffer request starts with.
long check_buffer_record(const v4l2_buffer *buffer) {
    if (buffer == nullptr)
        return -EFAULT;
    if (!valid_type(buffer->type))
        return -EINVAL;
    if (buffer->m.planes == nullptr || buffer->length < 1)
        return -EINVAL;
    return 0;
}

// The format of a picture of this size, in the colorimetry the receiver delivers now: a
// capture driver sets the colorimetry fields itself, whatever the application asked for
// (the V4L2 rule for capture formats), and gives them explicitly.
ColorimetryKind set_format_size(Board &board, v4l2_pix_format_mplane &f, int width, int height) {
    width = std::clamp(width, kMinSize, kMaxWidth) & ~1;  // whole YUYV pairs
    height = std::clamp(height, kMinSize, kMaxHeight);
    const auto asked = static_cast<ColorimetryKind>(
        std::atomic_ref<std::int32_t>(board.state().colorimetry).load());
    const ColorimetryKind colorimetry = resolve_colorimetry(asked, height);
    const V4l2Colorimetry fields = v4l2_colorimetry(colorimetry);
    std::memset(&f, 0, sizeof f);
    f.width = static_cast<__u32>(width);
    f.height = static_cast<__u32>(height);
    f.pixelformat = V4L2_PIX_FMT_YUYV;
    f.field = V4L2_FIELD_NONE;
    f.colorspace = fields.colorspace;
    f.num_planes = 1;
    f.plane_fmt[0].bytesperline = f.width * 2;
    f.plane_fmt[0].sizeimage = f.width * f.height * 2 + kPlanePadding;
    f.ycbcr_enc = static_cast<__u8>(fields.ycbcr_enc);
    f.quantization = static_cast<__u8>(fields.quantization);
    f.xfer_func = static_cast<__u8>(fields.xfer_func);
    return colorimetry;
}

}  // namespace

int VideoDevice::open(SimProcess &sim, const DeviceNode &node, int flags,
                      std::shared_ptr<Device> *device) {
    // The eventfd is readable while a filled buffer waits to be dequeued.
    Backing backing;
    if (const int error = eventfd_backing(flags, &backing))
        return error;
    device->reset(new VideoDevice(sim, node, backing.status, Readiness::eventfd(backing.own)));
    return backing.fd;
}

VideoDevice::VideoDevice(SimProcess &sim, const DeviceNode &node, int status_fd,
                         Readiness readiness)
    : Device(sim, node, status_fd), readiness_(std::move(readiness)) {
    priorities().add(priority_);
    const VideoMode *mode = signal_mode(board().signal());
    if (mode == nullptr)
        mode = signal_mode(default_signal());
    colorimetry_ = set_format_size(board(), format_, static_cast<int>(mode->bt.width),
                                   static_cast<int>(mode->bt.height));
}

VideoDevice::~VideoDevice() {
    std::lock_guard control(control_mutex_);
    stop_streaming();
    std::lock_guard lock(mutex_);
    release_buffers_locked();
    priorities().remove(priority_);
    const void *self = this;
    g_queue_owner.compare_exchange_strong(self, nullptr);
}

long VideoDevice::set_priority(const std::uint32_t *prio) {
    if (prio == nullptr)
        return -EFAULT;
    if (!valid_priority(*prio))
        return -EINVAL;
    const auto wanted = static_cast<v4l2_priority>(*prio);
    priorities().add(wanted);
    priorities().remove(priority_);
    priority_ = wanted;
    return 0;
}

long VideoDevice::ioctl(unsigned long request, void *arg) {
    if (needs_priority(request) && priority_ < priorities().highest())
        return -EBUSY;
    if (is_queue_request(request)) {
        const void *owner = g_queue_owner.load();
        if (owner != nullptr && owner != this)
            return -EBUSY;
    }
    switch (request) {
        case VIDIOC_G_PRIORITY:
            if (arg == nullptr)
                return -EFAULT;
            *static_cast<std::uint32_t *>(arg) = priorities().highest();
            return 0;
        case VIDIOC_S_PRIORITY:
            return set_priority(static_cast<const std::uint32_t *>(arg));
        case VIDIOC_QUERYCAP:
            return query_cap(static_cast<v4l2_capability *>(arg));
        case VIDIOC_ENUM_FMT:
            return enum_fmt(static_cast<v4l2_fmtdesc *>(arg));
        case VIDIOC_G_FMT:
            return get_fmt(static_cast<v4l2_format *>(arg));
        case VIDIOC_S_FMT:
            return set_fmt(static_cast<v4l2_format *>(arg), true);
        case VIDIOC_TRY_FMT:
            return set_fmt(static_cast<v4l2_format *>(arg), false);
        case VIDIOC_REQBUFS:
            return request_buffers(static_cast<v4l2_requestbuffers *>(arg));
        case VIDIOC_QUERYBUF:
            return query_buffer(static_cast<v4l2_buffer *>(arg));
        case VIDIOC_QBUF:
            return queue_buffer(static_cast<v4l2_buffer *>(arg));
        case VIDIOC_DQBUF:
            return dequeue_buffer(static_cast<v4l2_buffer *>(arg));
        case VIDIOC_STREAMON:
            return stream_on(static_cast<const int *>(arg));
        case VIDIOC_STREAMOFF:
            return stream_off(static_cast<const int *>(arg));
        case VIDIOC_ENUMINPUT:
            return enum_input(static_cast<v4l2_input *>(arg));
        case VIDIOC_G_INPUT:
            if (arg == nullptr)
                return -EFAULT;
            *static_cast<int *>(arg) = 0;
            return 0;
        case VIDIOC_S_INPUT:
            if (arg == nullptr)
                return -EFAULT;
            return *static_cast<int *>(arg) == 0 ? 0 : -EINVAL;
        case VIDIOC_S_DV_TIMINGS:
            return set_dv_timings(static_cast<v4l2_dv_timings *>(arg));
        default:
            if (const auto result = events_.ioctl(request, arg, nonblocking()))
                return *result;
            return receiver_ioctl(board(), request, arg).value_or(-ENOTTY);
    }
}

// The capture format follows the timings, as it follows a detected mode. Like the format,
// they are fixed while buffers exist: only the timings in force can be set then.
long VideoDevice::set_dv_timings(v4l2_dv_timings *timings) {
    if (timings == nullptr)
        return -EFAULT;
    std::lock_guard control(control_mutex_);
    std::lock_guard lock(mutex_);
    if (!buffers_.empty()) {
        v4l2_dv_timings current{};
        receiver_get_dv_timings(board(), &current);
        return same_timings(current.bt, timings->bt) ? 0 : -EBUSY;
    }
    if (const long error = receiver_set_dv_timings(board(), timings))
        return error;
    colorimetry_ = set_format_size(board(), format_, static_cast<int>(timings->bt.width),
                                   static_cast<int>(timings->bt.height));
    return 0;
}

long VideoDevice::query_cap(v4l2_capability *cap) {
    if (cap == nullptr)
        return -EFAULT;
    std::memset(cap, 0, sizeof *cap);
    std::snprintf(reinterpret_cast<char *>(cap->driver), sizeof cap->driver, "%s", kHdmirxDriver);
    std::snprintf(reinterpret_cast<char *>(cap->card), sizeof cap->card, "%s", kHdmirxDriver);
    std::snprintf(reinterpret_cast<char *>(cap->bus_info), sizeof cap->bus_info, "platform:%s",
                  kHdmirxDriver);
    cap->version = kBoardKernelVersion;
    cap->device_caps = V4L2_CAP_VIDEO_CAPTURE_MPLANE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
    cap->capabilities = cap->device_caps | V4L2_CAP_DEVICE_CAPS;
    return 0;
}

long VideoDevice::enum_fmt(v4l2_fmtdesc *desc) {
    if (desc == nullptr)
        return -EFAULT;
    if (!valid_type(desc->type) || desc->index != 0)
        return -EINVAL;
    const std::uint32_t type = desc->type;
    std::memset(desc, 0, sizeof *desc);
    desc->type = type;
    desc->pixelformat = V4L2_PIX_FMT_YUYV;
    std::snprintf(reinterpret_cast<char *>(desc->description), sizeof desc->description,
                  "YUYV 4:2:2");
    return 0;
}

long VideoDevice::get_fmt(v4l2_format *format) {
    if (format == nullptr)
        return -EFAULT;
    if (!valid_type(format->type))
        return -EINVAL;
    std::lock_guard lock(mutex_);
    format->fmt.pix_mp = format_;
    return 0;
}

long VideoDevice::set_fmt(v4l2_format *format, bool apply) {
    if (format == nullptr)
        return -EFAULT;
    if (!valid_type(format->type))
        return -EINVAL;
    std::lock_guard control(control_mutex_);
    std::lock_guard lock(mutex_);
    v4l2_pix_format_mplane wanted{};
    int width = static_cast<int>(format->fmt.pix_mp.width);
    int height = static_cast<int>(format->fmt.pix_mp.height);
    if (width == 0 || height == 0) {
        width = static_cast<int>(format_.width);
        height = static_cast<int>(format_.height);
    }
    const ColorimetryKind colorimetry = set_format_size(board(), wanted, width, height);
    if (apply) {
        // The format is fixed while buffers exist.
        if (!buffers_.empty())
            return -EBUSY;
        format_ = wanted;
        colorimetry_ = colorimetry;
    }
    format->fmt.pix_mp = wanted;
    return 0;
}

void VideoDevice::release_buffers_locked() {
    for (Buffer &b : buffers_) {
        if (b.map != nullptr)
            ::munmap(b.map, b.map_length);
        // The process's mappings keep the memory of a memory-mapped buffer alive.
        if (b.memory >= 0)
            real::close(b.memory);
    }
    buffers_.clear();
    queued_.clear();
    done_.clear();
    readiness_.set(false);
}

long VideoDevice::request_buffers(v4l2_requestbuffers *request) {
    if (request == nullptr)
        return -EFAULT;
    if (!valid_type(request->type))
        return -EINVAL;
    // Buffers freed while the process still maps them live on until it unmaps them.
    request->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP | V4L2_BUF_CAP_SUPPORTS_DMABUF |
                            V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS;
    request->flags = 0;  // no cache hints: the memory is always coherent
    std::memset(request->reserved, 0, sizeof request->reserved);
    if (request->memory != V4L2_MEMORY_DMABUF && request->memory != V4L2_MEMORY_MMAP)
        return -EINVAL;
    std::lock_guard control(control_mutex_);
    std::lock_guard lock(mutex_);
    if (streaming_)
        return -EBUSY;
    const void *owner = nullptr;
    if (!g_queue_owner.compare_exchange_strong(owner, this) && owner != this)
        return -EBUSY;
    release_buffers_locked();
    memory_ = request->memory;
    const unsigned count = std::min(request->count, kMaxBuffers);
    const long error = allocate_buffers_locked(count);
    if (error != 0)
        release_buffers_locked();
    if (buffers_.empty())
        g_queue_owner = nullptr;
    if (error != 0)
        return error;
    request->count = count;
    return 0;
}

// DMA buffers come with each VIDIOC_QBUF; memory-mapped ones are the driver's, one shared
// memory object each, mapped here for the producer and by the process through the node at
// the offset VIDIOC_QUERYBUF gives.
long VideoDevice::allocate_buffers_locked(unsigned count) {
    buffers_.resize(count);
    if (memory_ != V4L2_MEMORY_MMAP)
        return 0;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t length = sizeimage_locked();
    buffer_span_ = (length + page - 1) / page * page;
    for (Buffer &b : buffers_) {
        b.memory = ::memfd_create("tavrin-capture-buffer", MFD_CLOEXEC);
        if (b.memory < 0 || ::ftruncate(b.memory, static_cast<off_t>(length)) != 0)
            return -ENOMEM;
        void *map = real::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, b.memory, 0);
        if (map == MAP_FAILED)
            return -ENOMEM;
        b.map = static_cast<std::uint8_t *>(map);
        b.map_length = length;
    }
    return 0;
}

bool VideoDevice::valid_memory_locked(std::uint32_t memory) const {
    return memory == memory_;
}

int VideoDevice::check_mmap(size_t length, off_t &offset, int &fd) {
    std::lock_guard lock(mutex_);
    if (memory_ != V4L2_MEMORY_MMAP || buffer_span_ == 0 || offset < 0 ||
        static_cast<size_t>(offset) % buffer_span_ != 0)
        return -EINVAL;
    const size_t index = static_cast<size_t>(offset) / buffer_span_;
    if (index >= buffers_.size() || length > buffers_[index].map_length)
        return -EINVAL;
    fd = buffers_[index].memory;
    offset = 0;
    return 0;
}

void VideoDevice::fill_buffer_record_locked(unsigned index, v4l2_buffer *buffer) {
    const Buffer &b = buffers_[index];
    v4l2_plane *plane = buffer->m.planes;
    buffer->index = index;
    buffer->length = 1;
    // The driver tells a buffer's field when it fills it; until then the
    // kernel's buffer record holds V4L2_FIELD_ANY.
    buffer->field = b.filled ? V4L2_FIELD_NONE : V4L2_FIELD_ANY;
    buffer->flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_EOF;
    if (b.state == BufferState::kQueued)
        buffer->flags |= V4L2_BUF_FLAG_QUEUED;
    if (b.state == BufferState::kDone)
        buffer->flags |= V4L2_BUF_FLAG_DONE;
    if (b.corrupt)
        buffer->flags |= V4L2_BUF_FLAG_ERROR;
    buffer->sequence = b.sequence;
    buffer->timestamp.tv_sec = static_cast<time_t>(b.timestamp_us / 1000000);
    buffer->timestamp.tv_usec = static_cast<suseconds_t>(b.timestamp_us % 1000000);
    std::memset(plane, 0, sizeof *plane);
    plane->length = sizeimage_locked();
    plane->bytesused = b.state == BufferState::kDone ? image_bytes_locked() : 0;
    buffer->memory = memory_;
    if (memory_ == V4L2_MEMORY_MMAP)
        plane->m.mem_offset = static_cast<__u32>(index * buffer_span_);
    else
        plane->m.fd = b.fd;
}

long VideoDevice::query_buffer(v4l2_buffer *buffer) {
    if (const long error = check_buffer_record(buffer))
        return error;
    std::lock_guard lock(mutex_);
    if (buffer->index >= buffers_.size())
        return -EINVAL;
    fill_buffer_record_locked(buffer->index, buffer);
    if (memory_ == V4L2_MEMORY_DMABUF)
        buffer->m.planes[0].m.fd = 0;  // a DMA buffer is only known while queued
    return 0;
}

long VideoDevice::queue_buffer(v4l2_buffer *buffer) {
    if (const long error = check_buffer_record(buffer))
        return error;
    std::lock_guard lock(mutex_);
    if (!valid_memory_locked(buffer->memory) || buffer->index >= buffers_.size())
        return -EINVAL;
    Buffer &b = buffers_[buffer->index];
    if (b.state != BufferState::kDequeued)
        return -EINVAL;
    if (memory_ == V4L2_MEMORY_DMABUF) {
        if (const long error = import_dmabuf_locked(b, buffer->m.planes[0].m.fd))
            return error;
    }
    b.state = BufferState::kQueued;
    b.corrupt = false;
    queued_.push_back(buffer->index);
    changed_.notify_all();
    fill_buffer_record_locked(buffer->index, buffer);
    return 0;
}

long VideoDevice::import_dmabuf_locked(Buffer &b, int dmabuf) {
    struct stat st {};
    if (dmabuf < 0 || real::fstat(dmabuf, &st) != 0)
        return -EINVAL;
    // Only a dma-buf, as videobuf2 takes it ("invalid dmabuf fd"): a plain
    // memfd or file would do here, but not on the board.
    if (!is_heap_buffer(st.st_dev, st.st_ino))
        return -EINVAL;
    const size_t length = sizeimage_locked();
    if (st.st_size < static_cast<off_t>(length))
        return -EINVAL;
    // Keep the mapping while the same buffer object comes back; the mapping
    // also keeps the object alive if the process closes its descriptor, as
    // an imported DMA buffer would.
    if (b.map == nullptr || b.map_dev != st.st_dev || b.map_ino != st.st_ino ||
        b.map_length != length) {
        if (b.map != nullptr)
            ::munmap(b.map, b.map_length);
        b.map = nullptr;
        void *map = real::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, dmabuf, 0);
        if (map == MAP_FAILED)
            return -EINVAL;
        b.map = static_cast<std::uint8_t *>(map);
        b.map_length = length;
        b.map_dev = st.st_dev;
        b.map_ino = st.st_ino;
    }
    b.fd = dmabuf;
    return 0;
}

long VideoDevice::dequeue_buffer(v4l2_buffer *buffer) {
    if (const long error = check_buffer_record(buffer))
        return error;
    const bool nonblock = nonblocking();
    std::unique_lock lock(mutex_);
    if (!valid_memory_locked(buffer->memory))
        return -EINVAL;
    for (;;) {
        if (!streaming_)
            return -EINVAL;
        if (!done_.empty())
            break;
        if (nonblock)
            return -EAGAIN;
        changed_.wait(lock);
    }
    const unsigned index = done_.front();
    done_.pop_front();
    Buffer &b = buffers_[index];
    b.state = BufferState::kDequeued;
    fill_buffer_record_locked(index, buffer);
    buffer->m.planes[0].bytesused = image_bytes_locked();
    if (done_.empty())
        readiness_.set(false);
    board().count(board().state().counters.frames_delivered);
    return 0;
}

long VideoDevice::stream_on(const int *type) {
    if (type == nullptr)
        return -EFAULT;
    if (!valid_type(static_cast<std::uint32_t>(*type)))
        return -EINVAL;
    std::lock_guard control(control_mutex_);
    {
        std::lock_guard lock(mutex_);
        if (streaming_)
            return 0;
        if (buffers_.empty())
            return -EINVAL;
        streaming_ = true;
        stop_ = false;
        sequence_ = 0;
    }
    producer_ = start_emulation_thread([this] { produce(); });
    board().note_streaming(+1);
    return 0;
}

void VideoDevice::stop_streaming() {
    {
        std::lock_guard lock(mutex_);
        if (!streaming_)
            return;
        streaming_ = false;
        stop_ = true;
        changed_.notify_all();
    }
    if (producer_.joinable())
        producer_.join();
    board().note_streaming(-1);
}

long VideoDevice::stream_off(const int *type) {
    if (type == nullptr)
        return -EFAULT;
    if (!valid_type(static_cast<std::uint32_t>(*type)))
        return -EINVAL;
    std::lock_guard control(control_mutex_);
    stop_streaming();
    // Every buffer goes back to the process, filled or not.
    std::lock_guard lock(mutex_);
    for (Buffer &b : buffers_) {
        b.state = BufferState::kDequeued;
        b.corrupt = false;
    }
    queued_.clear();
    done_.clear();
    readiness_.set(false);
    return 0;
}

long VideoDevice::enum_input(v4l2_input *input) {
    if (input == nullptr)
        return -EFAULT;
    if (input->index != 0)
        return -EINVAL;
    std::memset(input, 0, sizeof *input);
    std::snprintf(reinterpret_cast<char *>(input->name), sizeof input->name, "HDMI IN");
    input->type = V4L2_INPUT_TYPE_CAMERA;
    input->capabilities = V4L2_IN_CAP_DV_TIMINGS;
    const int signal = board().signal();
    if (signal == kSignalNone)
        input->status = V4L2_IN_ST_NO_POWER | V4L2_IN_ST_NO_SIGNAL;
    if (signal == kSignalNoLock)
        input->status = V4L2_IN_ST_NO_SYNC;
    if (signal == kSignalRange)
        input->status = V4L2_IN_ST_NO_SIGNAL;
    return 0;
}

bool VideoDevice::take_corrupt_frame() {
    std::atomic_ref<std::int32_t> left(board().state().corrupt_frames);
    std::int32_t n = left.load();
    while (n != 0) {
        if (n < 0 || left.compare_exchange_weak(n, n - 1))
            return true;
    }
    return false;
}

void VideoDevice::produce_one(std::unique_lock<std::mutex> &lock, std::uint64_t end_us) {
    const unsigned index = queued_.front();
    queued_.pop_front();
    Buffer &b = buffers_[index];
    const std::uint32_t sequence = sequence_++;
    const int width = static_cast<int>(format_.width);
    const int height = static_cast<int>(format_.height);
    const size_t stride = format_.plane_fmt[0].bytesperline;
    const ColorimetryKind colorimetry = colorimetry_;
    const bool corrupt = take_corrupt_frame();
    // The buffer belongs to the driver while it is being filled: the process
    // cannot touch it, and stopping waits for this thread first.
    lock.unlock();
    const auto kind =
        static_cast<PictureKind>(std::atomic_ref<std::int32_t>(board().state().picture).load());
    const std::int64_t clock_seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count();
    if (corrupt) {
        // Black without the stripe, so that a corrupt frame that got encoded
        // shows in the stream as a frame without a readable stripe.
        for (int y = 0; y < height; ++y) {
            std::uint8_t *line = b.map + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; x += 2) {
                const std::uint8_t black[4] = {16, 128, 16, 128};
                std::memcpy(line + static_cast<size_t>(x) * 2, black, sizeof black);
            }
        }
    } else {
        // Coded as the format says, whatever the board's setting is by now: a
        // change reaches the format with the next VIDIOC_S_FMT.
        picture_.fill(b.map, width, height, stride, sequence, kind, clock_seconds, colorimetry);
        // Stamped at the end of the frame, as the buffer flags say; the stripe
        // has the time to the nearest millisecond.
        stripe_encode_yuyv(b.map, width, height, stride, {sequence, (end_us + 500) / 1000});
    }
    lock.lock();
    b.sequence = sequence;
    b.timestamp_us = end_us;
    b.filled = true;
    b.state = BufferState::kDone;
    b.corrupt = corrupt;
    if (corrupt)
        board().count(board().state().counters.frames_corrupted);
    done_.push_back(index);
    readiness_.set(true);
    changed_.notify_all();
    board().count(board().state().counters.frames_produced);
}

void VideoDevice::produce() {
    SharedState &state = board().state();
    std::unique_lock lock(mutex_);
    Clock::time_point due = Clock::now();
    while (!stop_) {
        const VideoMode *mode = signal_mode(board().signal());
        if (mode == nullptr) {
            // No picture while the receiver has no locked input.
            changed_.wait_for(lock, std::chrono::milliseconds(20));
            due = Clock::now();
            continue;
        }
        const int kind = std::atomic_ref<std::int32_t>(state.rate_kind).load();
        if (kind == kRateUnthrottled) {
            if (queued_.empty()) {
                changed_.wait_for(lock, std::chrono::milliseconds(50));
            } else {
                produce_one(lock, monotonic_us());
            }
            due = Clock::now();
            continue;
        }
        double fps = kind == kRateFixed ? state.rate_fps : frame_rate(mode->bt);
        if (fps <= 0.1)
            fps = 0.1;
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        if (changed_.wait_until(lock, due, [this] { return stop_; }))
            break;
        if (queued_.empty()) {
            ++sequence_;  // the frame passed by: the sequence shows the gap
            board().count(state.counters.frames_dropped);
        } else {
            // The frame ended when the source sent its last line, however late
            // this thread got to it: on a loaded machine two frames filled
            // back to back are still a frame period apart, as a receiver's
            // are.
            produce_one(lock, monotonic_us(due));
        }
        due += period;
        // After a stall, start afresh rather than burst to catch up.
        if (Clock::now() - due > period)
            due = Clock::now() + period;
    }
}

}  // namespace tavrin_sim
