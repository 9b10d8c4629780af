#include "venc_channel.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// x264.h needs the fixed-width types declared first.
#include <stdint.h>
#include <x264.h>

#include "internal_log.h"
#include "raw_enum.h"
#include "yuyv.h"

namespace rockit {
namespace {

// Pictures that can wait for the encoder thread: one being encoded while
// the next is taken in keeps the encoder busy without adding latency.
constexpr int kInputPictures = 2;
constexpr uint32_t kMaxDimension = 8192;
constexpr uint32_t kMaxStreamBuffers = 64;
constexpr uint32_t kMaxBitrate = 800000;  // kbit/s, above H.264 level 6.2
constexpr uint32_t kDefaultStreamBuffers = 3;
constexpr uint32_t kDefaultFps = 30;
constexpr int kMaxQp = 40;
constexpr int kMinQp = 20;
constexpr uint32_t kMaxGop = 65536;
constexpr uint32_t kMaxIQp = 51;

// "superfast" gives true High profile (CABAC, 8x8 transform) at the best
// speed; see README.md for the measurements. ROCKIT_X264_PRESET overrides it.
constexpr const char *kDefaultPreset = "superfast";
// Two slice threads: the best frames/s on two cores, and unlike frame
// threads they add no frame of delay.
constexpr int kX264Threads = 2;

uint32_t round_up_even(uint32_t v) {
    return v + (v & 1u);
}

void x264_log(void *, int level, const char *format, va_list args) {
    char text[512];
    vsnprintf(text, sizeof text, format, args);
    RK_LOG(level <= X264_LOG_ERROR ? RK_DBG_ERR : RK_DBG_WARN, 0, "x264: %s", "x264", 0, text);
}

const char *x264_profile_name(uint32_t profile) {
    switch (profile) {
        case H264E_PROFILE_BASELINE:
            return "baseline";
        case H264E_PROFILE_MAIN:
            return "main";
        default:
            return "high";
    }
}

}  // namespace

struct VencChannel::Input {
    x264_picture_t picture;
    uint64_t pts = 0;
    int gamut = COLOR_GAMUT_BT601;
};

namespace {

// H.264's codes (primaries, transfer, matrix) for a frame's gamut; none
// for a gamut of the user's own.
struct ColourCodes {
    int primaries, transfer, matrix;
};

std::optional<ColourCodes> colour_codes(int gamut) {
    switch (gamut) {
        case COLOR_GAMUT_BT601:
            return ColourCodes{6, 6, 6};
        case COLOR_GAMUT_BT709:
            return ColourCodes{1, 1, 1};
        case COLOR_GAMUT_BT2020:
            return ColourCodes{9, 14, 9};
        default:
            return std::nullopt;
    }
}

// The video format when none is given: "unspecified".
constexpr uint8_t kUnspecifiedVideoFormat = 5;
constexpr uint8_t kUnspecifiedColour = 2;

}  // namespace

uint32_t venc_config_from_attr(const VENC_CHN_ATTR_S &attr, VencConfig *out) {
    const VENC_ATTR_S &va = attr.stVencAttr;
    if (raw_enum(va.enType) != RK_VIDEO_ID_AVC ||
        raw_enum(va.enPixelFormat) != RK_FMT_YUV422_YUYV) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    if (raw_enum(va.enMirror) != MIRROR_NONE) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    VencConfig c;
    c.pic_width = va.u32PicWidth;
    c.pic_height = va.u32PicHeight;
    if (c.pic_width == 0 || c.pic_height == 0 || c.pic_width > kMaxDimension ||
        c.pic_height > kMaxDimension) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    // H.264 4:2:0 has no way to crop a single column or row, so an odd size
    // is encoded one pixel larger, from the even virtual size.
    c.enc_width = round_up_even(c.pic_width);
    c.enc_height = round_up_even(c.pic_height);
    uint32_t vir_width = va.u32VirWidth != 0 ? va.u32VirWidth : c.enc_width;
    uint32_t vir_height = va.u32VirHeight != 0 ? va.u32VirHeight : c.enc_height;
    if (vir_width < c.enc_width || vir_height < c.pic_height) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    if (va.u32Profile != H264E_PROFILE_BASELINE && va.u32Profile != H264E_PROFILE_MAIN &&
        va.u32Profile != H264E_PROFILE_HIGH) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    c.profile = va.u32Profile;
    c.buf_count = va.u32StreamBufCnt != 0 ? va.u32StreamBufCnt : kDefaultStreamBuffers;
    if (c.buf_count > kMaxStreamBuffers) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    c.buf_size = va.u32BufSize != 0 ? va.u32BufSize : c.enc_width * c.enc_height * 3 / 2;

    uint32_t src_num = 0, src_den = 0, dst_num = 0, dst_den = 0;
    switch (raw_enum(attr.stRcAttr.enRcMode)) {
        case VENC_RC_MODE_H264CBR: {
            const VENC_H264_CBR_S &cbr = attr.stRcAttr.stH264Cbr;
            c.cbr = true;
            c.gop = cbr.u32Gop;
            c.bitrate = cbr.u32BitRate;
            c.max_bitrate = cbr.u32BitRate;
            src_num = cbr.u32SrcFrameRateNum;
            src_den = cbr.u32SrcFrameRateDen;
            dst_num = cbr.fr32DstFrameRateNum;
            dst_den = cbr.fr32DstFrameRateDen;
            break;
        }
        case VENC_RC_MODE_H264VBR: {
            const VENC_H264_VBR_S &vbr = attr.stRcAttr.stH264Vbr;
            c.gop = vbr.u32Gop;
            c.bitrate = vbr.u32BitRate;
            c.max_bitrate = vbr.u32MaxBitRate;
            src_num = vbr.u32SrcFrameRateNum;
            src_den = vbr.u32SrcFrameRateDen;
            dst_num = vbr.fr32DstFrameRateNum;
            dst_den = vbr.fr32DstFrameRateDen;
            break;
        }
        default:
            return RK_ERR_VENC_NOT_SUPPORT;
    }
    if (c.gop == 0 || c.bitrate == 0 || c.bitrate > kMaxBitrate || c.max_bitrate < c.bitrate ||
        c.max_bitrate > kMaxBitrate) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    if (c.gop > kMaxGop) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    // The real header documents no default for a source rate of 0; like the
    // default bit rate's comment there, this stand-in takes 30 frames/s.
    if (src_num == 0) {
        src_num = kDefaultFps;
        src_den = 1;
    }
    if (dst_num == 0) {
        dst_num = src_num;
        dst_den = src_den;
    }
    c.fps_num = dst_num;
    c.fps_den = dst_den != 0 ? dst_den : 1;
    if (raw_enum(attr.stGopAttr.enGopMode) != VENC_GOPMODE_INIT &&
        raw_enum(attr.stGopAttr.enGopMode) != VENC_GOPMODE_NORMALP) {
        return RK_ERR_VENC_NOT_SUPPORT;
    }
    *out = c;
    return 0;
}

VencChannel::VencChannel(int id, const VencConfig &config, const VENC_CHN_ATTR_S &attr)
    : EncoderChannel(id, config.pic_width, config.pic_height), config_(config), attr_(attr) {
    refresh_.bRefreshEnable = RK_FALSE;
    refresh_.enIntraRefreshMode = INTRA_REFRESH_ROW;
    refresh_.u32RefreshNum = 0;
    refresh_.u32ReqIQp = 0;
    vui_.stVuiVideoSignal.video_format = kUnspecifiedVideoFormat;
    written_signal_.video_format = kUnspecifiedVideoFormat;
    written_signal_.colour_primaries = kUnspecifiedColour;
    written_signal_.transfer_characteristics = kUnspecifiedColour;
    written_signal_.matrix_coefficients = kUnspecifiedColour;
}

std::shared_ptr<VencChannel> VencChannel::create(int id, const VencConfig &config,
                                                 const VENC_CHN_ATTR_S &attr, uint32_t *error) {
    std::shared_ptr<VencChannel> channel(new VencChannel(id, config, attr));
    *error = channel->open();
    if (*error != 0) {
        channel->shutdown();
        return nullptr;
    }
    return channel;
}

uint32_t refresh_period(const VencConfig &config, const VENC_INTRA_REFRESH_S &refresh) {
    const uint32_t mb_rows = (config.enc_height + 15) / 16;
    return (mb_rows + refresh.u32RefreshNum - 1) / refresh.u32RefreshNum;
}

x264_t *VencChannel::open_encoder(const VencConfig &config, const Coding &coding) {
    const VENC_INTRA_REFRESH_S &refresh = coding.refresh;
    x264_param_t param;
    const char *preset = getenv("ROCKIT_X264_PRESET");
    if (preset == nullptr || *preset == '\0') {
        preset = kDefaultPreset;
    }
    if (x264_param_default_preset(&param, preset, "zerolatency") != 0) {
        ROCKIT_LOG_ERR("unknown x264 preset '%s', using %s", preset, kDefaultPreset);
        x264_param_default_preset(&param, kDefaultPreset, "zerolatency");
    }
    param.i_threads = kX264Threads;
    param.b_sliced_threads = 1;
    param.i_width = static_cast<int>(config.enc_width);
    param.i_height = static_cast<int>(config.enc_height);
    param.i_csp = X264_CSP_I420;
    param.i_fps_num = config.fps_num;
    param.i_fps_den = config.fps_den;
    param.b_vfr_input = 0;
    param.i_bframe = 0;
    param.rc.i_lookahead = 0;
    param.i_keyint_max = static_cast<int>(config.gop);
    param.i_keyint_min = static_cast<int>(config.gop);
    param.i_scenecut_threshold = 0;  // IDR pictures exactly at each GOP start
    param.b_open_gop = 0;
    param.b_intra_refresh = 0;
    if (raw_enum(refresh.bRefreshEnable) == RK_TRUE) {
        // x264 sweeps its refresh across the picture over one keyframe
        // interval and codes no IDR pictures but the first and forced ones;
        // the GOP's IDR pictures are forced by the encoder thread.
        param.b_intra_refresh = 1;
        param.i_keyint_max = static_cast<int>(refresh_period(config, refresh));
        param.i_keyint_min = param.i_keyint_max;
    }
    // The video signal type, and with it the colour description of the
    // frames' gamut; x264 leaves out what is all "unspecified".
    if (coding.signal.video_signal_type_present_flag != 0) {
        param.vui.i_vidformat = coding.signal.video_format;
        param.vui.b_fullrange = coding.signal.video_full_range_flag;
        if (const auto codes = colour_codes(coding.gamut)) {
            param.vui.i_colorprim = codes->primaries;
            param.vui.i_transfer = codes->transfer;
            param.vui.i_colmatrix = codes->matrix;
        }
    }
    param.b_repeat_headers = 1;  // SPS and PPS before every IDR picture
    param.b_annexb = 1;
    param.rc.i_rc_method = X264_RC_ABR;
    param.rc.i_bitrate = static_cast<int>(config.bitrate);
    param.rc.i_vbv_max_bitrate = static_cast<int>(config.max_bitrate);
    // One second of the ceiling rate.
    param.rc.i_vbv_buffer_size = static_cast<int>(config.max_bitrate);
    // A fresh encoder's rate control has no history: after its first IDR
    // picture it would starve the next pictures down to skipped ones (the
    // picture on screen freezes). A hardware encoder's quantiser stays in a
    // range too.
    param.rc.i_qp_max = kMaxQp;
    // A VBR rate may fall below its average on a simple picture (the
    // attributes also carry a minimum rate); x264's average-rate control
    // would instead spend the whole budget on a still one, coding it ever
    // finer. A quantiser floor stops that.
    param.rc.i_qp_min = kMinQp;
    if (config.profile == H264E_PROFILE_HIGH) {
        // The fastest preset leaves the 8x8 transform off, which would make
        // x264 signal a Baseline stream.
        param.analyse.b_transform_8x8 = 1;
    }
    param.i_log_level = X264_LOG_WARNING;
    param.pf_log = x264_log;
    if (x264_param_apply_profile(&param, x264_profile_name(config.profile)) != 0) {
        return nullptr;
    }
    return x264_encoder_open(&param);
}

uint32_t VencChannel::open() {
    wanted_ = config_;
    coded_ = config_;
    coded_coding_ = Coding{refresh_, vui_.stVuiVideoSignal, COLOR_GAMUT_BT601};
    encoder_ = open_encoder(config_, coded_coding_);
    if (encoder_ == nullptr) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }

