/*
 * A JPEG channel built on EncoderChannel. jpeg_check_attr limits the attributes to fixed-quality
 * JPEG from packed YUYV, and open makes two planar 4:2:0 input pictures padded to 16 x 16 blocks
 * and starts the shared thread. take_in converts each YUYV frame into a picture and pads it, while
 * on_input_taken records the quality and update count in force when the frame was claimed. On the
 * thread, encode recodes the picture from its gamut at video levels to JFIF's full-range BT.601,
 * compresses it through libjpeg's raw-data interface into memory and copies it into a stream
 * buffer. describe reports the recorded quality.
 */
#include "jpeg_channel.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "internal_log.h"
#include "raw_enum.h"
#include "yuyv.h"

namespace rockit {
namespace {

// One picture waiting while another is coded: a still picture is asked for
// now and then, not streamed.
constexpr int kInputPictures = 2;
// These are the limits the checks enforce: picture sides, stream buffers per channel, and the
// quality range libjpeg is given.
constexpr uint32_t kMaxDimension = 8192;
constexpr uint32_t kMaxStreamBuffers = 64;
constexpr uint32_t kDefaultStreamBuffers = 3;
constexpr uint32_t kMinQuality = 1;
constexpr uint32_t kMaxQuality = 99;

// Example: round_up(641, 16) is 656 and round_up(641, 2) is 642. step must not be 0.
uint32_t round_up(uint32_t v, uint32_t step) {
    return (v + step - 1) / step * step;
}

// Y'CbCr of a frame's gamut at video levels to JFIF's: BT.601 at full
// range. Luma takes a share of the colour differences when the matrices
// differ; the colour differences only scale and mix. Fixed point, 2^14.
struct ToJfif {
    int y_y;           // per (Y - 16)
    int y_cb, y_cr;    // per (Cb - 128), (Cr - 128)
    int cb_cb, cb_cr;  // new Cb - 128
    int cr_cb, cr_cr;

    // kr and kb are the source matrix's luma weights. The BT.601 values stay for any gamut other
    // than BT.709 and BT.2020.
    explicit ToJfif(int gamut) {
        double kr = 0.299, kb = 0.114;
        if (gamut == COLOR_GAMUT_BT709) {
            kr = 0.2126;
            kb = 0.0722;
        } else if (gamut == COLOR_GAMUT_BT2020) {
            kr = 0.2627;
            kb = 0.0593;
        }
        const double kg = 1 - kr - kb;
        constexpr double tr = 0.299, tb = 0.114, tg = 1 - tr - tb;
        // R'G'B' (0..1) from luma (0..1) and the colour differences
        // Pb, Pr (-0.5..0.5) of the source, as the target codes them.
        auto target = [&](double y, double pb, double pr, double out[3]) {
            // Inverts the source matrix: Pb and Pr are scaled back to B' - Y' and R' - Y', and G'
            // comes from the luma equation.
            const double r = y + 2 * (1 - kr) * pr;
            const double b = y + 2 * (1 - kb) * pb;
            const double g = (y - kr * r - kb * b) / kg;
            // Then the forward BT.601 matrix gives the target luma and colour differences.
            const double ty = tr * r + tg * g + tb * b;
            out[0] = ty;
            out[1] = (b - ty) / (2 * (1 - tb));
            out[2] = (r - ty) / (2 * (1 - tr));
        };
        double from_y[3], from_pb[3], from_pr[3];
        // The mapping is linear, so each unit input gives one column of the 3 x 3 matrix. For a
        // BT.601 frame the columns are the unit vectors, so y_cb, y_cr, cb_cr and cr_cb come out 0
        // and only the range scaling remains.
        target(1, 0, 0, from_y);
        target(0, 1, 0, from_pb);
        target(0, 0, 1, from_pr);
        // Source codes: Y 16..235, C 16..240 around 128; target 0..255.
        const double ys = 255.0 / 219, cs = 255.0 / 224;
        // Each source step is scaled to full range. For BT.601, y_y = round(255 / 219 * 16384) =
        // 19077, so Y 235 gives (219 * 19077 + 8192) >> 14 = 255, and Y 16 gives 0.
        y_y = fixed(ys * from_y[0]);
        y_cb = fixed(cs * from_pb[0]);
        y_cr = fixed(cs * from_pr[0]);
        cb_cb = fixed(cs * from_pb[1]);
        cb_cr = fixed(cs * from_pr[1]);
        cr_cb = fixed(cs * from_pb[2]);
        cr_cr = fixed(cs * from_pr[2]);
    }
    static int fixed(double v) { return static_cast<int>(std::lround(v * 16384)); }
    // Adds half a unit, 8192, before the shift so the result rounds to nearest, then clamps it to
    // a byte.
    static uint8_t clamp(int v) {
        return static_cast<uint8_t>(std::clamp((v + 8192) >> 14, 0, 255));
    }
};

// mgr must stay the first member, because on_jpeg_error casts libjpeg's error pointer back to the
// whole struct to find jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a log line and a jump back
// to the setjmp of the function that is coding.
[[noreturn]] void on_jpeg_error(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    ROCKIT_LOG_ERR("libjpeg: %s", message);
    std::longjmp(reinterpret_cast<JpegError *>(cinfo->err)->jump, 1);
}

// Warnings and trace messages are dropped.
void on_jpeg_message(j_common_ptr) {}

// The quantisation tables libjpeg codes this quality with (natural order).
void quality_tables(uint32_t quality, uint8_t luma[64], uint8_t chroma[64]) {
    // A compressor is set up only to read the tables jpeg_set_quality builds. With force_baseline
    // TRUE the steps stay within 1..255, so each fits a byte. On a libjpeg error the tables are
    // left as they were.
    jpeg_compress_struct cinfo;
    JpegError error;
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = on_jpeg_error;
    error.mgr.output_message = on_jpeg_message;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return;
    }
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_YCbCr;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, static_cast<int>(quality), TRUE);
    for (int i = 0; i < 64; ++i) {
        luma[i] = static_cast<uint8_t>(cinfo.quant_tbl_ptrs[0]->quantval[i]);
        chroma[i] = static_cast<uint8_t>(cinfo.quant_tbl_ptrs[1]->quantval[i]);
    }
    jpeg_destroy_compress(&cinfo);
}

}  // namespace

