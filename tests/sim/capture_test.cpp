// The capture node as a small capture client sees it: buffers of the
// system dma-buf heap handed over as DMA buffers, frames carrying a stripe
// with their sequence and time.
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <sys/mman.h>
#include <sys/select.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "colour.h"
#include "device_test_support.h"
#include "stripe.h"

namespace sim_test {
namespace {

// Number of buffers each test requests; REQBUFS must grant exactly this many, and buffers_ and
// maps_ are indexed by buffer index up to it.
constexpr unsigned kBuffers = 3;

// SetUp uses the board tool to put the board in a known state before each test: a 640x480p60
// signal, the bars picture and automatic colorimetry.
class Capture : public testing::Test {
   protected:
    void SetUp() override {
        ASSERT_EQ(board_tool("signal", {"640x480p60"}).status, 0);
        ASSERT_EQ(board_tool("picture", {"bars"}).status, 0);
        ASSERT_EQ(board_tool("colorimetry", {"auto"}).status, 0);
    }

    // Opens the node, sets the format and lends it kBuffers heap buffers.
    void start_device(int width, int height, int flags = O_RDWR) {
        fd_ = Fd(::open("/dev/video0", flags));
        ASSERT_GE(fd_.get(), 0) << std::strerror(errno);
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
        fmt.fmt.pix_mp.width = width;
        fmt.fmt.pix_mp.height = height;
        fmt.fmt.pix_mp.pixelformat = V4L2_PIX_FMT_YUYV;
        fmt.fmt.pix_mp.field = V4L2_FIELD_ANY;
        // A capture driver sets the colorimetry itself, whatever is asked.
        fmt.fmt.pix_mp.colorspace = V4L2_COLORSPACE_BT2020;
        fmt.fmt.pix_mp.ycbcr_enc = V4L2_YCBCR_ENC_SMPTE240M;
        fmt.fmt.pix_mp.quantization = V4L2_QUANTIZATION_DEFAULT;
        fmt.fmt.pix_mp.xfer_func = V4L2_XFER_FUNC_NONE;
        ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_S_FMT, &fmt), 0) << std::strerror(errno);
        // Keeps the driver's reply, whose colorimetry is later checked and used to convert pixels
        // to RGB.
        format_ = fmt.fmt.pix_mp;
        width_ = width;
        height_ = height;
        // YUYV packs two bytes per pixel, so for 640x480 the image is 614400 bytes and the plane
        // must be 614528.
        size_ = fmt.fmt.pix_mp.plane_fmt[0].sizeimage;
        image_ = size_t(width) * height * 2;
        // The plane is larger than the image, as kernel drivers may make it.
        ASSERT_EQ(size_, image_ + 128);
        ASSERT_EQ(fmt.fmt.pix_mp.plane_fmt[0].bytesperline, unsigned(width) * 2);
        ASSERT_EQ(fmt.fmt.pix_mp.num_planes, 1);
        v4l2_requestbuffers req{};
        req.count = kBuffers;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
        // With DMABUF memory the node allocates nothing itself; every queued buffer names one of
        // the heap descriptors made below.
        req.memory = V4L2_MEMORY_DMABUF;
        ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_REQBUFS, &req), 0) << std::strerror(errno);
        ASSERT_EQ(req.count, kBuffers);
        for (unsigned i = 0; i < kBuffers; ++i) {
            v4l2_plane plane{};
            v4l2_buffer buf = record(i, &plane);
            ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_QUERYBUF, &buf), 0);
            // No frame in it yet: the kernel's record holds no field.
            EXPECT_EQ(buf.field, unsigned(V4L2_FIELD_ANY));
            EXPECT_EQ(plane.length, size_);
            EXPECT_EQ(plane.m.mem_offset, 0u);
            // One heap buffer of the plane's size per index, mapped read-only so the test can read
            // what the board writes into it; maps_ and buffers_ stay in index order.
            Fd buffer(heap_buffer(size_));
            ASSERT_GE(buffer.get(), 0) << std::strerror(errno);
            void *map = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, buffer.get(), 0);
            ASSERT_NE(map, MAP_FAILED);
            maps_.push_back(static_cast<const std::uint8_t *>(map));
            buffers_.push_back(std::move(buffer));
        }
    }

    // Closes the node before unmapping. Tests that restart the device in a loop call this
    // themselves and then clear the vectors, since it leaves them filled.
    void TearDown() override {
        fd_.reset();
        for (const std::uint8_t *map : maps_)
            ::munmap(const_cast<std::uint8_t *>(map), size_);
    }

    // Builds a one-plane record for the given index; the ioctl writes the plane's fields into the
    // caller's plane.
    v4l2_buffer record(unsigned index, v4l2_plane *plane) {
        v4l2_buffer buf{};
        buf.index = index;
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
        buf.memory = V4L2_MEMORY_DMABUF;
        buf.m.planes = plane;
        buf.length = 1;
        return buf;
    }

    // Queues buffer index with its own heap descriptor; io returns the ioctl's result together
    // with its errno.
    IoResult queue(unsigned index) {
        v4l2_plane plane{};
        plane.m.fd = buffers_[index].get();
        v4l2_buffer buf = record(index, &plane);
        return io(fd_.get(), VIDIOC_QBUF, &buf);
    }

    // STREAMON and STREAMOFF both take a pointer to the buffer type.
    IoResult stream(unsigned long request) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
        return io(fd_.get(), request, &type);
    }

    // Reports whether select sees the node readable, meaning a filled buffer is ready to dequeue.
    // For example, 20000 ms becomes {20 s, 0 µs} and 300 ms becomes {0 s, 300000 µs}.
    bool readable(int timeout_ms) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd_.get(), &set);
        timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
        return ::select(fd_.get() + 1, &set, nullptr, nullptr, &tv) == 1;
    }

    // Waits for and dequeues one frame.
    bool dequeue(v4l2_buffer *buf, v4l2_plane *plane) {
        // Waits up to 20 seconds; on a timeout it returns false without calling DQBUF.
        if (!readable(20000))
            return false;
        *buf = record(0, plane);
        return ::ioctl(fd_.get(), VIDIOC_DQBUF, buf) == 0;
    }

    // Maps a descriptor back to its position in buffers_; ~0u means no match and never equals a
    // valid buffer index.
    unsigned index_of_fd(int fd) const {
        for (unsigned i = 0; i < buffers_.size(); ++i) {
            if (buffers_[i].get() == fd)
                return i;
        }
        return ~0u;
    }

    Fd fd_;
    v4l2_pix_format_mplane format_{};
    int width_ = 0, height_ = 0;
    size_t size_ = 0;   // the plane's length
    size_t image_ = 0;  // the picture in it
    std::vector<Fd> buffers_;
    std::vector<const std::uint8_t *> maps_;
};

