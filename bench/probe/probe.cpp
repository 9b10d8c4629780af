// A measuring shim preloaded into tavrin-media by the pipeline benchmark
// (never part of the product). It wraps the calls around each frame to time
// the latency the product adds between the capture device and the video
// socket, and counts the heap allocations and picture or packet copies the
// product's pipeline threads make outside the platform libraries.
//
// Per frame, keyed by its presentation time stamp:
//   ready     capture time of the frame the picture's stripe names: the
//             time stamp of the V4L2 buffer dequeued last when the stripe
//             names that frame (its sequence, and its time to the
//             millisecond), else the stripe's own milliseconds
//   device    time stamp of the V4L2 buffer dequeued last (same clock)
//   dequeued  VIDIOC_DQBUF returned on the streaming thread
//   handed    the product calls RK_MPI_VENC_SendFrame
//   taken     RK_MPI_VENC_SendFrame returned (the encoder has the frame)
//   packet    RK_MPI_VENC_GetStream returned the frame's packet
//   sent      send() of that packet on the video socket returned
// The product adds (handed - ready) + (sent - packet); handed .. packet is
// the media library's own time (input conversion, queueing, encoding).
//
// Allocation and copy counters are cumulative and stored with each frame
// when it is handed over, so the reader picks its own steady window.
// TAVRIN_PROBE_OUT names the report, written when the product shuts the
// media library down (or else at exit). To check that the probe sees what
// it should, TAVRIN_PROBE_DELAY_US sleeps that long before each hand-over,
// and TAVRIN_PROBE_MISBEHAVE=1 makes one heap allocation and one copy out of
// the picture there, as a careless product would.
//
// Copies are memcpy, memmove and mempcpy calls of 64 KiB or more, or from
// or into a pool block or stream buffer; a copy written as a plain loop is
// not seen.
#include <dlfcn.h>
#include <linux/videodev2.h>
#include <sys/socket.h>
#include <time.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <rk_mpi_mb.h>
#include <rk_mpi_mmz.h>
#include <rk_mpi_sys.h>
#include <rk_mpi_venc.h>

#include "stripe.h"

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
}

// The probe's state is read by its allocator wrappers, which run before any
// dynamic TLS could be set up.
#define PROBE_TLS thread_local __attribute__((tls_model("initial-exec")))