// A picture as libjpeg takes raw data: planar 4:2:0, padded to whole
// 16 x 16 blocks of luma by repeating the last column and row.
struct JpegChannel::Input {
    // The planes are Y, Cb and Cr in that order. Chroma has half the padded luma width and half
    // its rows.
    std::vector<uint8_t> planes[3];
    int stride[3] = {0, 0, 0};
    uint32_t rows[3] = {0, 0, 0};
    uint64_t pts = 0;
    int gamut = COLOR_GAMUT_BT601;
    // quality and updates are copied from the channel as the slot is claimed.
    uint32_t quality = 0;
    uint32_t updates = 0;
};

uint32_t jpeg_check_attr(const VENC_CHN_ATTR_S &attr) {
    const VENC_ATTR_S &va = attr.stVencAttr;
    // The checks run in a fixed order, so an attribute with several faults gets the first one's
    // code. A wrong codec or input format is illegal, and mirroring or large thumbnails are
    // unsupported; sizes and buffer counts come next, then the rate control.
    if (raw_enum(va.enType) != RK_VIDEO_ID_JPEG ||
        raw_enum(va.enPixelFormat) != RK_FMT_YUV422_YUYV) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    if (raw_enum(va.enMirror) != MIRROR_NONE || va.stAttrJpege.stMPFCfg.u8LargeThumbNailNum != 0) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    if (va.u32PicWidth == 0 || va.u32PicHeight == 0 || va.u32PicWidth > kMaxDimension ||
        va.u32PicHeight > kMaxDimension) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    const uint32_t even_width = round_up(va.u32PicWidth, 2);
    // A u32VirWidth or u32VirHeight of 0 passes. So does a u32StreamBufCnt of 0, which open turns
    // into kDefaultStreamBuffers.
    if ((va.u32VirWidth != 0 && va.u32VirWidth < even_width) ||
        (va.u32VirHeight != 0 && va.u32VirHeight < va.u32PicHeight) ||
        va.u32StreamBufCnt > kMaxStreamBuffers) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    // Only fixed-quality rate control is coded, and its Qfactor must lie in 1..99.
    switch (raw_enum(attr.stRcAttr.enRcMode)) {
        case VENC_RC_MODE_MJPEGFIXQP: {
            const uint32_t q = attr.stRcAttr.stMjpegFixQp.u32Qfactor;
            return q >= kMinQuality && q <= kMaxQuality ? 0 : RK_ERR_VENC_ILLEGAL_PARAM;
        }
        case VENC_RC_MODE_MJPEGCBR:
        case VENC_RC_MODE_MJPEGVBR:
            return RK_ERR_VENC_NOT_SUPPORT;
        default:
            return RK_ERR_VENC_ILLEGAL_PARAM;
    }
}

