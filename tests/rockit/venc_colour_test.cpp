// Colour through the encoders: the H.264 stream's colour description
// (range flag set through the VUI, the rest from each frame's gamut) and the
// JPEG channel's conversion to JFIF's coding, each checked by decoding the
// colour chart and reading its patches back as RGB.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "colour.h"
#include "rk_mpi_mb.h"
#include "rk_mpi_sys.h"
#include "rk_mpi_venc.h"
#include "test_support.h"
#include "venc_support.h"

using namespace rockit_test;
using tavrin_sim::ColourPatch;
using tavrin_sim::YcbcrCoding;

namespace {

// A 320x240 YUYV frame takes 320 * 240 * 2 = 153600 bytes, the size of the fixture's single block.
constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;
// The timeout passed to every SendFrame and GetStream here.
constexpr RK_S32 kLongWait = 10000;
// Frames of the still chart before the one looked at: the rate control
// refines a still picture over its first frames.
constexpr int kFrames = 12;
// Pixels left out at each patch's edges, where chroma subsampling and the
// codec's blocks blur neighbouring colours together.
constexpr int kInset = 6;
// The largest allowed difference, in 8-bit codes, between a patch's mean and its source value on
// any channel.
constexpr double kTolerance = 3.0;

// Names the matrix for ycbcr_coding; any gamut other than BT.709 and BT.2020, BT.601 included,
// gives "bt601".
const char *matrix_of(int gamut) {
    switch (gamut) {
        case COLOR_GAMUT_BT709:
            return "bt709";
        case COLOR_GAMUT_BT2020:
            return "bt2020";
        default:
            return "bt601";
    }
}

// The chart coded as a receiver codes it, into a YUYV block.
void fill_chart(void *block, const YcbcrCoding &coding) {
    // YUYV packs two pixels into four bytes, Y0 Cb Y1 Cr; the whole frame is first filled with mid
    // grey, then each patch is painted over it.
    auto *yuyv = static_cast<uint8_t *>(block);
    const auto grey = tavrin_sim::rgb_to_ycbcr(coding, 128, 128, 128);
    for (size_t i = 0; i < size_t{kWidth} * kHeight * 2; i += 4) {
        yuyv[i] = yuyv[i + 2] = grey.y;
        yuyv[i + 1] = grey.cb;
        yuyv[i + 3] = grey.cr;
    }
    for (const ColourPatch &p : tavrin_sim::colour_chart(kWidth, kHeight)) {
        const auto c = tavrin_sim::rgb_to_ycbcr(coding, p.r, p.g, p.b);
        for (int y = p.y; y < p.y + p.height; ++y) {
            // Pixels go in pairs sharing one Cb and Cr, so a patch of odd width keeps its last
            // column grey.
            for (int x = p.x; x + 1 < p.x + p.width; x += 2) {
                uint8_t *q = yuyv + (size_t(y) * kWidth + x) * 2;
                q[0] = q[2] = c.y;
                q[1] = c.cb;
                q[3] = c.cr;
            }
        }
    }
}

// The largest difference of a patch's mean colour from its source, per
// channel, over the chart; and which patch it was.
struct ChartError {
    double worst = 0;
    std::string where;
};

ChartError chart_error(const std::vector<uint8_t> &rgb, int width, int height) {
    // Each patch's mean is taken over its rectangle shrunk by kInset on every side, e.g. a 40x30
    // patch gives 28x18 = 504 pixels; the worst channel difference over all patches is kept with
    // its patch name.
    ChartError error;
    for (const ColourPatch &p : tavrin_sim::colour_chart(width, height)) {
        double sum[3] = {0, 0, 0};
        int n = 0;
        for (int y = p.y + kInset; y < p.y + p.height - kInset; ++y) {
            for (int x = p.x + kInset; x < p.x + p.width - kInset; ++x) {
                for (int k = 0; k < 3; ++k) {
                    sum[k] += rgb[(size_t(y) * width + x) * 3 + k];
                }
                ++n;
            }
        }
        const uint8_t source[3] = {p.r, p.g, p.b};
        for (int k = 0; k < 3; ++k) {
            // Channel k is 0 for red, 1 green, 2 blue; e.g. a source red of 200 with a mean of
            // 197.5 counts as 2.5.
            const double d = std::abs(sum[k] / n - source[k]);
            if (d > error.worst) {
                error.worst = d;
                error.where = p.name + " channel " + std::to_string(k);
            }
        }
    }
    return error;
}

// Returns what the command wrote to standard output; ok is true only when it ran and exited with
// status 0. Standard error is not captured unless the command redirects it.
std::string run(const std::string &command, bool *ok) {
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *ok = false;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
        out.append(buf, n);
    }
    const int status = pclose(pipe);
    *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

// The last picture of an H.264 stream as ffmpeg shows it: converted to RGB
// with the matrix and range the stream's VUI gives (limited-range BT.601
// where it gives none). Its scaler's default conversion is off by up to two
// codes on its own; rounded accurately it is off by less than one.
std::vector<uint8_t> last_picture_rgb(const std::string &h264) {
    bool ok = false;
    const std::string raw = h264 + ".rgb";
    // ffmpeg writes every decoded frame as packed RGB, 320 * 240 * 3 = 230400 bytes each, so
    // twelve frames give 2764800 bytes.
    run("ffmpeg -v error -y -i '" + h264 +
            "' -sws_flags accurate_rnd+full_chroma_int -f rawvideo -pix_fmt rgb24 '" + raw + "'",
        &ok);
    EXPECT_TRUE(ok) << "ffmpeg could not decode " << h264;
    const std::string bytes = read_file(raw);
    std::remove(raw.c_str());
    const size_t frame = size_t{kWidth} * kHeight * 3;
    // Too little output gives an empty picture; otherwise only the last frame's bytes are kept,
    // after the rate control has refined the still chart.
    if (bytes.size() < frame) {
        return {};
    }
    return std::vector<uint8_t>(bytes.end() - static_cast<long>(frame), bytes.end());
}

// The SPS fields of every SPS in the stream's packets, in order (ffmpeg's
// header trace, which first shows the stream's extradata, copies of the
// first parameter sets): e.g. "colour_primaries" -> 1.
std::vector<std::map<std::string, int>> sps_fields(const std::string &h264) {
    bool ok = false;
    // Standard error is folded into the captured text because ffmpeg's log, the header trace
    // included, goes there.
    const std::string trace = run("ffmpeg -hide_banner -v trace -i '" + h264 +
                                      "' -c copy -bsf:v trace_headers -f null - 2>&1",
                                  &ok);
    std::vector<std::map<std::string, int>> all;
    bool in_packets = false;
    size_t pos = 0;
    while (pos < trace.size()) {
        size_t end = trace.find('\n', pos);
        if (end == std::string::npos) {
            end = trace.size();
        }
        const std::string line = trace.substr(pos, end - pos);
        pos = end + 1;
        if (line.find("trace_headers") == std::string::npos) {
            continue;
        }
        // Lines before the first packet show the extradata copy and are skipped, so each SPS in
        // the packets is counted once.
        if (line.find("] Packet: ") != std::string::npos) {
            in_packets = true;
        }
        if (!in_packets) {
            continue;
        }
        // Each SPS header opens a new map; field lines after it, including those of later PPS and
        // slice headers, go into the newest map, so only names unique to the SPS should be looked
        // up.
        if (line.find("Sequence Parameter Set") != std::string::npos) {
            all.emplace_back();
            continue;
        }
        // "[trace_headers @ 0x...] 123   name   0101 = 5"
        const size_t eq = line.rfind(" = ");
        const size_t bracket = line.find("] ");
        if (all.empty() || eq == std::string::npos || bracket == std::string::npos) {
            continue;
        }
        char name[64];
        // After the bracket the bit position is skipped and the field name read, up to 63
        // characters; the value is the integer after " = ".
        if (std::sscanf(line.c_str() + bracket + 2, "%*d %63s", name) == 1) {
            all.back()[name] = std::atoi(line.c_str() + eq + 3);
        }
    }
    return all;
}

class RockitColour : public ::testing::Test {
   protected:
    // One pool of one block sized for a whole frame; the block stays lent for the whole test and
    // every frame is sent from it, so a picture is written once and sent again and again.
    void SetUp() override {
        ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
        MB_POOL_CONFIG_S config;
        memset(&config, 0, sizeof config);
        config.u64MBSize = size_t{kWidth} * kHeight * 2;
        config.u32MBCnt = 1;
        config.bPreAlloc = RK_TRUE;
        pool_ = RK_MPI_MB_CreatePool(&config);
        ASSERT_NE(pool_, MB_INVALID_POOLID);
        block_ = RK_MPI_MB_GetMB(pool_, config.u64MBSize, RK_TRUE);
        ASSERT_NE(block_, nullptr);
        dir_ = make_temp_dir();
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        // Both channels are destroyed whatever the test made, results ignored, before Exit; the
        // temporary directory goes with everything written into it.
        RK_MPI_VENC_DestroyChn(0);
        RK_MPI_VENC_DestroyChn(1);
        EXPECT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    RK_S32 send(VENC_CHN chn, int gamut, uint32_t index) {
        // The frame is built on the shared block with index and a timestamp of index * 16667, e.g.
        // 50001 for index 3; the gamut then replaces whatever product_frame set.
        VIDEO_FRAME_INFO_S frame = product_frame(block_, kWidth, kHeight, index, index * 16667);
        frame.stVFrame.enColorGamut = static_cast<COLOR_GAMUT_E>(gamut);
        return RK_MPI_VENC_SendFrame(chn, &frame, kLongWait);
    }

    // One pack's bytes, handed back.
    std::string take(VENC_CHN chn, VENC_STREAM_S *info = nullptr) {
        // Room is given for one pack only. Its bytes are copied out before ReleaseStream hands the
        // block back; on failure an empty string comes back and info is left as it was.
        VENC_PACK_S pack;
        VENC_STREAM_S stream;
        memset(&stream, 0, sizeof stream);
        stream.pstPack = &pack;
        const RK_S32 ret = RK_MPI_VENC_GetStream(chn, &stream, kLongWait);
        EXPECT_EQ(ret, RK_SUCCESS);
        if (ret != RK_SUCCESS) {
            return "";
        }
        const auto *data = static_cast<const char *>(RK_MPI_MB_Handle2VirAddr(pack.pMbBlk));
        std::string bytes(data, pack.u32Len);
        if (info != nullptr) {
            *info = stream;
        }
        EXPECT_EQ(RK_MPI_VENC_ReleaseStream(chn, &stream), RK_SUCCESS);
        return bytes;
    }

    // A stream of the still chart, coded as `coding` says, the frames
    // marked with `gamut`; the channel's VUI set first when `vui` is given.
    std::string chart_stream(const YcbcrCoding &coding, int gamut, const VENC_H264_VUI_S *vui) {
        // The VUI is set between CreateChn and StartRecvFrame; each of the kFrames frames is taken
        // straight after it is sent, so the result is the packs joined in order.
        VENC_CHN_ATTR_S attr = product_attr(kWidth, kHeight, 1500);
        EXPECT_EQ(RK_MPI_VENC_CreateChn(0, &attr), RK_SUCCESS);
        if (vui != nullptr) {
            EXPECT_EQ(RK_MPI_VENC_SetH264Vui(0, vui), RK_SUCCESS);
        }
        VENC_RECV_PIC_PARAM_S recv = {-1};
        EXPECT_EQ(RK_MPI_VENC_StartRecvFrame(0, &recv), RK_SUCCESS);
        // The chart goes into the shared block once, and every frame sends that same picture.
        fill_chart(RK_MPI_MB_Handle2VirAddr(block_), coding);
        std::string stream;
        for (int i = 0; i < kFrames; ++i) {
            EXPECT_EQ(send(0, gamut, i), RK_SUCCESS);
            stream += take(0);
        }
        return stream;
    }

    std::string write(const std::string &name, const std::string &bytes) {
        const std::string path = dir_ + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        // On a failed open the path is still returned, with the failure recorded by EXPECT_NE.
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }

    MB_POOL pool_ = MB_INVALID_POOLID;
    MB_BLK block_ = nullptr;
    std::string dir_;
};

// Only the video signal type is filled in, with the chosen range flag; the colour description is
// left zero, so the codes checked below come from each frame's gamut.
VENC_H264_VUI_S range_vui(bool full) {
    VENC_H264_VUI_S vui;
    memset(&vui, 0, sizeof vui);
    vui.stVuiVideoSignal.video_signal_type_present_flag = 1;
    vui.stVuiVideoSignal.video_format = 5;
    vui.stVuiVideoSignal.video_full_range_flag = full ? 1 : 0;
    return vui;
}

struct VuiCase {
    int gamut;
    bool full;
    int primaries, transfer, matrix;
};

// The range flag from the VUI and the codes of each frame's gamut land in
// the SPS, and a decoder that honours them gets the chart's RGB back.
TEST_F(RockitColour, StreamDescribesTheFramesColourAndDecodesTrue) {
    // Each row gives the frames' gamut, the range flag, and the colour_primaries,
    // transfer_characteristics and matrix_coefficients codes expected in the SPS; both ranges are
    // tried for BT.709 and BT.601.
    const VuiCase cases[] = {
        {COLOR_GAMUT_BT709, false, 1, 1, 1},   {COLOR_GAMUT_BT601, false, 6, 6, 6},
        {COLOR_GAMUT_BT709, true, 1, 1, 1},    {COLOR_GAMUT_BT601, true, 6, 6, 6},
        {COLOR_GAMUT_BT2020, false, 9, 14, 9},
    };
    int index = 0;
    for (const VuiCase &c : cases) {
        SCOPED_TRACE(std::string(matrix_of(c.gamut)) + (c.full ? " full" : " limited"));
        const auto coding = tavrin_sim::ycbcr_coding(matrix_of(c.gamut), c.full);
        ASSERT_TRUE(coding.has_value());
        const VENC_H264_VUI_S vui = range_vui(c.full);
        const std::string path =
            write("vui" + std::to_string(index++) + ".h264", chart_stream(*coding, c.gamut, &vui));
        const auto sps = sps_fields(path);
        // Twelve frames of one gamut make one sequence, so the packets carry exactly one SPS.
        ASSERT_EQ(sps.size(), 1u);
        EXPECT_EQ(sps[0].at("video_signal_type_present_flag"), 1);
        EXPECT_EQ(sps[0].at("video_full_range_flag"), c.full ? 1 : 0);
        EXPECT_EQ(sps[0].at("colour_description_present_flag"), 1);
        EXPECT_EQ(sps[0].at("colour_primaries"), c.primaries);
        EXPECT_EQ(sps[0].at("transfer_characteristics"), c.transfer);
        EXPECT_EQ(sps[0].at("matrix_coefficients"), c.matrix);
        // The library tells what it wrote.
        VENC_H264_VUI_S got;
        ASSERT_EQ(RK_MPI_VENC_GetH264Vui(0, &got), RK_SUCCESS);
        EXPECT_EQ(got.stVuiVideoSignal.video_full_range_flag, c.full ? 1 : 0);
        EXPECT_EQ(got.stVuiVideoSignal.colour_description_present_flag, 1);
        EXPECT_EQ(got.stVuiVideoSignal.colour_primaries, c.primaries);
        EXPECT_EQ(got.stVuiVideoSignal.transfer_characteristics, c.transfer);
        EXPECT_EQ(got.stVuiVideoSignal.matrix_coefficients, c.matrix);
        // The decoded chart falling within tolerance shows the description matches how the frames
        // were coded.
        const ChartError error = chart_error(last_picture_rgb(path), kWidth, kHeight);
        EXPECT_LE(error.worst, kTolerance) << error.where;
        std::printf("[ colour   ] H.264 %s %s: worst patch error %.2f (%s)\n", matrix_of(c.gamut),
                    c.full ? "full" : "limited", error.worst, error.where.c_str());
        // Channel 0 is destroyed so the next case can create it afresh.
        ASSERT_EQ(RK_MPI_VENC_DestroyChn(0), RK_SUCCESS);
    }
}

// Without the video signal type the stream describes nothing, whatever the
// frames say: a decoder then takes BT.601 at video levels, and a BT.709
// chart comes out wrong.
TEST_F(RockitColour, WithoutTheSignalTypeNothingIsDescribed) {
    const auto coding = tavrin_sim::ycbcr_coding("bt709", false);
    const std::string path = write("none.h264", chart_stream(*coding, COLOR_GAMUT_BT709, nullptr));
    const auto sps = sps_fields(path);
    ASSERT_EQ(sps.size(), 1u);
    // A missing flag and a flag of 0 both count as no signal type.
    EXPECT_EQ(sps[0].count("video_signal_type_present_flag") == 0 ||
                  sps[0].at("video_signal_type_present_flag") == 0,
              true);
    VENC_H264_VUI_S got;
    ASSERT_EQ(RK_MPI_VENC_GetH264Vui(0, &got), RK_SUCCESS);
    EXPECT_EQ(got.stVuiVideoSignal.video_signal_type_present_flag, 0);
    EXPECT_EQ(got.stVuiVideoSignal.colour_description_present_flag, 0);
    // The BT.709 chart read as limited-range BT.601 misses by more than 10 codes on some patch.
    EXPECT_GT(chart_error(last_picture_rgb(path), kWidth, kHeight).worst, 10.0);
}

// A frame of another gamut starts a new sequence with its own description.
TEST_F(RockitColour, AChangeOfGamutStartsANewSequence) {
    VENC_CHN_ATTR_S attr = product_attr(kWidth, kHeight, 1500);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(0, &attr), RK_SUCCESS);
    const VENC_H264_VUI_S vui = range_vui(false);
    ASSERT_EQ(RK_MPI_VENC_SetH264Vui(0, &vui), RK_SUCCESS);
    VENC_RECV_PIC_PARAM_S recv = {-1};
    ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(0, &recv), RK_SUCCESS);
    fill_yuyv(RK_MPI_MB_Handle2VirAddr(block_), kWidth, kHeight, 0);
    std::string stream;
    std::vector<bool> starts_with_sps;
    // Frames 0 to 2 are BT.601 and 3 to 5 BT.709; NAL type 7 is an SPS, so only the first packet
    // and the first packet of the new gamut start with one, and the two SPSs carry matrix codes 6
    // then 1.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(send(0, i < 3 ? COLOR_GAMUT_BT601 : COLOR_GAMUT_BT709, i), RK_SUCCESS);
        const std::string packet = take(0);
        const auto types =
            nal_types(reinterpret_cast<const uint8_t *>(packet.data()), packet.size());
        starts_with_sps.push_back(!types.empty() && types[0] == 7);
        stream += packet;
    }
    EXPECT_EQ(starts_with_sps, (std::vector<bool>{true, false, false, true, false, false}));
    const auto sps = sps_fields(write("change.h264", stream));
    ASSERT_EQ(sps.size(), 2u);
    EXPECT_EQ(sps[0].at("matrix_coefficients"), 6);
    EXPECT_EQ(sps[1].at("matrix_coefficients"), 1);
}