    for (int i = 0; i < kInputPictures; ++i) {
        auto input = std::make_unique<Input>();
        if (x264_picture_alloc(&input->picture, X264_CSP_I420, static_cast<int>(config_.enc_width),
                               static_cast<int>(config_.enc_height)) != 0) {
            return RK_ERR_VENC_NOMEM;
        }
        inputs_.push_back(std::move(input));
    }
    return start(kInputPictures, config_.buf_count, config_.buf_size, "rockit-venc");
}

VencChannel::~VencChannel() {
    shutdown();
    for (auto &input : inputs_) {
        x264_picture_clean(&input->picture);
    }
}

void VencChannel::release_encoder() {
    if (encoder_ != nullptr) {
        x264_encoder_close(encoder_);
        encoder_ = nullptr;
    }
}

void VencChannel::request_idr() {
    std::lock_guard lock(mutex_);
    idr_requested_ = true;
}

void VencChannel::set_attr(const VENC_CHN_ATTR_S &attr, const VencConfig &config) {
    std::lock_guard lock(mutex_);
    attr_ = attr;
    wanted_ = config;
    reconfigure_ = true;
}

VENC_CHN_ATTR_S VencChannel::attr() {
    std::lock_guard lock(mutex_);
    return attr_;
}

uint32_t VencChannel::set_intra_refresh(const VENC_INTRA_REFRESH_S &refresh) {
    const int enable = raw_enum(refresh.bRefreshEnable);
    const int mode = raw_enum(refresh.enIntraRefreshMode);
    if ((enable != RK_FALSE && enable != RK_TRUE) || mode < 0 || mode >= INTRA_REFRESH_BUTT ||
        refresh.u32ReqIQp > kMaxIQp) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    if (enable == RK_TRUE) {
        if (mode == INTRA_REFRESH_COLUMN) {
            return RK_ERR_VENC_NOT_SUPPORT;
        }
        if (refresh.u32RefreshNum == 0) {
            return RK_ERR_VENC_ILLEGAL_PARAM;
        }
    }
    std::lock_guard lock(mutex_);
    refresh_ = refresh;
    reconfigure_ = true;
    return 0;
}