// A u32BufSize of 0 means one YUYV frame's bytes: 640 x 480 gives 614400. With sides up to 8192,
// this stays below 2^32.
JpegChannel::JpegChannel(int id, const VENC_CHN_ATTR_S &attr)
    : EncoderChannel(id, attr.stVencAttr.u32PicWidth, attr.stVencAttr.u32PicHeight),
      buf_size_(attr.stVencAttr.u32BufSize != 0 ? attr.stVencAttr.u32BufSize
                                                : width_ * height_ * 2),
      attr_(attr),
      quality_(attr.stRcAttr.stMjpegFixQp.u32Qfactor) {}

std::shared_ptr<JpegChannel> JpegChannel::create(int id, const VENC_CHN_ATTR_S &attr,
                                                 uint32_t *error) {
    *error = jpeg_check_attr(attr);
    if (*error != 0) {
        return nullptr;
    }
    // The attributes are checked before anything is built. When open fails, shutdown frees what
    // start made before the channel is dropped.
    std::shared_ptr<JpegChannel> channel(new JpegChannel(id, attr));
    *error = channel->open();
    if (*error != 0) {
        channel->shutdown();
        return nullptr;
    }
    return channel;
}

uint32_t JpegChannel::open() {
    // Padding to 16 in both directions lets compress hand libjpeg whole groups of 16 luma and 8
    // chroma rows. Example: 641 x 481 gives luma planes of 656 x 496 and chroma planes of 328 x
    // 248.
    const uint32_t luma_width = round_up(width_, 16);
    const uint32_t luma_rows = round_up(height_, 16);
    for (int i = 0; i < kInputPictures; ++i) {
        auto input = std::make_unique<Input>();
        for (int p = 0; p < 3; ++p) {
            const uint32_t w = p == 0 ? luma_width : luma_width / 2;
            input->rows[p] = p == 0 ? luma_rows : luma_rows / 2;
            input->stride[p] = static_cast<int>(w);
            input->planes[p].resize(static_cast<size_t>(w) * input->rows[p]);
        }
        inputs_.push_back(std::move(input));
    }
    const uint32_t count = attr_.stVencAttr.u32StreamBufCnt != 0 ? attr_.stVencAttr.u32StreamBufCnt
                                                                 : kDefaultStreamBuffers;
    // inputs_ is complete before start, so the thread never sees a slot without its picture.
    return start(kInputPictures, count, buf_size_, "rockit-jpeg");
}

JpegChannel::~JpegChannel() {
    shutdown();
}

uint32_t JpegChannel::set_attr(const VENC_CHN_ATTR_S &attr) {
    if (uint32_t error = jpeg_check_attr(attr); error != 0) {
        return error;
    }
    const VENC_ATTR_S &now = attr_.stVencAttr, &wanted = attr.stVencAttr;
    // Beyond the checks, the picture size and buffers fixed at creation must match. A new Qfactor
    // bumps updates_, which packs report as their update count.
    if (wanted.u32PicWidth != now.u32PicWidth || wanted.u32PicHeight != now.u32PicHeight ||
        wanted.u32BufSize != now.u32BufSize || wanted.u32StreamBufCnt != now.u32StreamBufCnt) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    std::lock_guard lock(mutex_);
    if (attr.stRcAttr.stMjpegFixQp.u32Qfactor != quality_) {
        ++updates_;
    }
    attr_ = attr;
    quality_ = attr.stRcAttr.stMjpegFixQp.u32Qfactor;
    return 0;
}

VENC_CHN_ATTR_S JpegChannel::attr() {
    std::lock_guard lock(mutex_);
    return attr_;
}

uint32_t JpegChannel::set_param(const VENC_JPEG_PARAM_S &param) {
    if (param.u32Qfactor < kMinQuality || param.u32Qfactor > kMaxQuality) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    std::lock_guard lock(mutex_);
    if (param.u32Qfactor != quality_) {
        ++updates_;
    }
    quality_ = param.u32Qfactor;
    // The attributes are kept in step, so GetChnAttr shows the quality set here.
    attr_.stRcAttr.stMjpegFixQp.u32Qfactor = quality_;
    return 0;
}

