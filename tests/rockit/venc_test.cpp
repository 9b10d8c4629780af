// The H.264 encoder channel: streams checked with ffprobe and ffmpeg, and
// the channel's rules (existence, reception, buffers, faults).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "rk_mpi_mb.h"
#include "rk_mpi_sys.h"
#include "rk_mpi_venc.h"
#include "test_names.h"
#include "test_support.h"
#include "venc_support.h"

using namespace rockit_test;

namespace {

// Channel number every fixture test uses. TearDown destroys it whatever the test left behind, so a
// test may end with the channel still open.
constexpr VENC_CHN kChn = 0;
// 1920*1080*3 = 6,220,800 bytes. A 1920x1080 YUYV picture needs 4,147,200 at two bytes per pixel,
// so one block serves every size these tests send.
constexpr RK_U64 kBlockSize = 1920ull * 1080 * 3;
constexpr RK_S32 kLongWait = 10000;  // ms: only a broken encoder waits this long

// One encoded picture copied out of the encoder's buffer by take, so it outlives ReleaseStream.
struct Packet {
    // The whole Annex-B access unit as GetStream delivered it, start codes included. Packets can
    // therefore be concatenated into a stream file or scanned by nal_types.
    std::vector<uint8_t> bytes;
    RK_U64 pts = 0;
    // True when the pack's H.264 type is an IDR slice. The stream test expects this on packets 0
    // and 60 only.
    bool idr = false;
    // The stream's sequence number. The stream test expects it to count 0, 1, 2... along with the
    // packets.
    RK_U32 seq = 0;
};

// Runs a shell command; returns its standard output, or nullopt-like empty
// with ok=false when it fails.
std::string run_command(const std::string &command, bool *ok) {
    // The output is returned even when the command fails, so callers can print it as a log.
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    // No process ran, so there is nothing to read or close.
    if (pipe == nullptr) {
        *ok = false;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
        out.append(buf, n);
    }
    // pclose gives the wait status. A command killed by a signal is not WIFEXITED, so it also
    // counts as failed.
    int status = pclose(pipe);
    *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

bool have_ffmpeg() {
    bool ok = false;
    // Both tools must exit with 0. Their version text goes to /dev/null; only the status matters.
    run_command("ffprobe -version >/dev/null 2>&1 && ffmpeg -version >/dev/null 2>&1", &ok);
    return ok;
}

// Whether the ffmpeg on PATH runs on this program's own processor type:
// libx264 codes differently per processor (its SIMD paths), so the same bytes
// can only be asked of an ffmpeg of the same architecture.
bool ffmpeg_is_native() {
    bool ok = false;
    // command -v prints the path the shell would run, followed by a newline.
    std::string path = run_command("command -v ffmpeg", &ok);
    if (!ok) {
        return false;
    }
    // Drops trailing newlines. If the output held nothing else, find_last_not_of gives npos and
    // npos + 1 wraps to 0, which erases everything, and realpath then fails on the empty path.
    path.erase(path.find_last_not_of('\n') + 1);
    char resolved[4096];
    // Resolves symbolic links, so the header read is that of the real file rather than of a link
    // to it.
    if (realpath(path.c_str(), resolved) == nullptr) {
        return false;
    }
    // ELF class, data and machine.
    auto header = [](const std::string &file) {
        // In an ELF header, bytes 4 and 5 hold the class and byte order, and bytes 18 and 19 hold
        // the machine type. A file shorter than 20 bytes gives an empty key.
        std::string head = read_file(file).substr(0, 20);
        return head.size() == 20 ? head.substr(4, 2) + head.substr(18, 2) : std::string();
    };
    std::string self = header("/proc/self/exe");
    // An empty key for this program never counts as a match, so an unreadable header means "not
    // native" and the cross-architecture comparison runs instead.
    return !self.empty() && self == header(resolved);
}

// The settings libx264 writes into its SEI ("cabac=1 ref=1 ..."), which
// name every option and no processor feature.
std::string x264_options(const std::string &stream) {
    // Searches the stream's raw bytes; the first occurrence wins.
    size_t at = stream.find("options: ");
    if (at == std::string::npos) {
        return "";
    }
    // Takes the text up to the next NUL byte. With no NUL, find gives npos and substr keeps
    // everything to the end of the stream.
    return stream.substr(at, stream.find('\0', at) - at);
}

// key=value lines of ffprobe's default writer without section wrappers.
std::map<std::string, std::string> parse_keys(const std::string &text) {
    // Uses a std::map, so a key that appears twice keeps its last value.
    std::map<std::string, std::string> keys;
    size_t pos = 0;
    while (pos < text.size()) {
        // A last line without a newline still ends at the end of the text.
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        // Lines without '=' are skipped. The key is everything before the first '=', so a value
        // may itself contain '='.
        size_t eq = line.find('=');
        if (eq != std::string::npos) {
            keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
        // Steps past the newline. After the last line this moves beyond size() and ends the loop.
        pos = end + 1;
    }
    return keys;
}

// The packets one after another, as a raw H.264 stream file.
void write_stream(const std::vector<Packet> &packets, const std::string &path) {
    // Binary mode, so the bytes are written unchanged.
    std::ofstream out(path, std::ios::binary);
    for (const Packet &p : packets) {
        out.write(reinterpret_cast<const char *>(p.bytes.data()),
                  static_cast<std::streamsize>(p.bytes.size()));
    }
}

// ffprobe's reading of the first video stream of `h264`: `options` before
// -show_entries, `entries` to show. Empty, with *ok false, when it fails.
std::map<std::string, std::string> probe_keys(const std::string &h264, const std::string &options,
                                              const std::string &entries, bool *ok) {
    // -of default=nw=1 prints bare key=value lines, the form parse_keys reads. -v error keeps
    // warnings out of that output.
    std::string probe =
        run_command("ffprobe -v error " + options + " -select_streams v:0 -show_entries " +
                        entries + " -of default=nw=1 '" + h264 + "'",
                    ok);
    // On failure the output is dropped. Lookups on the empty map then give empty strings, which
    // fail the tests' comparisons.
    return *ok ? parse_keys(probe) : std::map<std::string, std::string>{};
}

// Fixture for most tests: a system session, one pooled block reused for every frame, and helpers
// that fill, send and collect on kChn. send and take read pts_step_, jitter_us_ and noise_, so a
// test sets these before encoding.
class RockitVenc : public ::testing::Test {
   protected:
    void SetUp() override {
        // Every test starts its own session; TearDown ends it.
        ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
        MB_POOL_CONFIG_S config;
        memset(&config, 0, sizeof config);
        config.u64MBSize = kBlockSize;
        // Three blocks are preallocated. The fixture takes one of them and draws every frame into
        // it.
        config.u32MBCnt = 3;
        config.enAllocType = MB_ALLOC_TYPE_DMA;
        config.bPreAlloc = RK_TRUE;
        pool_ = RK_MPI_MB_CreatePool(&config);
        ASSERT_NE(pool_, MB_INVALID_POOLID);
        // The single frame buffer. send redraws it before every frame, so a frame's pixels last
        // only until the next send or scribble.
        block_ = RK_MPI_MB_GetMB(pool_, kBlockSize, RK_TRUE);
        ASSERT_NE(block_, nullptr);
    }
    void TearDown() override {
        // The result is ignored: many tests have already destroyed the channel or never made one.
        RK_MPI_VENC_DestroyChn(kChn);
        EXPECT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
    }

    // Creates kChn and starts it receiving. frames is the receive limit given to StartRecvFrame:
    // -1 everywhere except the limit test, which passes 2.
    void create_and_start(const VENC_CHN_ATTR_S &attr, RK_S32 frames = -1) {
        ASSERT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), RK_SUCCESS);
        // The limit is the structure's first member, set by aggregate initialisation.
        VENC_RECV_PIC_PARAM_S recv = {frames};
        ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(kChn, &recv), RK_SUCCESS);
    }

    // Draws test picture number index, adds noise if asked, and sends it stamped with
    // pts_of(index). It returns SendFrame's code, so callers can expect refusals as well as
    // success.
    RK_S32 send(uint32_t width, uint32_t height, uint32_t index, RK_S32 timeout = kLongWait) {
        // fill_yuyv uses a row stride of the even-rounded width times two, matching the VirWidth
        // that product_frame sets.
        fill_yuyv(RK_MPI_MB_Handle2VirAddr(block_), width, height, index);
        if (noise_) {
            // Luma noise of a few levels, different in every frame.
            auto *p = static_cast<uint8_t *>(RK_MPI_MB_Handle2VirAddr(block_));
            // Seeded from the frame index, so frame i gets the same noise in every run but
            // different noise from every other frame.
            uint32_t state = index * 2654435761u + 1;
            for (size_t i = 0; i < size_t{width} * height * 2; i += 2) {
                state = state * 1664525u + 1013904223u;
                // state >> 29 keeps the top 3 bits, adding 0 to 7 to each even byte, which in YUYV
                // are the luma bytes. The brightest luma drawn is 235, so no byte wraps: 235 + 7 =
                // 242.
                p[i] = static_cast<uint8_t>(p[i] + (state >> 29));
            }
        }
        // The frame only names the shared block, with the size and stamp; the pixels stay in the
        // block.
        VIDEO_FRAME_INFO_S frame = product_frame(block_, width, height, index, pts_of(index));
        return RK_MPI_VENC_SendFrame(kChn, &frame, timeout);
    }

