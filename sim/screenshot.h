// Turns the panel framebuffer back into the upright picture a person sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin_sim {

// 300 x 240 RGB888 pixels, row by row, from a 240 x 300 RGB565 panel image.
std::vector<std::uint8_t> screen_rgb_from_panel(const std::uint16_t *panel);

// Writes an RGB888 picture as PNG. Returns false and sets `error` on failure.
bool write_png(const std::string &path, const std::uint8_t *rgb, int width, int height,
               std::string *error);
// The same PNG as bytes in memory; empty on failure.
std::string png_bytes(const std::uint8_t *rgb, int width, int height);

// The screen as `screenshot` writes it, from a 240 x 300 RGB565 panel image.
std::string screen_png_from_panel(const std::uint16_t *panel);

}  // namespace tavrin_sim
