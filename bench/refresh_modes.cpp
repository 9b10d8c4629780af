// The stream's refresh modes side by side: tavrin-media on a simulated board
// with a 1920x1080p60 input at quality 1.0, for each refresh mode
// (set_video_refresh: periodic, rolling, on_request) on the moving `bars`
// picture and on the still `desktop` (tavrin-sim picture). For each run, over
// a window after a warm-up: the bit rate, the IDR pictures, the median and
// largest packet, and the delay of the packets through a modelled 5 Mbit/s
// uplink (each packet leaves when the link is free: delay = departure -
// arrival + size / rate), median and 99th percentile, twice: with the
// packets arriving as they came out of the product, and at an even pace (the
// window's mean interval), which leaves out the bunching a shared machine's
// scheduling adds to a software encoder. `periodic` is the stream as it was
// before the modes existed.
//
// Targets: rolling on bars, largest packet at most 3 x the median and p99
// link delay (paced) at most one frame period (16.7 ms); on_request on desktop, at
// most 5 % of periodic's bit rate on the same picture. On the `still`
// picture (on request) nothing but the simulator's frame stripe changes: its
// bit rate is the encoder's cost of a picture that stands still (slice
// headers and skipped macroblocks, every frame) with the stripe's few cells
// a frame; the desktop's own content costs what the desktop adds to it.
//
// Usage: refresh_modes_bench [--warmup S] [--window S] [--only PICTURE/MODE]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bench_support.h"
#include "peer.h"
#include "process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kSignal = "1920x1080p60";
constexpr double kLinkBitsPerSecond = 5e6;
constexpr double kFramePeriodMs = 1000.0 / 60;

struct Options {
    double warmup_s = 2;
    double window_s = 10;
    std::string only;  // "PICTURE/MODE", or all
};

struct Packet {
    double t;  // seconds since the stream (re)started, as received
    uint32_t size;
    bool idr;
};

struct Result {
    std::string picture, mode;
    bool ok = false;
    std::string error;
    double kbps = 0;
    int idrs = 0;
    uint64_t packets = 0;
    double median_size = 0, largest = 0;
    double delay_median_ms = 0, delay_p99_ms = 0;  // packets as they came
    double paced_median_ms = 0, paced_p99_ms = 0;  // packets at an even pace
};

std::string bin_dir() {
    return TAVRIN_BIN_DIR;
}

bool sim(const std::string &root, const std::vector<std::string> &args) {
    std::vector<std::string> argv = {bin_dir() + "/tavrin-sim", args[0], "--root", root};
    argv.insert(argv.end(), args.begin() + 1, args.end());
    RunResult r = run_command(argv, 20000);
    if (r.status != 0) {
        fprintf(stderr, "tavrin-sim %s failed: %s\n", args[0].c_str(), r.err.c_str());
    }
    return r.status == 0;
}

bool ask(Peer &peer, const std::string &action, const std::string &params, int seq) {
    std::string request = "{\"action\": \"" + action + "\", \"seq\": " + std::to_string(seq);
    if (!params.empty()) {
        request += ", \"params\": " + params;
    }
    request += "}";
    auto reply = peer.request(request, seq, 15000);
    if (!reply || reply->find("error") != std::string::npos) {
        fprintf(stderr, "%s: %s\n", request.c_str(), reply ? reply->c_str() : "no reply");
        return false;
    }
    return true;
}

// The link: packets queue behind each other at kLinkBitsPerSecond.
std::vector<double> link_delays_ms(const std::vector<Packet> &packets) {
    std::vector<double> delays;
    double free_at = 0;
    for (const Packet &p : packets) {
        const double start = std::max(p.t, free_at);
        const double done = start + p.size * 8.0 / kLinkBitsPerSecond;
        free_at = done;
        delays.push_back((done - p.t) * 1000);
    }
    return delays;
}

