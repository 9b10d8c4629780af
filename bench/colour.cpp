// How true the colours come out: tavrin-media on a simulated board showing
// the colour chart (75 % and 100 % bars, a grey ramp), for each colorimetry
// the receiver may report. The stream is decoded by ffmpeg honouring its
// VUI (with the scaler's default conversion, and accurately rounded), the
// still picture (snapshot, quality 95) by ffmpeg's JPEG reader; the figure
// is the largest difference of a patch's mean colour from its source RGB,
// in 8-bit codes per channel (the chart's patch edges left out).
//
// Usage: colour_bench [--pictures N]
// (TAVRIN_TEST_BIN_DIR=DIR: the tavrin-media of DIR instead of this tree's,
// e.g. a build from before the stream described its colours)
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "colour.h"
#include "peer.h"
#include "process.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    const char *colorimetry, *signal;
    int width, height;
};
const Case kCases[] = {
    {"auto", "640x480p60", 640, 480},  {"bt601", "640x480p60", 640, 480},
    {"bt709", "640x480p60", 640, 480}, {"bt709-full", "640x480p60", 640, 480},
    {"srgb", "640x480p60", 640, 480},  {"auto", "1280x720p60", 1280, 720},
};

// The last picture of a file as RGB, converted by ffmpeg (`accurate`: the
// scaler's accurate rounding and full chroma interpolation).
std::vector<uint8_t> last_rgb(const std::string &path, int width, int height, bool accurate) {
    const std::string raw = path + ".rgb";
    std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", path};
    if (accurate) {
        argv.insert(argv.end(), {"-sws_flags", "accurate_rnd+full_chroma_int"});
    }
    argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", raw});
    run_command(argv);
    const std::string data = read_file(raw);
    std::remove(raw.c_str());
    const size_t frame = (size_t)width * height * 3;
    if (data.size() < frame) {
        return {};
    }
    const size_t last = (data.size() / frame - 1) * frame;
    return std::vector<uint8_t>(data.begin() + (long)last, data.begin() + (long)(last + frame));
}

// The largest error of a patch's mean, and which patch; -1 without a picture.
double chart_error(const std::vector<uint8_t> &rgb, int width, int height, std::string *where) {
    if (rgb.size() < (size_t)width * height * 3) {
        return -1;
    }
    constexpr int inset = 6;
    double worst = 0;
    for (const tavrin_sim::ColourPatch &p : tavrin_sim::colour_chart(width, height)) {
        double sum[3] = {0, 0, 0};
        int n = 0;
        for (int y = p.y + inset; y < p.y + p.height - inset; ++y) {
            for (int x = p.x + inset; x < p.x + p.width - inset; ++x) {
                for (int k = 0; k < 3; ++k) {
                    sum[k] += rgb[((size_t)y * width + x) * 3 + k];
                }
                ++n;
            }
        }
        const uint8_t source[3] = {p.r, p.g, p.b};
        for (int k = 0; k < 3 && n > 0; ++k) {
            const double d = std::fabs(sum[k] / n - source[k]);
            if (d > worst) {
                worst = d;
                *where = p.name + " " + "RGB"[k];
            }
        }
    }
    return worst;
}

struct Result {
    double stream_default = -1, stream_accurate = -1, jpeg = -1;
    std::string where_default, where_accurate, where_jpeg;
    std::string error;
};

Result measure(const Case &c, int pictures) {
    Result result;
    const std::string root = make_temp_dir("tavrin-colour-bench-");
    run_command({bin("tavrin-sim"), "picture", "--root", root, "colours"});
    run_command({bin("tavrin-sim"), "colorimetry", "--root", root, c.colorimetry});
    std::mutex mutex;
    std::vector<uint64_t> idrs;
    uint64_t packets = 0;
    {
        Peer peer(root);
        const std::string stream = root + "/stream.h264";
        peer.start_video_recording(stream);
        peer.on_video_data([&](uint64_t n, const char *data, size_t len, bool) {
            std::lock_guard lock(mutex);
            packets = n;
            if (has_idr(data, len)) {
                idrs.push_back(n);
            }
        });
        Process media(
            {bin("tavrin-sim"), "run", "--root", root, "--signal", c.signal, "--", product()},
            root);
        if (!peer.accept_ctrl(30000) || !peer.accept_video(30000)) {
            result.error = "tavrin-media did not connect";
        } else {
            const auto deadline = Clock::now() + std::chrono::seconds(60);
            while (Clock::now() < deadline) {
                std::lock_guard lock(mutex);
                if (!idrs.empty() && packets >= idrs.front() + (uint64_t)pictures) {
                    break;
                }
            }
            peer.start_video_recording("/dev/null");
            result.stream_default = chart_error(last_rgb(stream, c.width, c.height, false), c.width,
                                                c.height, &result.where_default);
            result.stream_accurate = chart_error(last_rgb(stream, c.width, c.height, true), c.width,
                                                 c.height, &result.where_accurate);
            auto reply = peer.request(
                R"({"action": "snapshot", "seq": 1, "params": {"quality": 95}})", 1, 5000);
            if (reply && reply->find("\"path\"") != std::string::npos) {
                const std::string jpeg = root + "/var/run/tavrin_snapshot.jpg";
                result.jpeg = chart_error(last_rgb(jpeg, c.width, c.height, true), c.width,
                                          c.height, &result.where_jpeg);
            }
        }
        media.signal(SIGTERM);
        media.wait(30000);
    }
    remove_tree(root);
    return result;
}

std::string figure(double value, const std::string &where) {
    if (value < 0) {
        return "-";
    }
    char text[96];
    std::snprintf(text, sizeof text, "%.1f (%s)", value, where.c_str());
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    int pictures = 40;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pictures" && i + 1 < argc) {
            pictures = std::max(1, std::atoi(argv[++i]));
        } else {
            fprintf(stderr, "usage: colour_bench [--pictures N]\n");
            return 2;
        }
    }
    printf("largest patch error of the colour chart, 8-bit codes per channel (target: 3)\n");
    printf("%-11s %-12s %-26s %-26s %-26s\n", "colorimetry", "input", "stream, ffmpeg default",
           "stream, ffmpeg accurate", "snapshot (JPEG)");
    bool ok = true;
    for (const Case &c : kCases) {
        const Result r = measure(c, pictures);
        if (!r.error.empty()) {
            printf("%-11s %-12s failed: %s\n", c.colorimetry, c.signal, r.error.c_str());
            ok = false;
            continue;
        }
        printf("%-11s %-12s %-26s %-26s %-26s\n", c.colorimetry, c.signal,
               figure(r.stream_default, r.where_default).c_str(),
               figure(r.stream_accurate, r.where_accurate).c_str(),
               figure(r.jpeg, r.where_jpeg).c_str());
        fflush(stdout);
    }
    return ok ? 0 : 1;
}