VENC_INTRA_REFRESH_S VencChannel::intra_refresh() {
    std::lock_guard lock(mutex_);
    return refresh_;
}

uint32_t VencChannel::set_vui(const VENC_H264_VUI_S &vui) {
    const VENC_VUI_VIDEO_SIGNAL_S &signal = vui.stVuiVideoSignal;
    const VENC_VUI_ASPECT_RATIO_S &aspect = vui.stVuiAspectRatio;
    if (signal.video_signal_type_present_flag > 1 || signal.video_format > 7 ||
        signal.video_full_range_flag > 1 || aspect.aspect_ratio_info_present_flag > 1 ||
        aspect.overscan_info_present_flag > 1 || aspect.overscan_appropriate_flag > 1 ||
        vui.stVuiTimeInfo.timing_info_present_flag > 1 ||
        vui.stVuiTimeInfo.fixed_frame_rate_flag > 1 ||
        vui.stVuiBitstreamRestric.bitstream_restriction_flag > 1) {
        return RK_ERR_VENC_ILLEGAL_PARAM;
    }
    std::lock_guard lock(mutex_);
    vui_ = vui;
    reconfigure_ = true;
    return 0;
}

VENC_H264_VUI_S VencChannel::vui() {
    std::lock_guard lock(mutex_);
    VENC_H264_VUI_S vui = vui_;
    // The library writes the colour description itself.
    VENC_VUI_VIDEO_SIGNAL_S &signal = vui.stVuiVideoSignal;
    signal.colour_description_present_flag = written_signal_.colour_description_present_flag;
    signal.colour_primaries = written_signal_.colour_primaries;
    signal.transfer_characteristics = written_signal_.transfer_characteristics;
    signal.matrix_coefficients = written_signal_.matrix_coefficients;
    return vui;
}

