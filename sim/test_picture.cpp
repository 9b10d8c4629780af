/*
 * Produces each frame of the simulated capture as packed YUYV, painting every picture in RGB and
 * converting it with fixed-point Y'CbCr coefficients taken from the requested coding. fill
 * resolves the coding first and, when it has changed, zeroes the cached widths so each cache is
 * rebuilt. It then hands off to one of three painters. Bars keep one precomputed doubled row and
 * copy slices of it at per-band offsets, then draw a moving box; desktop and colours keep a whole
 * converted picture and copy it out, the desktop reconverting only the clock's area when the
 * second changes. Each pixel pair's chroma comes from the pair's summed RGB.
 */
#include "test_picture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "desktop_asset.h"

namespace tavrin_sim {
namespace {

// 75 % colour bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr std::uint8_t kBarsRgb[8][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                         {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};

// RGB to Y'CbCr in fixed point, for whole pictures: coefficients scaled by
// 2^16 from the coding's exact ones.
struct Converter {
    // Coefficients times 65536, indexed R, G, B: one set for luma and one each for Cb and Cr.
    int y[3], cb[3], cr[3];
    int y_offset;
    explicit Converter(const YcbcrCoding &c) {
        const double kg = 1 - c.kr - c.kb;
        // Limited range fits luma into 219 codes and chroma into 224, full range keeps 255; in
        // limited range white (255, 255, 255) gives luma 16 + 219 = 235.
        const double ys = c.full_range ? 255.0 / 255 : 219.0 / 255;
        const double cs = c.full_range ? 255.0 / 255 : 224.0 / 255;
        const double k[3] = {c.kr, kg, c.kb};
        for (int i = 0; i < 3; ++i) {
            y[i] = fixed(ys * k[i]);
            // Pb = (B - Y) / (2 (1 - Kb)), Pr = (R - Y) / (2 (1 - Kr))
            cb[i] = fixed(cs * ((i == 2 ? 1 : 0) - k[i]) / (2 * (1 - c.kb)));
            cr[i] = fixed(cs * ((i == 0 ? 1 : 0) - k[i]) / (2 * (1 - c.kr)));
        }
        y_offset = c.full_range ? 0 : 16;
    }
    static int fixed(double v) { return static_cast<int>(std::lround(v * 65536)); }
    // Rounds by adding half of 2^16 before the shift, then adds the range's offset and clamps to a
    // byte.
    std::uint8_t luma(const std::uint8_t *rgb) const {
        return clamp_byte(y_offset +
                          ((y[0] * rgb[0] + y[1] * rgb[1] + y[2] * rgb[2] + 32768) >> 16));
    }
    // Of the sums of two pixels' components (the pair's mean colour);
    // C++20's shift of a negative value rounds towards minus infinity, so
    // adding half first rounds to the nearest.
    std::uint8_t cb_of_sum(int r, int g, int b) const {
        // Shifting by 17 divides by 65536 and by 2 at once, so the sum of two pixels becomes their
        // mean; 65536 is half of 2^17.
        return clamp_byte(128 + ((cb[0] * r + cb[1] * g + cb[2] * b + 65536) >> 17));
    }
    std::uint8_t cr_of_sum(int r, int g, int b) const {
        return clamp_byte(128 + ((cr[0] * r + cr[1] * g + cr[2] * b + 65536) >> 17));
    }
    static std::uint8_t clamp_byte(int v) {
        return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
};

// The desktop picture's layout (tools/assets/desktop.html).
constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;
constexpr int kGlyphWidth = 14;
constexpr int kGlyphHeight = 24;
constexpr int kGlyphRow = 1080;  // glyphs "0123456789:" side by side from x = 0
constexpr int kClockX = 1794;    // eight cells, "HH:MM:SS"
constexpr int kClockY = 1046;
constexpr int kClockCells = 8;

// The PNG decoded to RGB once, 1920 x 1104; empty if it cannot be read.
const std::vector<std::uint8_t> &desktop_rgb() {
    // A function-local static, so the PNG is decoded on first use and every later call returns the
    // same vector. The image must be 1920 wide and at least 1104 tall: the desktop's 1080 rows
    // plus the 24-row glyph strip below them.
    static const std::vector<std::uint8_t> rgb = [] {
        std::vector<std::uint8_t> out;
        const auto png = desktop_png();
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
            return out;
        image.format = PNG_FORMAT_RGB;
        if (image.width != kDesktopWidth || image.height < kGlyphRow + kGlyphHeight) {
            png_image_free(&image);
            return out;
        }
        // Sized for 3 bytes a pixel by the RGB format; a failed finish leaves the vector empty,
        // which fill_desktop turns into a grey picture.
        out.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
            out.clear();
        return out;
    }();
    return rgb;
}

}  // namespace

// The names match picture_name one to one; an unknown name gives nothing rather than a default.
std::optional<PictureKind> parse_picture(std::string_view name) {
    if (name == "bars")
        return kPictureBars;
    if (name == "desktop")
        return kPictureDesktop;
    if (name == "still")
        return kPictureStill;
    if (name == "colours")
        return kPictureColours;
    return std::nullopt;
}

// Takes a raw int32, so values outside the enum come back as "invalid".
std::string picture_name(std::int32_t kind) {
    switch (kind) {
        case kPictureBars:
            return "bars";
        case kPictureDesktop:
            return "desktop";
        case kPictureStill:
            return "still";
        case kPictureColours:
            return "colours";
        default:
            return "invalid";
    }
}

void TestPicture::fill(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                       std::uint32_t frame, PictureKind kind, std::int64_t clock_seconds,
                       ColorimetryKind colorimetry) {
    // Pictures are built in YUYV pairs, so anything narrower than one pair is left untouched.
    if (width < 2 || height < 1)
        return;
    // Resolved on every call, so a change of colorimetry, or of the height passed to
    // resolve_colorimetry, takes effect on the next frame.
    coding_ = ycbcr_coding(resolve_colorimetry(colorimetry, height));
    if (!(coding_ == cached_coding_)) {
        // Everything cached was converted with another coding.
        cached_coding_ = coding_;
        // Zero never equals a width that passed the check above, so each of the three caches
        // rebuilds when next used.
        width_ = 0;
        desktop_width_ = 0;
        chart_width_ = 0;
    }
    switch (kind) {
        case kPictureDesktop:
            fill_desktop(yuyv, width, height, stride, clock_seconds);
            break;
        case kPictureStill:
            fill_bars(yuyv, width, height, stride, 0);
            break;
        case kPictureColours:
            fill_colours(yuyv, width, height, stride);
            break;
        // Bars and any value outside the enum land here; still is bars at frame 0, which never
        // moves.
        default:
            fill_bars(yuyv, width, height, stride, frame);
            break;
    }
}

// Nearest-neighbour scaling: each target row and column takes source index floor(t * 1080 / h) or
// floor(t * 1920 / w), the products formed in long long so they cannot overflow int. At w = 1280,
// tx = 2 reads source columns 3 and 4 (4.5 rounded down). Each pixel gets its own luma, and the
// pair shares chroma from the sum of the two source colours.
void TestPicture::convert_desktop(int x0, int x1, int y0, int y1) {
    const int w = desktop_width_, h = desktop_height_;
    const Converter convert(cached_coding_);
    for (int ty = y0; ty < y1; ++ty) {
        const int sy = static_cast<int>(static_cast<long long>(ty) * kDesktopHeight / h);
        // Reads canvas_ rather than the decoded PNG, so the clock drawn into the canvas reaches
        // the output.
        const std::uint8_t *src = &canvas_[static_cast<std::size_t>(sy) * kDesktopWidth * 3];
        std::uint8_t *dst =
            &desktop_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(w) * 2];
        for (int tx = x0; tx < x1; tx += 2) {  // x1 is even and at most w
            const int sx0 = static_cast<int>(static_cast<long long>(tx) * kDesktopWidth / w);
            const int sx1 = static_cast<int>(static_cast<long long>(tx + 1) * kDesktopWidth / w);
            const std::uint8_t *a = src + sx0 * 3;
            const std::uint8_t *b = src + std::min(sx1, kDesktopWidth - 1) * 3;
            const int r = a[0] + b[0], g = a[1] + b[1], bl = a[2] + b[2];  // twice the mean
            std::uint8_t *p = dst + static_cast<std::size_t>(tx) * 2;
            p[0] = convert.luma(a);
            p[1] = convert.cb_of_sum(r, g, bl);
            p[2] = convert.luma(b);
            p[3] = convert.cr_of_sum(r, g, bl);
        }
    }
}

void TestPicture::fill_desktop(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                               std::int64_t clock_seconds) {
    const std::vector<std::uint8_t> &rgb = desktop_rgb();
    if (rgb.empty()) {
        // Not built with a readable picture: a plain grey one.
        for (int y = 0; y < height; ++y) {
            std::uint8_t *row = yuyv + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x + 1 < width; x += 2) {
                row[2 * x] = row[2 * x + 2] = 128;
                row[2 * x + 1] = row[2 * x + 3] = 128;
            }
        }
        return;
    }
    // An odd last column is never written, here or in the copy below, since YUYV stores pixels in
    // pairs.
    const int even_width = width & ~1;
    // A new size resets the canvas to the PNG's first 1080 rows, leaving out the glyph strip,
    // reconverts all of it, and sets clock_drawn_ to -1 so the clock is drawn into the fresh
    // canvas.
    if (width != desktop_width_ || height != desktop_height_) {
        desktop_width_ = width;
        desktop_height_ = height;
        canvas_.assign(rgb.begin(), rgb.begin() + kDesktopWidth * kDesktopHeight * 3);
        desktop_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2, 0);
        convert_desktop(0, even_width, 0, height);
        clock_drawn_ = -1;
    }
    if (clock_seconds != clock_drawn_) {
        clock_drawn_ = clock_seconds;
        // Seconds within the day, made non-negative because % keeps the sign of a negative
        // dividend: -1 gives 86399, 23:59:59. For 45296 the digits are 1, 2, 3, 4, 5, 6, with
        // glyph 10, the colon, between pairs: 12:34:56.
        const long long day = ((clock_seconds % 86400) + 86400) % 86400;
        const int digits[kClockCells] = {
            static_cast<int>(day / 36000),      static_cast<int>(day / 3600 % 10), 10,
            static_cast<int>(day % 3600 / 600), static_cast<int>(day % 600 / 60),  10,
            static_cast<int>(day % 60 / 10),    static_cast<int>(day % 10)};
        for (int cell = 0; cell < kClockCells; ++cell) {
            for (int y = 0; y < kGlyphHeight; ++y) {
                // Glyph n starts at column n * 14 of the strip below the desktop; each of its 24
                // rows is copied over one 14-pixel clock cell of the canvas.
                const std::uint8_t *from =
                    &rgb[(static_cast<std::size_t>(kGlyphRow + y) * kDesktopWidth +
                          static_cast<std::size_t>(digits[cell] * kGlyphWidth)) *
                         3];
                std::uint8_t *to =
                    &canvas_[(static_cast<std::size_t>(kClockY + y) * kDesktopWidth +
                              static_cast<std::size_t>(kClockX + cell * kGlyphWidth)) *
                             3];
                std::memcpy(to, from, kGlyphWidth * 3);
            }
        }
        // The target pixels whose source lies in the clock.
        const int x0 = (kClockX * width / kDesktopWidth) & ~1;
        const int x1 = std::min(
            even_width,
            (((kClockX + kClockCells * kGlyphWidth) * width + kDesktopWidth - 1) / kDesktopWidth +
             1) &
                ~1);
        const int y0 = kClockY * height / kDesktopHeight;
        const int y1 = std::min(
            height, ((kClockY + kGlyphHeight) * height + kDesktopHeight - 1) / kDesktopHeight + 1);
        convert_desktop(x0, x1, y0, y1);
    }
    // Copies even_width pixels a row from the packed cache, whose rows are width * 2 bytes, into
    // the caller's stride.
    const std::size_t row_bytes = static_cast<std::size_t>(even_width) * 2;
    for (int y = 0; y < height; ++y) {
        std::memcpy(yuyv + static_cast<std::size_t>(y) * stride,
                    &desktop_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 2],
                    row_bytes);
    }
}

