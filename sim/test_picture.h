// The pictures the simulated capture device produces, so that the encoder
// has real work of the kinds a remote console sees:
// - bars: shifted colour bars with fine texture and a bouncing box, moving
//   in every frame;
// - desktop: a still desktop with windows and text (assets/desktop.png,
//   rendered by tools/assets/gen_desktop.sh), where only the taskbar clock
//   changes, once a second;
// - still: the first bars picture, never changing;
// - colours: the colour chart of colour.h (75 % and 100 % bars, a grey
//   ramp), never changing.
// Every picture is made in RGB and converted to Y'CbCr with the
// colorimetry asked for, as a receiver converts what the source sends.
// The stripe (stripe.h) is drawn on top by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour.h"

namespace tavrin_sim {

enum PictureKind : std::int32_t {
    kPictureBars = 0,
    kPictureDesktop = 1,
    kPictureStill = 2,
    kPictureColours = 3,
};

std::optional<PictureKind> parse_picture(std::string_view name);
std::string picture_name(std::int32_t kind);

class TestPicture {
   public:
    // Fills a packed YUYV picture of this size: frame number `frame` of
    // `kind`, the desktop's clock showing `clock_seconds` (seconds since
    // the epoch, UTC), in the colorimetry given (auto: the one a receiver
    // delivers for this height).
    void fill(std::uint8_t *yuyv, int width, int height, std::size_t stride, std::uint32_t frame,
              PictureKind kind = kPictureBars, std::int64_t clock_seconds = 0,
              ColorimetryKind colorimetry = kColorimetryAuto);

   private:
    void fill_bars(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                   std::uint32_t frame);
    void fill_desktop(std::uint8_t *yuyv, int width, int height, std::size_t stride,
                      std::int64_t clock_seconds);
    void fill_colours(std::uint8_t *yuyv, int width, int height, std::size_t stride);
    void prepare(int width);
    // The desktop scaled to width x height, from rows y0..y1 and columns
    // x0..x1 (even) of the target picture.
    void convert_desktop(int x0, int x1, int y0, int y1);

    // The coding of the picture being filled, and the one the cached
    // pictures below were converted with.
    YcbcrCoding coding_{};
    YcbcrCoding cached_coding_{};

    int width_ = 0;
    std::vector<std::uint8_t> pattern_;  // two copies of one row, YUYV

    int desktop_width_ = 0, desktop_height_ = 0;
    std::vector<std::uint8_t> desktop_;  // YUYV, packed
    std::vector<std::uint8_t> canvas_;   // RGB of the desktop with its clock drawn
    std::int64_t clock_drawn_ = -1;

    int chart_width_ = 0, chart_height_ = 0;
    std::vector<std::uint8_t> chart_;  // YUYV, packed
};

}  // namespace tavrin_sim