// Reads CLOCK_MONOTONIC, the clock named by V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC, in microseconds, so
// buffer stamps can be compared with the present.
std::uint64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

TEST_F(Capture, StreamsFramesWhoseStripeCarriesSequenceAndTime) {
    start_device(640, 480);
    for (unsigned i = 0; i < kBuffers; ++i)
        ASSERT_EQ(queue(i).result, 0);
    // Read before streaming starts so that only this test's deliveries are measured.
    const long long delivered_before = board_counter("frames_delivered");
    ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
    EXPECT_EQ(board_counter("streaming"), 1);
    long long last_sequence = -1;
    // 640x480p60 sends a frame every 800 x 525 pixels at 25.175 MHz.
    const double period_us = 800.0 * 525.0 / 25.175;
    std::uint64_t last_stamped_us = 0;
    for (int frame = 0; frame < 12; ++frame) {
        v4l2_plane plane{};
        v4l2_buffer buf{};
        ASSERT_TRUE(dequeue(&buf, &plane)) << std::strerror(errno);
        // The dequeued plane carries the descriptor that was filled, which must belong to the
        // buffer at buf.index.
        const unsigned index = index_of_fd(plane.m.fd);
        ASSERT_EQ(index, buf.index) << "the plane names the descriptor given for that buffer";
        EXPECT_EQ(plane.length, size_);
        EXPECT_EQ(plane.bytesused, image_) << "a filled buffer holds the image, not its padding";
        EXPECT_TRUE(buf.flags & V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC);
        // The stride is the packed row, 1280 bytes for a width of 640.
        const auto stripe =
            tavrin_sim::stripe_decode_yuyv(maps_[index], width_, height_, size_t(width_) * 2);
        ASSERT_TRUE(stripe.has_value()) << "frame " << frame;
        EXPECT_EQ(stripe->sequence, buf.sequence);
        EXPECT_GT(static_cast<long long>(stripe->sequence), last_sequence);
        last_sequence = stripe->sequence;
        // The buffer's time to the nearest millisecond.
        const std::uint64_t stamped_us =
            std::uint64_t(buf.timestamp.tv_sec) * 1000000 + buf.timestamp.tv_usec;
        // The stripe holds the stamp rounded to milliseconds: a stamp of 1234567 µs gives (1234567
        // + 500) / 1000 = 1235.
        EXPECT_EQ(stripe->timestamp_ms, (stamped_us + 500) / 1000);
        EXPECT_LE(stamped_us, monotonic_us());
        // A frame is stamped when the source ended it, not when the board's
        // thread got round to filling the buffer: frames are a period
        // apart (or more, past a dropped one) however loaded the machine.
        if (frame > 0) {
            // Allows 2 µs less than a full period between consecutive stamps.
            EXPECT_GE(double(stamped_us - last_stamped_us), period_us - 2) << "frame " << frame;
        }
        last_stamped_us = stamped_us;
        // Each buffer goes back at once so the board always has buffers to fill.
        ASSERT_EQ(queue(buf.index).result, 0);
    }
    // At least 12, because the board may fill requeued buffers before the counter is read.
    EXPECT_GE(board_counter("frames_delivered"), delivered_before + 12);
    EXPECT_EQ(stream(VIDIOC_STREAMOFF).result, 0);
    EXPECT_EQ(board_counter("streaming"), 0);
}