Result run_mode(const std::string &picture, const std::string &mode, const Options &opt) {
    Result result;
    result.picture = picture;
    result.mode = mode;
    const std::string root = make_temp_dir("tavrin-refresh-bench-");
    {
        std::mutex mutex;
        std::vector<Packet> packets;
        bool recording = false;
        Clock::time_point t0;
        Peer peer(root);
        peer.on_video_data([&](uint64_t, const char *data, size_t len, bool) {
            const auto now = Clock::now();
            std::lock_guard lock(mutex);
            if (!recording) {
                return;
            }
            const bool idr = has_idr(data, len);
            if (packets.empty()) {
                if (!idr) {
                    return;  // the old stream's last packets
                }
                t0 = now;
            }
            packets.push_back(
                {std::chrono::duration<double>(now - t0).count(), (uint32_t)len, idr});
        });
        if (!sim(root, {"picture", picture})) {
            result.error = "cannot choose the picture";
            remove_tree(root);
            return result;
        }
        Process media({bin_dir() + "/tavrin-sim", "run", "--root", root, "--signal", kSignal, "--",
                       bin_dir() + "/tavrin-media"},
                      root);
        if (!peer.accept_ctrl(30000) || !peer.accept_video(30000)) {
            result.error = "tavrin-media did not connect: " + media.err();
            remove_tree(root);
            return result;
        }
        // The stream as the mode and quality make it, from its first packet.
        if (!ask(peer, "stop_video", "", 1) ||
            !ask(peer, "set_video_quality_factor", "{\"quality_factor\": 1.0}", 2) ||
            !ask(peer, "set_video_refresh", "{\"mode\": \"" + mode + "\"}", 3)) {
            result.error = "the product refused the set-up";
        } else {
            {
                std::lock_guard lock(mutex);
                recording = true;
            }
            if (!ask(peer, "start_video", "", 4)) {
                result.error = "start_video failed";
            } else {
                const double total = opt.warmup_s + opt.window_s;
                const bool done = wait_until(
                    [&] {
                        std::lock_guard lock(mutex);
                        return !packets.empty() && packets.back().t >= total;
                    },
                    (int)(total * 1000) + 30000);
                if (!done) {
                    result.error = "the stream did not last the window";
                }
            }
        }
        media.signal(SIGTERM);
        media.wait(30000);
        std::lock_guard lock(mutex);
        if (result.error.empty()) {
            std::vector<Packet> window;
            for (const Packet &p : packets) {
                if (p.t >= opt.warmup_s && p.t < opt.warmup_s + opt.window_s) {
                    window.push_back(p);
                }
            }
            if (window.size() < 2) {
                result.error = "no packets in the window";
            } else {
                std::vector<double> sizes;
                double bytes = 0;
                for (const Packet &p : window) {
                    sizes.push_back(p.size);
                    bytes += p.size;
                    result.idrs += p.idr ? 1 : 0;
                }
                result.packets = window.size();
                result.kbps = bytes * 8 / opt.window_s / 1000;
                result.median_size = percentile(sizes, 0.5);
                result.largest = *std::max_element(sizes.begin(), sizes.end());
                // The link starts empty at the stream's start, so what the
                // warm-up queued still weighs on the window.
                std::vector<double> all = link_delays_ms(packets);
                std::vector<double> delays;
                for (size_t i = 0; i < packets.size(); i++) {
                    if (packets[i].t >= opt.warmup_s &&
                        packets[i].t < opt.warmup_s + opt.window_s) {
                        delays.push_back(all[i]);
                    }
                }
                result.delay_median_ms = percentile(delays, 0.5);
                result.delay_p99_ms = percentile(delays, 0.99);
                // The same packets handed to the link at an even pace, as a
                // hardware encoder that takes the same time for every frame
                // hands them over: what the sizes alone cost, without the
                // bunching a shared machine's scheduling adds.
                std::vector<Packet> paced = window;
                const double step =
                    (window.back().t - window.front().t) / (double)(window.size() - 1);
                for (size_t i = 0; i < paced.size(); i++) {
                    paced[i].t = (double)i * step;
                }
                std::vector<double> paced_delays = link_delays_ms(paced);
                result.paced_median_ms = percentile(paced_delays, 0.5);
                result.paced_p99_ms = percentile(paced_delays, 0.99);
                result.ok = true;
            }
        }
    }
    remove_tree(root);
    return result;
}

void print_row(const Result &r) {
    if (!r.ok) {
        printf("%-8s %-11s failed: %s\n", r.picture.c_str(), r.mode.c_str(), r.error.c_str());
        return;
    }
    printf("%-8s %-11s %8.0f %5d %8llu %9.0f %9.0f %9.2f %9.2f %9.2f %9.2f\n", r.picture.c_str(),
           r.mode.c_str(), r.kbps, r.idrs, (unsigned long long)r.packets, r.median_size, r.largest,
           r.delay_median_ms, r.delay_p99_ms, r.paced_median_ms, r.paced_p99_ms);
    fflush(stdout);
}