TEST_F(RockitColour, VuiChecks) {
    VENC_CHN_ATTR_S attr = product_attr(kWidth, kHeight, 1500);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(0, &attr), RK_SUCCESS);
    VENC_H264_VUI_S vui = range_vui(true);
    EXPECT_EQ(RK_MPI_VENC_SetH264Vui(0, nullptr), RK_ERR_VENC_NULL_PTR);
    // Channel 2 was never created.
    EXPECT_EQ(RK_MPI_VENC_SetH264Vui(2, &vui), RK_ERR_VENC_UNEXIST);
    // Each flag in turn is set to 2 on a copy of a valid VUI and the copy is refused; a
    // video_format of 8 is refused too, while range_vui's 5 is accepted.
    for (auto bad : {&VENC_VUI_VIDEO_SIGNAL_S::video_signal_type_present_flag,
                     &VENC_VUI_VIDEO_SIGNAL_S::video_full_range_flag}) {
        VENC_H264_VUI_S wrong = vui;
        wrong.stVuiVideoSignal.*bad = 2;
        EXPECT_EQ(RK_MPI_VENC_SetH264Vui(0, &wrong), RK_ERR_VENC_ILLEGAL_PARAM);
    }
    VENC_H264_VUI_S wrong = vui;
    wrong.stVuiVideoSignal.video_format = 8;
    EXPECT_EQ(RK_MPI_VENC_SetH264Vui(0, &wrong), RK_ERR_VENC_ILLEGAL_PARAM);
    // Before any frame: the signal type as set, no colour description yet.
    ASSERT_EQ(RK_MPI_VENC_SetH264Vui(0, &vui), RK_SUCCESS);
    VENC_H264_VUI_S got;
    ASSERT_EQ(RK_MPI_VENC_GetH264Vui(0, &got), RK_SUCCESS);
    EXPECT_EQ(got.stVuiVideoSignal.video_signal_type_present_flag, 1);
    EXPECT_EQ(got.stVuiVideoSignal.video_format, 5);
    EXPECT_EQ(got.stVuiVideoSignal.video_full_range_flag, 1);
    EXPECT_EQ(got.stVuiVideoSignal.colour_description_present_flag, 0);
}

