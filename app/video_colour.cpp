// The captured picture's colorimetry and what the encoder is told of it.
#include "video_colour.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include <rk_mpi_venc.h>

#include "media_log.h"
#include "video_stats.h"

// Pictures of more lines than SDTV has (576) and at least HDTV's 720 are HD
// when a driver leaves the colorspace to its default.
enum { SDTV_MAX_LINES = 576, HDTV_MIN_LINES = 720 };

// Each field the driver left at its default is resolved with the standard V4L2 mapping macros. The
// colorspace is resolved first because the other three defaults are derived from it. A height of
// 480 gives SMPTE 170M, 1080 gives Rec. 709, and 600 is neither SDTV nor HDTV, so it falls to
// sRGB.
Colorimetry colorimetry_of_format(const struct v4l2_pix_format_mplane *format) {
    Colorimetry c;
    c.colorspace = format->colorspace;
    if (c.colorspace == V4L2_COLORSPACE_DEFAULT) {
        bool sdtv = format->height <= SDTV_MAX_LINES;
        bool hdtv = format->height >= HDTV_MIN_LINES;
        c.colorspace = V4L2_MAP_COLORSPACE_DEFAULT(sdtv, hdtv);
    }
    c.ycbcr_enc = format->ycbcr_enc;
    if (c.ycbcr_enc == V4L2_YCBCR_ENC_DEFAULT) {
        c.ycbcr_enc = V4L2_MAP_YCBCR_ENC_DEFAULT(c.colorspace);
    }
    c.quantization = format->quantization;
    if (c.quantization == V4L2_QUANTIZATION_DEFAULT) {
        // The capture is Y'CbCr, never RGB.
        c.quantization = V4L2_MAP_QUANTIZATION_DEFAULT(false, c.colorspace, c.ycbcr_enc);
    }
    c.xfer_func = format->xfer_func;
    if (c.xfer_func == V4L2_XFER_FUNC_DEFAULT) {
        c.xfer_func = V4L2_MAP_XFER_FUNC_DEFAULT(c.colorspace);
    }
    return c;
}

// Gives a short name for the log line that colour_capture_format prints; any colorspace not listed
// reads "unknown".
const char *colorimetry_colorspace_name(const Colorimetry &c) {
    switch (c.colorspace) {
        case V4L2_COLORSPACE_SMPTE170M:
            return "smpte170m";
        case V4L2_COLORSPACE_SMPTE240M:
            return "smpte240m";
        case V4L2_COLORSPACE_REC709:
            return "rec709";
        case V4L2_COLORSPACE_470_SYSTEM_M:
            return "470m";
        case V4L2_COLORSPACE_470_SYSTEM_BG:
            return "470bg";
        case V4L2_COLORSPACE_JPEG:
            return "jpeg";
        case V4L2_COLORSPACE_SRGB:
            return "srgb";
        case V4L2_COLORSPACE_OPRGB:
            return "oprgb";
        case V4L2_COLORSPACE_BT2020:
            return "bt2020";
        case V4L2_COLORSPACE_RAW:
            return "raw";
        case V4L2_COLORSPACE_DCI_P3:
            return "dci-p3";
        default:
            return "unknown";
    }
}

// sYCC uses the same matrix as BT.601, so it shares the "bt601" name.
const char *colorimetry_matrix_name(const Colorimetry &c) {
    switch (c.ycbcr_enc) {
        case V4L2_YCBCR_ENC_601:
        case V4L2_YCBCR_ENC_SYCC:
            return "bt601";
        case V4L2_YCBCR_ENC_709:
            return "bt709";
        case V4L2_YCBCR_ENC_XV601:
            return "xvycc601";
        case V4L2_YCBCR_ENC_XV709:
            return "xvycc709";
        case V4L2_YCBCR_ENC_BT2020:
            return "bt2020";
        case V4L2_YCBCR_ENC_BT2020_CONST_LUM:
            return "bt2020c";
        case V4L2_YCBCR_ENC_SMPTE240M:
            return "smpte240m";
        default:
            return "unknown";
    }
}

// A resolved quantization is only ever full or limited, so anything other than full range is
// reported as limited.
const char *colorimetry_range_name(const Colorimetry &c) {
    return colorimetry_full_range(c) ? "full" : "limited";
}

