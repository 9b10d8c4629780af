/*
 * Holds the fixed table of video timings the simulated receiver can report, and maps between
 * signal numbers, their names and the errno a query returns. A signal from 0 to the table's size
 * minus one indexes kModes, so the table's order fixes each mode's number, and the default points
 * at 1920x1080p60. The named states none, nolock and range are separate constants, checked before
 * the table. The total_* and frame_rate helpers derive a refresh rate from a timing's pixel clock
 * and blanking.
 */
#include "timings.h"

#include <cerrno>

namespace tavrin_sim {
namespace {

// Builds one progressive timing; positive_sync sets both sync polarity flags, otherwise neither is
// set. A nonzero VIC marks it as a CEA-861 consumer mode with a 16:9 picture; 0 leaves those
// fields zero.
constexpr v4l2_bt_timings make_bt(unsigned w, unsigned h, unsigned long long clock, unsigned hfp,
                                  unsigned hs, unsigned hbp, unsigned vfp, unsigned vs,
                                  unsigned vbp, bool positive_sync, unsigned standards,
                                  unsigned vic) {
    v4l2_bt_timings bt{};
    bt.width = w;
    bt.height = h;
    bt.interlaced = V4L2_DV_PROGRESSIVE;
    bt.polarities = positive_sync ? (V4L2_DV_VSYNC_POS_POL | V4L2_DV_HSYNC_POS_POL) : 0;
    bt.pixelclock = clock;
    bt.hfrontporch = hfp;
    bt.hsync = hs;
    bt.hbackporch = hbp;
    bt.vfrontporch = vfp;
    bt.vsync = vs;
    bt.vbackporch = vbp;
    bt.standards = standards;
    if (vic != 0) {
        bt.flags = V4L2_DV_FL_HAS_CEA861_VIC | V4L2_DV_FL_IS_CE_VIDEO;
        bt.cea861_vic = static_cast<__u8>(vic);
        bt.picture_aspect = {16, 9};
    }
    return bt;
}

// A CEA-861 timing at 1000/1001 of its rate: pixel clock * 1000 / 1001,
// rounded down to whole hertz.
constexpr v4l2_bt_timings reduced_fps(v4l2_bt_timings bt) {
    // For 148500000 Hz this gives 148351648, which frame_rate turns into about 59.94.
    bt.pixelclock = bt.pixelclock * 1000 / 1001;
    bt.flags |=
        V4L2_DV_FL_CAN_REDUCE_FPS | V4L2_DV_FL_CAN_DETECT_REDUCED_FPS | V4L2_DV_FL_REDUCED_FPS;
    return bt;
}

constexpr unsigned kDmt = V4L2_DV_BT_STD_DMT;
constexpr unsigned kCea = V4L2_DV_BT_STD_CEA861;

// 640x480 is both DMT and CEA VIC 1 (4:3); it is listed as the DMT mode the
// source computers use.
const VideoMode kModes[] = {
    {"640x480p60", make_bt(640, 480, 25175000, 16, 96, 48, 10, 2, 33, false, kDmt | kCea, 0)},
    {"800x600p60", make_bt(800, 600, 40000000, 40, 128, 88, 1, 4, 23, true, kDmt, 0)},
    {"1024x768p60", make_bt(1024, 768, 65000000, 24, 136, 160, 3, 6, 29, false, kDmt, 0)},
    {"1280x720p60", make_bt(1280, 720, 74250000, 110, 40, 220, 5, 5, 20, true, kCea | kDmt, 4)},
    {"1920x1080p30", make_bt(1920, 1080, 74250000, 88, 44, 148, 4, 5, 36, true, kCea, 34)},
    {"1920x1080p60", make_bt(1920, 1080, 148500000, 88, 44, 148, 4, 5, 36, true, kCea | kDmt, 16)},
    {"3840x2160p30", make_bt(3840, 2160, 297000000, 176, 88, 296, 8, 10, 72, true, kCea, 95)},
    {"1920x1080p50", make_bt(1920, 1080, 148500000, 528, 44, 148, 4, 5, 36, true, kCea, 31)},
    // The 60 Hz timing with its pixel clock divided by 1.001, as a receiver
    // that tells the two apart reports it.
    {"1920x1080p59.94",
     reduced_fps(make_bt(1920, 1080, 148500000, 88, 44, 148, 4, 5, 36, true, kCea | kDmt, 16))},
};

// Index 5 of kModes, 1920x1080p60; reordering the table changes the mode this names and the number
// parse_signal returns for each name.
constexpr int kDefaultMode = 5;

}  // namespace

std::span<const VideoMode> video_modes() {
    return kModes;
}

// The three named states are matched before the modes; a mode's number is its index in kModes.
std::optional<int> parse_signal(std::string_view name) {
    if (name == "none")
        return kSignalNone;
    if (name == "nolock")
        return kSignalNoLock;
    if (name == "range")
        return kSignalRange;
    for (size_t i = 0; i < std::size(kModes); ++i) {
        if (name == kModes[i].name)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string signal_name(int signal) {
    switch (signal) {
        case kSignalNone:
            return "none";
        case kSignalNoLock:
            return "nolock";
        case kSignalRange:
            return "range";
        default:
            break;
    }
    if (const VideoMode *m = signal_mode(signal))
        return m->name;
    return "invalid";
}

const VideoMode *signal_mode(int signal) {
    if (signal < 0 || signal >= static_cast<int>(std::size(kModes)))
        return nullptr;
    return &kModes[signal];
}

// A valid mode reports 0, a missing signal ENOLINK, no lock ENOLCK and an out-of-range one ERANGE;
// unknown numbers also give ENOLINK.
int signal_errno(int signal) {
    switch (signal) {
        case kSignalNone:
            return ENOLINK;
        case kSignalNoLock:
            return ENOLCK;
        case kSignalRange:
            return ERANGE;
        default:
            return signal_mode(signal) ? 0 : ENOLINK;
    }
}

int default_signal() {
    return kDefaultMode;
}

int total_width(const v4l2_bt_timings &bt) {
    return static_cast<int>(bt.width + bt.hfrontporch + bt.hsync + bt.hbackporch);
}

int total_height(const v4l2_bt_timings &bt) {
    return static_cast<int>(bt.height + bt.vfrontporch + bt.vsync + bt.vbackporch);
}

// Pixel clock over the total pixels of a frame, blanking included: for 1920x1080p60, 2200 x 1125 =
// 2475000 and 148500000 / 2475000 = 60; the p50 timing's 528 front porch makes 2640 x 1125, giving
// 50. A zeroed timing gives 0 rather than a division by zero.
double frame_rate(const v4l2_bt_timings &bt) {
    const unsigned total =
        static_cast<unsigned>(total_width(bt)) * static_cast<unsigned>(total_height(bt));
    if (total == 0)
        return 0.0;
    return static_cast<double>(bt.pixelclock) / static_cast<double>(total);
}

}  // namespace tavrin_sim
