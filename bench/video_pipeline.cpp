// The video pipeline against references, measured side by side in one run:
//
// 1. Throughput: tavrin-media on a simulated board with a 1920x1080p60
//    input captured as fast as the pipeline takes frames, against ffmpeg
//    encoding the same test pictures with libx264 at the media library's
//    settings. Rounds alternate between the two; the figure is the ratio of
//    the median frame rates over a steady window after a warm-up.
// 2. Added latency: with the probe preloaded (bench/probe) and the input at
//    a rate the encoder keeps up with, the time from a frame being ready in
//    the capture device to its packet leaving on the video socket, less the
//    media library's own time. A run with a known delay put in front of
//    every hand-over checks that the probe sees what it should.
// 3. Heap allocations and picture or packet copies per frame of the
//    product's pipeline threads, outside the platform libraries, over the
//    same steady window.
//
// Usage: video_pipeline_bench [--rounds N] [--warmup S] [--window S]
//                             [--latency-runs N] [--part all|throughput|latency|reference]
//                             [--keep]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "peer.h"
#include "process.h"
#include "report.h"
#include "stripe.h"
#include "test_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The input size used by the frames file and the ffmpeg input arguments; kSignal names the same
// size for the simulator.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr const char *kSignal = "1920x1080p60";
// Whole GOPs, so that where ffmpeg loops the file the jump lands on an IDR
// picture.
constexpr int kFileFrames = 120;

// What the media library stand-in gives x264 for a 1080p channel at quality
// 1.0 (platform/rockit/src/venc_channel.cpp): bit rate 2000 kbit/s, twice that
// as the ceiling and as the buffer, GOP 60 with IDR pictures only at its
// start, no B pictures, High profile with the 8x8 transform, two slice
// threads, QP 20 to 40, and the input's 60 frames/s from the channel
// attributes.
constexpr const char *kPreset = "superfast";
// kPreset, kTune and kX264Params reach x264 only through ffmpeg_encoder, so both the throughput
// runs and the one-frame sample stream use them.
constexpr const char *kTune = "zerolatency";
constexpr const char *kFrameRate = "60";
// Each colon-separated name=value goes to x264 as it stands; keyint and min-keyint of 60 with
// scenecut=0 fix the GOP at 60 pictures, so kFileFrames of 120 is exactly two GOPs.
constexpr const char *kX264Params =
    "sliced-threads=1:threads=2:keyint=60:min-keyint=60:scenecut=0:bframes=0:8x8dct=1:"
    "rc-lookahead=0:repeat-headers=1:annexb=1:force-cfr=1:qpmin=20:qpmax=40";

// Defaults for the command line; parse overwrites them, and --window sets latency_window_s as well
// so both parts use the same window.
struct Options {
    int rounds = 5;
    double warmup_s = 2;
    double window_s = 5;
    int latency_runs = 2;
    double latency_window_s = 10;
    std::string part = "all";
    bool keep = false;
};

// One reading of a running count: frames encoded for ffmpeg, video packets received for the
// product.
struct Sample {
    double t;  // seconds since the first frame came out
    uint64_t frames;
};

// ok is true only when rate_over found a long enough window with at least one frame; otherwise
// error says why.
struct Rate {
    bool ok = false;
    double fps = 0;
    uint64_t frames = 0;
    double seconds = 0;
    std::string error;
};

// Frames per second between the first sample after the warm-up and the
// last one.
Rate rate_over(const std::vector<Sample> &samples, double warmup_s) {
    Rate r;
    // The window starts at the first sample at or after the warm-up, without interpolation, and
    // needs at least one second to the last sample; e.g. 300 frames at 2.1 s and 600 at 7.1 s give
    // 300 / 5.0 = 60 f/s.
    auto start = std::find_if(samples.begin(), samples.end(),
                              [&](const Sample &s) { return s.t >= warmup_s; });
    if (start == samples.end() || samples.back().t - start->t < 1.0) {
        r.error = "too few samples after the warm-up";
        return r;
    }
    const Sample &end = samples.back();
    r.frames = end.frames - start->frames;
    r.seconds = end.t - start->t;
    r.fps = (double)r.frames / r.seconds;
    // A window long enough but with no new frame counts as a failure.
    r.ok = r.frames > 0;
    if (!r.ok) {
        r.error = "no frame in the window";
    }
    return r;
}

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Delegates to probe::stats_of and keeps only its median.
double median(std::vector<double> v) {
    return probe::stats_of(std::move(v)).median;
}