void VencChannel::take_in(int slot, const uint8_t *yuyv, size_t stride,
                          const VIDEO_FRAME_S &frame) {
    Input &input = *inputs_[static_cast<size_t>(slot)];
    const x264_image_t &img = input.picture.img;
    PlanarImage dst{{img.plane[0], img.plane[1], img.plane[2]},
                    {img.i_stride[0], img.i_stride[1], img.i_stride[2]},
                    config_.enc_width,
                    config_.enc_height};
    yuyv_to_i420(yuyv, stride, config_.pic_width, config_.pic_height, dst);
    input.pts = frame.u64PTS;
    input.gamut = raw_enum(frame.enColorGamut);
}

void VencChannel::reconfigure(std::unique_lock<std::mutex> &lock, int gamut) {
    const VencConfig config = wanted_;
    const Coding coding{refresh_, vui_.stVuiVideoSignal, gamut};
    reconfigure_ = false;
    lock.unlock();
    x264_t *encoder = open_encoder(config, coding);
    if (encoder == nullptr) {
        // Checked when set; kept as it was should x264 still refuse it.
        ROCKIT_LOG_ERR("x264 refused the channel's new attributes");
    } else {
        x264_encoder_close(encoder_);
        encoder_ = encoder;
        coded_ = config;
        coded_coding_ = coding;
        // A new encoder starts with an IDR picture and a new SPS.
        next_pts_ = 0;
        since_idr_ = 0;
    }
    lock.lock();
    // What the stream says now, for GetH264Vui.
    const VENC_VUI_VIDEO_SIGNAL_S &signal = coded_coding_.signal;
    const auto codes = colour_codes(coded_coding_.gamut);
    const bool described = signal.video_signal_type_present_flag != 0 && codes.has_value();
    written_signal_.colour_description_present_flag = described ? 1 : 0;
    written_signal_.colour_primaries =
        static_cast<uint8_t>(described ? codes->primaries : kUnspecifiedColour);
    written_signal_.transfer_characteristics =
        static_cast<uint8_t>(described ? codes->transfer : kUnspecifiedColour);
    written_signal_.matrix_coefficients =
        static_cast<uint8_t>(described ? codes->matrix : kUnspecifiedColour);
}