TEST_F(Capture, ThePictureMoves) {
    start_device(640, 480);
    for (unsigned i = 0; i < kBuffers; ++i)
        ASSERT_EQ(queue(i).result, 0);
    ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
    std::vector<std::uint8_t> first;
    for (int frame = 0; frame < 2; ++frame) {
        v4l2_plane plane{};
        v4l2_buffer buf{};
        ASSERT_TRUE(dequeue(&buf, &plane));
        const std::uint8_t *pixels = maps_[buf.index];
        // Skips the stripe rows, which change every frame with the sequence and time, so only the
        // picture itself is compared.
        const size_t below_stripe = size_t(tavrin_sim::stripe_height(width_)) * width_ * 2;
        // Ends at image_, leaving out the 128 bytes of plane padding.
        std::vector<std::uint8_t> picture(pixels + below_stripe, pixels + image_);
        if (frame == 0) {
            first = picture;
        } else {
            EXPECT_NE(picture, first);
        }
        ASSERT_EQ(queue(buf.index).result, 0);
    }
}

// The pictures that stand still do, below the stripe; the desktop's clock
// (in its bottom rows) may tick between two frames.
TEST_F(Capture, StillPicturesStayAsTheyAre) {
    for (const char *name : {"still", "desktop"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(board_tool("picture", {name}).status, 0);
        start_device(640, 480);
        for (unsigned i = 0; i < kBuffers; ++i)
            ASSERT_EQ(queue(i).result, 0);
        ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
        std::vector<std::vector<std::uint8_t>> pictures;
        for (int frame = 0; frame < 3; ++frame) {
            v4l2_plane plane{};
            v4l2_buffer buf{};
            ASSERT_TRUE(dequeue(&buf, &plane));
            const std::uint8_t *pixels = maps_[buf.index];
            const size_t row = size_t(width_) * 2;
            const size_t below_stripe = size_t(tavrin_sim::stripe_height(width_)) * row;
            // Stops at 95% of the rows, which for 480 rows is 456, so the desktop's clock in the
            // bottom 24 rows is left out.
            const size_t above_clock = size_t(height_) * 95 / 100 * row;
            pictures.emplace_back(pixels + below_stripe, pixels + above_clock);
            ASSERT_EQ(queue(buf.index).result, 0);
        }
        EXPECT_EQ(pictures[1], pictures[0]);
        EXPECT_EQ(pictures[2], pictures[0]);
        ASSERT_EQ(stream(VIDIOC_STREAMOFF).result, 0);
        // Tears down before the next picture: start_device opens a new node and pushes new
        // buffers, so clearing the vectors keeps indices 0 to 2 pointing at the new ones and keeps
        // the fixture's TearDown from unmapping the old maps again.
        TearDown();
        maps_.clear();
        buffers_.clear();
    }
}

// RGB from Y'CbCr as a client reads the format's colorimetry: the matrix of
// ycbcr_enc and the range of quantization (both given explicitly here).
std::array<double, 3> rgb_from(const v4l2_pix_format_mplane &f, double y, double cb, double cr) {
    // Uses the BT.709 weights when ycbcr_enc says 709 and the BT.601 weights otherwise. Limited
    // range maps Y 16..235 to 0..1 and chroma 16..240 to ±0.5 around 128. For example, Y 235 with
    // Cb = Cr = 128 in limited range gives luma 1, so r = g = b = 255.
    const bool bt709 = f.ycbcr_enc == V4L2_YCBCR_ENC_709;
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114;
    const bool full = f.quantization == V4L2_QUANTIZATION_FULL_RANGE;
    const double luma = full ? y / 255 : (y - 16) / 219;
    const double pb = (cb - 128) / (full ? 255 : 224), pr = (cr - 128) / (full ? 255 : 224);
    const double r = luma + 2 * (1 - kr) * pr, b = luma + 2 * (1 - kb) * pb;
    // Green is solved from Y' = kr R + kg G + kb B with kg = 1 - kr - kb.
    const double g = (luma - kr * r - kb * b) / (1 - kr - kb);
    return {255 * r, 255 * g, 255 * b};
}

// The format tells the colorimetry as a receiver driver does (explicit
// values, BT.709 for HD and BT.601 for SD unless set otherwise), and the
// frames are coded in exactly that: the colour chart's patches read back,
// through what the format says, as the RGB they were made of.
TEST_F(Capture, FramesAreCodedInTheColorimetryTheFormatReports) {
    struct Case {
        const char *colorimetry;
        const char *signal;
        std::uint32_t colorspace, ycbcr_enc, quantization, xfer_func;
    };
    // auto picks BT.601 for the SD signal and BT.709 for 720p; the named settings override the
    // choice whatever the signal. srgb is the only case with the sRGB transfer, and the -full and
    // srgb cases are full range.
    const Case cases[] = {
        {"auto", "640x480p60", V4L2_COLORSPACE_SMPTE170M, V4L2_YCBCR_ENC_601,
         V4L2_QUANTIZATION_LIM_RANGE, V4L2_XFER_FUNC_709},
        {"auto", "1280x720p60", V4L2_COLORSPACE_REC709, V4L2_YCBCR_ENC_709,
         V4L2_QUANTIZATION_LIM_RANGE, V4L2_XFER_FUNC_709},
        {"bt601", "1280x720p60", V4L2_COLORSPACE_SMPTE170M, V4L2_YCBCR_ENC_601,
         V4L2_QUANTIZATION_LIM_RANGE, V4L2_XFER_FUNC_709},
        {"bt709", "640x480p60", V4L2_COLORSPACE_REC709, V4L2_YCBCR_ENC_709,
         V4L2_QUANTIZATION_LIM_RANGE, V4L2_XFER_FUNC_709},
        {"bt709-full", "640x480p60", V4L2_COLORSPACE_REC709, V4L2_YCBCR_ENC_709,
         V4L2_QUANTIZATION_FULL_RANGE, V4L2_XFER_FUNC_709},
        {"srgb", "640x480p60", V4L2_COLORSPACE_SRGB, V4L2_YCBCR_ENC_601,
         V4L2_QUANTIZATION_FULL_RANGE, V4L2_XFER_FUNC_SRGB},
    };
    ASSERT_EQ(board_tool("picture", {"colours"}).status, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.colorimetry) + " " + c.signal);
        ASSERT_EQ(board_tool("signal", {c.signal}).status, 0);
        ASSERT_EQ(board_tool("colorimetry", {c.colorimetry}).status, 0);
        // The cases use only two signals, so the size follows from the signal's name.
        const int width = std::string(c.signal) == "640x480p60" ? 640 : 1280;
        start_device(width, width == 640 ? 480 : 720);
        // Both the S_FMT reply kept in format_ and a fresh G_FMT must report the case's
        // colorimetry.
        for (const v4l2_pix_format_mplane &f : {format_, [&] {
                                                    v4l2_format g{};
                                                    g.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
                                                    EXPECT_EQ(::ioctl(fd_.get(), VIDIOC_G_FMT, &g),
                                                              0);
                                                    return g.fmt.pix_mp;
                                                }()}) {
            EXPECT_EQ(f.colorspace, c.colorspace);
            EXPECT_EQ(f.ycbcr_enc, c.ycbcr_enc);
            EXPECT_EQ(f.quantization, c.quantization);
            EXPECT_EQ(f.xfer_func, c.xfer_func);
        }
        for (unsigned i = 0; i < kBuffers; ++i)
            ASSERT_EQ(queue(i).result, 0);
        ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
        v4l2_plane plane{};
        v4l2_buffer buf{};
        ASSERT_TRUE(dequeue(&buf, &plane));
        const std::uint8_t *pixels = maps_[buf.index];
        const auto patches = tavrin_sim::colour_chart(width_, height_);
        ASSERT_EQ(patches.size(), 25u);
        for (const tavrin_sim::ColourPatch &p : patches) {
            // A pixel pair in the middle of the patch.
            const std::uint8_t *pair = pixels + size_t(p.y + p.height / 2) * width_ * 2 +
                                       size_t(p.x + p.width / 2) / 2 * 4;
            // Converts through the colorimetry the format reported, so a mismatch between that
            // format and the frame's real coding shows up as wrong RGB.
            const auto rgb = rgb_from(format_, pair[0], pair[1], pair[3]);
            const std::uint8_t source[3] = {p.r, p.g, p.b};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(rgb[k], source[k], 1.5) << p.name << " channel " << k;
            // Both pixels of the pair lie inside one flat patch, so their lumas must match.
            EXPECT_EQ(pair[0], pair[2]) << p.name;
        }
        ASSERT_EQ(stream(VIDIOC_STREAMOFF).result, 0);
        TearDown();
        maps_.clear();
        buffers_.clear();
    }
}

