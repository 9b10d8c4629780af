// The capture format's colorimetry as the product reads it: every DEFAULT
// resolved as V4L2 defines it for a Y'CbCr format, and the gamut and range
// the encoder is told.
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <string>

#include "video_colour.h"

namespace {

// The V4L2 fields as the driver fills them, with 0 for DEFAULT, the frame height, and the four
// names and gamut the product must report.
struct ColourCase {
    const char *what;
    uint32_t colorspace, ycbcr_enc, quantization, xfer_func;
    uint32_t height;
    const char *expect_colorspace, *expect_matrix, *expect_range, *expect_transfer;
    COLOR_GAMUT_E gamut;
};

TEST(Colorimetry, DefaultsResolveAsV4l2DefinesThem) {
    const ColourCase cases[] = {
        // A driver that says nothing: SDTV, HDTV, and neither.
        {"all default, 480 lines", 0, 0, 0, 0, 480, "smpte170m", "bt601", "limited", "bt709",
         COLOR_GAMUT_BT601},
        {"all default, 1080 lines", 0, 0, 0, 0, 1080, "rec709", "bt709", "limited", "bt709",
         COLOR_GAMUT_BT709},
        {"all default, 600 lines", 0, 0, 0, 0, 600, "srgb", "bt601", "limited", "srgb",
         COLOR_GAMUT_BT601},
        // Only the colorspace given.
        {"rec709", V4L2_COLORSPACE_REC709, 0, 0, 0, 480, "rec709", "bt709", "limited", "bt709",
         COLOR_GAMUT_BT709},
        {"srgb", V4L2_COLORSPACE_SRGB, 0, 0, 0, 1080, "srgb", "bt601", "limited", "srgb",
         COLOR_GAMUT_BT601},
        {"jpeg", V4L2_COLORSPACE_JPEG, 0, 0, 0, 1080, "jpeg", "bt601", "full", "srgb",
         COLOR_GAMUT_BT601},
        {"bt2020", V4L2_COLORSPACE_BT2020, 0, 0, 0, 2160, "bt2020", "bt2020", "limited", "bt709",
         COLOR_GAMUT_BT2020},
        {"dci-p3", V4L2_COLORSPACE_DCI_P3, 0, 0, 0, 2160, "dci-p3", "bt709", "limited", "dci-p3",
         COLOR_GAMUT_BT709},
        {"smpte240m", V4L2_COLORSPACE_SMPTE240M, 0, 0, 0, 1080, "smpte240m", "smpte240m", "limited",
         "smpte240m", COLOR_GAMUT_USER},
        // Explicit values stand.
        {"rec709 full", V4L2_COLORSPACE_REC709, V4L2_YCBCR_ENC_709, V4L2_QUANTIZATION_FULL_RANGE,
         V4L2_XFER_FUNC_709, 1080, "rec709", "bt709", "full", "bt709", COLOR_GAMUT_BT709},
        {"srgb full as a receiver gives it", V4L2_COLORSPACE_SRGB, V4L2_YCBCR_ENC_601,
         V4L2_QUANTIZATION_FULL_RANGE, V4L2_XFER_FUNC_SRGB, 1080, "srgb", "bt601", "full", "srgb",
         COLOR_GAMUT_BT601},
        {"xvycc709", V4L2_COLORSPACE_REC709, V4L2_YCBCR_ENC_XV709, V4L2_QUANTIZATION_LIM_RANGE,
         V4L2_XFER_FUNC_709, 1080, "rec709", "xvycc709", "limited", "bt709", COLOR_GAMUT_BT709},
        {"bt601 matrix on HD", V4L2_COLORSPACE_REC709, V4L2_YCBCR_ENC_601, 0, 0, 1080, "rec709",
         "bt601", "limited", "bt709", COLOR_GAMUT_BT601},
    };
    // SCOPED_TRACE puts the case's description into every failure inside this iteration.
    for (const ColourCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Value-initialised, so every field the case does not set is 0, that is DEFAULT.
        v4l2_pix_format_mplane format{};
        // The width never changes. Among the all-default cases only the height differs, and 480,
        // 1080 and 600 lines give three different results.
        format.width = 1920;
        format.height = c.height;
        format.pixelformat = V4L2_PIX_FMT_YUYV;
        format.colorspace = c.colorspace;
        // The narrowing casts fit the struct's one-byte fields.
        format.ycbcr_enc = static_cast<__u8>(c.ycbcr_enc);
        format.quantization = static_cast<__u8>(c.quantization);
        format.xfer_func = static_cast<__u8>(c.xfer_func);
        const Colorimetry got = colorimetry_of_format(&format);
        EXPECT_EQ(std::string(colorimetry_colorspace_name(got)), c.expect_colorspace);
        EXPECT_EQ(std::string(colorimetry_matrix_name(got)), c.expect_matrix);
        EXPECT_EQ(std::string(colorimetry_range_name(got)), c.expect_range);
        EXPECT_EQ(std::string(colorimetry_transfer_name(got)), c.expect_transfer);
        EXPECT_EQ(colorimetry_gamut(got), c.gamut);
        // The full-range flag must agree with the range name, true only where it is "full".
        EXPECT_EQ(colorimetry_full_range(got), std::string(c.expect_range) == "full");
    }
}

}  // namespace