// Rebuilds only when the width changes. The row holds 2 * width pixels with the bars repeated, so
// fill_bars can copy width pixels from any shift below width with one memcpy and see them wrap
// around.
void TestPicture::prepare(int width) {
    if (width == width_)
        return;
    width_ = width;
    pattern_.assign(static_cast<std::size_t>(width) * 2 * 2, 0);
    const Converter convert(cached_coding_);
    // Fine vertical texture inside the bars gives the encoder detail: 12
    // luma codes of the limited range, the same step of the full one.
    const int texture_step = cached_coding_.full_range ? 14 : 12;
    // Luma with texture is capped at the top of the range; 12 limited-range codes scaled by 255 /
    // 219 is about 14.
    const int max_luma = cached_coding_.full_range ? 255 : 235;
    const int bar_width = std::max(2, width / 8);
    for (int x = 0; x < 2 * width; x += 2) {
        // % 8 wraps leftover columns when width is not a multiple of 8: width 100 gives bar_width
        // 12, and column 99 falls back to the first bar. The texture raises every other run of 4
        // pixels.
        const std::uint8_t *rgb = kBarsRgb[(x % width) / bar_width % 8];
        const int texture = ((x / 4) % 2) * texture_step;
        const std::uint8_t y =
            static_cast<std::uint8_t>(std::min(max_luma, convert.luma(rgb) + texture));
        std::uint8_t *p = &pattern_[static_cast<std::size_t>(x) * 2];
        p[0] = y;
        // Both pixels of a pair share one colour, so the pair sum is twice it.
        p[1] = convert.cb_of_sum(2 * rgb[0], 2 * rgb[1], 2 * rgb[2]);
        p[2] = y;
        p[3] = convert.cr_of_sum(2 * rgb[0], 2 * rgb[1], 2 * rgb[2]);
    }
}