// JPEG channels.

VENC_CHN_ATTR_S jpeg_attr(uint32_t quality) {
    // A JPEG channel on full-frame YUYV input with fixed-quality rate control, quality given as
    // the Qfactor.
    VENC_CHN_ATTR_S attr;
    memset(&attr, 0, sizeof attr);
    attr.stVencAttr.enType = RK_VIDEO_ID_JPEG;
    attr.stVencAttr.enPixelFormat = RK_FMT_YUV422_YUYV;
    attr.stVencAttr.u32PicWidth = kWidth;
    attr.stVencAttr.u32PicHeight = kHeight;
    attr.stVencAttr.u32VirWidth = kWidth;
    attr.stVencAttr.u32VirHeight = kHeight;
    attr.stVencAttr.stAttrJpege.enReceiveMode = VENC_PIC_RECEIVE_SINGLE;
    attr.stRcAttr.enRcMode = VENC_RC_MODE_MJPEGFIXQP;
    attr.stRcAttr.stMjpegFixQp.u32Qfactor = quality;
    return attr;
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// libjpeg's own reading: JFIF's Y'CbCr to RGB.
Decoded decode_jpeg(const std::string &bytes) {
    Decoded out;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // jpeg_std_error's handler exits the process on a fatal error rather than returning here.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    // A bad header leaves width and height at 0, which the caller's size checks catch.
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return out;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.rgb.resize(size_t(out.width) * out.height * 3);
    // Scanlines are read one at a time straight into their rows of the packed RGB buffer, 3 bytes
    // per pixel.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out.rgb[size_t(cinfo.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// Frames at video levels in each gamut come out as JFIF pictures of the
// chart's RGB, one per frame, beside a running H.264 channel.
TEST_F(RockitColour, JpegPicturesOfTheChartInEachGamut) {
    // The H.264 channel 0 runs beside JPEG channel 1 and gets the same frame each round; its pack
    // is taken and dropped.
    VENC_CHN_ATTR_S h264 = product_attr(kWidth, kHeight, 1500);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(0, &h264), RK_SUCCESS);
    VENC_CHN_ATTR_S attr = jpeg_attr(90);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(1, &attr), RK_SUCCESS);
    VENC_RECV_PIC_PARAM_S recv = {-1};
    ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(0, &recv), RK_SUCCESS);
    ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(1, &recv), RK_SUCCESS);
    uint32_t index = 0;
    for (int gamut : {COLOR_GAMUT_BT601, COLOR_GAMUT_BT709, COLOR_GAMUT_BT2020}) {
        SCOPED_TRACE(matrix_of(gamut));
        // The chart is coded at limited range in each gamut's matrix; libjpeg's reading must still
        // come back within tolerance, so the channel converts every gamut to JFIF's coding.
        fill_chart(RK_MPI_MB_Handle2VirAddr(block_),
                   *tavrin_sim::ycbcr_coding(matrix_of(gamut), false));
        ASSERT_EQ(send(0, gamut, index), RK_SUCCESS);
        ASSERT_EQ(send(1, gamut, index), RK_SUCCESS);
        ++index;
        take(0);
        VENC_STREAM_S info;
        const std::string jpeg = take(1, &info);
        // The byte count reported in the stream info equals the pack length, and the quality
        // matches the attributes.
        EXPECT_EQ(info.stJpegInfo.u32PicBytesNum, jpeg.size());
        EXPECT_EQ(info.stJpegInfo.u32Qfactor, 90u);
        ASSERT_GT(jpeg.size(), 4u);
        // FF D8 and FF D9 are JPEG's start-of-image and end-of-image markers.
        EXPECT_EQ(jpeg.substr(0, 2), "\xff\xd8");
        EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xff\xd9");
        const Decoded picture = decode_jpeg(jpeg);
        ASSERT_EQ(picture.width, int(kWidth));
        ASSERT_EQ(picture.height, int(kHeight));
        const ChartError error = chart_error(picture.rgb, picture.width, picture.height);
        EXPECT_LE(error.worst, kTolerance) << error.where;
        std::printf("[ colour   ] JPEG %s limited: worst patch error %.2f (%s)\n", matrix_of(gamut),
                    error.worst, error.where.c_str());
    }
}

