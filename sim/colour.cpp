/*
 * Maps colorimetry names to kinds, resolves auto by picture height, and turns a concrete kind into
 * V4L2 colour fields and the luma coefficients and range used by rgb_to_ycbcr and ycbcr_to_rgb.
 * colour_chart lays out reference patches: two rows of eight bars at 75 % and 100 %, then a
 * nine-step grey ramp.
 */
#include "colour.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>

#include "stripe.h"

namespace tavrin_sim {
namespace {

struct Named {
    const char *name;
    ColorimetryKind kind;
};

constexpr Named kNames[] = {{"auto", kColorimetryAuto},
                            {"bt601", kColorimetryBt601},
                            {"bt709", kColorimetryBt709},
                            {"bt709-full", kColorimetryBt709Full},
                            {"srgb", kColorimetrySrgb}};

// Pictures of this many lines or more are HD: BT.709 (CEA-861, and what
// the V4L2 core's HDMI receiver helper assumes when the source says nothing).
constexpr int kHdLines = 720;

constexpr YcbcrCoding kBt601Limited{0.299, 0.114, false};
constexpr YcbcrCoding kBt709Limited{0.2126, 0.0722, false};

// Rounds to the nearest code and clamps, so 255.6 gives 255 and -0.4 gives 0.
std::uint8_t code(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// The range's scale and offset of luma and of the colour differences.
struct Range {
    double y_offset, y_scale, c_scale;
};

Range range_of(const YcbcrCoding &coding) {
    return coding.full_range ? Range{0, 255, 255} : Range{16, 219, 224};
}

}  // namespace

std::optional<ColorimetryKind> parse_colorimetry(std::string_view name) {
    for (const Named &n : kNames) {
        if (name == n.name)
            return n.kind;
    }
    return std::nullopt;
}

// Any value outside the table gives "invalid".
std::string colorimetry_name(std::int32_t kind) {
    for (const Named &n : kNames) {
        if (kind == n.kind)
            return n.name;
    }
    return "invalid";
}

// Joins the table's names with ", ": "auto, bt601, bt709, bt709-full, srgb".
std::string colorimetry_names() {
    std::string names;
    for (const Named &n : kNames)
        names += std::string(names.empty() ? "" : ", ") + n.name;
    return names;
}

// Auto and values outside the table fall back by height: 720 or 1080 lines give BT.709, 576 gives
// BT.601.
ColorimetryKind resolve_colorimetry(ColorimetryKind kind, int height) {
    if (kind != kColorimetryAuto && colorimetry_name(kind) != "invalid")
        return kind;
    return height >= kHdLines ? kColorimetryBt709 : kColorimetryBt601;
}

V4l2Colorimetry v4l2_colorimetry(ColorimetryKind concrete) {
    switch (concrete) {
        case kColorimetryBt601:
            return {V4L2_COLORSPACE_SMPTE170M, V4L2_YCBCR_ENC_601, V4L2_QUANTIZATION_LIM_RANGE,
                    V4L2_XFER_FUNC_709};
        case kColorimetryBt709Full:
            return {V4L2_COLORSPACE_REC709, V4L2_YCBCR_ENC_709, V4L2_QUANTIZATION_FULL_RANGE,
                    V4L2_XFER_FUNC_709};
        case kColorimetrySrgb:
            return {V4L2_COLORSPACE_SRGB, V4L2_YCBCR_ENC_601, V4L2_QUANTIZATION_FULL_RANGE,
                    V4L2_XFER_FUNC_SRGB};
        // Bt709 and any other value take this branch.
        default:
            return {V4L2_COLORSPACE_REC709, V4L2_YCBCR_ENC_709, V4L2_QUANTIZATION_LIM_RANGE,
                    V4L2_XFER_FUNC_709};
    }
}

// The full-range kinds reuse the limited kinds' kr and kb; only full_range differs.
YcbcrCoding ycbcr_coding(ColorimetryKind concrete) {
    switch (concrete) {
        case kColorimetryBt601:
            return kBt601Limited;
        case kColorimetryBt709Full:
            return {kBt709Limited.kr, kBt709Limited.kb, true};
        case kColorimetrySrgb:
            return {kBt601Limited.kr, kBt601Limited.kb, true};
        default:
            return kBt709Limited;
    }
}

std::optional<YcbcrCoding> ycbcr_coding(std::string_view matrix, bool full_range) {
    if (matrix == "bt601")
        return YcbcrCoding{0.299, 0.114, full_range};
    if (matrix == "bt709")
        return YcbcrCoding{0.2126, 0.0722, full_range};
    if (matrix == "bt2020")
        return YcbcrCoding{0.2627, 0.0593, full_range};
    return std::nullopt;
}

// Computes normalised luma from kr and kb, scales the colour differences to plus or minus one
// half, then maps both into the range. BT.601 limited red (255, 0, 0): y = 0.299, pb = -0.1687, pr
// = 0.5, giving Y 81, Cb 90, Cr 240.
Ycbcr rgb_to_ycbcr(const YcbcrCoding &coding, int r, int g, int b) {
    const double rr = r / 255.0, gg = g / 255.0, bb = b / 255.0;
    const double y = coding.kr * rr + (1 - coding.kr - coding.kb) * gg + coding.kb * bb;
    const double pb = (bb - y) / (2 * (1 - coding.kb));
    const double pr = (rr - y) / (2 * (1 - coding.kr));
    const Range range = range_of(coding);
    return {code(range.y_offset + range.y_scale * y), code(128 + range.c_scale * pb),
            code(128 + range.c_scale * pr)};
}

// Inverts rgb_to_ycbcr, recovering green from the luma equation; results are neither rounded nor
// clamped, so codes outside the gamut give values below 0 or above 255.
std::array<double, 3> ycbcr_to_rgb(const YcbcrCoding &coding, double y, double cb, double cr) {
    const Range range = range_of(coding);
    const double yy = (y - range.y_offset) / range.y_scale;
    const double pb = (cb - 128) / range.c_scale;
    const double pr = (cr - 128) / range.c_scale;
    const double r = yy + 2 * (1 - coding.kr) * pr;
    const double b = yy + 2 * (1 - coding.kb) * pb;
    const double g = (yy - coding.kr * r - coding.kb * b) / (1 - coding.kr - coding.kb);
    return {r * 255, g * 255, b * 255};
}

std::vector<ColourPatch> colour_chart(int width, int height) {
    std::vector<ColourPatch> patches;
    const int top = stripe_height(width);
    // Division binds tighter than &: a third of the rows below the top, made even, so 1000 rows
    // give 332.
    const int band = (height - top) / 3 & ~1;
    if (width < 16 || band < 2)
        return patches;
    struct Bar {
        const char *name;
        bool r, g, b;
    };
    constexpr Bar kBars[8] = {{"white", 1, 1, 1}, {"yellow", 1, 1, 0},  {"cyan", 0, 1, 1},
                              {"green", 0, 1, 0}, {"magenta", 1, 0, 1}, {"red", 1, 0, 0},
                              {"blue", 0, 0, 1},  {"black", 0, 0, 0}};
    // Edges are rounded down to even columns: at width 1920 the ramp's second edge 213 becomes
    // 212.
    auto edge = [width](int i, int n) { return i * width / n & ~1; };
    for (int level : {75, 100}) {
        const int y = top + (level == 75 ? 0 : band);
        // 75 % of 255, as colour bars give it: 191.
        const std::uint8_t on = static_cast<std::uint8_t>(level == 75 ? 191 : 255);
        for (int i = 0; i < 8; ++i) {
            const Bar &bar = kBars[i];
            const int x0 = edge(i, 8), x1 = edge(i + 1, 8);
            patches.push_back({std::string(level == 75 ? "bars75/" : "bars100/") + bar.name, x0, y,
                               x1 - x0, band, static_cast<std::uint8_t>(bar.r ? on : 0),
                               static_cast<std::uint8_t>(bar.g ? on : 0),
                               static_cast<std::uint8_t>(bar.b ? on : 0)});
        }
    }
    constexpr int kSteps = 9;
    const int y = top + 2 * band;
    for (int i = 0; i < kSteps; ++i) {
        // Steps of 32 from 0; the ninth, 256, is capped at 255.
        const std::uint8_t grey = static_cast<std::uint8_t>(std::min(255, i * 32));
        const int x0 = edge(i, kSteps), x1 = edge(i + 1, kSteps);
        // The ramp runs to the bottom of the picture, taking any rows left over from the even band
        // size.
        patches.push_back(
            {"ramp/" + std::to_string(grey), x0, y, x1 - x0, height - y, grey, grey, grey});
    }
    return patches;
}

}  // namespace tavrin_sim
