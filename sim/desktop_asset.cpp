// The desktop picture's PNG file, built into the simulator (the preload
// library cannot count on finding files of the source tree at run time).
#include "desktop_asset.h"

// TAVRIN_DESKTOP_PNG is the file's absolute path, given by the build.
asm(".pushsection .rodata\n"
    ".balign 16\n"
    ".global tavrin_desktop_png_begin\n"
    ".hidden tavrin_desktop_png_begin\n"
    "tavrin_desktop_png_begin:\n"
    ".incbin \"" TAVRIN_DESKTOP_PNG
    "\"\n"
    ".global tavrin_desktop_png_end\n"
    ".hidden tavrin_desktop_png_end\n"
    "tavrin_desktop_png_end:\n"
    ".popsection\n");

extern "C" const unsigned char tavrin_desktop_png_begin[];
extern "C" const unsigned char tavrin_desktop_png_end[];

namespace tavrin_sim {

std::span<const unsigned char> desktop_png() {
    return {tavrin_desktop_png_begin,
            static_cast<std::size_t>(tavrin_desktop_png_end - tavrin_desktop_png_begin)};
}

}  // namespace tavrin_sim