// The quality: from the attributes, changed for the frames sent after
// SetJpegParam, told with each picture; finer pictures take more bytes.
TEST_F(RockitColour, JpegQualityFollowsTheParameters) {
    VENC_CHN_ATTR_S attr = jpeg_attr(20);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(1, &attr), RK_SUCCESS);
    VENC_RECV_PIC_PARAM_S recv = {-1};
    ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(1, &recv), RK_SUCCESS);
    fill_yuyv(RK_MPI_MB_Handle2VirAddr(block_), kWidth, kHeight, 0);
    ASSERT_EQ(send(1, COLOR_GAMUT_BT601, 0), RK_SUCCESS);
    VENC_STREAM_S coarse_info;
    const std::string coarse = take(1, &coarse_info);
    // UpdateAttrCnt reads 0 here and 2 after the two SetJpegParam calls below.
    EXPECT_EQ(coarse_info.stJpegInfo.u32Qfactor, 20u);
    EXPECT_EQ(coarse_info.stJpegInfo.u32UpdateAttrCnt, 0u);

    VENC_JPEG_PARAM_S param;
    // GetJpegParam reads back the quality set at creation before any change.
    ASSERT_EQ(RK_MPI_VENC_GetJpegParam(1, &param), RK_SUCCESS);
    EXPECT_EQ(param.u32Qfactor, 20u);
    param.u32Qfactor = 50;
    ASSERT_EQ(RK_MPI_VENC_SetJpegParam(1, &param), RK_SUCCESS);
    ASSERT_EQ(RK_MPI_VENC_GetJpegParam(1, &param), RK_SUCCESS);
    // libjpeg's standard tables, as they are at quality 50.
    EXPECT_EQ(param.u8YQt[0], 16);
    EXPECT_EQ(param.u8CbQt[0], 17);
    EXPECT_EQ(param.u8CrQt[63], 99);
    param.u32Qfactor = 95;
    ASSERT_EQ(RK_MPI_VENC_SetJpegParam(1, &param), RK_SUCCESS);
    ASSERT_EQ(send(1, COLOR_GAMUT_BT601, 1), RK_SUCCESS);
    VENC_STREAM_S fine_info;
    const std::string fine = take(1, &fine_info);
    EXPECT_EQ(fine_info.stJpegInfo.u32Qfactor, 95u);
    EXPECT_EQ(fine_info.stJpegInfo.u32UpdateAttrCnt, 2u);
    // Quality 95 must take more than twice the bytes of quality 20 for the same picture.
    EXPECT_GT(fine.size(), coarse.size() * 2);
    VENC_CHN_ATTR_S now;
    // The new quality also shows in the channel attributes.
    ASSERT_EQ(RK_MPI_VENC_GetChnAttr(1, &now), RK_SUCCESS);
    EXPECT_EQ(now.stRcAttr.stMjpegFixQp.u32Qfactor, 95u);

    // Quality 0 and 100 are refused here as they are at CreateChn.
    for (RK_U32 bad : {0u, 100u}) {
        param.u32Qfactor = bad;
        EXPECT_EQ(RK_MPI_VENC_SetJpegParam(1, &param), RK_ERR_VENC_ILLEGAL_PARAM) << bad;
    }
}