// `tavrin-sim corrupt N`: the next N frames come back flagged, black and
// without the stripe; the frames after them are whole again.
TEST_F(Capture, CorruptFramesComeBackWithTheErrorFlag) {
    start_device(640, 480);
    // Set before streaming, so the first two frames produced are the corrupt ones; the counter is
    // read before any of them exists.
    ASSERT_EQ(board_tool("corrupt", {"2"}).status, 0);
    const long long corrupted = board_counter("frames_corrupted");
    for (unsigned i = 0; i < kBuffers; ++i)
        ASSERT_EQ(queue(i).result, 0);
    ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        v4l2_plane plane{};
        v4l2_buffer buf{};
        ASSERT_TRUE(dequeue(&buf, &plane));
        const bool corrupt = frame < 2;
        EXPECT_EQ((buf.flags & V4L2_BUF_FLAG_ERROR) != 0, corrupt);
        EXPECT_EQ(buf.field, unsigned(V4L2_FIELD_NONE));
        // A corrupt buffer still reports the whole image as used.
        EXPECT_EQ(plane.bytesused, image_);
        const auto stripe =
            tavrin_sim::stripe_decode_yuyv(maps_[buf.index], width_, height_, size_t(width_) * 2);
        EXPECT_EQ(stripe.has_value(), !corrupt);
        ASSERT_EQ(queue(buf.index).result, 0);
        // A buffer queued again loses the flag it came back with.
        v4l2_plane queried{};
        v4l2_buffer record_after = record(buf.index, &queried);
        ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_QUERYBUF, &record_after), 0);
        EXPECT_EQ(record_after.flags & V4L2_BUF_FLAG_ERROR, 0u);
        EXPECT_EQ(record_after.field, unsigned(V4L2_FIELD_NONE))
            << "a filled buffer keeps its field";
    }
    EXPECT_EQ(board_counter("frames_corrupted"), corrupted + 2);
    EXPECT_EQ(stream(VIDIOC_STREAMOFF).result, 0);
}