void TestPicture::fill_colours(std::uint8_t *yuyv, int width, int height, std::size_t stride) {
    const int even_width = width & ~1;
    // Rebuilt only when the size changes or fill has cleared the width; the background is mid
    // grey, whose pair sum is 256 per component.
    if (width != chart_width_ || height != chart_height_) {
        chart_width_ = width;
        chart_height_ = height;
        const Converter convert(cached_coding_);
        const std::uint8_t grey[3] = {128, 128, 128};
        const Ycbcr background{convert.luma(grey), convert.cb_of_sum(256, 256, 256),
                               convert.cr_of_sum(256, 256, 256)};
        chart_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
        for (std::size_t i = 0; i + 3 < chart_.size(); i += 4) {
            chart_[i] = chart_[i + 2] = background.y;
            chart_[i + 1] = background.cb;
            chart_[i + 3] = background.cr;
        }
        // Each patch is painted in whole pairs from patch.x, so a patch of odd width leaves its
        // last column as background.
        for (const ColourPatch &patch : colour_chart(width, height)) {
            const std::uint8_t rgb[3] = {patch.r, patch.g, patch.b};
            const std::uint8_t y = convert.luma(rgb);
            const std::uint8_t cb = convert.cb_of_sum(2 * rgb[0], 2 * rgb[1], 2 * rgb[2]);
            const std::uint8_t cr = convert.cr_of_sum(2 * rgb[0], 2 * rgb[1], 2 * rgb[2]);
            for (int row = patch.y; row < patch.y + patch.height; ++row) {
                std::uint8_t *p = &chart_[(static_cast<std::size_t>(row) * width + patch.x) * 2];
                for (int x = 0; x + 1 < patch.width; x += 2, p += 4) {
                    p[0] = p[2] = y;
                    p[1] = cb;
                    p[3] = cr;
                }
            }
        }
    }
    const std::size_t row_bytes = static_cast<std::size_t>(even_width) * 2;
    for (int y = 0; y < height; ++y) {
        std::memcpy(yuyv + static_cast<std::size_t>(y) * stride,
                    &chart_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 2],
                    row_bytes);
    }
}

