// The colours of the captured picture: the colorimetry the capture device
// reports for the format set on it, told to the encoder so that every
// decoder shows the colours the source sent (the range through the H.264
// VUI, the matrix as each frame's gamut).
#pragma once

#include <linux/videodev2.h>

#include <cstdint>

#include <rk_comm_venc.h>

// A capture format's colorimetry, every DEFAULT resolved as V4L2 defines it
// for that colorspace and a Y'CbCr format.
struct Colorimetry {
    uint32_t colorspace;    // enum v4l2_colorspace
    uint32_t ycbcr_enc;     // enum v4l2_ycbcr_encoding
    uint32_t quantization;  // enum v4l2_quantization
    uint32_t xfer_func;     // enum v4l2_xfer_func
};

Colorimetry colorimetry_of_format(const struct v4l2_pix_format_mplane *format);

// Names for logs and replies: colorspace ("rec709", "smpte170m", "srgb",
// ...), matrix ("bt601", "bt709", "bt2020", ...), range ("limited",
// "full"), transfer ("bt709", "srgb", ...).
const char *colorimetry_colorspace_name(const Colorimetry &c);
const char *colorimetry_matrix_name(const Colorimetry &c);
const char *colorimetry_range_name(const Colorimetry &c);
const char *colorimetry_transfer_name(const Colorimetry &c);

// The gamut the frames are marked with: that of the Y'CbCr matrix, which is
// what a decoder needs to get the colours back (COLOR_GAMUT_USER for a
// matrix the encoder has no gamut for).
COLOR_GAMUT_E colorimetry_gamut(const Colorimetry &c);
bool colorimetry_full_range(const Colorimetry &c);

// The colorimetry of the capture cycle: set by the streaming thread from
// the format the device gave back (logged once per cycle), read by the
// encoder's set-up and by the statistics. False before the first cycle.
void colour_capture_format(const struct v4l2_pix_format_mplane *format);
bool colour_capture(Colorimetry *c);

// Tells a created encoder channel, before it takes frames, the range of
// the capture cycle (the video signal type of its VUI); a failure is
// logged and counted, and the channel streams without a colour description.
void colour_apply(VENC_CHN channel);