TEST_F(Capture, FramesWithoutAQueuedBufferAreDropped) {
    start_device(640, 480);
    const long long dropped = board_counter("frames_dropped");
    ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
    // Streams with no buffer queued until more than two frames have been dropped.
    EXPECT_TRUE(wait_for([&] { return board_counter("frames_dropped") > dropped + 2; }));
    ASSERT_EQ(queue(0).result, 0);
    v4l2_plane plane{};
    v4l2_buffer buf{};
    ASSERT_TRUE(dequeue(&buf, &plane));
    // Dropped frames still advance the sequence, so the first frame delivered carries a sequence
    // above 2.
    EXPECT_GT(buf.sequence, 2u) << "the sequence counts the frames that passed by";
}

TEST_F(Capture, NoFramesWhileThereIsNoSignal) {
    ASSERT_EQ(board_tool("signal", {"none"}).status, 0);
    start_device(640, 480);
    for (unsigned i = 0; i < kBuffers; ++i)
        ASSERT_EQ(queue(i).result, 0);
    const long long produced = board_counter("frames_produced");
    ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
    // With no signal, nothing becomes readable within 300 ms and no frame is produced.
    EXPECT_FALSE(readable(300));
    EXPECT_EQ(board_counter("frames_produced"), produced);
    ASSERT_EQ(board_tool("signal", {"640x480p60"}).status, 0);
    // Setting the signal while streaming starts frames without restarting the stream.
    EXPECT_TRUE(readable(20000)) << "frames come with the signal";
}

