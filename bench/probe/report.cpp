/*
 * Parses the probe's text report back into frames and events, then reduces chosen windows of
 * frames into latency statistics and allocation and copy counts. parse_report runs on each report
 * first. summarize then walks windows that index into those reports' frames. stats_of reduces each
 * gathered list of millisecond spans to count, median, 99th percentile and maximum.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace probe {

// Lines of no known form are skipped, including the header's counter lines. Without the "probe 1"
// line the whole text is refused, and a frame line needs all eleven fields.
std::optional<Report> parse_report(const std::string &text) {
    Report r;
    bool header = false;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const char *s = line.c_str();
        Frame t{};
        int accepted = 0;
        Event e{};
        unsigned long long v[8];
        if (line == "probe 1") {
            header = true;
        } else if (sscanf(s, "delay_us %ld", &r.delay_us) == 1) {
        } else if (sscanf(s, "frame %llu %llu %llu %llu %llu %llu %llu %llu %ld %ld %d", &v[0],
                          &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &t.allocations,
                          &t.copies, &accepted) == 11) {
            t.pts = v[0];
            t.ready = v[1];
            t.device = v[2];
            t.dequeued = v[3];
            t.handed = v[4];
            t.taken = v[5];
            t.packet = v[6];
            t.sent = v[7];
            t.accepted = accepted != 0;
            r.frames.push_back(t);
        } else if (sscanf(s, "event %c %zu %d", &e.kind, &e.size, &e.frame) == 3) {
            r.events.push_back(e);
        }
    }
    if (!header) {
        return std::nullopt;
    }
    return r;
}

Stats stats_of(std::vector<double> values) {
    Stats s;
    s.count = values.size();
    if (values.empty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the two middle values: sorted 1, 2, 3, 9 gives 2.5.
    s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    // Nearest rank.
    size_t rank = (size_t)std::ceil(0.99 * (double)n);
    // With 50 values, ceil(49.5) gives rank 50, which is the maximum.
    s.p99 = values[std::clamp<size_t>(rank, 1, n) - 1];
    s.max = values.back();
    return s;
}

namespace {

double ms(uint64_t from, uint64_t to) {
    // Each stamp becomes a double first, so a span that runs backwards comes out negative instead
    // of wrapping.
    return ((double)to - (double)from) / 1000.0;
}

}  // namespace

Summary summarize(const std::vector<Window> &windows) {
    Summary s;
    std::vector<double> added, capture, device, in, out, own, encoder, skew;
    for (const Window &w : windows) {
        const std::vector<Frame> &frames = w.report->frames;
        // A window's end is clamped to the frames the report holds, and an empty window adds
        // nothing.
        const size_t last = std::min(w.last, frames.size());
        if (w.first >= last) {
            continue;
        }
        for (size_t i = w.first; i < last; i++) {
            const Frame &t = frames[i];
            s.frames++;
            if (t.ready == 0) {
                s.no_stripe++;
                continue;
            }
            // Refused or unsent frames still count in frames but give no times.
            if (!t.accepted || t.dequeued == 0 || t.packet == 0 || t.sent == 0) {
                continue;
            }
            s.timed++;
            if (!(t.ready <= t.dequeued && t.dequeued <= t.handed && t.handed <= t.taken &&
                  t.taken <= t.packet && t.packet <= t.sent)) {
                s.out_of_order++;
            }
            if (t.device != t.ready) {
                s.device_differs++;
            }
            // The previous frame, even one before the window, was still with the encoder when this
            // one was ready.
            if (i > 0 && frames[i - 1].taken > t.ready) {
                s.waited_for_library++;
            }
            capture.push_back(ms(t.ready, t.handed));
            out.push_back(ms(t.packet, t.sent));
            added.push_back(capture.back() + out.back());
            device.push_back(ms(t.ready, t.dequeued));
            in.push_back(ms(t.dequeued, t.handed));
            own.push_back(in.back() + out.back());
            encoder.push_back(ms(t.handed, t.packet));
            skew.push_back(std::fabs((double)t.pts - (double)t.handed));
        }
        // Counters are taken at each hand-over: what happened between the
        // first and the last hand-over of the window belongs to that many
        // frames.
        s.allocations += frames[last - 1].allocations - frames[w.first].allocations;
        s.copies += frames[last - 1].copies - frames[w.first].copies;
        // With first 10 and last 20, the counters span hand-overs 10 to 19, which is 9 frames.
        s.counted_frames += last - 1 - w.first;
        for (const Event &e : w.report->events) {
            // An event's frame is the number of hand-overs before it. This test keeps the events
            // that fall between the hand-overs of frames first and last-1, the same span the
            // counters cover.
            if (e.frame > (int)w.first && e.frame < (int)last) {
                s.events.push_back(e);
            }
        }
    }
    s.added_ms = stats_of(added);
    s.capture_ms = stats_of(capture);
    s.device_ms = stats_of(device);
    s.product_in_ms = stats_of(in);
    s.product_out_ms = stats_of(out);
    s.own_ms = stats_of(own);
    s.encoder_ms = stats_of(encoder);
    s.pts_skew_us = stats_of(skew);
    return s;
}

}  // namespace probe
