/*
 * Emulates the panel framebuffer on top of a regular file that the board names. Opening passes
 * only the access mode, close-on-exec and non-blocking flags to that file, so reads and mappings
 * of the returned descriptor reach its bytes directly. The ioctls report one fixed RGB565 mode and
 * accept only that mode and a pan to the origin. Blanking is stored in the board's shared state.
 */
#include "fb_device.h"

#include <fcntl.h>
#include <linux/fb.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board_state.h"
#include "real_libc.h"
#include "sim_process.h"

namespace tavrin_sim {
namespace {

void fill_fix(fb_fix_screeninfo *fix) {
    std::memset(fix, 0, sizeof *fix);
    std::snprintf(fix->id, sizeof fix->id, "rockchipdrmfb");
    fix->smem_start = 0;
    // smem_start stays 0 because there is no physical address; the memory is reached by mapping
    // the descriptor.
    fix->smem_len = static_cast<__u32>(kFbSize);
    fix->type = FB_TYPE_PACKED_PIXELS;
    fix->visual = FB_VISUAL_TRUECOLOR;
    fix->xpanstep = 1;
    fix->ypanstep = 1;
    // The stride in bytes is one row of packed pixels with no padding.
    fix->line_length = kPanelWidth * kPanelBytesPerPixel;
    fix->accel = FB_ACCEL_NONE;
}

void fill_var(fb_var_screeninfo *var) {
    std::memset(var, 0, sizeof *var);
    var->xres = var->xres_virtual = kPanelWidth;
    var->yres = var->yres_virtual = kPanelHeight;
    var->bits_per_pixel = 16;
    // RGB565 as {offset, length, msb_right}: red in bits 11-15, green in bits 5-10, blue in bits
    // 0-4.
    var->red = {11, 5, 0};
    var->green = {5, 6, 0};
    var->blue = {0, 5, 0};
    var->transp = {0, 0, 0};
    var->activate = FB_ACTIVATE_NOW;
    var->height = 46;  // millimetres
    var->width = 37;
    var->pixclock = 166666;  // picoseconds: a 6 MHz panel clock
    var->left_margin = 20;
    var->right_margin = 10;
    var->upper_margin = 8;
    var->lower_margin = 4;
    var->hsync_len = 10;
    var->vsync_len = 2;
    var->vmode = FB_VMODE_NONINTERLACED;
}

}  // namespace

int FbDevice::open(SimProcess &sim, const DeviceNode &node, int flags,
                   std::shared_ptr<Device> *device) {
    const int fd = real::open(sim.board().fb_path().c_str(),
                              (flags & (O_ACCMODE | O_CLOEXEC | O_NONBLOCK)), 0);
    if (fd < 0)
        return -errno;
    const int status = internal_dup(fd);
    if (status < 0) {
        const int error = errno;
        real::close(fd);
        return -error;
    }
    device->reset(new FbDevice(sim, node, status));
    return fd;
}

long FbDevice::ioctl(unsigned long request, void *arg) {
    switch (request) {
        case FBIOGET_FSCREENINFO:
            if (arg == nullptr)
                return -EFAULT;
            fill_fix(static_cast<fb_fix_screeninfo *>(arg));
            return 0;
        case FBIOGET_VSCREENINFO:
            if (arg == nullptr)
                return -EFAULT;
            fill_var(static_cast<fb_var_screeninfo *>(arg));
            return 0;
        case FBIOPUT_VSCREENINFO: {
            auto *var = static_cast<fb_var_screeninfo *>(arg);
            if (var == nullptr)
                return -EFAULT;
            // The panel has one mode; only it is accepted.
            if (var->xres != kPanelWidth || var->yres != kPanelHeight ||
                var->bits_per_pixel != 16 || var->xoffset != 0 || var->yoffset != 0) {
                return -EINVAL;
            }
            // On success the caller's structure is overwritten with the full mode, as the kernel
            // hands back the values it applied.
            fill_var(var);
            return 0;
        }
        case FBIOPAN_DISPLAY: {
            auto *var = static_cast<fb_var_screeninfo *>(arg);
            if (var == nullptr)
                return -EFAULT;
            return var->xoffset == 0 && var->yoffset == 0 ? 0 : -EINVAL;
        }
        case FBIOBLANK: {
            // The blank level travels in the argument itself.
            const long level = reinterpret_cast<long>(arg);
            // Accepts the five levels from FB_BLANK_UNBLANK (0) to FB_BLANK_POWERDOWN (4).
            if (level < FB_BLANK_UNBLANK || level > FB_BLANK_POWERDOWN)
                return -EINVAL;
            // The store is atomic because the board state is shared with other processes that read
            // it while this one writes.
            std::atomic_ref<std::int32_t>(board().state().fb_blank)
                .store(static_cast<std::int32_t>(level));
            return 0;
        }
        default:
            return -ENOTTY;
    }
}

ssize_t FbDevice::read(int fd, void *buf, size_t count) {
    const ssize_t n = real::read(fd, buf, count);
    // Reads the backing file through the process's own descriptor, so the file offset moves as it
    // would for a real read; errors are returned as -errno, as the Device convention requires.
    return n < 0 ? -errno : n;
}

int FbDevice::check_mmap(size_t length, off_t &offset, int &) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t limit = (kFbSize + page - 1) / page * page;
    // The mapping must lie within kFbSize rounded up to whole pages. The offset is checked against
    // the limit first, so limit - offset cannot wrap.
    if (offset < 0 || static_cast<size_t>(offset) > limit || length > limit - offset) {
        return -EINVAL;
    }
    // `fd` is left unchanged, so the process's descriptor, and with it the backing file, is what
    // gets mapped.
    return 0;
}

}  // namespace tavrin_sim