bool exists(const std::string &path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string make_work_dir() {
    // The frames file is large: keep it in memory where the machine allows.
    const char *base = exists("/dev/shm") ? "/dev/shm" : "/tmp";
    // mkdtemp rewrites the trailing XXXXXX in place, so the template is copied into a writable
    // buffer ending in NUL; failure ends the program.
    std::string templ = std::string(base) + "/tavrin-video-bench-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        perror("mkdtemp");
        exit(1);
    }
    return buf.data();
}

// ---------------------------------------------------------------- frames

// The capture device's pictures: the simulator's moving test picture with
// the frame stripe on top, frame numbers from 0 as in each capture cycle.
// Returns the time one picture takes to draw, in milliseconds.
double write_frames(const std::string &path, int count) {
    tavrin_sim::TestPicture picture;
    // YUYV has two bytes per pixel, so one picture is 3840 * 1080 = 4147200 bytes and the
    // 120-picture file about 498 MB.
    const size_t stride = (size_t)kWidth * 2;
    std::vector<uint8_t> frame(stride * kHeight);
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        perror(path.c_str());
        exit(1);
    }
    std::vector<double> draw_ms;
    for (int i = 0; i < count; i++) {
        auto t0 = Clock::now();
        // Only the drawing is timed; the file write comes after the time is taken.
        picture.fill(frame.data(), kWidth, kHeight, stride, (uint32_t)i);
        tavrin_sim::stripe_encode_yuyv(frame.data(), kWidth, kHeight, stride,
                                       {(uint32_t)i, 1000u + (uint64_t)i * 50 / 3});
        draw_ms.push_back(seconds_since(t0) * 1000);
        if (fwrite(frame.data(), 1, frame.size(), f) != frame.size()) {
            perror(path.c_str());
            exit(1);
        }
    }
    fclose(f);
    return median(draw_ms);
}

// Median time the simulator's capture device takes to draw one picture.
double draw_time_ms() {
    // Draws 30 pictures into a scratch buffer and writes nothing; the result is printed beside the
    // latency checks.
    const size_t stride = (size_t)kWidth * 2;
    std::vector<uint8_t> frame(stride * kHeight);
    tavrin_sim::TestPicture picture;
    std::vector<double> ms;
    for (int i = 0; i < 30; i++) {
        auto t0 = Clock::now();
        picture.fill(frame.data(), kWidth, kHeight, stride, (uint32_t)i);
        tavrin_sim::stripe_encode_yuyv(frame.data(), kWidth, kHeight, stride,
                                       {(uint32_t)i, (uint64_t)i});
        ms.push_back(seconds_since(t0) * 1000);
    }
    return median(ms);
}

// ---------------------------------------------------------------- ffmpeg

std::vector<std::string> ffmpeg_input(const std::string &frames_file, bool loop) {
    // A rawvideo file has no header, so format, size and rate are all given as input options, the
    // rate from kFrameRate.
    std::vector<std::string> a = {"ffmpeg",
                                  "-hide_banner",
                                  "-nostdin",
                                  "-loglevel",
                                  "error",
                                  "-f",
                                  "rawvideo",
                                  "-pix_fmt",
                                  "yuyv422",
                                  "-video_size",
                                  std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                  "-framerate",
                                  kFrameRate};
    // -stream_loop -1 repeats the file without end, so a throughput run ends on time, not when the
    // input runs out.
    if (loop) {
        a.insert(a.end(), {"-stream_loop", "-1"});
    }
    a.insert(a.end(), {"-i", frames_file});
    return a;
}

// Rate control here is 2000k average with maxrate and bufsize of 4000k, and the encoder is fed
// yuv420p.
std::vector<std::string> ffmpeg_encoder() {
    return {"-c:v",         "libx264",   "-preset",  kPreset,  "-tune",        kTune,
            "-profile:v",   "high",      "-threads", "2",      "-thread_type", "slice",
            "-x264-params", kX264Params, "-b:v",     "2000k",  "-maxrate",     "4000k",
            "-bufsize",     "4000k",     "-pix_fmt", "yuv420p"};
}

// Joins with single spaces and no quoting; the result is only printed.
std::string join(const std::vector<std::string> &argv) {
    std::string s;
    for (const auto &a : argv) {
        s += (s.empty() ? "" : " ") + a;
    }
    return s;
}