const char *colorimetry_transfer_name(const Colorimetry &c) {
    switch (c.xfer_func) {
        case V4L2_XFER_FUNC_709:
            return "bt709";
        case V4L2_XFER_FUNC_SRGB:
            return "srgb";
        case V4L2_XFER_FUNC_OPRGB:
            return "oprgb";
        case V4L2_XFER_FUNC_SMPTE240M:
            return "smpte240m";
        case V4L2_XFER_FUNC_NONE:
            return "none";
        case V4L2_XFER_FUNC_DCI_P3:
            return "dci-p3";
        case V4L2_XFER_FUNC_SMPTE2084:
            return "smpte2084";
        default:
            return "unknown";
    }
}

// Maps the Y'CbCr matrix to the gamut each frame is marked with. BT.2020 constant luminance, SMPTE
// 240M and anything unlisted fall through to COLOR_GAMUT_USER.
COLOR_GAMUT_E colorimetry_gamut(const Colorimetry &c) {
    switch (c.ycbcr_enc) {
        case V4L2_YCBCR_ENC_601:
        case V4L2_YCBCR_ENC_XV601:
        case V4L2_YCBCR_ENC_SYCC:
            return COLOR_GAMUT_BT601;
        case V4L2_YCBCR_ENC_709:
        case V4L2_YCBCR_ENC_XV709:
            return COLOR_GAMUT_BT709;
        case V4L2_YCBCR_ENC_BT2020:
            return COLOR_GAMUT_BT2020;
        default:
            return COLOR_GAMUT_USER;
    }
}

// Only an explicit full-range quantization counts. A DEFAULT value still unresolved here would
// count as limited.
bool colorimetry_full_range(const Colorimetry &c) {
    return c.quantization == V4L2_QUANTIZATION_FULL_RANGE;
}

// Written by the streaming thread once per cycle, read by others.
static std::mutex capture_mutex;
// Stays false until the driver has accepted a format once. Until then colour_capture reports
// nothing, cycle_gamut marks frames BT.601, and colour_apply leaves the encoder as it is.
static bool capture_known = false;
static Colorimetry capture_colorimetry;

void colour_capture_format(const struct v4l2_pix_format_mplane *format) {
    // The conversion and the log line both run outside the lock, so readers wait only for the
    // copy.
    Colorimetry c = colorimetry_of_format(format);
    {
        std::lock_guard<std::mutex> lock(capture_mutex);
        capture_colorimetry = c;
        capture_known = true;
    }
    printf("capture colorimetry: colorspace %s, matrix %s, %s range, transfer %s\n",
           colorimetry_colorspace_name(c), colorimetry_matrix_name(c), colorimetry_range_name(c),
           colorimetry_transfer_name(c));
}

// The colorimetry is copied even while it is still unknown, so callers must check the return value
// before using it.
bool colour_capture(Colorimetry *c) {
    std::lock_guard<std::mutex> lock(capture_mutex);
    *c = capture_colorimetry;
    return capture_known;
}

// Only the range is written into the channel's VUI. It is read from the capture colorimetry of the
// moment, so it reflects the latest format the driver set.
void colour_apply(VENC_CHN channel) {
    Colorimetry c;
    if (!colour_capture(&c)) {
        return;
    }
    // Starts from the channel's own VUI, so that what this does not choose
    // stays the library's.
    VENC_H264_VUI_S vui;
    memset(&vui, 0, sizeof(vui));
    // A failed read returns before any write, so a zeroed VUI is never pushed to the channel; the
    // failure is counted.
    int ret = RK_MPI_VENC_GetH264Vui(channel, &vui);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_GetH264Vui, %d", ret);
        video_stats_failure();
        return;
    }
    // In H.264 the full-range flag is carried inside the video signal type, which is sent only
    // when this present flag is set.
    vui.stVuiVideoSignal.video_signal_type_present_flag = 1;
    vui.stVuiVideoSignal.video_full_range_flag = colorimetry_full_range(c) ? 1 : 0;
    ret = RK_MPI_VENC_SetH264Vui(channel, &vui);
    if (ret != 0) {
        LOG_MPI_ERR("error RK_MPI_VENC_SetH264Vui, %d", ret);
        video_stats_failure();
    }
}
