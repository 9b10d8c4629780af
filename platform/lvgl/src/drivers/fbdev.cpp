// Linux framebuffer display driver: maps /dev/fb0 and copies rendered areas into it.
#include "lv_drivers/display/fbdev.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "drivers/os_calls.h"

namespace {

int fbfd = -1;
char *fbp = nullptr;  // Null while nothing is mapped
size_t screensize = 0;
fb_var_screeninfo vinfo;
fb_fix_screeninfo finfo;

}  // namespace

extern "C" {

void fbdev_init(void) {
    fbp = nullptr;
    screensize = 0;
    std::memset(&vinfo, 0, sizeof(vinfo));
    std::memset(&finfo, 0, sizeof(finfo));

    fbfd = lv_drv_os.open(FBDEV_PATH, O_RDWR);
    if (fbfd == -1) {
        perror("Error: cannot open framebuffer device");
        return;
    }
    // Some framebuffer drivers do not implement unblanking; go on without it.
    if (lv_drv_os.ioctl(fbfd, FBIOBLANK, (void *)(uintptr_t)FB_BLANK_UNBLANK) != 0)
        perror("ioctl(FBIOBLANK)");

    if (lv_drv_os.ioctl(fbfd, FBIOGET_FSCREENINFO, &finfo) == -1) {
        perror("Error reading fixed information");
        return;
    }
    if (lv_drv_os.ioctl(fbfd, FBIOGET_VSCREENINFO, &vinfo) == -1) {
        perror("Error reading variable information");
        return;
    }
    screensize = finfo.smem_len;
    void *p = lv_drv_os.mmap(nullptr, screensize, PROT_READ | PROT_WRITE, MAP_SHARED, fbfd, 0);
    if (p == MAP_FAILED || p == nullptr) {
        perror("Error: failed to map framebuffer device to memory");
        screensize = 0;
        return;
    }
    // The memory is left as it is: what the panel shows stays until the first redraw.
    fbp = (char *)p;
}

void fbdev_exit(void) {
    if (fbp)
        lv_drv_os.munmap(fbp, screensize);
    fbp = nullptr;
    screensize = 0;
    if (fbfd >= 0)
        lv_drv_os.close(fbfd);
    fbfd = -1;
}

// Copies the area row by row at (x + xoffset) + (y + yoffset) * line_length / 2, clipped to
// the visible resolution and to the mapped memory. 32 and 24 bpp framebuffers get each pixel
// widened. Always acknowledges the flush.
void fbdev_flush(lv_disp_drv_t *drv, const lv_area_t *area, lv_color_t *color_p) {
    int32_t xres = (int32_t)vinfo.xres, yres = (int32_t)vinfo.yres;
    uint32_t bpp = vinfo.bits_per_pixel;
    if (fbp == nullptr || (bpp != 16 && bpp != 24 && bpp != 32) || area->x2 < 0 || area->y2 < 0 ||
        area->x1 > xres - 1 || area->y1 > yres - 1) {
        lv_disp_flush_ready(drv);
        return;
    }
    int32_t act_x1 = area->x1 < 0 ? 0 : area->x1;
    int32_t act_y1 = area->y1 < 0 ? 0 : area->y1;
    int32_t act_x2 = area->x2 > xres - 1 ? xres - 1 : area->x2;
    int32_t act_y2 = area->y2 > yres - 1 ? yres - 1 : area->y2;
    int32_t area_w = area->x2 - area->x1 + 1;
    int32_t w = act_x2 - act_x1 + 1;
    size_t px_bytes = bpp / 8;
    size_t row_bytes = (size_t)w * px_bytes;

    // Source rows keep the full area width; clipped columns and rows are skipped.
    const lv_color_t *src = color_p + (act_y1 - area->y1) * area_w + (act_x1 - area->x1);
    for (int32_t y = act_y1; y <= act_y2; y++) {
        size_t byte_location = (size_t)(act_x1 + (int32_t)vinfo.xoffset) * px_bytes +
                               (size_t)(y + (int32_t)vinfo.yoffset) * finfo.line_length;
        if (byte_location + row_bytes > screensize)
            break;
        if (bpp == 16) {
            std::memcpy(fbp + byte_location, src, row_bytes);
        } else {
            auto *dst = (uint8_t *)fbp + byte_location;
            for (int32_t x = 0; x < w; x++) {
                uint32_t c32 = lv_color_to32(src[x]);
                std::memcpy(dst + (size_t)x * px_bytes, &c32, px_bytes);
            }
        }
        src += area_w;
    }
    lv_disp_flush_ready(drv);
}

void fbdev_get_sizes(uint32_t *width, uint32_t *height, uint32_t *dpi) {
    if (width)
        *width = vinfo.xres;
    if (height)
        *height = vinfo.yres;
    if (dpi && height)
        *dpi = vinfo.height ? (254 * vinfo.yres / vinfo.height + 5) / 10 : 0;
}

void fbdev_set_offset(uint32_t xoffset, uint32_t yoffset) {
    vinfo.xoffset = xoffset;
    vinfo.yoffset = yoffset;
}

}  // extern "C"