// In the child, stderr goes to err_file, truncated, and stdout to out_fd when one is given; if
// execvp fails the child prints why and exits with 127, which the parent sees as an ordinary exit.
pid_t spawn(const std::vector<std::string> &argv, int out_fd, const std::string &err_file) {
    pid_t pid = fork();
    if (pid == 0) {
        int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) {
            dup2(err, 2);
        }
        if (out_fd >= 0) {
            dup2(out_fd, 1);
        }
        std::vector<char *> args;
        for (const auto &a : argv) {
            args.push_back(const_cast<char *>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        perror(args[0]);
        _exit(127);
    }
    return pid;
}

// Keeps only the last 2000 characters of the file, where an error message usually ends up.
std::string read_text(const std::string &path) {
    std::string s = read_file(path);
    return s.size() > 2000 ? s.substr(s.size() - 2000) : s;
}

// Encodes the looped frames file until the warm-up and the window are over
// and samples ffmpeg's own count of encoded frames as it goes.
Rate ffmpeg_throughput(const std::string &frames_file, const std::string &dir, const Options &opt,
                       std::string *command) {
    // -progress pipe:1 makes ffmpeg write key=value lines to stdout every 0.2 s, each block closed
    // by a progress= line; the encoded output goes to the null muxer.
    std::vector<std::string> argv = ffmpeg_input(frames_file, true);
    auto enc = ffmpeg_encoder();
    argv.insert(argv.end(), enc.begin(), enc.end());
    argv.insert(argv.end(), {"-progress", "pipe:1", "-stats_period", "0.2", "-f", "null", "-"});
    *command = join(argv);
    int fds[2];
    if (pipe(fds) != 0) {
        return Rate{false, 0, 0, 0, "pipe failed"};
    }
    const std::string err_file = dir + "/ffmpeg.err";
    pid_t pid = spawn(argv, fds[1], err_file);
    // The parent closes its write end so that read returns 0 once ffmpeg exits.
    close(fds[1]);

    std::vector<Sample> samples;
    std::optional<Clock::time_point> first;
    uint64_t frame = 0;
    std::string pending;
    // A hard limit of 60 s whatever the options; normally the loop ends once warm-up plus window
    // has passed since the first sample.
    const auto give_up = Clock::now() + std::chrono::seconds(60);
    bool ended = false;
    while (!ended && Clock::now() < give_up) {
        if (first && seconds_since(*first) > opt.warmup_s + opt.window_s) {
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // A poll timeout or error just goes round again, so the time checks are reached even while
        // ffmpeg is silent.
        if (poll(&p, 1, 500) <= 0) {
            continue;
        }
        char buf[4096];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            ended = true;
            break;
        }
        // Output is split into whole lines; a partial line waits in pending for the next read.
        pending.append(buf, (size_t)n);
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line.rfind("frame=", 0) == 0) {
                // frame= holds the running count; a sample is taken only at the progress= line
                // that closes a block and only once a frame has been encoded, so time 0 is the
                // first such report.
                frame = strtoull(line.c_str() + 6, nullptr, 10);
            } else if (line.rfind("progress=", 0) == 0 && frame > 0) {
                if (!first) {
                    first = Clock::now();
                }
                samples.push_back({seconds_since(*first), frame});
            }
        }
    }
    // ffmpeg is stopped and reaped in every case before the rate is worked out.
    kill(pid, SIGTERM);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Rate r = rate_over(samples, opt.warmup_s);
    // ffmpeg's stderr is attached only when it ended on its own and the samples give no usable
    // window.
    if (ended && !r.ok) {
        r.error = "ffmpeg ended early: " + read_text(err_file);
    }
    return r;
}

// ---------------------------------------------------------------- product

struct ProductRun {
    // Passed to tavrin-sim rate before the product starts; throughput keeps the default, latency
    // passes a frames-per-second number.
    std::string rate = "unthrottled";  // tavrin-sim rate
    bool probe = false;
    // delay_us and misbehave take effect only with probe set, since they reach the probe as
    // environment variables.
    long delay_us = 0;
    bool misbehave = false;
    double warmup_s = 3;
    double window_s = 8;
    std::string record;  // file for the stream, or nothing
};

struct ProductResult {
    Rate rate;
    std::string warning;
    std::string probe_report;
};

std::string bin_dir() {
    return TAVRIN_BIN_DIR;
}
std::string lib_dir() {
    return TAVRIN_LIB_DIR;
}