    RK_U64 pts_of(uint32_t index) const {
        // Stamps start at one second. With pts_step_ 16667 and jitter_us_ 7000, index 3 gives
        // 1,000,000 + 50,001 + 7,000 = 1,057,001, and index 4 gives 1,066,668 with no jitter.
        return 1000000ull + index * pts_step_ + (index % 2 == 1 ? jitter_us_ : 0);
    }

    // Takes one packet, copies it out and hands the buffer back.
    RK_S32 take(Packet *packet, RK_S32 timeout = kLongWait) {
        // A single pack on the stack: pstPack has room for one, and the expectations below require
        // GetStream to fill exactly one.
        VENC_PACK_S pack;
        VENC_STREAM_S stream;
        // Zeroed, so any field GetStream does not set reads as zero.
        memset(&stream, 0, sizeof stream);
        stream.pstPack = &pack;
        RK_S32 ret = RK_MPI_VENC_GetStream(kChn, &stream, timeout);
        if (ret != RK_SUCCESS) {
            return ret;
        }
        EXPECT_EQ(stream.u32PackCount, 1u);
        EXPECT_EQ(pack.bFrameEnd, RK_TRUE);
        auto *data = static_cast<const uint8_t *>(RK_MPI_MB_Handle2VirAddr(pack.pMbBlk));
        EXPECT_NE(data, nullptr);
        if (data != nullptr) {
            // Copied before ReleaseStream below, which hands the buffer back to the encoder for
            // reuse.
            packet->bytes.assign(data, data + pack.u32Len);
        }
        packet->pts = pack.u64PTS;
        packet->idr = pack.DataType.enH264EType == H264E_NALU_IDRSLICE;
        packet->seq = stream.u32Seq;
        // The copy is kept even if the release fails; the caller sees the release's code.
        return RK_MPI_VENC_ReleaseStream(kChn, &stream);
    }

    // Encodes frames with a reader thread beside the sender, as the product
    // does. The block is scribbled over after every send: the encoder must
    // have taken the picture already.
    std::vector<Packet> encode(uint32_t width, uint32_t height, uint32_t count) {
        std::vector<Packet> packets;
        std::atomic<bool> reader_failed{false};
        // The reader alone appends to packets and reads its size. The sender touches the vector
        // only after join, so no lock is needed.
        std::thread reader([&] {
            while (packets.size() < count) {
                Packet packet;
                // Each take waits up to kLongWait. If a frame never yields a packet, the wait ends
                // with an error and the reader stops instead of hanging.
                RK_S32 ret = take(&packet);
                if (ret != RK_SUCCESS) {
                    ADD_FAILURE() << "GetStream/ReleaseStream: " << std::hex << ret;
                    reader_failed = true;
                    return;
                }
                packets.push_back(std::move(packet));
            }
        });
        // Stops sending once the reader has given up, so frames no longer pile into a channel
        // nobody drains.
        for (uint32_t i = 0; i < count && !reader_failed; ++i) {
            EXPECT_EQ(send(width, height, i), RK_SUCCESS) << "frame " << i;
            // Overwrites the whole packed picture with 0x10 as soon as SendFrame returns. If the
            // encoder read the block later, the decoded frames would stop matching test_luma,
            // which the stream test checks.
            memset(RK_MPI_MB_Handle2VirAddr(block_), 0x10, width * height * 2);
        }
        // Joined before returning, since packets must not be read while the reader still appends.
        reader.join();
        return packets;
    }

    MB_POOL pool_ = MB_INVALID_POOLID;
    MB_BLK block_ = nullptr;
    // 1,000,000 / 60 = 16,666.7, rounded up to whole microseconds.
    RK_U64 pts_step_ = 16667;  // microseconds between frames: 60 fps
    RK_U64 jitter_us_ = 0;     // added to every other frame's time stamp
    bool noise_ = false;       // noisy pictures, which take more than any rate asked
};

// One size for the stream test: the picture size, the bit rate in kbit/s as product_attr takes it,
// and the preset.
struct SizeCase {
    uint32_t width;
    uint32_t height;
    uint32_t bitrate;
    // x264 preset, or "" for the library's own. What the large size tests is
    // the framing and the pictures, not the preset: its fastest one keeps
    // the check short.
    const char *preset;
};

// gtest uses this to name the parameter in failure messages.
void PrintTo(const SizeCase &c, std::ostream *os) {
    *os << c.width << "x" << c.height << " at " << c.bitrate << " kbit/s";
}

class RockitVencStream : public RockitVenc, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RockitVencStream, DecodesAsHighProfileWithOnePacketPerFrame) {
    if (!have_ffmpeg()) {
        GTEST_SKIP() << "ffprobe/ffmpeg not installed";
    }
    const SizeCase size = GetParam();
    // With the GOP of 60, packets 0 and 60 are IDR pictures, and packets 61 to 63 are P pictures
    // of the second GOP.
    constexpr uint32_t kFrames = 64;  // past the second GOP start
    // The preset is given through the ROCKIT_X264_PRESET environment variable; the 640x480 case
    // passes an empty string.
    ScopedEnv preset("ROCKIT_X264_PRESET", size.preset);
    create_and_start(product_attr(size.width, size.height, size.bitrate));
    std::vector<Packet> packets = encode(size.width, size.height, kFrames);
    ASSERT_EQ(packets.size(), kFrames);
    // Stopped and destroyed before the checks, so TearDown's destroy finds no channel.
    EXPECT_EQ(RK_MPI_VENC_StopRecvFrame(kChn), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_SUCCESS);

    for (uint32_t i = 0; i < kFrames; ++i) {
        const Packet &p = packets[i];
        // Stamps must come back unchanged and in order: packet i carries pts_of(i).
        EXPECT_EQ(p.pts, pts_of(i)) << "packet " << i;
        EXPECT_EQ(p.seq, i);
        std::vector<int> types = nal_types(p.bytes.data(), p.bytes.size());
        bool gop_start = i % 60 == 0;
        EXPECT_EQ(p.idr, gop_start) << "packet " << i;
        if (gop_start) {
            // SPS and PPS lead every IDR picture.
            ASSERT_GE(types.size(), 3u) << "packet " << i;
            // find gives end() when a type is missing. The chained comparison needs sps before pps
            // before idr, with idr found, so a missing SPS or PPS (at end()) can never come before
            // a found idr.
            auto sps = std::find(types.begin(), types.end(), 7);
            auto pps = std::find(types.begin(), types.end(), 8);
            auto idr = std::find(types.begin(), types.end(), 5);
            EXPECT_TRUE(sps < pps && pps < idr && idr != types.end()) << "packet " << i;
            // No non-IDR slices (type 1) may appear in an IDR packet.
            EXPECT_EQ(std::count(types.begin(), types.end(), 1), 0) << "packet " << i;
        } else {
            // A P packet carries no IDR slice and at least one non-IDR slice.
            EXPECT_EQ(std::count(types.begin(), types.end(), 5), 0) << "packet " << i;
            EXPECT_GE(std::count(types.begin(), types.end(), 1), 1) << "packet " << i;
        }
    }

    std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    std::string h264 = dir + "/stream.h264";
    write_stream(packets, h264);
    bool ok = false;
    // -count_frames makes ffprobe decode the whole stream, so nb_read_frames is the number of
    // pictures that decode, and it must equal the 64 packets.
    auto keys = probe_keys(h264, "-count_frames",
                           "stream=codec_name,profile,width,height,nb_read_frames", &ok);
    ASSERT_TRUE(ok) << "ffprobe failed on " << h264;
    EXPECT_EQ(keys["codec_name"], "h264");
    // ffprobe's name for the H264E_PROFILE_HIGH that product_attr asks for.
    EXPECT_EQ(keys["profile"], "High");
    EXPECT_EQ(keys["width"], std::to_string(size.width));
    EXPECT_EQ(keys["height"], std::to_string(size.height));
    EXPECT_EQ(keys["nb_read_frames"], std::to_string(kFrames));