VENC_JPEG_PARAM_S JpegChannel::param() {
    VENC_JPEG_PARAM_S param;
    std::memset(&param, 0, sizeof param);
    {
        std::lock_guard lock(mutex_);
        param.u32Qfactor = quality_;
    }
    // The tables are built outside the lock, and the zeroed param leaves them zero if libjpeg
    // fails. Cr gets Cb's table because libjpeg's defaults code both chroma components with the
    // second table.
    quality_tables(param.u32Qfactor, param.u8YQt, param.u8CbQt);
    std::memcpy(param.u8CrQt, param.u8CbQt, sizeof param.u8CrQt);
    return param;
}

namespace {

// Repeats the last of `used` columns and rows of a plane up to its padded
// size.
void pad_plane(uint8_t *plane, int stride, uint32_t used_width, uint32_t used_rows, uint32_t rows) {
    // used_width must be at least 1, since the last used sample is read. Example: a 641-wide frame
    // fills 642 luma columns, and with a stride of 656, columns 642..655 are set to column 641.
    for (uint32_t row = 0; row < used_rows; ++row) {
        uint8_t *line = plane + static_cast<size_t>(row) * stride;
        std::memset(line + used_width, line[used_width - 1], stride - used_width);
    }
    for (uint32_t row = used_rows; row < rows; ++row) {
        std::memcpy(plane + static_cast<size_t>(row) * stride,
                    plane + static_cast<size_t>(used_rows - 1) * stride, stride);
    }
}

}  // namespace

void JpegChannel::on_input_taken(int slot) {
    Input &input = *inputs_[static_cast<size_t>(slot)];
    // Runs under the lock as the frame is claimed. The frame is therefore coded, and its pack
    // reports, with the quality in force when it was sent, even if set_param runs before it is
    // coded.
    input.quality = quality_;
    input.updates = updates_;
}

void JpegChannel::take_in(int slot, const uint8_t *yuyv, size_t stride,
                          const VIDEO_FRAME_S &frame) {
    Input &input = *inputs_[static_cast<size_t>(slot)];
    const uint32_t even_width = round_up(width_, 2);
    // Copied before returning, so the block can go back to its owner at once.
    const uint32_t even_height = round_up(height_, 2);
    // The conversion target is the even size, and padding starts from that even size.
    PlanarImage dst{{input.planes[0].data(), input.planes[1].data(), input.planes[2].data()},
                    {input.stride[0], input.stride[1], input.stride[2]},
                    even_width,
                    even_height};
    yuyv_to_i420(yuyv, stride, width_, height_, dst);
    for (int p = 0; p < 3; ++p) {
        pad_plane(input.planes[p].data(), input.stride[p], p == 0 ? even_width : even_width / 2,
                  p == 0 ? even_height : even_height / 2, input.rows[p]);
    }
    input.pts = frame.u64PTS;
    // The gamut chooses the colour matrix in encode.
    input.gamut = raw_enum(frame.enColorGamut);
}

