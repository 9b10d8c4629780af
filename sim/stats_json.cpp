/*
 * Builds a JSON snapshot of the board's shared state for reporting. Per-process totals and the
 * current settings are copied under Board::Lock, and the JSON is written only after the lock is
 * released. Counters are read through Board::read_counter without the lock. Keys appear in a fixed
 * order: ioctl counts, opens, handles open now, the named counters, then state.
 */
#include "stats_json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "board_state.h"
#include "colour.h"
#include "test_picture.h"
#include "timings.h"

namespace tavrin_sim {

std::string stats_json(Board &board) {
    SharedState &s = board.state();
    const Counters &c = s.counters;
    auto read = [](const std::uint64_t &v) { return Board::read_counter(v); };

    // Summed per device over the live process slots.
    int open_now[kDeviceCount] = {};
    int streaming = 0;
    int processes = 0;
    // These have no initialisers; each one is assigned inside the locked block before it is used.
    std::uint32_t edid_blocks;
    std::string signal;
    std::string rate;
    std::string picture;
    std::string colorimetry;
    int active_faults;
    int fb_blank;
    {
        Board::Lock lock(board);
        for (const ProcSlot &p : s.procs) {
            // Empty slots (pid 0) and slots whose process has died are skipped, so neither affects
            // the process count or the totals.
            if (p.pid == 0 || !process_alive(p.pid))
                continue;
            ++processes;
            for (int d = 0; d < kDeviceCount; ++d)
                open_now[d] += p.open_now[d];
            streaming += p.streaming;
        }
        edid_blocks = s.edid.blocks;
        signal = signal_name(s.signal);
        // The rate is "input", "unthrottled", or the fixed rate as decimal text, e.g. 30 gives
        // "30".
        rate = s.rate_kind == kRateInput         ? "input"
               : s.rate_kind == kRateUnthrottled ? "unthrottled"
                                                 : std::to_string(s.rate_fps);
        picture = picture_name(s.picture);
        colorimetry = colorimetry_name(s.colorimetry);
        active_faults = s.active_faults;
        fb_blank = s.fb_blank;
    }

    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("ioctl");
    w.StartObject();
    // One key for each entry in kIoctls; ioctls not in that table are counted together under
    // "other".
    for (int i = 0; i < kIoctlCount; ++i) {
        w.Key(kIoctls[i].name);
        w.Uint64(read(c.ioctl[i]));
    }
    w.Key("other");
    w.Uint64(read(c.ioctl_unknown));
    w.EndObject();
    w.Key("opens");
    w.StartObject();
    // Keyed by device path and indexed by the node's id.
    for (const DeviceNode &n : kDeviceNodes) {
        w.Key(n.path);
        w.Uint64(read(c.opens[n.id]));
    }
    w.EndObject();
    w.Key("open_now");
    w.StartObject();
    for (const DeviceNode &n : kDeviceNodes) {
        w.Key(n.path);
        w.Int(open_now[n.id]);
    }
    w.EndObject();
    // Written in this order. "fb_opens" repeats the framebuffer's entry from "opens".
    const std::pair<const char *, const std::uint64_t *> counters[] = {
        {"events_posted", &c.events_posted},
        {"events_dequeued", &c.events_dequeued},
        {"edid_reads", &c.edid_reads},
        {"edid_writes", &c.edid_writes},
        {"log_status", &c.log_status},
        {"klog_reads", &c.klog_reads},
        {"frames_produced", &c.frames_produced},
        {"frames_delivered", &c.frames_delivered},
        {"frames_dropped", &c.frames_dropped},
        {"touch_events", &c.touch_events},
        {"touch_events_read", &c.touch_events_read},
        {"touch_reads", &c.touch_reads},
        {"fb_opens", &c.opens[kFb]},
        {"faults_injected", &c.faults_injected},
        {"sockets_remapped", &c.sockets_remapped},
    };
    for (const auto &[name, value] : counters) {
        w.Key(name);
        w.Uint64(read(*value));
    }
    w.Key("frames_corrupted");
    w.Uint64(read(c.frames_corrupted));
    w.Key("streaming");
    // A 0/1 flag rather than a count: two streaming processes still give 1.
    w.Int(streaming > 0 ? 1 : 0);
    w.Key("processes");
    w.Int(processes);
    w.Key("signal");
    w.String(signal.c_str());
    w.Key("rate");
    w.String(rate.c_str());
    w.Key("picture");
    w.String(picture.c_str());
    w.Key("colorimetry");
    w.String(colorimetry.c_str());
    w.Key("edid_blocks");
    w.Uint(edid_blocks);
    w.Key("active_faults");
    w.Int(active_faults);
    w.Key("fb_blank");
    w.Int(fb_blank);
    w.EndObject();
    return out.GetString();
}

}  // namespace tavrin_sim