    // The pictures decode to what was sent (first and last frame), so the
    // colour conversion is right and no frame was read after the sender
    // scribbled over its block.
    std::string yuv = dir + "/frames.yuv";
    // Decodes to planar 4:2:0: the Y plane, then U, then V, each chroma plane a quarter of the
    // luma size.
    run_command(
        "ffmpeg -v error -y -i '" + h264 + "' -f rawvideo -pix_fmt yuv420p '" + yuv + "' 2>&1",
        &ok);
    ASSERT_TRUE(ok);
    std::string frames = read_file(yuv);
    // At 640x480: luma is 307,200 bytes, a frame is 460,800, and 64 frames are 29,491,200.
    const size_t luma = static_cast<size_t>(size.width) * size.height;
    const size_t frame_bytes = luma * 3 / 2;
    ASSERT_EQ(frames.size(), frame_bytes * kFrames);
    // Frame 0 is the IDR picture. In frame 63 the square sits at x = 63*8 mod (width - 64) = 504
    // in both sizes, far from frame 0's x = 0, so a picture taken from the wrong frame shows up as
    // error.
    for (uint32_t f : {0u, kFrames - 1}) {
        const auto *pic = reinterpret_cast<const uint8_t *>(frames.data()) + f * frame_bytes;
        double y_err = 0, u_err = 0, v_err = 0;
        for (uint32_t y = 0; y < size.height; ++y) {
            for (uint32_t x = 0; x < size.width; ++x) {
                // test_luma is given the frame number, so the square is expected where that frame
                // drew it.
                y_err += std::abs(pic[y * size.width + x] - test_luma(x, y, f, size.width));
            }
        }
        const uint8_t *u = pic + luma;
        const uint8_t *v = u + luma / 4;
        for (uint32_t y = 0; y < size.height / 2; ++y) {
            for (uint32_t x = 0; x < size.width / 2; ++x) {
                // test_u depends only on x. The left pixel of each pair therefore gives the sent U
                // for the whole 2x2 block.
                u_err += std::abs(u[y * size.width / 2 + x] - test_u(2 * x, 2 * y, f, size.width));
                // V changes with y, so the expected 4:2:0 value is the rounded mean of the two
                // rows the conversion merges. Rows 0 and 1 both give 200, so the expected value is
                // (200 + 200 + 1) / 2 = 200.
                int v_want = (test_v(2 * x, 2 * y, f, size.width) +
                              test_v(2 * x, 2 * y + 1, f, size.width) + 1) /
                             2;
                v_err += std::abs(v[y * size.width / 2 + x] - v_want);
            }
        }
        // Each plane's mean absolute error per sample must stay below 6 levels.
        EXPECT_LT(y_err / luma, 6.0) << "frame " << f;
        EXPECT_LT(u_err / (luma / 4), 6.0) << "frame " << f;
        EXPECT_LT(v_err / (luma / 4), 6.0) << "frame " << f;
    }
    // Reached only when every ASSERT passed; an earlier ASSERT failure returns from the test and
    // leaves the files.
    unlink(h264.c_str());
    unlink(yuv.c_str());
    rmdir(dir.c_str());
}

// 640x480 at 296 kbit/s with the library's default preset, and 1920x1080 at 2000 kbit/s with
// ultrafast. The generated names are the sizes, such as "640x480".
INSTANTIATE_TEST_SUITE_P(Sizes, RockitVencStream,
                         ::testing::Values(SizeCase{640, 480, 296, ""},
                                           SizeCase{1920, 1080, 2000, "ultrafast"}),
                         [](const ::testing::TestParamInfo<SizeCase> &info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The stream's timing, level and rate control come from the attributes'
// frame rates alone, as a browser or ffprobe reads them: the frames' time
// stamps, steady or not (a capture's first frames often come late, and the
// product stamps them after the dequeue), change nothing. A rate of 0 is
// taken as 30 frames/s.
struct RateCase {
    RK_U32 num, den;         // source and destination rate in the attributes
    bool jitter;             // time stamps 7 ms late on every other frame
    const char *frame_rate;  // as ffprobe reads it from the SPS
    const char *level;       // at 640x480
};

void PrintTo(const RateCase &c, std::ostream *os) {
    *os << c.num << "/" << c.den << (c.jitter ? " jittered" : " steady");
}

// Fixture for the rate test, parameterised by RateCase.
class RockitVencRate : public RockitVenc, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RockitVencRate, TimingAndLevelFollowTheAttributesOnEveryStart) {
    if (!have_ffmpeg()) {
        GTEST_SKIP() << "ffprobe not installed";
    }
    const RateCase rate = GetParam();
    // The stamps run at 60 frames/s (or the rate asked for), late or not.
    pts_step_ = rate.num != 0 ? 1000000ull * rate.den / rate.num : 16667;
    // Odd frames arrive stamped 7,000 µs late when jitter is asked.
    jitter_us_ = rate.jitter ? 7000 : 0;
    VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
    // Source and destination rates are set alike; the last two cases leave both at 0/0.
    attr.stRcAttr.stH264Vbr.u32SrcFrameRateNum = rate.num;
    attr.stRcAttr.stH264Vbr.u32SrcFrameRateDen = rate.den;
    attr.stRcAttr.stH264Vbr.fr32DstFrameRateNum = rate.num;
    attr.stRcAttr.stH264Vbr.fr32DstFrameRateDen = rate.den;
    constexpr uint32_t kFrames = 4;
    std::string dir = make_temp_dir();
    std::string h264 = dir + "/stream.h264";
    // Two create, encode and destroy rounds on the same channel number. The second start must take
    // its timing from the attributes again, not from what the first round left behind.
    for (int start = 0; start < 2; ++start) {
        create_and_start(attr);
        std::vector<Packet> packets = encode(640, 480, kFrames);
        ASSERT_EQ(packets.size(), kFrames);
        // Destroyed each round so that the next create does not find the channel still there.
        ASSERT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_SUCCESS);
        // The file is rewritten each round, so each probe sees only that round's four packets.
        write_stream(packets, h264);
        bool ok = false;
        // No -count_frames here: r_frame_rate and level are read from the stream's headers.
        auto keys = probe_keys(h264, "", "stream=r_frame_rate,level", &ok);
        ASSERT_TRUE(ok) << "ffprobe failed on " << h264;
        EXPECT_EQ(keys["r_frame_rate"], rate.frame_rate) << "start " << start;
        EXPECT_EQ(keys["level"], rate.level) << "start " << start;
    }
    unlink(h264.c_str());
    rmdir(dir.c_str());
}

// Every rate runs both steady and jittered, and 0/0 is expected to read as 30/1. The names read
// like "60000_1001_jittered".
INSTANTIATE_TEST_SUITE_P(
    Rates, RockitVencRate,
    ::testing::Values(RateCase{60, 1, false, "60/1", "31"}, RateCase{60, 1, true, "60/1", "31"},
                      RateCase{60000, 1001, false, "60000/1001", "31"},
                      RateCase{60000, 1001, true, "60000/1001", "31"},
                      RateCase{50, 1, false, "50/1", "31"}, RateCase{50, 1, true, "50/1", "31"},
                      RateCase{30, 1, false, "30/1", "30"}, RateCase{30, 1, true, "30/1", "30"},
                      RateCase{0, 0, false, "30/1", "30"}, RateCase{0, 0, true, "30/1", "30"}),
    [](const ::testing::TestParamInfo<RateCase> &info) {
        return std::to_string(info.param.num) + "_" + std::to_string(info.param.den) +
               (info.param.jitter ? "_jittered" : "_steady");
    });

// The rate control spends per frame what the attributes' rate allows: the
// same pictures at 60 frames per second make about the bit rate they make at
// 30 over the same time, not twice as much. The pictures are noisy, so that
// they would take more than asked at any rate: the rate control decides, not
// the quantiser's bounds.
TEST_F(RockitVenc, BitRateDoesNotGrowWithTheFrameRate) {
    constexpr uint32_t kSeconds = 2;
    double kbps[2];
    const RK_U32 rates[2] = {30, 60};
    // Noise on every frame, so each picture wants more bits than the rate allows.
    noise_ = true;
    for (int i = 0; i < 2; ++i) {
        // 33,333 µs at 30 frames/s, 16,666 at 60.
        pts_step_ = 1000000 / rates[i];
        // 60 frames at 30 frames/s and 120 at 60: two seconds of stream either way.
        const uint32_t frames = kSeconds * rates[i];
        VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
        attr.stRcAttr.stH264Vbr.u32SrcFrameRateNum = rates[i];
        attr.stRcAttr.stH264Vbr.u32SrcFrameRateDen = 1;
        attr.stRcAttr.stH264Vbr.fr32DstFrameRateNum = rates[i];
        attr.stRcAttr.stH264Vbr.fr32DstFrameRateDen = 1;
        create_and_start(attr);
        std::vector<Packet> packets = encode(640, 480, frames);
        ASSERT_EQ(packets.size(), frames);
        // Destroyed so that the second round's create succeeds.
        ASSERT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_SUCCESS);
        size_t bytes = 0;
        for (const Packet &p : packets) {
            bytes += p.bytes.size();
        }
        // For example, 74,000 bytes over 2 s is 74,000 * 8 / 2 / 1000 = 296 kbit/s.
        kbps[i] = static_cast<double>(bytes) * 8 / kSeconds / 1000;
    }
    // The ratio must lie between 0.6 and 1.4, so at twice the frame rate each frame must get about
    // half the bits.
    EXPECT_GT(kbps[1] / kbps[0], 0.6) << kbps[0] << " and " << kbps[1] << " kbit/s";
    EXPECT_LT(kbps[1] / kbps[0], 1.4) << kbps[0] << " and " << kbps[1] << " kbit/s";
}

