// Colorimetry of the simulated receiver's capture, and the colour chart.
//
// A receiver converts the source's RGB to Y'CbCr with one matrix and one
// range and says which in the capture format (colorspace, ycbcr_enc,
// quantization, xfer_func). The simulator converts its test pictures with
// exactly the coding it reports, so a client that honours the report sees
// the source's RGB again. The colour chart is a picture of known RGB values
// (75 % and 100 % colour bars and a grey ramp) to check that end to end; its
// layout is here so that tests and benchmarks can find its patches.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin_sim {

enum ColorimetryKind : std::int32_t {
    // What a receiver delivers without being told otherwise: BT.709 limited
    // for HD pictures (720 lines or more), BT.601 limited for SD ones.
    kColorimetryAuto = 0,
    kColorimetryBt601 = 1,      // SMPTE 170M, BT.601 matrix, limited range
    kColorimetryBt709 = 2,      // Rec. 709, limited range
    kColorimetryBt709Full = 3,  // Rec. 709, full range
    kColorimetrySrgb = 4,       // sRGB: BT.601 matrix (sYCC), full range
};

std::optional<ColorimetryKind> parse_colorimetry(std::string_view name);
std::string colorimetry_name(std::int32_t kind);
// "auto, bt601, ..." for usage texts.
std::string colorimetry_names();

// The concrete colorimetry delivered for a picture `height` lines high.
ColorimetryKind resolve_colorimetry(ColorimetryKind kind, int height);

// The values of the V4L2 format's fields (enum v4l2_colorspace and so on)
// for a concrete colorimetry, given explicitly as a receiver driver gives
// them.
struct V4l2Colorimetry {
    std::uint32_t colorspace;
    std::uint32_t ycbcr_enc;
    std::uint32_t quantization;
    std::uint32_t xfer_func;
};
V4l2Colorimetry v4l2_colorimetry(ColorimetryKind concrete);

// A Y'CbCr coding: the matrix (Kr, Kb) and the range.
struct YcbcrCoding {
    double kr;
    double kb;
    bool full_range;
    bool operator==(const YcbcrCoding &) const = default;
};
YcbcrCoding ycbcr_coding(ColorimetryKind concrete);
// The matrices by name: "bt601", "bt709", "bt2020".
std::optional<YcbcrCoding> ycbcr_coding(std::string_view matrix, bool full_range);

struct Ycbcr {
    std::uint8_t y, cb, cr;
};

// RGB (0..255, gamma-encoded, as the source sends it) to Y'CbCr, rounded
// to the nearest code and clamped to 0..255.
Ycbcr rgb_to_ycbcr(const YcbcrCoding &coding, int r, int g, int b);
// Back to RGB (not rounded, not clamped).
std::array<double, 3> ycbcr_to_rgb(const YcbcrCoding &coding, double y, double cb, double cr);

// One patch of the colour chart: a rectangle of one RGB colour.
struct ColourPatch {
    std::string name;  // e.g. "bars75/yellow", "ramp/128"
    int x, y, width, height;
    std::uint8_t r, g, b;
};

// The chart at this size: below the rows the frame stripe takes, three
// bands of equal height: 75 % colour bars, 100 % colour bars (white,
// yellow, cyan, green, magenta, red, blue, black) and a grey ramp of nine
// steps from 0 to 255. Patch edges lie on even columns.
std::vector<ColourPatch> colour_chart(int width, int height);

}  // namespace tavrin_sim