bool sim(const std::string &root, const std::vector<std::string> &args) {
    // args[0] is the tavrin-sim subcommand and goes before --root, the rest after it, so {"rate",
    // "20"} runs tavrin-sim rate --root ROOT 20; args must not be empty.
    std::vector<std::string> argv = {bin_dir() + "/tavrin-sim", args[0], "--root", root};
    argv.insert(argv.end(), args.begin() + 1, args.end());
    RunResult r = run_command(argv, 20000);
    if (r.status != 0) {
        fprintf(stderr, "%s failed: %s\n", join(argv).c_str(), r.err.c_str());
    }
    return r.status == 0;
}

std::vector<std::string> product_command(const std::string &root, const ProductRun &run,
                                         const std::string &probe_out) {
    std::vector<std::string> argv = {
        bin_dir() + "/tavrin-sim", "run", "--root", root, "--signal", kSignal, "--"};
    // /usr/bin/env sets the preload and probe variables and then runs tavrin-media, which is
    // appended last.
    if (run.probe) {
        // The probe must come before the simulator's library so that it sees
        // the device requests the simulator answers.
        argv.insert(argv.end(), {"/usr/bin/env",
                                 "LD_PRELOAD=" + lib_dir() + "/libtavrin_probe.so:" + lib_dir() +
                                     "/libtavrin_sim.so",
                                 "TAVRIN_PROBE_OUT=" + probe_out});
        if (run.delay_us > 0) {
            argv.push_back("TAVRIN_PROBE_DELAY_US=" + std::to_string(run.delay_us));
        }
        if (run.misbehave) {
            argv.push_back("TAVRIN_PROBE_MISBEHAVE=1");
        }
    }
    argv.push_back(bin_dir() + "/tavrin-media");
    return argv;
}

ProductResult product_run(const ProductRun &run, std::string *command) {
    // Order: recording starts on the peer, the capture rate is set, the product starts and both
    // sockets are accepted; packets are then sampled every 100 ms from the first one until warm-up
    // plus window, the product's exit, or 60 s.
    ProductResult result;
    std::string root = make_temp_dir("tavrin-video-bench-");
    std::string probe_out = root + "/probe.txt";
    {
        Peer peer(root);
        if (!run.record.empty()) {
            peer.start_video_recording(run.record);
        }
        if (!sim(root, {"rate", run.rate})) {
            result.rate.error = "cannot set the capture rate";
            // Early failures remove the root here because returning skips the removal at the end.
            remove_tree(root);
            return result;
        }
        auto argv = product_command(root, run, probe_out);
        *command = join(argv);
        Process media(argv, root);
        if (!peer.accept_ctrl(30000) || !peer.accept_video(30000)) {
            result.rate.error = "tavrin-media did not connect: " + media.err();
            remove_tree(root);
            return result;
        }
        std::vector<Sample> samples;
        std::optional<Clock::time_point> first;
        const auto give_up = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < give_up) {
            uint64_t packets = peer.video_stats().packets;
            // Time 0 is the first poll that sees a packet, so it is known only to within 100 ms.
            if (packets > 0 && !first) {
                first = Clock::now();
            }
            if (first) {
                double t = seconds_since(*first);
                samples.push_back({t, packets});
                if (t > run.warmup_s + run.window_s) {
                    break;
                }
            }
            if (!media.running()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        media.signal(SIGTERM);
        auto status = media.wait(30000);
        // For the product the count is packets received on the video socket, so the rate is
        // packets per second.
        result.rate = rate_over(samples, run.warmup_s);
        if (!status || *status != 0) {
            // The figures stand; how the process ended is reported beside them.
            std::string out = media.out();
            result.warning = "tavrin-media did not stop cleanly after SIGTERM (" +
                             (status ? "status " + std::to_string(*status) : "still running") +
                             "); the end of its output:\n" + media.err() +
                             out.substr(out.size() > 300 ? out.size() - 300 : 0);
        }
        if (run.probe) {
            // The report is read after the product has been waited for and before the root
            // directory is removed.
            result.probe_report = read_file(probe_out);
        }
    }
    remove_tree(root);
    return result;
}

// ---------------------------------------------------------------- x264 settings

// The "options: ..." text x264 puts into its SEI message, as name -> value.
std::map<std::string, std::string> x264_options(const std::string &stream) {
    // Reads from the first "options: " up to the first byte outside printable ASCII, then splits
    // on spaces into name=value pairs, skipping items without '='; e.g. "options: cabac=1 ref=3"
    // gives cabac -> 1 and ref -> 3.
    std::map<std::string, std::string> m;
    size_t at = stream.find("options: ");
    if (at == std::string::npos) {
        return m;
    }
    // 9 is the length of "options: ".
    size_t end = at + 9;
    while (end < stream.size() && stream[end] >= 0x20 && stream[end] < 0x7f) {
        end++;
    }
    std::string text = stream.substr(at + 9, end - at - 9);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t space = text.find(' ', pos);
        // For the last item the length is npos, so substr takes the rest of the text.
        std::string item = text.substr(pos, space == std::string::npos ? space : space - pos);
        size_t eq = item.find('=');
        if (eq != std::string::npos) {
            m[item.substr(0, eq)] = item.substr(eq + 1);
        }
        if (space == std::string::npos) {
            break;
        }
        pos = space + 1;
    }
    return m;
}