// A VBR rate falls below its average on a still picture: after the first
// IDR picture, a second of the same picture at a generous rate costs a small
// part of what the rate would allow, not the whole budget spent on coding it
// ever finer.
TEST_F(RockitVenc, StillPictureCostsFarLessThanTheAverageRate) {
    // 2000 kbit/s is a generous budget for a 320x240 picture, so the rate alone would allow fine
    // coding.
    VENC_CHN_ATTR_S attr = product_attr(320, 240, 2000);
    create_and_start(attr);
    constexpr uint32_t kFrames = 60;  // one second
    size_t p_bytes = 0;
    // Drawn once before the loop. SendFrame is called directly rather than through send, which
    // would redraw a moving square, so all 60 frames carry the same picture.
    fill_yuyv(RK_MPI_MB_Handle2VirAddr(block_), 320, 240, 0);
    for (uint32_t i = 0; i < kFrames; ++i) {
        VIDEO_FRAME_INFO_S frame = product_frame(block_, 320, 240, i, pts_of(i));
        ASSERT_EQ(RK_MPI_VENC_SendFrame(kChn, &frame, kLongWait), RK_SUCCESS);
        Packet packet;
        // One send then one take per frame, so no packets queue up.
        ASSERT_EQ(take(&packet), RK_SUCCESS);
        // Only non-IDR packets are counted; the cost of the first IDR picture is left out.
        if (!packet.idr) {
            p_bytes += packet.bytes.size();
        }
    }
    // The 60 frames span one second, so total bits / 1000 is already kbit/s.
    const double kbps = static_cast<double>(p_bytes) * 8 / 1000;
    // 5% of 2000 is 100 kbit/s.
    EXPECT_LT(kbps, 2000 * 0.05) << kbps << " kbit/s of P pictures";
}

// Where IDR pictures come with each keyframe setting: the GOP alone
// (periodic), a GOP at its maximum (on request only), intra refresh by rows
// with or without a GOP, set before the start or on a running channel. In
// every mode the stream starts with an IDR picture and a request gives one
// at once; a setting changed while running starts a new sequence.
struct RefreshCase {
    const char *name;
    RK_U32 gop;
    RK_U32 refresh_rows;  // macroblock rows per picture; 0: no intra refresh
    uint32_t apply_at;    // frame before which the setting is made; 0: before the start
    int request_at;       // frame before which an IDR picture is asked for; -1: none
    // Number of frames sent, one at a time.
    uint32_t frames;
    // Frame indices expected to come out as IDR pictures, in order.
    std::vector<uint32_t> idrs;
    const char *keyint;  // in the options x264 writes into the stream
};

void PrintTo(const RefreshCase &c, std::ostream *os) {
    *os << c.name;
}

class RockitVencRefresh : public RockitVenc, public ::testing::WithParamInterface<RefreshCase> {};

// Creates the channel without create_and_start, so that a setting can be made before
// StartRecvFrame.
TEST_P(RockitVencRefresh, IdrPicturesWhereTheSettingPutsThem) {
    const RefreshCase c = GetParam();
    VENC_CHN_ATTR_S attr = product_attr(320, 240, 200);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), RK_SUCCESS);
    // Reads the live attributes and changes only the GOP, so SetChnAttr sees everything else
    // unchanged. It then sets row intra refresh with refresh_rows rows, or turns it off when that
    // is 0.
    auto apply = [&] {
        VENC_CHN_ATTR_S now;
        ASSERT_EQ(RK_MPI_VENC_GetChnAttr(kChn, &now), RK_SUCCESS);
        now.stRcAttr.stH264Vbr.u32Gop = c.gop;
        ASSERT_EQ(RK_MPI_VENC_SetChnAttr(kChn, &now), RK_SUCCESS);
        VENC_INTRA_REFRESH_S refresh;
        memset(&refresh, 0, sizeof refresh);
        refresh.bRefreshEnable = c.refresh_rows != 0 ? RK_TRUE : RK_FALSE;
        refresh.enIntraRefreshMode = INTRA_REFRESH_ROW;
        refresh.u32RefreshNum = c.refresh_rows;
        ASSERT_EQ(RK_MPI_VENC_SetIntraRefresh(kChn, &refresh), RK_SUCCESS);
    };
    if (c.apply_at == 0) {
        apply();
    }
    VENC_RECV_PIC_PARAM_S recv = {-1};
    ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(kChn, &recv), RK_SUCCESS);
    // One frame at a time, so that each setting and request is taken up
    // right before its frame.
    std::vector<Packet> packets;
    std::vector<uint32_t> idrs;
    for (uint32_t i = 0; i < c.frames; ++i) {
        // Frame 0 is left out because apply_at 0 was already handled before the start.
        if (i == c.apply_at && i != 0) {
            apply();
        }
        if (static_cast<int>(i) == c.request_at) {
            // The request comes right before its frame, so that frame must be an IDR picture.
            // "periodic requested" expects {0, 7, 17}: the IDR requested at 7 restarts the
            // 10-frame GOP.
            ASSERT_EQ(RK_MPI_VENC_RequestIDR(kChn, RK_TRUE), RK_SUCCESS);
        }
        ASSERT_EQ(send(320, 240, i), RK_SUCCESS);
        Packet packet;
        ASSERT_EQ(take(&packet), RK_SUCCESS) << "frame " << i;
        if (packet.idr) {
            idrs.push_back(i);
            std::vector<int> types = nal_types(packet.bytes.data(), packet.bytes.size());
            // Every IDR packet must open with an SPS, including those made on request or after a
            // change.
            EXPECT_TRUE(!types.empty() && types[0] == 7) << "no SPS before IDR picture " << i;
        }
        packets.push_back(std::move(packet));
    }
    EXPECT_EQ(idrs, c.idrs);

    // x264 names its settings in the new sequence's first picture.
    const Packet &first = packets[c.apply_at];
    std::string options = x264_options(std::string(first.bytes.begin(), first.bytes.end()));
    // The spaces around keyint=N keep keyint=10 from matching keyint=100, for example.
    EXPECT_NE(options.find(std::string(" keyint=") + c.keyint + " "), std::string::npos) << options;
    EXPECT_NE(options.find(c.refresh_rows != 0 ? " intra_refresh=1 " : " intra_refresh=0 "),
              std::string::npos)
        << options;

    // Without ffprobe, only the options check runs.
    if (have_ffmpeg()) {
        std::string dir = make_temp_dir();
        std::string h264 = dir + "/stream.h264";
        write_stream(packets, h264);
        bool ok = false;
        auto keys = probe_keys(h264, "-count_frames", "stream=nb_read_frames", &ok);
        ASSERT_TRUE(ok) << "ffprobe failed on " << h264;
        // Every sent frame must decode.
        EXPECT_EQ(keys["nb_read_frames"], std::to_string(c.frames));
        unlink(h264.c_str());
        rmdir(dir.c_str());
    }
}

// 320x240 has 15 rows of macroblocks: one row per picture renews the whole
// picture every 15 pictures, two rows every 8.
INSTANTIATE_TEST_SUITE_P(
    Modes, RockitVencRefresh,
    ::testing::Values(RefreshCase{"periodic", 10, 0, 0, -1, 25, {0, 10, 20}, "10"},
                      RefreshCase{"periodic requested", 10, 0, 0, 7, 25, {0, 7, 17}, "10"},
                      RefreshCase{"on request", 65536, 0, 0, -1, 70, {0}, "65536"},
                      RefreshCase{"on request requested", 65536, 0, 0, 7, 40, {0, 7}, "65536"},
                      RefreshCase{"rolling", 65536, 1, 0, -1, 40, {0}, "15"},
                      RefreshCase{"rolling two rows", 65536, 2, 0, -1, 20, {0}, "8"},
                      RefreshCase{"rolling requested", 65536, 1, 0, 7, 40, {0, 7}, "15"},
                      RefreshCase{"rolling with a GOP", 20, 1, 0, -1, 45, {0, 20, 40}, "15"},
                      RefreshCase{"rolling while running", 65536, 1, 5, -1, 70, {0, 5}, "15"},
                      RefreshCase{
                          "periodic while running", 10, 0, 5, -1, 30, {0, 5, 15, 25}, "10"}),
    [](const ::testing::TestParamInfo<RefreshCase> &info) { return plain(info.param.name); });