void TestPicture::fill_bars(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                            std::uint32_t frame) {
    prepare(width);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 2;
    for (int y = 0; y < height; ++y) {
        // Each band of 16 rows slides at its own speed.
        const int band = y / 16;
        // Each 16-row band scrolls by 2 * (2 + band % 5) pixels a frame, 4 to 12, from a starting
        // offset of 24 per band, wrapping modulo width. Example: width 1280, frame 10, band 3
        // gives (10 * 5 * 2 + 72) % 1280 = 172.
        int shift = static_cast<int>(
            (frame * static_cast<unsigned>(2 + band % 5) * 2 + static_cast<unsigned>(band) * 24) %
            static_cast<unsigned>(width));
        // An odd shift would put chroma bytes where luma belongs.
        shift &= ~1;  // whole YUYV pairs
        std::memcpy(yuyv + static_cast<std::size_t>(y) * stride,
                    &pattern_[static_cast<std::size_t>(shift) * 2], row_bytes);
    }
    // A white box bouncing across the picture.
    const Converter convert(cached_coding_);
    const std::uint8_t white[3] = {255, 255, 255};
    const std::uint8_t white_y = convert.luma(white);
    // The box side is an eighth of the shorter side, made even, at least 2: 134 at 1920 x 1080.
    const int box = std::max(2, std::min(width, height) / 8) & ~1;
    const int span_x = std::max(1, width - box), span_y = std::max(1, height - box);
    const int t = static_cast<int>(frame % 100000u);
    // A triangle wave: the position grows by 6 (x) or 4 (y) a frame up to twice the span and is
    // reflected back, so the box bounces off the edges. At 1920 x 1080, span_x is 1786, and frame
    // 400 gives 2400, reflected to 3572 - 2400 = 1172. Reducing frame modulo 100000 first keeps t
    // * 6 within int.
    int bx = (t * 6) % (2 * span_x), by = (t * 4) % (2 * span_y);
    if (bx >= span_x)
        bx = 2 * span_x - bx;
    if (by >= span_y)
        by = 2 * span_y - by;
    bx &= ~1;
    for (int y = by; y < std::min(height, by + box); ++y) {
        std::uint8_t *p =
            yuyv + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(bx) * 2;
        // Stops at the picture's right and bottom edges; chroma 128 is neutral, leaving the box
        // colourless.
        for (int x = 0; x < box && bx + x + 1 < width; x += 2, p += 4) {
            p[0] = white_y;
            p[1] = 128;
            p[2] = white_y;
            p[3] = 128;
        }
    }
}

}  // namespace tavrin_sim