TEST_F(Capture, NonBlockingDequeueWithoutAFrame) {
    ASSERT_EQ(board_tool("signal", {"none"}).status, 0);
    start_device(640, 480, O_RDWR | O_NONBLOCK);
    v4l2_plane plane{};
    v4l2_buffer buf = record(0, &plane);
    // DQBUF before STREAMON fails with EINVAL. Once streaming with no frame pending, a
    // non-blocking handle gets EAGAIN instead of waiting.
    EXPECT_EQ(io(fd_.get(), VIDIOC_DQBUF, &buf).error, EINVAL) << "not streaming";
    ASSERT_EQ(queue(0).result, 0);
    ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
    EXPECT_EQ(io(fd_.get(), VIDIOC_DQBUF, &buf).error, EAGAIN);
}

TEST_F(Capture, StreamOffHandsEveryBufferBack) {
    start_device(640, 480);
    for (unsigned i = 0; i < kBuffers; ++i)
        ASSERT_EQ(queue(i).result, 0);
    // A buffer that is already queued cannot be queued again.
    EXPECT_EQ(queue(0).error, EINVAL) << "already queued";
    ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
    ASSERT_TRUE(readable(20000));
    ASSERT_EQ(stream(VIDIOC_STREAMOFF).result, 0);
    // STREAMOFF returns every buffer to the client: nothing is left to dequeue, DQBUF fails and
    // all three buffers can be queued again.
    EXPECT_FALSE(readable(0));
    v4l2_plane plane{};
    v4l2_buffer buf = record(0, &plane);
    EXPECT_EQ(io(fd_.get(), VIDIOC_DQBUF, &buf).error, EINVAL);
    for (unsigned i = 0; i < kBuffers; ++i)
        EXPECT_EQ(queue(i).result, 0) << "buffer " << i;
}

TEST_F(Capture, RefusesBuffersSmallerThanThePlane) {
    start_device(640, 480);
    // The heap rounds up to whole pages: half the plane is smaller still.
    Fd small(heap_buffer(size_ / 2));
    ASSERT_GE(small.get(), 0);
    v4l2_plane plane{};
    plane.m.fd = small.get();
    v4l2_buffer buf = record(0, &plane);
    EXPECT_EQ(io(fd_.get(), VIDIOC_QBUF, &buf).error, EINVAL);
    // A descriptor of -1 is refused.
    plane.m.fd = -1;
    EXPECT_EQ(io(fd_.get(), VIDIOC_QBUF, &buf).error, EINVAL);
    // Index kBuffers is one past the last buffer, so it is refused even with a valid descriptor.
    buf.index = kBuffers;
    plane.m.fd = buffers_[0].get();
    EXPECT_EQ(io(fd_.get(), VIDIOC_QBUF, &buf).error, EINVAL);
}

// Only dma-bufs are imported, as videobuf2 imports them: a memfd or a file
// of the right size is refused, and so is another device's descriptor.
TEST_F(Capture, RefusesDescriptorsThatAreNotDmaBufs) {
    start_device(640, 480);
    // The memfd has exactly the plane's size, so only its kind can be the reason it is refused.
    Fd memfd(::memfd_create("capture", MFD_CLOEXEC));
    ASSERT_EQ(::ftruncate(memfd.get(), static_cast<off_t>(size_)), 0);
    Fd subdev(::open("/dev/v4l-subdev2", O_RDWR));
    ASSERT_GE(subdev.get(), 0);
    for (int fd : {memfd.get(), subdev.get()}) {
        v4l2_plane plane{};
        plane.m.fd = fd;
        v4l2_buffer buf = record(0, &plane);
        EXPECT_EQ(io(fd_.get(), VIDIOC_QBUF, &buf).error, EINVAL) << "descriptor " << fd;
    }
    // A duplicate of a heap buffer is the same dma-buf.
    Fd dup(::dup(buffers_[0].get()));
    v4l2_plane plane{};
    plane.m.fd = dup.get();
    v4l2_buffer buf = record(0, &plane);
    // The duplicate is accepted for buffer 0.
    EXPECT_EQ(io(fd_.get(), VIDIOC_QBUF, &buf).result, 0);
}