TEST_F(RockitVenc, ChannelAttributeChanges) {
    VENC_CHN_ATTR_S attr = product_attr(320, 240, 200);
    // Set and Get report UNEXIST on a channel that has not been made.
    EXPECT_EQ(RK_MPI_VENC_SetChnAttr(kChn, &attr), RK_ERR_VENC_UNEXIST);
    EXPECT_EQ(RK_MPI_VENC_GetChnAttr(kChn, &attr), RK_ERR_VENC_UNEXIST);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), RK_SUCCESS);
    struct Case {
        const char *name;
        void (*change)(VENC_CHN_ATTR_S &);
        RK_S32 expected;
    };
    // Each case changes one field of a fresh product_attr(320, 240, 200) and sends it to the
    // existing channel; cases with expected 0 are accepted, the rest refused.
    const Case cases[] = {
        {"zero GOP", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stH264Vbr.u32Gop = 0; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"GOP above 65536", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stH264Vbr.u32Gop = 65537; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"ceiling below rate", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stH264Vbr.u32MaxBitRate = 100; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"picture size",
         [](VENC_CHN_ATTR_S &a) {
             a.stVencAttr.u32PicWidth = 640;
             a.stVencAttr.u32VirWidth = 640;
         },
         RK_ERR_VENC_NOT_SUPPORT},
        {"profile", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.u32Profile = H264E_PROFILE_MAIN; },
         RK_ERR_VENC_NOT_SUPPORT},
        {"GOP 65536", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stH264Vbr.u32Gop = 65536; }, 0},
        {"frame rate and bit rate",
         [](VENC_CHN_ATTR_S &a) {
             a.stRcAttr.stH264Vbr.u32SrcFrameRateNum = 50;
             a.stRcAttr.stH264Vbr.u32SrcFrameRateDen = 1;
             a.stRcAttr.stH264Vbr.u32BitRate = 300;
         },
         0},
    };
    // The attributes the channel must report: those given to create, until a change is accepted.
    VENC_CHN_ATTR_S last = attr;
    for (const Case &c : cases) {
        // Fresh each time, so an accepted case does not carry into the next. After "GOP 65536",
        // for example, "frame rate and bit rate" sets the GOP back to 60.
        VENC_CHN_ATTR_S changed = product_attr(320, 240, 200);
        c.change(changed);
        EXPECT_EQ(RK_MPI_VENC_SetChnAttr(kChn, &changed), c.expected) << c.name;
        if (c.expected == 0) {
            last = changed;
        }
        VENC_CHN_ATTR_S now;
        // Filled with 0xff, so any byte Get fails to write shows up in the memcmp.
        memset(&now, 0xff, sizeof now);
        ASSERT_EQ(RK_MPI_VENC_GetChnAttr(kChn, &now), RK_SUCCESS);
        // Byte for byte: an accepted change must be stored exactly as given, and a refused one not
        // at all.
        EXPECT_EQ(memcmp(&now, &last, sizeof now), 0) << "after " << c.name;
    }
    EXPECT_EQ(RK_MPI_VENC_SetChnAttr(kChn, nullptr), RK_ERR_VENC_NULL_PTR);
    EXPECT_EQ(RK_MPI_VENC_GetChnAttr(kChn, nullptr), RK_ERR_VENC_NULL_PTR);
}

TEST_F(RockitVenc, IntraRefreshChanges) {
    VENC_INTRA_REFRESH_S refresh;
    memset(&refresh, 0, sizeof refresh);
    EXPECT_EQ(RK_MPI_VENC_SetIntraRefresh(kChn, &refresh), RK_ERR_VENC_UNEXIST);
    VENC_CHN_ATTR_S attr = product_attr(320, 240, 200);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), RK_SUCCESS);
    // A new channel refreshes with IDR pictures only.
    memset(&refresh, 0xff, sizeof refresh);
    ASSERT_EQ(RK_MPI_VENC_GetIntraRefresh(kChn, &refresh), RK_SUCCESS);
    EXPECT_EQ(refresh.bRefreshEnable, RK_FALSE);

    struct Case {
        const char *name;
        int enable, mode;
        RK_U32 rows, qp;
        RK_S32 expected;
    };
    // rows and qp go to u32RefreshNum and u32ReqIQp. The cases run in order on one channel, and a
    // refused case must leave the last accepted setting.
    const Case cases[] = {
        {"rows", RK_TRUE, INTRA_REFRESH_ROW, 2, 30, 0},
        {"columns", RK_TRUE, INTRA_REFRESH_COLUMN, 2, 30, RK_ERR_VENC_NOT_SUPPORT},
        {"no rows", RK_TRUE, INTRA_REFRESH_ROW, 0, 30, RK_ERR_VENC_ILLEGAL_PARAM},
        {"QP above 51", RK_TRUE, INTRA_REFRESH_ROW, 2, 52, RK_ERR_VENC_ILLEGAL_PARAM},
        {"mode out of range", RK_TRUE, INTRA_REFRESH_BUTT, 2, 30, RK_ERR_VENC_ILLEGAL_PARAM},
        {"enable neither true nor false", 2, INTRA_REFRESH_ROW, 2, 30, RK_ERR_VENC_ILLEGAL_PARAM},
        {"more rows than the picture has", RK_TRUE, INTRA_REFRESH_ROW, 100, 0, 0},
        {"off, rows not looked at", RK_FALSE, INTRA_REFRESH_ROW, 0, 0, 0},
    };
    // The state the channel must report. The first case is accepted, so this zeroed value is
    // replaced before any comparison.
    VENC_INTRA_REFRESH_S last;
    memset(&last, 0, sizeof last);
    for (const Case &c : cases) {
        VENC_INTRA_REFRESH_S set;
        // Copying from int lets the "enable neither true nor false" case store 2, which is neither
        // RK_TRUE nor RK_FALSE.
        memcpy(&set.bRefreshEnable, &c.enable, sizeof c.enable);
        memcpy(&set.enIntraRefreshMode, &c.mode, sizeof c.mode);
        set.u32RefreshNum = c.rows;
        set.u32ReqIQp = c.qp;
        EXPECT_EQ(RK_MPI_VENC_SetIntraRefresh(kChn, &set), c.expected) << c.name;
        if (c.expected == 0) {
            last = set;
        }
        VENC_INTRA_REFRESH_S now;
        ASSERT_EQ(RK_MPI_VENC_GetIntraRefresh(kChn, &now), RK_SUCCESS);
        // Compared over the whole structure, as with the channel attributes.
        EXPECT_EQ(memcmp(&now, &last, sizeof now), 0) << "after " << c.name;
    }
    EXPECT_EQ(RK_MPI_VENC_SetIntraRefresh(kChn, nullptr), RK_ERR_VENC_NULL_PTR);
    EXPECT_EQ(RK_MPI_VENC_GetIntraRefresh(kChn, nullptr), RK_ERR_VENC_NULL_PTR);
}

// The encoder's settings are those of the ffmpeg command in the library's
// README, so benchmarks can run ffmpeg as its twin: given the same 4:2:0
// pictures, ffmpeg's libx264 must produce the very same bytes (on the same
// processor architecture; across architectures, the same settings).
TEST_F(RockitVenc, SameBytesAsTheDocumentedFfmpegCommand) {
    if (!have_ffmpeg()) {
        GTEST_SKIP() << "ffmpeg not installed";
    }
    constexpr uint32_t kWidth = 640;
    constexpr uint32_t kHeight = 480;
    constexpr uint32_t kFrames = 70;
    // ffmpeg below gets the same values: -b:v 296k, -maxrate 592k (twice 296, like product_attr's
    // u32MaxBitRate) and -g 60 for its GOP.
    create_and_start(product_attr(kWidth, kHeight, 296));
    std::vector<Packet> packets = encode(kWidth, kHeight, kFrames);
    ASSERT_EQ(packets.size(), kFrames);
    std::string ours;
    for (const Packet &p : packets) {
        ours.append(reinterpret_cast<const char *>(p.bytes.data()), p.bytes.size());
    }

    std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    std::string yuv = dir + "/in.yuv";
    std::string h264 = dir + "/ffmpeg.h264";
    {
        // The 4:2:0 pictures the library makes from the YUYV frames: luma
        // as is, chroma of each row pair averaged.
        std::ofstream out(yuv, std::ios::binary);
        // 640 * 480 * 3 / 2 = 460,800 bytes per picture.
        std::vector<uint8_t> picture(kWidth * kHeight * 3 / 2);
        for (uint32_t f = 0; f < kFrames; ++f) {
            uint8_t *y_plane = picture.data();
            uint8_t *u_plane = y_plane + kWidth * kHeight;
            uint8_t *v_plane = u_plane + kWidth * kHeight / 4;
            for (uint32_t y = 0; y < kHeight; ++y) {
                for (uint32_t x = 0; x < kWidth; ++x) {
                    y_plane[y * kWidth + x] = test_luma(x, y, f, kWidth);
                }
            }
            for (uint32_t y = 0; y < kHeight; y += 2) {
                for (uint32_t x = 0; x < kWidth; x += 2) {
                    // Chroma index for the 2x2 block at (x, y). For (2, 2) it is 1 * 320 + 1 =
                    // 321.
                    size_t i = (y / 2) * (kWidth / 2) + x / 2;
                    // test_u ignores y, so its row mean equals test_u(x). V is the rounded mean of
                    // rows y and y + 1, the same rule the stream test's decode check uses.
                    u_plane[i] = static_cast<uint8_t>(
                        (test_u(x, y, f, kWidth) + test_u(x, y + 1, f, kWidth) + 1) / 2);
                    v_plane[i] = static_cast<uint8_t>(
                        (test_v(x, y, f, kWidth) + test_v(x, y + 1, f, kWidth) + 1) / 2);
                }
            }
            out.write(reinterpret_cast<const char *>(picture.data()),
                      static_cast<std::streamsize>(picture.size()));
        }
    }
    bool ok = false;
    // The command follows product_attr: 640x480 at 60 frames/s, High profile, a GOP and minimum
    // keyint of 60 with scene-cut IDRs off, 296k average and 592k ceiling.
    std::string log =
        run_command("ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 640x480 -r 60 -i '" + yuv +
                        "' -c:v libx264 -preset superfast -tune zerolatency -profile:v high -g 60 "
                        "-keyint_min 60 -sc_threshold 0 -b:v 296k -maxrate 592k -bufsize 592k "
                        "-qmin 20 -qmax 40 -threads 2 "
                        "-x264-params sliced-threads=1 -f h264 '" +
                        h264 + "' 2>&1",
                    &ok);
    ASSERT_TRUE(ok) << log;
    std::string theirs = read_file(h264);
    // On the same architecture the streams must match byte for byte. The sizes are compared first
    // because that failure message is readable.
    if (ffmpeg_is_native()) {
        EXPECT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs);
    } else {
        // An ffmpeg of another architecture: the same settings, and pictures
        // that decode to nearly the same.
        ASSERT_NE(x264_options(ours), "");
        EXPECT_EQ(x264_options(ours), x264_options(theirs));
        std::string ours_h264 = dir + "/ours.h264";
        std::ofstream(ours_h264, std::ios::binary) << ours;
        std::string decoded[2];
        const std::string *streams[2] = {&ours_h264, &h264};
        for (int i = 0; i < 2; ++i) {
            std::string out = dir + "/decoded.yuv";
            // gray keeps only the luma: one byte per pixel.
            run_command("ffmpeg -v error -y -i '" + *streams[i] + "' -f rawvideo -pix_fmt gray '" +
                            out + "' 2>&1",
                        &ok);
            ASSERT_TRUE(ok);
            decoded[i] = read_file(out);
            unlink(out.c_str());
        }
        // 640 * 480 * 70 = 21,504,000 bytes.
        ASSERT_EQ(decoded[0].size(), size_t{kWidth} * kHeight * kFrames);
        ASSERT_EQ(decoded[1].size(), decoded[0].size());
        double diff = 0;
        for (size_t i = 0; i < decoded[0].size(); ++i) {
            diff +=
                std::abs(static_cast<uint8_t>(decoded[0][i]) - static_cast<uint8_t>(decoded[1][i]));
        }
        // The mean absolute luma difference between the two decodes must stay below 2 levels.
        EXPECT_LT(diff / static_cast<double>(decoded[0].size()), 2.0);
        unlink(ours_h264.c_str());
    }
    unlink(yuv.c_str());
    unlink(h264.c_str());
    rmdir(dir.c_str());
}

