/*
 * Turns an RGB565 panel framebuffer into the upright RGB888 screen picture and encodes it as PNG
 * with libpng. screen_rgb_from_panel walks screen pixels in row order and fetches each one from
 * the panel through panel_pixel_for_screen. write_png_file does the encoding for both outputs:
 * write_png points it at a file on disk, and png_bytes points it at an open_memstream buffer.
 * write_png_file closes the FILE on every path.
 */
#include "screenshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board.h"
#include "rotation.h"

namespace tavrin_sim {

std::vector<std::uint8_t> screen_rgb_from_panel(const std::uint16_t *panel) {
    // Three bytes per screen pixel, with screen rows stored top to bottom.
    std::vector<std::uint8_t> rgb(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
    std::uint8_t *out = rgb.data();
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            const Point p = panel_pixel_for_screen({x, y});
            const std::uint16_t c = panel[p.y * kPanelWidth + p.x];
            // Unpacks the 5-6-5 fields. For example, a red field of 16 becomes (16 << 3) | (16 >>
            // 2) = 132.
            const unsigned r = (c >> 11) & 0x1f, g = (c >> 5) & 0x3f, b = c & 0x1f;
            // Replicate the top bits so that full intensity stays 255.
            *out++ = static_cast<std::uint8_t>((r << 3) | (r >> 2));
            *out++ = static_cast<std::uint8_t>((g << 2) | (g >> 4));
            *out++ = static_cast<std::uint8_t>((b << 3) | (b >> 2));
        }
    }
    return rgb;
}

namespace {

// Writes the PNG to `file` and closes it.
bool write_png_file(FILE *file, const std::string &path, const std::uint8_t *rgb, int width,
                    int height, std::string *error) {
    // If creating the write struct fails, info stays null, and png_destroy_write_struct is given
    // nullptr for it.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        if (error)
            *error = "out of memory";
        return false;
    }
    // On a write error, libpng jumps back here, so this branch has to free both structs and close
    // the file itself.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file);
    // 8 bits per channel, RGB, not interlaced, so each row passed below is width * 3 bytes.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered output may only be flushed at close, so a failed fclose still counts as a failed
    // write.
    if (std::fclose(file) != 0) {
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool write_png(const std::string &path, const std::uint8_t *rgb, int width, int height,
               std::string *error) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        if (error)
            *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    return write_png_file(file, path, rgb, width, height, error);
}

std::string png_bytes(const std::uint8_t *rgb, int width, int height) {
    char *data = nullptr;
    size_t size = 0;
    // data and size become valid only after the stream is closed, which write_png_file always
    // does.
    FILE *file = ::open_memstream(&data, &size);
    if (file == nullptr) {
        return {};
    }
    std::string bytes;
    // The path is used only in error text, and with a null error pointer a failure just leaves
    // bytes empty.
    if (write_png_file(file, "memory", rgb, width, height, nullptr)) {
        bytes.assign(data, size);
    }
    // The buffer is freed on success and on failure alike, because assign has already copied it.
    std::free(data);
    return bytes;
}

std::string screen_png_from_panel(const std::uint16_t *panel) {
    const std::vector<std::uint8_t> rgb = screen_rgb_from_panel(panel);
    return png_bytes(rgb.data(), kScreenWidth, kScreenHeight);
}

}  // namespace tavrin_sim