const Result *find(const std::vector<Result> &results, const std::string &picture,
                   const std::string &mode) {
    for (const Result &r : results) {
        if (r.picture == picture && r.mode == mode && r.ok) {
            return &r;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
    Options opt;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--warmup" && i + 1 < argc) {
            opt.warmup_s = atof(argv[++i]);
        } else if (a == "--window" && i + 1 < argc) {
            opt.window_s = atof(argv[++i]);
        } else if (a == "--only" && i + 1 < argc) {
            opt.only = argv[++i];
        } else {
            fprintf(stderr,
                    "usage: refresh_modes_bench [--warmup S] [--window S] [--only PICTURE/MODE]\n");
            return 2;
        }
    }
    printf("1920x1080p60, quality 1.0, %.0f s after %.0f s of warm-up; link %.0f Mbit/s\n",
           opt.window_s, opt.warmup_s, kLinkBitsPerSecond / 1e6);
    printf("%-8s %-11s %8s %5s %8s %9s %9s %9s %9s %9s %9s\n", "", "", "", "", "", "packet",
           "packet", "link", "link", "paced", "paced");
    printf("%-8s %-11s %8s %5s %8s %9s %9s %9s %9s %9s %9s\n", "picture", "mode", "kbit/s", "IDRs",
           "packets", "median B", "largest B", "median ms", "p99 ms", "median ms", "p99 ms");
    std::vector<Result> results;
    for (const char *picture : {"bars", "desktop"}) {
        for (const char *mode : {"periodic", "rolling", "on_request"}) {
            if (!opt.only.empty() && opt.only != std::string(picture) + "/" + mode) {
                continue;
            }
            results.push_back(run_mode(picture, mode, opt));
            print_row(results.back());
        }
    }
    // What a picture that stands still but for the frame stripe costs.
    if (opt.only.empty() || opt.only == "still/on_request") {
        results.push_back(run_mode("still", "on_request", opt));
        print_row(results.back());
    }

    bool failed = false;
    for (const Result &r : results) {
        failed |= !r.ok;
    }
    if (const Result *r = find(results, "bars", "rolling")) {
        const bool met = r->largest <= 3 * r->median_size && r->paced_p99_ms <= kFramePeriodMs;
        printf(
            "rolling on bars: largest %.1f x the median (target <= 3), p99 link delay %.2f ms "
            "paced, %.2f ms as the packets came (target <= %.1f, paced): %s\n",
            r->largest / r->median_size, r->paced_p99_ms, r->delay_p99_ms, kFramePeriodMs,
            met ? "met" : "MISSED");
        failed |= !met;
    }
    const Result *periodic = find(results, "desktop", "periodic");
    const Result *on_request = find(results, "desktop", "on_request");
    if (periodic != nullptr && on_request != nullptr) {
        const double share = on_request->kbps / periodic->kbps * 100;
        const bool met = share <= 5;
        printf("on_request on desktop: %.1f %% of periodic's bit rate (target <= 5 %%): %s\n",
               share, met ? "met" : "MISSED");
        failed |= !met;
        // Frames the capture drops on a busy machine lower both rates; the
        // mean packet (one a frame) does not depend on how many came.
        const double on_request_mean =
            on_request->kbps * 1000 / 8 * opt.window_s / static_cast<double>(on_request->packets);
        const double periodic_mean =
            periodic->kbps * 1000 / 8 * opt.window_s / static_cast<double>(periodic->packets);
        printf("  a frame's mean packet: %.0f B against %.0f B, %.1f %%\n", on_request_mean,
               periodic_mean, on_request_mean / periodic_mean * 100);
        if (const Result *still = find(results, "still", "on_request")) {
            printf(
                "  of which the still picture with its frame stripe (%.0f kbit/s, %.0f B a "
                "packet): %.1f %%; the desktop's own content: %.1f %%\n",
                still->kbps, still->median_size, still->kbps / periodic->kbps * 100,
                (on_request->kbps - still->kbps) / periodic->kbps * 100);
        }
    }
    return failed ? 1 : 0;
}