// A started channel with no frames gives BUF_EMPTY both at once (timeout 0) and after 50 ms.
TEST_F(RockitVenc, IdleGetStreamTimesOutWithBufEmpty) {
    create_and_start(product_attr(640, 480, 296));
    VENC_PACK_S pack;
    VENC_STREAM_S stream = {&pack, 0, 0, {}};
    EXPECT_EQ(RK_MPI_VENC_GetStream(kChn, &stream, 0), RK_ERR_VENC_BUF_EMPTY);
    EXPECT_EQ(RK_MPI_VENC_GetStream(kChn, &stream, 50), RK_ERR_VENC_BUF_EMPTY);
}

TEST_F(RockitVenc, MissingChannels) {
    EXPECT_EQ(RK_MPI_VENC_StopRecvFrame(kChn), RK_ERR_VENC_UNEXIST);
    EXPECT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_ERR_VENC_UNEXIST);
    VENC_RECV_PIC_PARAM_S recv = {-1};
    EXPECT_EQ(RK_MPI_VENC_StartRecvFrame(kChn, &recv), RK_ERR_VENC_UNEXIST);
    VENC_PACK_S pack;
    VENC_STREAM_S stream = {&pack, 0, 0, {}};
    EXPECT_EQ(RK_MPI_VENC_GetStream(kChn, &stream, 0), RK_ERR_VENC_UNEXIST);
    VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
    // -1 and VENC_MAX_CHN_NUM lie outside the channel range and give INVALID_CHNID. UNEXIST is for
    // valid numbers with no channel.
    for (VENC_CHN bad : {-1, VENC_MAX_CHN_NUM}) {
        EXPECT_EQ(RK_MPI_VENC_CreateChn(bad, &attr), RK_ERR_VENC_INVALID_CHNID);
        EXPECT_EQ(RK_MPI_VENC_StopRecvFrame(bad), RK_ERR_VENC_INVALID_CHNID);
    }
}

TEST_F(RockitVenc, CreateTwiceIsExistAndOtherChannelsWork) {
    VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), RK_ERR_VENC_EXIST);
    // Channel 3 is created and destroyed while kChn stays open.
    ASSERT_EQ(RK_MPI_VENC_CreateChn(3, &attr), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_VENC_DestroyChn(3), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_SUCCESS);
    // A destroyed number can be created again; TearDown destroys it.
    EXPECT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), RK_SUCCESS);
}

TEST_F(RockitVenc, AttributeChecks) {
    struct Case {
        const char *name;
        void (*change)(VENC_CHN_ATTR_S &);
        RK_S32 expected;
    };
    const Case cases[] = {
        {"codec", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.enType = RK_VIDEO_ID_HEVC; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"pixel format", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.enPixelFormat = RK_FMT_YUV420SP; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"zero width", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.u32PicWidth = 0; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"zero height", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.u32PicHeight = 0; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"huge width", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.u32PicWidth = 100000; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"stride below width", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.u32VirWidth = 320; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"odd width with odd stride",
         [](VENC_CHN_ATTR_S &a) {
             a.stVencAttr.u32PicWidth = 641;
             a.stVencAttr.u32VirWidth = 641;
         },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"profile", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.u32Profile = 0; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"too many stream buffers", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.u32StreamBufCnt = 1000; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"zero GOP", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stH264Vbr.u32Gop = 0; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"GOP above 65536", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stH264Vbr.u32Gop = 65537; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"GOP 65536", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stH264Vbr.u32Gop = 65536; }, 0},
        {"zero bit rate", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stH264Vbr.u32BitRate = 0; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"ceiling below rate", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stH264Vbr.u32MaxBitRate = 100; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"rate-control mode",
         [](VENC_CHN_ATTR_S &a) { a.stRcAttr.enRcMode = VENC_RC_MODE_H264FIXQP; },
         RK_ERR_VENC_NOT_SUPPORT},
        {"mirror", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.enMirror = MIRROR_BOTH; },
         RK_ERR_VENC_NOT_SUPPORT},
        {"odd size, even stride",
         [](VENC_CHN_ATTR_S &a) {
             a.stVencAttr.u32PicWidth = 641;
             a.stVencAttr.u32VirWidth = 642;
             a.stVencAttr.u32PicHeight = 481;
             a.stVencAttr.u32VirHeight = 482;
         },
         0},
        {"zero stride means packed", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.u32VirWidth = 0; }, 0},
        {"CBR",
         [](VENC_CHN_ATTR_S &a) {
             a.stRcAttr.enRcMode = VENC_RC_MODE_H264CBR;
             a.stRcAttr.stH264Cbr.u32Gop = 30;
             a.stRcAttr.stH264Cbr.u32BitRate = 500;
         },
         0},
    };
    // Each case starts from a fresh product_attr(640, 480, 296). The channel is destroyed after
    // each case, so an accepted case cannot make the next create return EXIST.
    for (const Case &c : cases) {
        VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
        c.change(attr);
        EXPECT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), c.expected) << c.name;
        RK_MPI_VENC_DestroyChn(kChn);
    }
    EXPECT_EQ(RK_MPI_VENC_CreateChn(kChn, nullptr), RK_ERR_VENC_NULL_PTR);
}

// product_attr rounds 641x481 up to strides of 642x482, send fills rows of 642 * 2 bytes, and the
// first picture must come out as an IDR picture.
TEST_F(RockitVenc, OddSizeIsEncodedOneLarger) {
    VENC_CHN_ATTR_S attr = product_attr(641, 481, 300);
    create_and_start(attr);
    ASSERT_EQ(send(641, 481, 0), RK_SUCCESS);
    Packet packet;
    ASSERT_EQ(take(&packet), RK_SUCCESS);
    EXPECT_TRUE(packet.idr);
}

TEST_F(RockitVenc, FramesOnlyWhileReceiving) {
    VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), RK_SUCCESS);
    // The channel is created but not started, so frames are refused with NOT_PERM.
    EXPECT_EQ(send(640, 480, 0), RK_ERR_VENC_NOT_PERM);
    // Not yet taking frames: there is nothing to stop (a failed start is
    // cleaned up by destroying the channel).
    EXPECT_EQ(RK_MPI_VENC_StopRecvFrame(kChn), RK_ERR_VENC_NOT_PERM);
    VENC_RECV_PIC_PARAM_S recv = {-1};
    ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(kChn, &recv), RK_SUCCESS);
    EXPECT_EQ(send(640, 480, 0), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_VENC_StopRecvFrame(kChn), RK_SUCCESS);
    // After the stop, frames are refused again.
    EXPECT_EQ(send(640, 480, 1), RK_ERR_VENC_NOT_PERM);
    // The frame taken before the stop is still delivered.
    Packet packet;
    EXPECT_EQ(take(&packet), RK_SUCCESS);
    EXPECT_EQ(packet.pts, pts_of(0));
}