TEST_F(Capture, FormatIsFixedWhileBuffersExist) {
    start_device(640, 480);
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    fmt.fmt.pix_mp.width = 1280;
    fmt.fmt.pix_mp.height = 720;
    // S_FMT fails with EBUSY while buffers exist; freeing them with a count of 0 lets the same
    // request succeed.
    EXPECT_EQ(io(fd_.get(), VIDIOC_S_FMT, &fmt).error, EBUSY);
    v4l2_requestbuffers req{};
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    req.memory = V4L2_MEMORY_DMABUF;
    ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_REQBUFS, &req), 0) << "count 0 frees";
    EXPECT_EQ(::ioctl(fd_.get(), VIDIOC_S_FMT, &fmt), 0);
    v4l2_format got{};
    got.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_G_FMT, &got), 0);
    EXPECT_EQ(got.fmt.pix_mp.width, 1280u);
    // 1280 * 720 * 2 = 1843200 bytes of image plus 128 bytes of padding.
    EXPECT_EQ(got.fmt.pix_mp.plane_fmt[0].sizeimage, 1280u * 720 * 2 + 128);
    // The request left pixelformat at zero, yet YUYV is reported.
    EXPECT_EQ(got.fmt.pix_mp.pixelformat, V4L2_PIX_FMT_YUYV);
}

TEST_F(Capture, OnlyMultiplanarCaptureIntoMappedOrDmaBuffers) {
    fd_ = Fd(::open("/dev/video0", O_RDWR));
    v4l2_capability cap{};
    ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_QUERYCAP, &cap), 0);
    // Exactly this set of capabilities is reported, with no single-plane capture.
    EXPECT_EQ(cap.capabilities, V4L2_CAP_VIDEO_CAPTURE_MPLANE | V4L2_CAP_STREAMING |
                                    V4L2_CAP_EXT_PIX_FORMAT | V4L2_CAP_DEVICE_CAPS);
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    EXPECT_EQ(io(fd_.get(), VIDIOC_G_FMT, &fmt).error, EINVAL);
    v4l2_requestbuffers req{};
    req.count = 2;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    req.memory = V4L2_MEMORY_USERPTR;
    EXPECT_EQ(io(fd_.get(), VIDIOC_REQBUFS, &req).error, EINVAL);
    // A refused USERPTR request still reports the memory types the queue supports.
    EXPECT_EQ(req.capabilities, V4L2_BUF_CAP_SUPPORTS_MMAP | V4L2_BUF_CAP_SUPPORTS_DMABUF |
                                    V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    // STREAMON with no buffers allocated fails with EINVAL.
    EXPECT_EQ(io(fd_.get(), VIDIOC_STREAMON, &type).error, EINVAL) << "no buffers";
}

// The node has one buffer queue, owned by the handle that allocated buffers.
TEST_F(Capture, AnotherHandleCannotTakeTheQueueWhileItIsOwned) {
    start_device(640, 480);
    Fd other(::open("/dev/video0", O_RDWR));
    v4l2_requestbuffers req{};
    req.count = 2;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    req.memory = V4L2_MEMORY_MMAP;
    // While fd_ owns the queue, another handle gets EBUSY for both REQBUFS and STREAMON; once the
    // owner frees its buffers, the other handle may allocate.
    EXPECT_EQ(io(other.get(), VIDIOC_REQBUFS, &req).error, EBUSY);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    EXPECT_EQ(io(other.get(), VIDIOC_STREAMON, &type).error, EBUSY);
    v4l2_requestbuffers none{};
    none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    none.memory = V4L2_MEMORY_DMABUF;
    ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_REQBUFS, &none), 0) << "the owner frees its buffers";
    EXPECT_EQ(io(other.get(), VIDIOC_REQBUFS, &req).result, 0);
}

// A handle holding a higher priority keeps the others from changing the set-up; every
// handle starts at the default, so a lone client is never refused.
TEST_F(Capture, AHigherPriorityElsewhereRefusesTheSetUp) {
    fd_ = Fd(::open("/dev/video0", O_RDWR));
    Fd other(::open("/dev/video0", O_RDWR));
    std::uint32_t prio = 0;
    ASSERT_EQ(::ioctl(other.get(), VIDIOC_G_PRIORITY, &prio), 0);
    EXPECT_EQ(prio, unsigned(V4L2_PRIORITY_DEFAULT));
    prio = V4L2_PRIORITY_RECORD;
    ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_S_PRIORITY, &prio), 0);
    // G_PRIORITY on any handle reports the highest priority held on the node, here the RECORD
    // level set through fd_.
    ASSERT_EQ(::ioctl(other.get(), VIDIOC_G_PRIORITY, &prio), 0);
    EXPECT_EQ(prio, unsigned(V4L2_PRIORITY_RECORD));
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    ASSERT_EQ(::ioctl(other.get(), VIDIOC_G_FMT, &fmt), 0) << "reading is allowed";
    // Changing the format from the lower-priority handle fails with EBUSY; once fd_ is closed, the
    // same request succeeds.
    EXPECT_EQ(io(other.get(), VIDIOC_S_FMT, &fmt).error, EBUSY);
    fd_.reset();
    EXPECT_EQ(io(other.get(), VIDIOC_S_FMT, &fmt).result, 0) << "the priority left with its handle";
}