TEST_F(RockitColour, JpegAttributeChecksAndCallsOfTheOtherCodec) {
    struct Bad {
        const char *what;
        void (*change)(VENC_CHN_ATTR_S &);
        RK_S32 expected;
    };
    // Each case spoils one field of a valid quality-80 attribute set; as every create fails,
    // channel 1 stays free for the next case and for the valid create after the loop.
    const Bad bad[] = {
        {"quality 0", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stMjpegFixQp.u32Qfactor = 0; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"quality 100", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.stMjpegFixQp.u32Qfactor = 100; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"H.264 rate control",
         [](VENC_CHN_ATTR_S &a) { a.stRcAttr.enRcMode = VENC_RC_MODE_H264VBR; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"MJPEG bit rate", [](VENC_CHN_ATTR_S &a) { a.stRcAttr.enRcMode = VENC_RC_MODE_MJPEGCBR; },
         RK_ERR_VENC_NOT_SUPPORT},
        {"thumbnails",
         [](VENC_CHN_ATTR_S &a) { a.stVencAttr.stAttrJpege.stMPFCfg.u8LargeThumbNailNum = 1; },
         RK_ERR_VENC_NOT_SUPPORT},
        {"no width", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.u32PicWidth = 0; },
         RK_ERR_VENC_ILLEGAL_PARAM},
        {"format", [](VENC_CHN_ATTR_S &a) { a.stVencAttr.enPixelFormat = RK_FMT_RGB888; },
         RK_ERR_VENC_ILLEGAL_PARAM},
    };
    for (const Bad &b : bad) {
        VENC_CHN_ATTR_S attr = jpeg_attr(80);
        b.change(attr);
        EXPECT_EQ(RK_MPI_VENC_CreateChn(1, &attr), b.expected) << b.what;
    }
    VENC_CHN_ATTR_S attr = jpeg_attr(80);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(1, &attr), RK_SUCCESS);
    VENC_CHN_ATTR_S h264 = product_attr(kWidth, kHeight, 1500);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(0, &h264), RK_SUCCESS);
    // What only H.264 channels do, and the other way round.
    EXPECT_EQ(RK_MPI_VENC_RequestIDR(1, RK_TRUE), RK_ERR_VENC_NOT_SUPPORT);
    VENC_INTRA_REFRESH_S refresh;
    EXPECT_EQ(RK_MPI_VENC_GetIntraRefresh(1, &refresh), RK_ERR_VENC_NOT_SUPPORT);
    const VENC_H264_VUI_S vui = range_vui(false);
    EXPECT_EQ(RK_MPI_VENC_SetH264Vui(1, &vui), RK_ERR_VENC_NOT_SUPPORT);
    VENC_JPEG_PARAM_S param;
    EXPECT_EQ(RK_MPI_VENC_GetJpegParam(0, &param), RK_ERR_VENC_NOT_SUPPORT);
    // A different picture size on a running JPEG channel.
    attr.stVencAttr.u32PicWidth = kWidth / 2;
    EXPECT_EQ(RK_MPI_VENC_SetChnAttr(1, &attr), RK_ERR_VENC_NOT_SUPPORT);
}