void VencChannel::prepare(std::unique_lock<std::mutex> &lock, int input) {
    // A frame of another gamut needs another colour description, so a
    // new sequence; the first frame of a channel meets a fresh encoder.
    const int gamut = inputs_[static_cast<size_t>(input)]->gamut;
    if (reconfigure_ || gamut != coded_coding_.gamut) {
        reconfigure(lock, gamut);
    }
    idr_next_ = idr_requested_;
    idr_requested_ = false;
}

// Called on the encoder thread without the lock; the input and output slots
// belong to it until it hands them back here.
void VencChannel::encode(int input_slot, int output_slot) {
    // x264 codes no IDR pictures of its own while it refreshes: the GOP's
    // come from here, counted like x264's own.
    const bool idr = idr_next_ || (raw_enum(coded_coding_.refresh.bRefreshEnable) == RK_TRUE &&
                                   next_pts_ > 0 && since_idr_ >= coded_.gop);
    Input &input = *inputs_[static_cast<size_t>(input_slot)];
    input.picture.i_pts = next_pts_++;
    input.picture.i_type = idr ? X264_TYPE_IDR : X264_TYPE_AUTO;
    x264_nal_t *nals = nullptr;
    int nal_count = 0;
    x264_picture_t picture_out;
    int size = x264_encoder_encode(encoder_, &nals, &nal_count, &input.picture, &picture_out);

    Ready ready;
    ready.pts = input.pts;
    if (size < 0) {
        ROCKIT_LOG_ERR("x264 failed to encode a frame");
        ready.error = RK_ERR_VENC_BUSY;
    } else if (static_cast<uint64_t>(size) > config_.buf_size) {
        ROCKIT_LOG_ERR("encoded frame of %d bytes does not fit the stream buffer of %u bytes", size,
                       config_.buf_size);
        ready.error = RK_ERR_VENC_NOMEM;
    } else if (size > 0) {
        // x264 keeps the payloads of one call contiguous.
        memcpy(stream_memory(output_slot), nals[0].p_payload, static_cast<size_t>(size));
        ready.slot = output_slot;
        ready.len = static_cast<uint32_t>(size);
        // Not b_keyframe: x264 also marks the start of an intra refresh so.
        ready.idr = picture_out.i_type == X264_TYPE_IDR;
        since_idr_ = ready.idr ? 1 : since_idr_ + 1;
    }

    finish(input_slot, output_slot, ready);
}

void VencChannel::describe(const Ready &ready, VENC_STREAM_S &stream) {
    stream.pstPack[0].DataType.enH264EType = ready.idr ? H264E_NALU_IDRSLICE : H264E_NALU_PSLICE;
}

}  // namespace rockit