// Encodes one frame with ffmpeg into a file, to read its x264 settings.
std::string ffmpeg_sample_stream(const std::string &frames_file, const std::string &dir) {
    // Encodes one frame of the unlooped file to an H.264 file with the same encoder arguments,
    // waits for ffmpeg, and returns the file's bytes.
    std::vector<std::string> argv = ffmpeg_input(frames_file, false);
    auto enc = ffmpeg_encoder();
    argv.insert(argv.end(), enc.begin(), enc.end());
    std::string out = dir + "/ffmpeg.h264";
    argv.insert(argv.end(), {"-frames:v", "1", "-y", "-f", "h264", out});
    pid_t pid = spawn(argv, -1, dir + "/ffmpeg-sample.err");
    int status = 0;
    waitpid(pid, &status, 0);
    return read_file(out);
}

// Lists every option whose values differ, with "-" for an option only one stream has; the total
// printed beside the count is tavrin-media's number of options, followed by ten chosen options
// from its stream.
void compare_settings(const std::string &product_stream, const std::string &ffmpeg_stream) {
    auto a = x264_options(product_stream);
    auto b = x264_options(ffmpeg_stream);
    printf("\nx264 settings (from the SEI of each stream): ");
    if (a.empty() || b.empty()) {
        printf("not found (%s)\n", a.empty() ? "tavrin-media" : "ffmpeg");
        return;
    }
    std::vector<std::string> diffs;
    for (const auto &[k, v] : a) {
        auto it = b.find(k);
        std::string other = it == b.end() ? "-" : it->second;
        if (other != v) {
            diffs.push_back(k + ": " + v + " / " + other);
        }
    }
    for (const auto &[k, v] : b) {
        if (a.find(k) == a.end()) {
            diffs.push_back(k + ": - / " + v);
        }
    }
    if (diffs.empty()) {
        printf("identical (%zu options)\n", a.size());
    } else {
        printf("%zu of %zu differ (tavrin-media / ffmpeg):\n", diffs.size(), a.size());
        for (const auto &d : diffs) {
            printf("  %s\n", d.c_str());
        }
    }
    std::string keys[] = {"threads", "sliced_threads", "keyint",      "keyint_min", "bframes",
                          "bitrate", "vbv_maxrate",    "vbv_bufsize", "rc",         "8x8dct"};
    printf("  ");
    for (const auto &k : keys) {
        // count is checked before a[k] so the lookup never adds a key to the map.
        printf("%s=%s ", k.c_str(), a.count(k) ? a[k].c_str() : "?");
    }
    printf("\n");
}

// ---------------------------------------------------------------- parts