TEST_F(RockitVenc, RequestedIdrStartsTheNextPacketWithSpsAndPps) {
    create_and_start(product_attr(320, 240, 100));
    std::vector<Packet> first = encode(320, 240, 5);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_TRUE(first[0].idr);
    EXPECT_FALSE(first[4].idr);
    // encode has joined its reader, so nothing is in flight when the request is made between
    // frames 4 and 5.
    ASSERT_EQ(RK_MPI_VENC_RequestIDR(kChn, RK_TRUE), RK_SUCCESS);
    Packet packet;
    ASSERT_EQ(send(320, 240, 5), RK_SUCCESS);
    ASSERT_EQ(take(&packet), RK_SUCCESS);
    EXPECT_TRUE(packet.idr);
    std::vector<int> types = nal_types(packet.bytes.data(), packet.bytes.size());
    auto sps = std::find(types.begin(), types.end(), 7);
    auto pps = std::find(types.begin(), types.end(), 8);
    auto slice = std::find(types.begin(), types.end(), 5);
    // The same ordering check as in the stream test: a missing SPS or PPS cannot pass.
    EXPECT_TRUE(sps < pps && pps < slice && slice != types.end());
    // Only the one picture: the next is a P picture again.
    ASSERT_EQ(send(320, 240, 6), RK_SUCCESS);
    ASSERT_EQ(take(&packet), RK_SUCCESS);
    EXPECT_FALSE(packet.idr);
    // kChn + 1 is channel 1, which this test never makes.
    EXPECT_EQ(RK_MPI_VENC_RequestIDR(kChn + 1, RK_TRUE), RK_ERR_VENC_UNEXIST);
}

TEST_F(RockitVenc, ReceiveLimitStopsTheChannel) {
    create_and_start(product_attr(640, 480, 296), 2);
    EXPECT_EQ(send(640, 480, 0), RK_SUCCESS);
    EXPECT_EQ(send(640, 480, 1), RK_SUCCESS);
    // The third frame is past the limit of 2.
    EXPECT_EQ(send(640, 480, 2), RK_ERR_VENC_NOT_PERM);
    VENC_RECV_PIC_PARAM_S bad = {0};
    // 0 is refused as a receive limit.
    EXPECT_EQ(RK_MPI_VENC_StartRecvFrame(kChn, &bad), RK_ERR_VENC_ILLEGAL_PARAM);
}

TEST_F(RockitVenc, BadFramesAreRefused) {
    create_and_start(product_attr(640, 480, 296));
    struct Case {
        const char *name;
        void (*change)(VIDEO_FRAME_S &);
        RK_S32 expected;
    };
    const Case cases[] = {
        {"no block", [](VIDEO_FRAME_S &f) { f.pMbBlk = nullptr; }, RK_ERR_VENC_NULL_PTR},
        {"unknown block", [](VIDEO_FRAME_S &f) { f.pMbBlk = &f; }, RK_ERR_VENC_ILLEGAL_PARAM},
        {"other size", [](VIDEO_FRAME_S &f) { f.u32Width = 320; }, RK_ERR_VENC_ILLEGAL_PARAM},
        {"pixel format", [](VIDEO_FRAME_S &f) { f.enPixelFormat = RK_FMT_YUV420SP; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"compressed", [](VIDEO_FRAME_S &f) { f.enCompressMode = COMPRESS_AFBC_16x16; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"stride beyond block", [](VIDEO_FRAME_S &f) { f.u32VirWidth = 1u << 20; },
         RK_ERR_VENC_ILLEGAL_PARAM},
    };
    for (const Case &c : cases) {
        VIDEO_FRAME_INFO_S frame = product_frame(block_, 640, 480, 0, 0);
        c.change(frame.stVFrame);
        // Timeout 0: every refusal is expected before any waiting.
        EXPECT_EQ(RK_MPI_VENC_SendFrame(kChn, &frame, 0), c.expected) << c.name;
    }
    EXPECT_EQ(RK_MPI_VENC_SendFrame(kChn, nullptr, 0), RK_ERR_VENC_NULL_PTR);
}

TEST_F(RockitVenc, OutstandingPacketsHoldTheEncoderBack) {
    VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
    attr.stVencAttr.u32StreamBufCnt = 1;
    create_and_start(attr);
    // One packet fills the only stream buffer; two more frames fill the
    // input queue; the next finds no room.
    ASSERT_EQ(send(640, 480, 0), RK_SUCCESS);
    ASSERT_EQ(send(640, 480, 1), RK_SUCCESS);
    ASSERT_EQ(send(640, 480, 2), RK_SUCCESS);
    // A 100 ms limit instead of kLongWait, so the expected BUF_FULL arrives quickly.
    EXPECT_EQ(send(640, 480, 3, 100), RK_ERR_VENC_BUF_FULL);
    Packet packet;
    // Taking the one packet frees the only stream buffer, so the encoder can go on.
    ASSERT_EQ(take(&packet), RK_SUCCESS);
    EXPECT_EQ(packet.pts, pts_of(0));
    EXPECT_EQ(send(640, 480, 3), RK_SUCCESS);
    // The remaining packets come in send order, each with its own stamp.
    for (uint32_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(take(&packet), RK_SUCCESS);
        EXPECT_EQ(packet.pts, pts_of(i));
    }
}

TEST_F(RockitVenc, ReleaseChecksThePack) {
    create_and_start(product_attr(640, 480, 296));
    ASSERT_EQ(send(640, 480, 0), RK_SUCCESS);
    VENC_PACK_S pack;
    VENC_STREAM_S stream = {&pack, 0, 0, {}};
    ASSERT_EQ(RK_MPI_VENC_GetStream(kChn, &stream, kLongWait), RK_SUCCESS);
    // A copy of the real pack that points at the fixture's frame block, which is not a stream
    // buffer.
    VENC_PACK_S wrong = pack;
    wrong.pMbBlk = block_;
    VENC_STREAM_S wrong_stream = {&wrong, 1, 0, {}};
    EXPECT_EQ(RK_MPI_VENC_ReleaseStream(kChn, &wrong_stream), RK_ERR_VENC_ILLEGAL_PARAM);
    // The packet's block cannot be freed directly; only ReleaseStream gives it back.
    EXPECT_EQ(RK_MPI_MB_ReleaseMB(pack.pMbBlk), RK_ERR_MB_NOT_PERM);
    EXPECT_EQ(RK_MPI_VENC_ReleaseStream(kChn, &stream), RK_SUCCESS);
    // A pack can be released only once.
    EXPECT_EQ(RK_MPI_VENC_ReleaseStream(kChn, &stream), RK_ERR_VENC_ILLEGAL_PARAM);
    VENC_STREAM_S empty = {nullptr, 0, 0, {}};
    EXPECT_EQ(RK_MPI_VENC_ReleaseStream(kChn, &empty), RK_ERR_VENC_NULL_PTR);
}

TEST_F(RockitVenc, PacketLargerThanTheBufferIsAnError) {
    VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
    // A 64-byte output buffer, far too small for a coded 640x480 picture.
    attr.stVencAttr.u32BufSize = 64;
    create_and_start(attr);
    ASSERT_EQ(send(640, 480, 0), RK_SUCCESS);
    Packet packet;
    // take returns GetStream's error before reaching ReleaseStream.
    EXPECT_EQ(take(&packet), RK_ERR_VENC_NOMEM);
    // The frame is lost but the channel goes on. Noise cannot be coded
    // in 64 bytes whatever the encoder predicts.
    auto *bytes = static_cast<uint8_t *>(RK_MPI_MB_Handle2VirAddr(block_));
    uint32_t seed = 12345;
    // Pseudo-random values in every byte, luma and chroma alike.
    for (uint32_t i = 0; i < 640 * 480 * 2; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<uint8_t>(seed >> 16);
    }
    VIDEO_FRAME_INFO_S frame = product_frame(block_, 640, 480, 1, pts_of(1));
    // SendFrame is called directly because send would redraw the test picture over the noise.
    ASSERT_EQ(RK_MPI_VENC_SendFrame(kChn, &frame, kLongWait), RK_SUCCESS);
    // The channel still accepts frames after the first error, and the noisy frame overflows the
    // buffer too.
    EXPECT_EQ(take(&packet), RK_ERR_VENC_NOMEM);
}

TEST_F(RockitVenc, DestroyWithWorkInFlight) {
    create_and_start(product_attr(640, 480, 296));
    ASSERT_EQ(send(640, 480, 0), RK_SUCCESS);
    VENC_PACK_S pack;
    VENC_STREAM_S stream = {&pack, 0, 0, {}};
    // Kept until the destroy, holding one of the three stream buffers.
    ASSERT_EQ(RK_MPI_VENC_GetStream(kChn, &stream, kLongWait), RK_SUCCESS);  // never released
    ASSERT_EQ(send(640, 480, 1), RK_SUCCESS);
    ASSERT_EQ(send(640, 480, 2), RK_SUCCESS);
    std::atomic<int> taken{0};
    BlockingCall<RK_S32> waiter([&] {
        // Takes frame 1 (or 2), then waits for ever on the next.
        Packet p;
        take(&p);
        take(&p);
        taken = 2;
        // -1 means no time limit, so only the destroy can end this call.
        return take(&p, -1);
    });
    // Waits until both takes are done, or until the call returned early.
    EXPECT_TRUE(wait_until([&] { return taken == 2 || waiter.returned(); }));
    EXPECT_TRUE(waiter.wait_blocked()) << "GetStream without a time limit did not wait";
    // Destroying while a GetStream waits must wake it.
    EXPECT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_SUCCESS);
    EXPECT_TRUE(waiter.wait_returned()) << "destroying the channel did not wake GetStream";
    EXPECT_EQ(waiter.result(), RK_ERR_VENC_UNEXIST);
    // The first destroy removed the channel.
    EXPECT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_ERR_VENC_UNEXIST);
}