namespace {

// Codes the padded 4:2:0 picture; false (and nothing to free) on a libjpeg
// error. *out is libjpeg's allocation, for the caller to free.
bool compress(uint8_t *const planes[3], const int stride[3], uint32_t width, uint32_t height,
              uint32_t quality, unsigned char **out, unsigned long *size) {
    jpeg_compress_struct cinfo;
    JpegError error;
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = on_jpeg_error;
    error.mgr.output_message = on_jpeg_message;
    // A libjpeg error lands here. *out may hold a partly written buffer from jpeg_mem_dest, so it
    // is freed and cleared before the caller frees it again.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(*out);
        *out = nullptr;
        return false;
    }
    jpeg_create_compress(&cinfo);
    // jpeg_mem_dest allocates *out with malloc and grows it as needed; *size gets the final length
    // at jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_YCbCr;
    // jpeg_set_defaults resets raw_data_in, so raw input and the sampling factors are set after
    // it. Sampling of 2 x 2 for luma and 1 x 1 for chroma is 4:2:0, matching the planes.
    jpeg_set_defaults(&cinfo);
    // Keeps YCbCr as the JPEG colour space, so libjpeg does no colour conversion; the samples are
    // already JFIF's.
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    jpeg_set_quality(&cinfo, static_cast<int>(quality), TRUE);
    cinfo.raw_data_in = TRUE;
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW y_rows[16], cb_rows[8], cr_rows[8];
    JSAMPARRAY data[3] = {y_rows, cb_rows, cr_rows};
    // Each call hands over 16 luma rows and 8 of each chroma, as raw input needs for this
    // sampling. Rows up to the next multiple of 16 are read, and the padded planes hold them.
    // Example: height 481 reads rows 0..495.
    for (uint32_t row = 0; row < height; row += 16) {
        for (int i = 0; i < 16; ++i) {
            y_rows[i] = planes[0] + static_cast<size_t>(row + i) * stride[0];
        }
        for (int i = 0; i < 8; ++i) {
            cb_rows[i] = planes[1] + static_cast<size_t>(row / 2 + i) * stride[1];
            cr_rows[i] = planes[2] + static_cast<size_t>(row / 2 + i) * stride[2];
        }
        jpeg_write_raw_data(&cinfo, data, 16);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// To JFIF's coding, in place: each 2 x 2 block of luma with its chroma.
void convert_to_jfif(uint8_t *const planes[3], const int stride[3], uint32_t rows,
                     uint32_t chroma_width, int gamut) {
    const ToJfif m(gamut);
    // rows is the padded luma height and chroma_width the chroma stride, so the padding is
    // converted too and stays equal to its edge.
    for (uint32_t crow = 0; crow < rows / 2; ++crow) {
        uint8_t *cb = planes[1] + static_cast<size_t>(crow) * stride[1];
        uint8_t *cr = planes[2] + static_cast<size_t>(crow) * stride[2];
        uint8_t *y0 = planes[0] + static_cast<size_t>(2 * crow) * stride[0];
        uint8_t *y1 = y0 + stride[0];
        for (uint32_t i = 0; i < chroma_width; ++i) {
            const int b = cb[i] - 128, r = cr[i] - 128;
            // The four luma samples share one chroma pair, so their luma correction is computed
            // once, from the chroma values before they are overwritten.
            const int offset = m.y_cb * b + m.y_cr * r;
            // 128 << 14 puts the centre back in the same fixed point before rounding.
            cb[i] = ToJfif::clamp(m.cb_cb * b + m.cb_cr * r + (128 << 14));
            cr[i] = ToJfif::clamp(m.cr_cb * b + m.cr_cr * r + (128 << 14));
            for (uint8_t *y : {y0 + 2 * i, y0 + 2 * i + 1, y1 + 2 * i, y1 + 2 * i + 1}) {
                *y = ToJfif::clamp(m.y_y * (*y - 16) + offset);
            }
        }
    }
}

}  // namespace

// On the channel's thread without the lock; the slots are its own until
// handed back here.
void JpegChannel::encode(int input_slot, int output_slot) {
    Input &input = *inputs_[static_cast<size_t>(input_slot)];
    uint8_t *planes[3] = {input.planes[0].data(), input.planes[1].data(), input.planes[2].data()};
    // The picture is converted in place, so a slot can be coded only once until take_in refills
    // it.
    convert_to_jfif(planes, input.stride, input.rows[0], static_cast<uint32_t>(input.stride[1]),
                    input.gamut);
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    Ready ready;
    ready.pts = input.pts;
    ready.quality = input.quality;
    ready.updates = input.updates;
    // A libjpeg failure is reported as RK_ERR_VENC_BUSY, and a picture too large for a stream
    // buffer as RK_ERR_VENC_NOMEM. Either way ready.slot stays -1, so finish gives the buffer back
    // and GetStream returns the error in the frame's place.
    if (!compress(planes, input.stride, width_, height_, input.quality, &jpeg, &size)) {
        ready.error = RK_ERR_VENC_BUSY;
    } else if (size > buf_size_) {
        ROCKIT_LOG_ERR("JPEG picture of %lu bytes does not fit the stream buffer of %u bytes", size,
                       buf_size_);
        ready.error = RK_ERR_VENC_NOMEM;
    } else {
        std::memcpy(stream_memory(output_slot), jpeg, size);
        ready.slot = output_slot;
        ready.len = static_cast<uint32_t>(size);
    }
    // Freed on every path; after a failure compress has left jpeg null.
    std::free(jpeg);
    finish(input_slot, output_slot, ready);
}

// quality and updates are the values recorded when the frame was claimed.
void JpegChannel::describe(const Ready &ready, VENC_STREAM_S &stream) {
    stream.stJpegInfo.u32PicBytesNum = ready.len;
    stream.stJpegInfo.u32UpdateAttrCnt = ready.updates;
    stream.stJpegInfo.u32Qfactor = ready.quality;
}

}  // namespace rockit