double throughput(const Options &opt, const std::string &frames_file, const std::string &dir) {
    // Each round runs the product and then ffmpeg, never both at once; a failed round is left out
    // of both medians, and the product's median f/s is returned, 0 when no round completed.
    printf("\n== Throughput: %dx%d YUYV input, H.264 2000 kbit/s (max 4000), %d rounds ==\n",
           kWidth, kHeight, opt.rounds);
    printf("warm-up %.0f s, then frames counted over %.0f s; rounds alternate\n\n", opt.warmup_s,
           opt.window_s);
    std::vector<double> product, reference;
    std::string product_cmd, ffmpeg_cmd;
    std::string stream_file = dir + "/product.h264";
    printf("%-7s %16s %16s %8s\n", "round", "tavrin-media f/s", "ffmpeg f/s", "ratio");
    for (int r = 0; r < opt.rounds; r++) {
        ProductRun run;
        run.warmup_s = opt.warmup_s;
        run.window_s = opt.window_s;
        if (r == 0) {
            // Only the first round records the product's stream, which the settings comparison
            // reads after the rounds.
            run.record = stream_file;
        }
        ProductResult p = product_run(run, &product_cmd);
        Rate f = ffmpeg_throughput(frames_file, dir, opt, &ffmpeg_cmd);
        if (!p.rate.ok || !f.ok) {
            fprintf(stderr, "round %d failed: %s %s\n", r + 1, p.rate.error.c_str(),
                    f.error.c_str());
            continue;
        }
        product.push_back(p.rate.fps);
        reference.push_back(f.fps);
        printf("%-7d %16.2f %16.2f %8.3f\n", r + 1, p.rate.fps, f.fps, p.rate.fps / f.fps);
        if (!p.warning.empty()) {
            printf("  warning: %s\n", p.warning.c_str());
        }
        fflush(stdout);
    }
    if (product.empty()) {
        printf("no round completed\n");
        return 0;
    }
    // The ratio of the medians, not a median of per-round ratios, e.g. medians 57 and 60 give
    // 0.950.
    double pm = median(product), fm = median(reference);
    printf("%-7s %16.2f %16.2f %8.3f   (target >= 0.95)\n", "median", pm, fm, pm / fm);
    printf("\ntavrin-media: tavrin-sim rate --root DIR unthrottled; %s\n", product_cmd.c_str());
    printf("ffmpeg:       %s\n", ffmpeg_cmd.c_str());
    // ffmpeg's sample stream is encoded here, once, after all rounds.
    compare_settings(read_file(stream_file), ffmpeg_sample_stream(frames_file, dir));
    return pm;
}

// first and last bound the frames of the report taken into the summary; report stays empty when
// the run failed or the probe wrote nothing.
struct LatencyRun {
    std::optional<probe::Report> report;
    size_t first = 0, last = 0;
};

LatencyRun latency_run(const std::string &rate, double fps, long delay_us, double window_s,
                       std::string *command) {
    ProductRun run;
    run.rate = rate;
    run.probe = true;
    run.delay_us = delay_us;
    // Any delay also turns on misbehave, so the self-check run adds an allocation and a copy as
    // well as the sleep.
    run.misbehave = delay_us > 0;
    run.warmup_s = 2;
    run.window_s = window_s;
    ProductResult p = product_run(run, command);
    if (!p.warning.empty()) {
        printf("  warning: %s\n", p.warning.c_str());
    }
    LatencyRun out;
    if (!p.rate.ok) {
        fprintf(stderr, "probe run failed: %s\n", p.rate.error.c_str());
        return out;
    }
    out.report = probe::parse_report(p.probe_report);
    if (!out.report) {
        fprintf(stderr, "the probe wrote no report\n");
        return out;
    }
    // Steady streaming: past the warm-up (two seconds of frames, at least a
    // GOP) and clear of the last half second, when the stop begins.
    size_t n = out.report->frames.size();
    // Skips max(60, 2 * fps) frames, e.g. 60 at 20 f/s or 120 at 60 f/s, and sets last fps / 2
    // frames before the end, e.g. 400 frames at 20 f/s give 390; with too few frames last is 0.
    out.first = (size_t)std::max(60.0, 2 * fps);
    out.last = n > (size_t)(fps / 2) ? n - (size_t)(fps / 2) : 0;
    return out;
}

probe::Summary summarize_runs(const std::vector<LatencyRun> &runs) {
    std::vector<probe::Window> windows;
    for (const auto &r : runs) {
        if (r.report) {
            // Runs without a report are left out; each window points at the report held inside
            // runs.
            windows.push_back({&*r.report, r.first, r.last});
        }
    }
    return probe::summarize(windows);
}

// The ffmpeg side alone, to see what the machine does.
void reference_only(const Options &opt, const std::string &frames_file, const std::string &dir) {
    // Prints each round's error, if any, before its rate, then the last ffmpeg command line.
    std::string command;
    for (int r = 0; r < opt.rounds; r++) {
        Rate f = ffmpeg_throughput(frames_file, dir, opt, &command);
        printf("ffmpeg round %d: %s %.2f f/s (%llu frames in %.2f s)\n", r + 1,
               f.ok ? "" : f.error.c_str(), f.fps, (unsigned long long)f.frames, f.seconds);
    }
    printf("%s\n", command.c_str());
}

void print_stats(const char *name, const probe::Stats &s) {
    // Columns are median, p99 and max of the given statistics.
    printf("  %-56s %9.3f %9.3f %9.3f\n", name, s.median, s.p99, s.max);
}