TEST_F(RockitVenc, ExitDestroysChannels) {
    create_and_start(product_attr(640, 480, 296));
    ASSERT_EQ(send(640, 480, 0), RK_SUCCESS);
    // The system exits while a channel is still live with a frame sent.
    ASSERT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
    // Between exit and the next init, calls report SYS_NOTREADY.
    EXPECT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_ERR_VENC_SYS_NOTREADY);
    ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
    // After a new init, the old channel is gone.
    EXPECT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_ERR_VENC_UNEXIST);
}

struct FaultCase {
    const char *rules;
    // Results of: Create, Start, Send x3, Get x3 (after all sends), Stop, Destroy.
    std::vector<RK_S32> expected;
};

// A plain TEST without the fixture: each case sets ROCKIT_FAULTS before calling Init and builds
// its own pool and block.
TEST(RockitVencFaults, InjectedCodesAppearInOrder) {
    const RK_S32 full = RK_ERR_VENC_BUF_FULL;
    // Each rule string goes into ROCKIT_FAULTS, and the ten expected results are in FaultCase's
    // order. The empty rule gives all zeros, the baseline the other cases differ from.
    const FaultCase cases[] = {
        {"", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"RK_MPI_VENC_SendFrame@1=0xA004800F*2", {0, 0, 0, full, full, 0, full, full, 0, 0}},
        {"RK_MPI_VENC_CreateChn=0xA0048012",
         {RK_ERR_VENC_BUSY, full, full, full, full, full, full, full, full, full}},
        {"RK_MPI_VENC_GetStream@2=7*-1,RK_MPI_VENC_StopRecvFrame=8",
         {0, 0, 0, 0, 0, 0, 0, 7, 8, 0}},
        {"RK_MPI_VENC_StartRecvFrame=5,RK_MPI_VENC_DestroyChn=6*1",
         {0, 5, full, full, full, full, full, full, full, 6}},
    };
    for (const FaultCase &c : cases) {
        ScopedEnv env("ROCKIT_FAULTS", c.rules);
        ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS) << c.rules;
        MB_POOL_CONFIG_S config;
        memset(&config, 0, sizeof config);
        // 614,400 bytes, one 640x480 YUYV picture.
        config.u64MBSize = 640 * 480 * 2;
        config.u32MBCnt = 1;
        config.bPreAlloc = RK_TRUE;
        MB_POOL pool = RK_MPI_MB_CreatePool(&config);
        MB_BLK block = RK_MPI_MB_GetMB(pool, config.u64MBSize, RK_TRUE);
        ASSERT_NE(block, nullptr);
        // Drawn once; all three frames send this same block.
        fill_yuyv(RK_MPI_MB_Handle2VirAddr(block), 640, 480, 0);

        std::vector<RK_S32> got;
        // Codes that mean "this call could not happen because an earlier
        // one failed" are all reported as BUF_FULL, to keep the table short.
        auto note = [&](RK_S32 ret) {
            if (ret == RK_ERR_VENC_UNEXIST || ret == RK_ERR_VENC_NOT_PERM ||
                ret == RK_ERR_VENC_BUF_EMPTY) {
                ret = full;
            }
            got.push_back(ret);
        };
        VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
        note(RK_MPI_VENC_CreateChn(kChn, &attr));
        VENC_RECV_PIC_PARAM_S recv = {-1};
        note(RK_MPI_VENC_StartRecvFrame(kChn, &recv));
        // Counts the sends that returned success.
        int frames_taken = 0;
        for (uint32_t i = 0; i < 3; ++i) {
            VIDEO_FRAME_INFO_S frame = product_frame(block, 640, 480, i, i);
            RK_S32 ret = RK_MPI_VENC_SendFrame(kChn, &frame, kLongWait);
            note(ret);
            frames_taken += ret == RK_SUCCESS;
        }
        for (int i = 0; i < 3; ++i) {
            VENC_PACK_S pack;
            VENC_STREAM_S stream = {&pack, 0, 0, {}};
            // A packet is owed for every frame taken: wait for those; past
            // them none can come, so there is nothing to wait for.
            RK_S32 ret = RK_MPI_VENC_GetStream(kChn, &stream, i < frames_taken ? kLongWait : 0);
            note(ret);
            if (ret == RK_SUCCESS) {
                // Released so that the stream buffer goes back to the encoder.
                RK_MPI_VENC_ReleaseStream(kChn, &stream);
            }
        }
        note(RK_MPI_VENC_StopRecvFrame(kChn));
        note(RK_MPI_VENC_DestroyChn(kChn));
        EXPECT_EQ(got, c.expected) << c.rules;
        // Each case ends its own session.
        EXPECT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
    }
}

// A plain TEST: ROCKIT_STATUS_FILE is set before Init, and the file is read after each step.
TEST(RockitVencStatus, CountersWrittenAtStopAndDestroy) {
    std::string dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/status.json";
    ScopedEnv env("ROCKIT_STATUS_FILE", path);
    ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
    MB_POOL_CONFIG_S config;
    memset(&config, 0, sizeof config);
    config.u64MBSize = 640 * 480 * 2;
    config.u32MBCnt = 1;
    config.bPreAlloc = RK_TRUE;
    MB_POOL pool = RK_MPI_MB_CreatePool(&config);
    MB_BLK block = RK_MPI_MB_GetMB(pool, config.u64MBSize, RK_TRUE);
    ASSERT_NE(block, nullptr);
    VENC_CHN_ATTR_S attr = product_attr(640, 480, 296);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(kChn, &attr), RK_SUCCESS);
    // Written at create: one channel, none receiving.
    EXPECT_NE(read_file(path).find("\"channels\":1,\"channels_receiving\":0,"), std::string::npos);
    VENC_RECV_PIC_PARAM_S recv = {-1};
    ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(kChn, &recv), RK_SUCCESS);
    // Written at start, with both counters still zero.
    EXPECT_NE(read_file(path).find("\"channels_receiving\":1,\"frames_in\":0,\"packets_out\":0"),
              std::string::npos);
    for (uint32_t i = 0; i < 3; ++i) {
        VIDEO_FRAME_INFO_S frame = product_frame(block, 640, 480, i, i);
        ASSERT_EQ(RK_MPI_VENC_SendFrame(kChn, &frame, kLongWait), RK_SUCCESS);
    }
    for (int i = 0; i < 2; ++i) {
        VENC_PACK_S pack;
        VENC_STREAM_S stream = {&pack, 0, 0, {}};
        ASSERT_EQ(RK_MPI_VENC_GetStream(kChn, &stream, kLongWait), RK_SUCCESS);
        ASSERT_EQ(RK_MPI_VENC_ReleaseStream(kChn, &stream), RK_SUCCESS);
    }
    // Not per frame: still the values from the start.
    EXPECT_NE(read_file(path).find("\"frames_in\":0,\"packets_out\":0"), std::string::npos);
    ASSERT_EQ(RK_MPI_VENC_StopRecvFrame(kChn), RK_SUCCESS);
    // Stop writes the counts: 3 frames in and 2 packets out, because the third packet was never
    // taken.
    EXPECT_NE(read_file(path).find("\"channels_receiving\":0,\"frames_in\":3,\"packets_out\":2"),
              std::string::npos)
        << read_file(path);
    ASSERT_EQ(RK_MPI_VENC_DestroyChn(kChn), RK_SUCCESS);
    // After destroy the file is exactly one JSON line: no channels, the counters kept, and
    // blocks_free at 0 because this test's block is still held.
    EXPECT_EQ(read_file(path),
              "{\"sys\":1,\"pools\":1,\"blocks\":1,\"blocks_free\":0,\"channels\":0,"
              "\"channels_receiving\":0,\"frames_in\":3,\"packets_out\":2}\n");
    ASSERT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
    unlink(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace
