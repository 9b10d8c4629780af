// Reading the report the probe (probe.cpp) writes at the end of a run, and
// the figures the pipeline benchmark draws from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace probe {

// One frame, in CLOCK_MONOTONIC microseconds; 0 where the probe saw nothing.
struct Frame {
    uint64_t pts, ready, device, dequeued, handed, taken, packet, sent;
    long allocations, copies;  // cumulative, at hand-over
    bool accepted;
};

struct Event {
    char kind;  // 'a' allocation, 'c' copy
    size_t size;
    int frame;  // index of the frame handed over next
};

struct Report {
    long delay_us = 0;
    std::vector<Frame> frames;
    std::vector<Event> events;  // the last few counted ones
};

// Nothing when the text is not a probe report.
std::optional<Report> parse_report(const std::string &text);

struct Stats {
    size_t count = 0;
    double median = 0, p99 = 0, max = 0;
};
Stats stats_of(std::vector<double> values);

// Frames [first, last) of one run: its steady streaming.
struct Window {
    const Report *report;
    size_t first, last;
};

// The figures over one or more windows, pooled. Frames that the encoder
// refused or whose packet was not seen are left out of the times.
struct Summary {
    size_t frames = 0;          // in the windows
    size_t timed = 0;           // with every time stamp
    size_t no_stripe = 0;       // stripe unreadable
    size_t out_of_order = 0;    // stamps not in pipeline order
    size_t device_differs = 0;  // the stripe names another frame than the buffer
    // Ready while the previous frame was still being handed over: its wait
    // is the media library's, which a fair input rate keeps at none.
    size_t waited_for_library = 0;
    Stats added_ms;        // (handed - ready) + (sent - packet)
    Stats capture_ms;      // handed - ready
    Stats device_ms;       // dequeued - ready: device and wake-up
    Stats product_in_ms;   // handed - dequeued
    Stats product_out_ms;  // sent - packet
    Stats own_ms;          // product_in + product_out: the product's code alone
    Stats encoder_ms;      // packet - handed, left out of `added`
    Stats pts_skew_us;     // |pts - handed|: the product's stamp against ours
    long allocations = 0, copies = 0;
    size_t counted_frames = 0;  // hand-overs the counters span
    std::vector<Event> events;  // counted events seen inside the windows
};
Summary summarize(const std::vector<Window> &windows);

}  // namespace probe