// Returns false when no frame could be timed.
bool latency(const Options &opt, double product_fps) {
    // A rate the encoder keeps up with, so that frames do not queue in front
    // of it: that wait would be the encoder's, not the product's.
    double fps = product_fps > 0 ? std::clamp(std::floor(product_fps * 0.5), 5.0, 60.0) : 20.0;
    // fps is a whole number after floor and clamp, so the rate printed with no decimals is exactly
    // the rate used.
    char rate[32];
    snprintf(rate, sizeof rate, "%.0f", fps);
    printf("\n== Added latency, allocations and copies (probe preloaded, input at %s f/s) ==\n\n",
           rate);
    std::string command;
    std::vector<LatencyRun> runs;
    for (int i = 0; i < opt.latency_runs; i++) {
        // Every run uses the same rate; command keeps the last run's command line for the closing
        // print.
        runs.push_back(latency_run(rate, fps, 0, opt.latency_window_s, &command));
        const LatencyRun &r = runs.back();
        if (r.report) {
            printf("run %d: frames %zu to %zu of %zu are the steady window\n", i + 1, r.first,
                   r.last, r.report->frames.size());
        }
    }
    probe::Summary s = summarize_runs(runs);
    // The part fails only when no frame across all runs could be timed.
    if (s.timed == 0) {
        printf("no timed frame\n");
        return false;
    }
    printf("\n  %-56s %9s %9s %9s\n", "ms per frame (pooled runs)", "median", "p99", "max");
    print_stats("added: ready -> handed + packet -> sent", s.added_ms);
    print_stats("  ready -> handed (capture side)", s.capture_ms);
    print_stats("    ready -> dequeued (device, wake-up)", s.device_ms);
    print_stats("    dequeued -> handed (product)", s.product_in_ms);
    print_stats("  packet -> sent (video socket side)", s.product_out_ms);
    print_stats("left out: handed -> packet (media library)", s.encoder_ms);
    print_stats("the product's code: dequeued -> handed + packet -> sent", s.own_ms);
    printf("  %zu frames timed; targets added median < 0.5 ms, p99 < 2 ms: %s\n", s.timed,
           s.added_ms.median < 0.5 && s.added_ms.p99 < 2 ? "met" : "NOT met");

    // Dividing by one when no frame was counted prints the raw totals instead of dividing by zero.
    const double n = s.counted_frames > 0 ? (double)s.counted_frames : 1.0;
    printf(
        "\n  per frame over %zu frames: heap allocations %.3f (%ld), picture/packet copies"
        " %.3f (%ld); expected 0 and 0\n",
        s.counted_frames, (double)s.allocations / n, s.allocations, (double)s.copies / n, s.copies);
    // Lists at most the first eight events; kind 'a' is an allocation, any other kind a copy.
    for (size_t i = 0; i < s.events.size() && i < 8; i++) {
        const probe::Event &e = s.events[i];
        printf("    %s of %zu bytes before frame %d\n", e.kind == 'a' ? "allocation" : "copy",
               e.size, e.frame);
    }

    printf(
        "\n  checks: %zu of %zu frames with a readable stripe; %zu out of pipeline order;"
        " %zu whose stripe names another frame than the buffer dequeued;\n"
        "  %zu ready before the previous frame was taken by the media library;\n"
        "  product's PTS against the probe's hand-over time: median %.0f us, max %.0f us;\n"
        "  the simulator stamps a frame once it is drawn (drawing one takes %.2f ms, median,"
        " drawn here)\n",
        s.frames - s.no_stripe, s.frames, s.out_of_order, s.device_differs, s.waited_for_library,
        s.pts_skew_us.median, s.pts_skew_us.max, draw_time_ms());
    // The probe against itself: what a careless product would do before
    // every hand-over must show up in full, and nothing else may move.
    const long delay = 2000;
    std::string delay_command;
    // One run with its window capped at 5 s; its added median is compared with that of the runs
    // above, so the expected change is 2000 / 1000 = 2.000 ms.
    std::vector<LatencyRun> checked = {
        latency_run(rate, fps, delay, std::min(5.0, opt.latency_window_s), &delay_command)};
    probe::Summary c = summarize_runs(checked);
    // Without a timed frame in the check run the self-check table is left out, and the part still
    // succeeds.
    if (c.timed > 0) {
        const double cn = c.counted_frames > 0 ? (double)c.counted_frames : 1.0;
        printf(
            "\n  probe self-check: a run that sleeps %ld us, allocates 64 bytes and copies 4 KiB"
            " out of the picture\n  before each hand-over, in the product's place\n",
            delay);
        printf("  %-44s %9s %9s\n", "", "expected", "measured");
        printf("  %-44s %+9.3f %+9.3f\n", "added median, change in ms", delay / 1000.0,
               c.added_ms.median - s.added_ms.median);
        printf("  %-44s %9.3f %9.3f\n", "allocations per frame", 1.0, (double)c.allocations / cn);
        printf("  %-44s %9.3f %9.3f\n", "copies per frame", 1.0, (double)c.copies / cn);
        printf("  %-44s %9.3f %9.3f\n", "media library median in ms (for comparison)",
               s.encoder_ms.median, c.encoder_ms.median);
    }
    printf("\ncommand: tavrin-sim rate --root DIR %s; %s\n", rate, command.c_str());
    return true;
}

