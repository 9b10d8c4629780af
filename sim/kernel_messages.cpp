/*
 * Produces kernel log text for the simulated board: a fixed boot log, the receiver driver's lines
 * when the input signal changes, and the block a status request logs. Every line goes through
 * klog_line with a level and an uptime in nanoseconds; the change and status lines carry the
 * receiver's driver and device prefix and are spaced 17 µs apart by LineWriter, starting at the
 * uptime the caller passes.
 */
#include "kernel_messages.h"

#include <cstdio>
#include <string_view>

#include "board.h"
#include "klog.h"
#include "timings.h"

namespace tavrin_sim {
namespace {

// printf-style formatting into a 256-byte buffer; longer output is cut to 255 characters by
// snprintf.
std::string format(const char *fmt, auto... args) {
    char text[256];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

// Appends lines from one driver, a few microseconds apart as printk would.
class LineWriter {
   public:
    LineWriter(std::uint64_t uptime_ns, std::string prefix)
        : now_ns_(uptime_ns), prefix_(std::move(prefix)) {}

    // Each line is stamped with the current time and the clock then moves 17 µs, so lines from one
    // call keep their order.
    void add(int level, std::string_view text) {
        out_ += klog_line(level, now_ns_, prefix_ + std::string(text));
        now_ns_ += 17000;
    }
    // Moves the text out, leaving out_ valid but unspecified, so it is meant to be called once per
    // writer.
    std::string take() { return std::move(out_); }

   private:
    std::uint64_t now_ns_;
    std::string prefix_;
    std::string out_;
};

// The driver and device names joined by a space and ended with ": ", as printed before each
// receiver line.
std::string hdmirx_prefix() {
    return std::string(kHdmirxDriver) + " " + kHdmirxDevice + ": ";
}

}  // namespace

std::string boot_messages() {
    struct Message {
        std::uint64_t at_us;
        int level;
        const char *text;
    };
    // Times are microseconds since boot, converted to nanoseconds when written; the table is
    // already in time order.
    static const Message kBoot[] = {
        {0, kLogNotice, "Booting Linux on physical CPU 0xf00"},
        {0, kLogNotice,
         "Linux version 5.10.160 (builder@tavrin) (arm-linux-gnueabihf-gcc (GCC) 10.3.0, GNU ld "
         "(GNU Binutils) 2.36.1) #1 SMP PREEMPT"},
        {0, kLogInfo, "CPU: ARMv7 Processor [410fc075] revision 5 (ARMv7), cr=10c5387d"},
        {0, kLogInfo, "OF: fdt: Machine model: Tavrin KVM board"},
        {0, kLogInfo, "Memory: 431212K/524288K available"},
        {512340, kLogInfo, "rockchip-drm display-subsystem: bound ff000000.vop (ops 0xc0a6b0c4)"},
        {530112, kLogInfo,
         "rockchip-drm display-subsystem: [drm] fb0: rockchipdrmfb frame buffer device"},
        {1204551, kLogInfo,
         "input: Goodix Capacitive TouchScreen as "
         "/devices/platform/ff510000.i2c/i2c-1/1-005d/input/input1"},
        {1380227, kLogInfo,
         "rk_hdmirx fdee0000.hdmirx-controller: hdmirx_probe: driver version 1.3.0"},
        {1380911, kLogWarning,
         "rk_hdmirx fdee0000.hdmirx-controller: hdmirx_probe: no hdcp key, HDCP 1.4 disabled"},
        {1381640, kLogInfo,
         "rk_hdmirx fdee0000.hdmirx-controller: registered subdev v4l-subdev2 and video device "
         "video0"},
        {2905113, kLogInfo,
         "EXT4-fs (mmcblk0p5): mounted filesystem with ordered data mode. Opts: (null)"},
        {3412078, kLogNotice, "random: crng init done"},
    };
    std::string out;
    for (const Message &m : kBoot)
        out += klog_line(m.level, m.at_us * 1000, m.text);
    return out;
}

std::string input_change_messages(std::uint64_t uptime_ns, int signal) {
    LineWriter log(uptime_ns, hdmirx_prefix());
    // A signal with a known mode logs a plug-in line and its timings; kSignalNone, kSignalNoLock
    // and any other unknown value each log one line of their own. The rate has two decimals, so a
    // 60 Hz progressive 1920x1080 mode prints as 1920x1080p60.00.
    if (const VideoMode *mode = signal_mode(signal)) {
        log.add(kLogInfo, "hdmirx_plugin: 5V detected, tmds clock locked");
        log.add(kLogInfo,
                format("hdmirx_format_change: new timings %ux%u%s%.2f, pixel clock %llu Hz",
                       mode->bt.width, mode->bt.height, mode->bt.interlaced ? "i" : "p",
                       frame_rate(mode->bt), static_cast<unsigned long long>(mode->bt.pixelclock)));
    } else if (signal == kSignalNone) {
        log.add(kLogInfo, "hdmirx_plugout: 5V lost, signal gone");
    } else if (signal == kSignalNoLock) {
        log.add(kLogWarning, "hdmirx_wait_lock_and_get_timing: tmds clock not locked");
    } else {
        log.add(kLogWarning, "hdmirx_get_detected_timings: timings out of range");
    }
    return log.take();
}

std::string status_report(std::uint64_t uptime_ns, const ReceiverStatus &status) {
    LineWriter log(uptime_ns, hdmirx_prefix());
    log.add(kLogInfo, "=================  START STATUS  =================");
    const VideoMode *mode = signal_mode(status.signal);
    // 5V counts as present for every signal but kSignalNone, so no-lock and out-of-range inputs
    // still report it; hot-plug follows whether any EDID block is held.
    const bool five_volt = status.signal != kSignalNone;
    log.add(kLogInfo, format("Connection: 5V %s, HPD %s", five_volt ? "detected" : "absent",
                             status.edid_blocks > 0 ? "high" : "low"));
    if (mode != nullptr) {
        const v4l2_bt_timings &bt = mode->bt;
        log.add(kLogInfo, "Signal: locked, TMDS clock stable");
        log.add(kLogInfo, format("Timings: %ux%u%s%.2f (%dx%d)", bt.width, bt.height,
                                 bt.interlaced ? "i" : "p", frame_rate(bt), total_width(bt),
                                 total_height(bt)));
        log.add(kLogInfo,
                format("Horizontal: front porch %u, sync %u, back porch %u, %s polarity",
                       bt.hfrontporch, bt.hsync, bt.hbackporch,
                       (bt.polarities & V4L2_DV_HSYNC_POS_POL) ? "positive" : "negative"));
        log.add(kLogInfo,
                format("Vertical: front porch %u, sync %u, back porch %u, %s polarity",
                       bt.vfrontporch, bt.vsync, bt.vbackporch,
                       (bt.polarities & V4L2_DV_VSYNC_POS_POL) ? "positive" : "negative"));
        log.add(kLogInfo,
                format("Pixel clock: %llu Hz", static_cast<unsigned long long>(bt.pixelclock)));
        // Fixed colour and HDMI lines, written for every locked mode.
        log.add(kLogInfo, "Color format: RGB 8 bit, full range, color space sRGB");
        log.add(kLogInfo, "Mode: HDMI, HDCP: not encrypted");
    } else {
        // Same split as input_change_messages: kSignalNone is no signal, kSignalNoLock is not
        // locked, and any other signal without a mode is out of range.
        const char *why = status.signal == kSignalNone     ? "no signal"
                          : status.signal == kSignalNoLock ? "not locked"
                                                           : "out of range";
        log.add(kLogInfo, format("Signal: %s", why));
        log.add(kLogInfo, "Timings: none");
        log.add(kLogWarning, "No stable TMDS clock, DV timings unavailable");
    }
    if (status.edid_blocks > 0) {
        // Plural only when more than one block is held: 1 prints "1 block", 2 prints "2 blocks".
        log.add(kLogInfo, format("EDID: %u block%s held", status.edid_blocks,
                                 status.edid_blocks == 1 ? "" : "s"));
    } else {
        log.add(kLogInfo, "EDID: none held, hot-plug kept low");
    }
    log.add(kLogInfo, format("Capture: %s", status.streaming ? "streaming" : "idle"));
    // Written on every report, whether capture is streaming or idle.
    log.add(kLogWarning, "Audio: no audio sample packets received, audio FIFO disabled");
    log.add(kLogInfo, "==================  END STATUS  ==================");
    return log.take();
}

}  // namespace tavrin_sim