namespace {

uint64_t now_us() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

struct FrameTimes {
    uint64_t pts, ready, device, dequeued, handed, taken, packet, sent;
    long allocations, copies;  // cumulative, at hand-over
    bool accepted;
};

constexpr int kMaxFrames = 1 << 16;
FrameTimes frames[kMaxFrames];
int frame_count = 0;
std::mutex frames_mutex;

// Streaming and encoder read threads are marked when they first call the
// encoder; `in_platform` is non-zero inside a platform call (media library,
// device emulation, kernel), whose own work is not the product's.
PROBE_TLS bool pipeline_thread = false;
PROBE_TLS int in_platform = 0;
PROBE_TLS uint64_t last_dequeued = 0;
PROBE_TLS uint64_t last_device_time = 0;
PROBE_TLS uint32_t last_device_sequence = 0;
PROBE_TLS uint64_t last_packet_pts = 0;
PROBE_TLS uint64_t last_packet_time = 0;

std::atomic<long> allocations{0};
std::atomic<long> copies{0};

// Copies this large are pictures whatever their source.
constexpr size_t kLargeCopy = 64 * 1024;

// Address ranges of pool blocks and stream buffers seen so far: a copy from
// or into them is a copy of a picture or a packet, whatever its size.
struct Range {
    std::atomic<uintptr_t> begin{0}, end{0};
};
constexpr int kMaxRanges = 64;
Range ranges[kMaxRanges];
std::atomic<int> range_count{0};

// The last few counted events, to tell what they were when there are any.
struct Event {
    char kind;  // 'a' allocation, 'c' copy
    size_t size;
    int frame;  // frames handed over before it
};
constexpr int kEventRing = 32;
Event events[kEventRing];
std::atomic<long> event_count{0};

template <class F>
F next_symbol(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool counting() {
    return pipeline_thread && in_platform == 0;
}

void note_event(char kind, size_t size) {
    long i = event_count++;
    events[i % kEventRing] = Event{kind, size, __atomic_load_n(&frame_count, __ATOMIC_RELAXED)};
}

void count_allocation(size_t size) {
    if (counting()) {
        allocations++;
        note_event('a', size);
    }
}

bool in_media_memory(const void *p, size_t n) {
    auto a = (uintptr_t)p;
    int count = range_count.load(std::memory_order_acquire);
    for (int i = 0; i < count && i < kMaxRanges; i++) {
        uintptr_t b = ranges[i].begin.load(std::memory_order_relaxed);
        uintptr_t e = ranges[i].end.load(std::memory_order_relaxed);
        if (a < e && a + n > b) {
            return true;
        }
    }
    return false;
}

void count_copy(void *dst, const void *src, size_t n) {
    if (n > 0 && counting() &&
        (n >= kLargeCopy || in_media_memory(src, n) || in_media_memory(dst, n))) {
        copies++;
        note_event('c', n);
    }
}

void note_range(void *addr, size_t size) {
    if (addr == nullptr || size == 0) {
        return;
    }
    auto b = (uintptr_t)addr;
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    int count = range_count.load(std::memory_order_relaxed);
    for (int i = 0; i < count; i++) {
        if (ranges[i].begin.load(std::memory_order_relaxed) == b) {
            ranges[i].end.store(b + size, std::memory_order_relaxed);
            return;
        }
    }
    if (count < kMaxRanges) {
        ranges[count].begin.store(b, std::memory_order_relaxed);
        ranges[count].end.store(b + size, std::memory_order_relaxed);
        range_count.store(count + 1, std::memory_order_release);
    }
}

FrameTimes *find_frame(uint64_t pts) {
    for (int i = frame_count - 1; i >= 0 && i >= frame_count - 64; i--) {
        if (frames[i].pts == pts) {
            return &frames[i];
        }
    }
    return nullptr;
}

struct PlatformCall {
    PlatformCall() { in_platform++; }
    ~PlatformCall() { in_platform--; }
    PlatformCall(const PlatformCall &) = delete;
    PlatformCall &operator=(const PlatformCall &) = delete;
};

bool misbehave() {
    static bool on = [] {
        const char *v = getenv("TAVRIN_PROBE_MISBEHAVE");
        return v != nullptr && *v == '1';
    }();
    return on;
}

// Runs as the product's own code would: on the streaming thread, outside
// any platform call, through the same entry points.
void misbehave_once(MB_BLK block) {
    static unsigned char copy[4096];
    const void *pixels = RK_MPI_MB_Handle2VirAddr(block);
    void *volatile p = malloc(64);
    free(p);
    if (pixels != nullptr) {
        memcpy(copy, pixels, sizeof copy);
    }
}

long delay_us() {
    static long delay = [] {
        const char *v = getenv("TAVRIN_PROBE_DELAY_US");
        return v != nullptr ? atol(v) : 0L;
    }();
    return delay;
}

void sleep_us(long us) {
    struct timespec ts = {us / 1000000, (us % 1000000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) != 0) {
    }
}

}  // namespace

extern "C" {

RK_S32 RK_MPI_VENC_SendFrame(VENC_CHN chn, const VIDEO_FRAME_INFO_S *frame, RK_S32 ms) {
    static auto real = next_symbol<RK_S32 (*)(VENC_CHN, const VIDEO_FRAME_INFO_S *, RK_S32)>(
        "RK_MPI_VENC_SendFrame");
    pipeline_thread = true;
    if (delay_us() > 0) {
        sleep_us(delay_us());
    }
    if (misbehave()) {
        misbehave_once(frame->stVFrame.pMbBlk);
    }
    uint64_t handed = now_us();
    PlatformCall call;
    int index;
    {
        // Recorded before the encoder can possibly deliver the packet.
        std::lock_guard<std::mutex> lock(frames_mutex);
        index = frame_count < kMaxFrames ? frame_count : -1;
        if (index >= 0) {
            FrameTimes &t = frames[index];
            t = FrameTimes{};
            t.pts = frame->stVFrame.u64PTS;
            t.handed = handed;
            t.dequeued = last_dequeued;
            t.device = last_device_time;
            t.allocations = allocations;
            t.copies = copies;
            __atomic_store_n(&frame_count, index + 1, __ATOMIC_RELAXED);
        }
    }
    RK_S32 ret = real(chn, frame, ms);
    uint64_t taken = now_us();
    // The block is still the product's until it goes back to the device
    // after this call, so its stripe can be read now, outside the timings
    // (the look-up also notes the block as media memory).
    uint64_t ready = 0;
    auto *pixels = (const uint8_t *)RK_MPI_MB_Handle2VirAddr(frame->stVFrame.pMbBlk);
    if (pixels != nullptr) {
        size_t stride = (size_t)frame->stVFrame.u32VirWidth * 2;
        auto stripe = tavrin_sim::stripe_decode_yuyv(pixels, (int)frame->stVFrame.u32Width,
                                                     (int)frame->stVFrame.u32Height, stride);
        if (stripe) {
            const bool dequeued_last = stripe->sequence == last_device_sequence &&
                                       stripe->timestamp_ms == (last_device_time + 500) / 1000;
            ready = dequeued_last ? last_device_time : stripe->timestamp_ms * 1000;
        }
    }
    if (index >= 0) {
        std::lock_guard<std::mutex> lock(frames_mutex);
        frames[index].taken = taken;
        frames[index].ready = ready;
        frames[index].accepted = ret == 0;
    }
    return ret;
}

RK_S32 RK_MPI_VENC_GetStream(VENC_CHN chn, VENC_STREAM_S *stream, RK_S32 ms) {
    static auto real =
        next_symbol<RK_S32 (*)(VENC_CHN, VENC_STREAM_S *, RK_S32)>("RK_MPI_VENC_GetStream");
    pipeline_thread = true;
    PlatformCall call;
    RK_S32 ret = real(chn, stream, ms);
    if (ret == 0 && stream->pstPack != nullptr) {
        last_packet_time = now_us();
        last_packet_pts = stream->pstPack->u64PTS;
    }
    return ret;
}

RK_S32 RK_MPI_VENC_ReleaseStream(VENC_CHN chn, VENC_STREAM_S *stream) {
    static auto real =
        next_symbol<RK_S32 (*)(VENC_CHN, VENC_STREAM_S *)>("RK_MPI_VENC_ReleaseStream");
    PlatformCall call;
    return real(chn, stream);
}

RK_VOID *RK_MPI_MB_Handle2VirAddr(MB_BLK block) {
    static auto real = next_symbol<RK_VOID *(*)(MB_BLK)>("RK_MPI_MB_Handle2VirAddr");
    static auto get_size = next_symbol<RK_U64 (*)(MB_BLK)>("RK_MPI_MB_GetSize");
    PlatformCall call;
    RK_VOID *addr = real(block);
    if (addr != nullptr && get_size != nullptr) {
        note_range(addr, (size_t)get_size(block));
    }
    return addr;
}

MB_BLK RK_MPI_MMZ_Fd2Handle(RK_S32 fd) {
    static auto real = next_symbol<MB_BLK (*)(RK_S32)>("RK_MPI_MMZ_Fd2Handle");
    PlatformCall call;
    return real(fd);
}

int ioctl(int fd, unsigned long request, ...) {
    static auto real = next_symbol<int (*)(int, unsigned long, void *)>("ioctl");
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    int ret;
    {
        PlatformCall call;  // the device's own work (the simulator) is not the product's
        ret = real(fd, request, arg);
    }
    if (ret == 0 && request == VIDIOC_DQBUF && arg != nullptr) {
        last_dequeued = now_us();
        const auto *buffer = static_cast<const v4l2_buffer *>(arg);
        last_device_time =
            (uint64_t)buffer->timestamp.tv_sec * 1000000u + (uint64_t)buffer->timestamp.tv_usec;
        last_device_sequence = buffer->sequence;
    }
    return ret;
}

ssize_t send(int fd, const void *buf, size_t len, int flags) {
    static auto real = next_symbol<ssize_t (*)(int, const void *, size_t, int)>("send");
    ssize_t r;
    {
        PlatformCall call;
        r = real(fd, buf, len, flags);
    }
    if (pipeline_thread && last_packet_time != 0) {
        uint64_t sent = now_us();
        std::lock_guard<std::mutex> lock(frames_mutex);
        if (FrameTimes *t = find_frame(last_packet_pts)) {
            t->packet = last_packet_time;
            t->sent = sent;
        }
        last_packet_time = 0;
    }
    return r;
}

void *malloc(size_t n) {
    count_allocation(n);
    return __libc_malloc(n);
}

void *calloc(size_t a, size_t b) {
    count_allocation(a * b);
    return __libc_calloc(a, b);
}

void *realloc(void *p, size_t n) {
    count_allocation(n);
    return __libc_realloc(p, n);
}

void *memalign(size_t align, size_t n) {
    count_allocation(n);
    return __libc_memalign(align, n);
}

int posix_memalign(void **out, size_t align, size_t n) {
    count_allocation(n);
    void *p = __libc_memalign(align, n);
    if (p == nullptr) {
        return 12;  // ENOMEM
    }
    *out = p;
    return 0;
}

void *aligned_alloc(size_t align, size_t n) {
    count_allocation(n);
    return __libc_memalign(align, n);
}

}  // extern "C"

// The C library's copies, found once at load; before that (only while the
// loader runs constructors) a plain byte loop. The probe is built without
// loop-to-call rewriting, so the loop cannot turn back into memcpy.
static void *(*real_memcpy)(void *, const void *, size_t);
static void *(*real_memmove)(void *, const void *, size_t);
static void *(*real_mempcpy)(void *, const void *, size_t);

__attribute__((constructor)) static void find_copies() {
    real_memcpy = next_symbol<void *(*)(void *, const void *, size_t)>("memcpy");
    real_memmove = next_symbol<void *(*)(void *, const void *, size_t)>("memmove");
    real_mempcpy = next_symbol<void *(*)(void *, const void *, size_t)>("mempcpy");
}

static void copy_bytes(void *dst, const void *src, size_t n) {
    auto *d = (volatile unsigned char *)dst;
    auto *s = (const volatile unsigned char *)src;
    if (d < s) {
        for (size_t i = 0; i < n; i++) {
            d[i] = s[i];
        }
    } else {
        for (size_t i = n; i > 0; i--) {
            d[i - 1] = s[i - 1];
        }
    }
}

extern "C" {

void *memcpy(void *dst, const void *src, size_t n) {
    count_copy(dst, src, n);
    if (real_memcpy != nullptr) {
        return real_memcpy(dst, src, n);
    }
    copy_bytes(dst, src, n);
    return dst;
}

void *memmove(void *dst, const void *src, size_t n) {
    count_copy(dst, src, n);
    if (real_memmove != nullptr) {
        return real_memmove(dst, src, n);
    }
    copy_bytes(dst, src, n);
    return dst;
}

void *mempcpy(void *dst, const void *src, size_t n) {
    count_copy(dst, src, n);
    if (real_mempcpy != nullptr) {
        return real_mempcpy(dst, src, n);
    }
    copy_bytes(dst, src, n);
    return (char *)dst + n;
}

// What fortified callers use instead; the size check is the C library's job
// and is skipped here.
void *__memcpy_chk(void *dst, const void *src, size_t n, size_t) {
    return memcpy(dst, src, n);
}
void *__memmove_chk(void *dst, const void *src, size_t n, size_t) {
    return memmove(dst, src, n);
}

}  // extern "C"

static void write_report() {
    static std::atomic<bool> written{false};
    const char *path = getenv("TAVRIN_PROBE_OUT");
    if (path == nullptr || written.exchange(true)) {
        return;
    }
    FILE *f = fopen(path, "w");
    if (f == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(frames_mutex);
    fprintf(f, "probe 1\ndelay_us %ld\nmisbehave %d\nallocations %ld\ncopies %ld\nframes %d\n",
            delay_us(), misbehave() ? 1 : 0, allocations.load(), copies.load(), frame_count);
    for (int i = 0; i < frame_count; i++) {
        const FrameTimes &t = frames[i];
        fprintf(f, "frame %llu %llu %llu %llu %llu %llu %llu %llu %ld %ld %d\n",
                (unsigned long long)t.pts, (unsigned long long)t.ready,
                (unsigned long long)t.device, (unsigned long long)t.dequeued,
                (unsigned long long)t.handed, (unsigned long long)t.taken,
                (unsigned long long)t.packet, (unsigned long long)t.sent, t.allocations, t.copies,
                t.accepted ? 1 : 0);
    }
    long n = event_count.load();
    for (long i = n > kEventRing ? n - kEventRing : 0; i < n; i++) {
        const Event &e = events[i % kEventRing];
        fprintf(f, "event %c %zu %d\n", e.kind, e.size, e.frame);
    }
    fclose(f);
}

// The product's last act before it returns from main: streaming has been
// joined by then. Writing here rather than only at exit keeps the report
// when something fails among the exit handlers.
extern "C" RK_S32 RK_MPI_SYS_Exit(void) {
    static auto real = next_symbol<RK_S32 (*)(void)>("RK_MPI_SYS_Exit");
    write_report();
    return real();
}

__attribute__((destructor)) static void write_report_at_exit() {
    write_report();
}