Options parse(int argc, char **argv) {
    // Every option but --keep takes the next argument; a missing value or an unknown option exits
    // with status 2, --rounds and --latency-runs are at least 1, and --window at least 2 s.
    Options o;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc) {
                fprintf(stderr, "%s needs a value\n", a.c_str());
                exit(2);
            }
            // Pre-incrementing i consumes the value so the loop does not read it as an option.
            return argv[++i];
        };
        if (a == "--rounds") {
            o.rounds = std::max(1, atoi(value()));
        } else if (a == "--warmup") {
            o.warmup_s = atof(value());
        } else if (a == "--window") {
            o.window_s = std::max(2.0, atof(value()));
            o.latency_window_s = o.window_s;
        } else if (a == "--latency-runs") {
            o.latency_runs = std::max(1, atoi(value()));
        } else if (a == "--part") {
            o.part = value();
        } else if (a == "--keep") {
            o.keep = true;
        } else {
            fprintf(stderr,
                    "usage: %s [--rounds N] [--warmup S] [--window S] [--latency-runs N]"
                    " [--part all|throughput|latency|reference] [--keep]\n",
                    argv[0]);
            exit(2);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char **argv) {
    Options opt = parse(argc, argv);
    // The stand-in's preset can be changed from the environment; the
    // comparison holds only at its default.
    unsetenv("ROCKIT_X264_PRESET");
    // With SIGPIPE ignored, a write to a pipe or socket whose reader has gone fails with an error
    // instead of ending the bench.
    signal(SIGPIPE, SIG_IGN);
    for (const char *program : {"tavrin-media", "tavrin-sim"}) {
        // The reference part runs only ffmpeg and needs neither program.
        if (opt.part != "reference" && !exists(bin_dir() + "/" + program)) {
            fprintf(stderr, "%s/%s is not built\n", bin_dir().c_str(), program);
            return 1;
        }
    }
    if ((opt.part == "all" || opt.part == "latency") &&
        !exists(lib_dir() + "/libtavrin_probe.so")) {
        fprintf(stderr, "%s/libtavrin_probe.so is not built\n", lib_dir().c_str());
        return 1;
    }
    std::string dir = make_work_dir();
    double product_fps = 0;
    bool ok = true;
    if (opt.part == "all" || opt.part == "throughput") {
        std::string frames_file = dir + "/frames.yuv";
        // The frames file is written only for parts that run ffmpeg; the latency part reads no
        // file.
        double draw_ms = write_frames(frames_file, kFileFrames);
        printf("%d test pictures of %dx%d YUYV in %s (%.1f ms to draw one)\n", kFileFrames, kWidth,
               kHeight, frames_file.c_str(), draw_ms);
        product_fps = throughput(opt, frames_file, dir);
        ok = product_fps > 0;
    }
    // The reference part writes its own frames file, prints its rounds and leaves ok true.
    if (opt.part == "reference") {
        std::string frames_file = dir + "/frames.yuv";
        write_frames(frames_file, kFileFrames);
        reference_only(opt, frames_file, dir);
    }
    if (opt.part == "all" || opt.part == "latency") {
        // Latency runs even after a failed throughput part, using its fallback rate, and ok
        // combines both results.
        ok = latency(opt, product_fps) && ok;
    }
    if (opt.keep) {
        printf("\nkept %s\n", dir.c_str());
    } else {
        remove_tree(dir);
    }
    // The exit status is 1 when the throughput part completed no round or the latency part timed
    // no frame.
    return ok ? 0 : 1;
}