// A fault rule naming a channel fails only that channel's calls: the JPEG
// channel's frames are refused while the H.264 channel's go on.
TEST(RockitColourFaults, RulesForOneChannel) {
    // The rule is set before Init; its effect, as the expected results show, is that channel 1's
    // first send succeeds and the next two fail with RK_ERR_VENC_BUF_FULL, while channel 0 is
    // untouched.
    ScopedEnv env("ROCKIT_FAULTS", "RK_MPI_VENC_SendFrame:1@1=0xA004800F*-1");
    ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
    MB_POOL_CONFIG_S config;
    memset(&config, 0, sizeof config);
    config.u64MBSize = size_t{kWidth} * kHeight * 2;
    config.u32MBCnt = 1;
    // Not preallocated, so the single block is made when GetMB asks for it.
    MB_POOL pool = RK_MPI_MB_CreatePool(&config);
    MB_BLK block = RK_MPI_MB_GetMB(pool, config.u64MBSize, RK_TRUE);
    ASSERT_NE(block, nullptr);
    VENC_CHN_ATTR_S h264 = product_attr(kWidth, kHeight, 1500);
    VENC_CHN_ATTR_S jpeg = jpeg_attr(80);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(0, &h264), RK_SUCCESS);
    ASSERT_EQ(RK_MPI_VENC_CreateChn(1, &jpeg), RK_SUCCESS);
    VENC_RECV_PIC_PARAM_S recv = {-1};
    ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(0, &recv), RK_SUCCESS);
    ASSERT_EQ(RK_MPI_VENC_StartRecvFrame(1, &recv), RK_SUCCESS);
    std::vector<RK_S32> on0, on1;
    for (uint32_t i = 0; i < 3; ++i) {
        // One frame goes to both channels, its index also used as timestamp; no stream is taken
        // between sends.
        VIDEO_FRAME_INFO_S frame = product_frame(block, kWidth, kHeight, i, i);
        on0.push_back(RK_MPI_VENC_SendFrame(0, &frame, kLongWait));
        on1.push_back(RK_MPI_VENC_SendFrame(1, &frame, kLongWait));
    }
    EXPECT_EQ(on0, (std::vector<RK_S32>{0, 0, 0}));
    EXPECT_EQ(on1, (std::vector<RK_S32>{0, RK_ERR_VENC_BUF_FULL, RK_ERR_VENC_BUF_FULL}));
    RK_MPI_VENC_DestroyChn(0);
    RK_MPI_VENC_DestroyChn(1);
    EXPECT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
}

}  // namespace