TEST_F(Capture, MappedBuffersCarryTheFramesToo) {
    fd_ = Fd(::open("/dev/video0", O_RDWR));
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_G_FMT, &fmt), 0);
    // Uses whatever format the node currently reports rather than setting one.
    const int width = static_cast<int>(fmt.fmt.pix_mp.width);
    const int height = static_cast<int>(fmt.fmt.pix_mp.height);
    const size_t size = fmt.fmt.pix_mp.plane_fmt[0].sizeimage;
    v4l2_requestbuffers req{};
    req.count = 2;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE_MPLANE;
    req.memory = V4L2_MEMORY_MMAP;
    ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_REQBUFS, &req), 0) << std::strerror(errno);
    ASSERT_EQ(req.count, 2u);
    std::vector<void *> maps;
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_plane plane{};
        v4l2_buffer buf = record(i, &plane);
        buf.memory = V4L2_MEMORY_MMAP;
        ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_QUERYBUF, &buf), 0);
        EXPECT_EQ(plane.length, size);
        // MMAP buffers are mapped through the node itself at the offset that QUERYBUF returned.
        maps.push_back(::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_.get(), plane.m.mem_offset));
        ASSERT_NE(maps.back(), MAP_FAILED) << std::strerror(errno);
        ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_QBUF, &buf), 0);
    }
    ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
    v4l2_plane plane{};
    v4l2_buffer buf = record(0, &plane);
    buf.memory = V4L2_MEMORY_MMAP;
    ASSERT_TRUE(readable(20000));
    ASSERT_EQ(::ioctl(fd_.get(), VIDIOC_DQBUF, &buf), 0) << std::strerror(errno);
    const auto stripe = tavrin_sim::stripe_decode_yuyv(
        static_cast<const std::uint8_t *>(maps[buf.index]), width, height, size_t(width) * 2);
    ASSERT_TRUE(stripe.has_value());
    EXPECT_EQ(stripe->sequence, buf.sequence);
    EXPECT_EQ(stream(VIDIOC_STREAMOFF).result, 0);
    for (void *map : maps)
        ::munmap(map, size);
}

TEST_F(Capture, InjectedFaultsHitTheNamedRequest) {
    start_device(640, 480);
    // With no count, the fault strikes the next VIDIOC_QBUF only once, and the following queue
    // succeeds. Faults on open are named by the device path.
    ASSERT_EQ(board_tool("fail", {"VIDIOC_QBUF", "ENOMEM"}).status, 0);
    EXPECT_EQ(queue(0).error, ENOMEM);
    EXPECT_EQ(queue(0).result, 0);
    ASSERT_EQ(board_tool("fail", {"open:/dev/video0", "EBUSY"}).status, 0);
    errno = 0;
    EXPECT_LT(::open("/dev/video0", O_RDWR), 0);
    EXPECT_EQ(errno, EBUSY);
}

// A thread limit strikes the program's threads, never the board's own: the
// capture node still produces frames.
TEST_F(Capture, ThreadFaultsSpareTheBoardsOwnThreads) {
    start_device(640, 480);
    for (unsigned i = 0; i < kBuffers; ++i)
        ASSERT_EQ(queue(i).result, 0);
    // A count of -1 fails every later pthread_create until the fault is cleared with 0, yet frames
    // still arrive after STREAMON.
    ASSERT_EQ(board_tool("fail", {"pthread_create", "EAGAIN", "-1"}).status, 0);
    ASSERT_EQ(stream(VIDIOC_STREAMON).result, 0);
    v4l2_buffer buf{};
    v4l2_plane plane{};
    EXPECT_TRUE(dequeue(&buf, &plane));
    ASSERT_EQ(board_tool("fail", {"pthread_create", "EAGAIN", "0"}).status, 0);
    EXPECT_EQ(stream(VIDIOC_STREAMOFF).result, 0);
}

}  // namespace
}  // namespace sim_test
