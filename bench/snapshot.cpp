// Still pictures: how long a snapshot request takes, and what taking them
// costs the stream. tavrin-media on a simulated board showing the desktop,
// at 1920x1080p60 and 1280x720p60, RUNS runs of each (fresh process):
// - the stream alone for a window (after a warm-up): the gaps between the
//   packets the device manager receives;
// - then snapshots back to back (each sent as soon as the last is answered)
//   over a window of the same length: the time from sending the request to
//   its reply, and the packet gaps meanwhile; IDR pictures, dropped packets
//   and restarts in each window (none should come with a snapshot).
// Side by side, the reference: one frame period plus the JPEG channel's own
// coding time, measured in this process on the same picture (the media
// library stand-in's channel: SendFrame to GetStream).
// Each run gives its medians; the table shows the median of the runs and
// their spread (lowest..highest).
//
// Usage: snapshot_bench [--runs N] [--window S] [--only 1080p|720p]
// (TAVRIN_TEST_BIN_DIR=DIR: the tavrin-media of DIR instead of this tree's)
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <rk_mpi_mb.h>
#include <rk_mpi_sys.h>
#include <rk_mpi_venc.h>

#include "bench_support.h"
#include "peer.h"
#include "process.h"
#include "test_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The name selects the size with --only, the signal is what the simulator is run with, and width
// is what each snapshot reply must report for the request to count.
struct Size {
    const char *name, *signal;
    int width, height;
    double fps;
};
const Size kSizes[] = {{"1080p", "1920x1080p60", 1920, 1080, 60.0},
                       {"720p", "1280x720p60", 1280, 720, 60.0}};

// Milliseconds from a to b as a double, negative when b comes before a.
double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Packet arrival times and IDR pictures as the device manager sees them.
class Arrivals {
   public:
    // Runs on the peer's video callback, so the lock guards both fields against the readers below;
    // has_idr is checked before locking, and the time is taken under the lock, which keeps times_
    // in arrival order for gaps().
    void packet(const char *data, size_t len) {
        const bool idr = has_idr(data, len);
        std::lock_guard lock(mutex_);
        times_.push_back(Clock::now());
        idrs_ += idr ? 1 : 0;
    }
    // Read under the same lock as packet(), which may be running on the callback's thread.
    size_t count() {
        std::lock_guard lock(mutex_);
        return times_.size();
    }
    int idrs() {
        std::lock_guard lock(mutex_);
        return idrs_;
    }
    // Gaps between packets that both arrived within [from, to).
    std::vector<double> gaps(Clock::time_point from, Clock::time_point to) {
        std::lock_guard lock(mutex_);
        std::vector<double> out;
        // Gaps pair neighbours in arrival order and one that straddles either end is left out:
        // with arrivals at from-5, from+3 and from+20 ms, and to at from+30, only the 17 ms gap
        // counts.
        for (size_t i = 1; i < times_.size(); ++i) {
            if (times_[i - 1] >= from && times_[i] < to) {
                out.push_back(ms_between(times_[i - 1], times_[i]));
            }
        }
        return out;
    }

   private:
    std::mutex mutex_;
    std::vector<Clock::time_point> times_;
    int idrs_ = 0;
};

// Finds the first `"name": ` anywhere in the text and reads the integer after it; the 4 skips both
// quotes, the colon and the space. Gives -1 when the member is absent.
long long member(const std::string &json, const std::string &name) {
    const size_t at = json.find("\"" + name + "\": ");
    return at == std::string::npos ? -1 : std::atoll(json.c_str() + at + name.size() + 4);
}

// The figures of one time window: packet gaps in milliseconds, the IDR pictures that arrived in
// it, and the change in the product's drop and restart counters between the stats replies on
// either side.
struct Window {
    double gap_p50 = 0, gap_p99 = 0, gap_max = 0;
    int idrs = 0;
    long long dropped = 0, restarts = 0;
};

// quiet is the stream alone, busy the stream while snapshots run; latencies holds one entry per
// snapshot answered with the right width, and failed_requests counts the rest.
struct Run {
    bool ok = false;
    std::string error;
    Window quiet, busy;
    std::vector<double> latencies;
    int failed_requests = 0;
};

// One fresh product on a simulated board in its own temporary root. The peer is created and its
// video callback set before the product starts, so that the product finds it to connect to;
// teardown stops the product before dropping the peer and removing the root.
class Board {
   public:
    // The callback keeps a reference to arrivals, so arrivals must outlive the board; run_once
    // declares it first for that reason.
    Board(const Size &size, Arrivals &arrivals) : root_(make_temp_dir("tavrin-snapshot-bench-")) {
        peer_ = std::make_unique<Peer>(root_);
        peer_->on_video_data([&arrivals](uint64_t, const char *data, size_t len, bool) {
            arrivals.packet(data, len);
        });
        // The picture is set in the root before the simulator runs the product there.
        run_command({bin("tavrin-sim"), "picture", "--root", root_, "desktop"});
        media_ = std::make_unique<Process>(
            std::vector<std::string>{bin("tavrin-sim"), "run", "--root", root_, "--signal",
                                     size.signal, "--", product()},
            root_);
        // Each channel gets 30 s; a failure is kept for connected() rather than thrown, and the
        // destructor still stops the process.
        connected_ = peer_->accept_ctrl(30000) && peer_->accept_video(30000);
    }
    ~Board() {
        media_->signal(SIGTERM);
        media_->wait(30000);
        media_.reset();
        peer_.reset();
        remove_tree(root_);
    }
    bool connected() const { return connected_; }
    // Sequence numbers start at 1 and each request's reply is matched by its own; params must
    // already be JSON text. The reply is empty when none came within 15 s.
    std::optional<std::string> ask(const std::string &action, const std::string &params = "") {
        const int seq = ++seq_;
        std::string request = "{\"action\": \"" + action + "\", \"seq\": " + std::to_string(seq);
        if (!params.empty()) {
            request += ", \"params\": " + params;
        }
        return peer_->request(request + "}", seq, 15000);
    }

   private:
    std::string root_;
    std::unique_ptr<Peer> peer_;
    std::unique_ptr<Process> media_;
    bool connected_ = false;
    int seq_ = 0;
};

// idrs comes in already as a difference; dropped and restarts are after minus before, read from
// the two stats replies.
Window window_of(Arrivals &arrivals, Clock::time_point from, Clock::time_point to, int idrs,
                 const std::string &before, const std::string &after) {
    Window w;
    const std::vector<double> gaps = arrivals.gaps(from, to);
    w.gap_p50 = percentile(gaps, 0.5);
    w.gap_p99 = percentile(gaps, 0.99);
    // Guarded because max_element on an empty list has nothing to dereference.
    w.gap_max = gaps.empty() ? 0 : *std::max_element(gaps.begin(), gaps.end());
    w.idrs = idrs;
    w.dropped = member(after, "packets_dropped") - member(before, "packets_dropped");
    w.restarts = member(after, "restarts") - member(before, "restarts");
    return w;
}

// Connect, warm up, then the quiet window and the busy window, of equal length, one after the
// other. The stats reply that closes the quiet window also opens the busy one, so no counter
// change falls between them.
Run run_once(const Size &size, double window_s) {
    Run run;
    Arrivals arrivals;
    Board board(size, arrivals);
    if (!board.connected()) {
        run.error = "tavrin-media did not connect";
        return run;
    }
    // Warm-up: the stream settled, the first snapshot (channel set-up) taken.
    const auto warm_until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < warm_until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto first = board.ask("snapshot");
    // The first snapshot must report the width asked for, or the run fails before any window is
    // measured.
    if (!first || member(*first, "width") != size.width) {
        run.error = "snapshot: " + (first ? *first : std::string("no reply"));
        return run;
    }
    // The window as the clock's own duration, so it can be added to time points.
    const auto window =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(window_s));

    std::string before = board.ask("get_video_stats").value_or("");
    int idrs = arrivals.idrs();
    const auto quiet_from = Clock::now();
    std::this_thread::sleep_until(quiet_from + window);
    const auto quiet_to = Clock::now();
    std::string after = board.ask("get_video_stats").value_or("");
    run.quiet = window_of(arrivals, quiet_from, quiet_to, arrivals.idrs() - idrs, before, after);

    before = after;
    idrs = arrivals.idrs();
    const auto busy_from = Clock::now();
    // A request is sent only when the last one has returned, so the loop can overrun the window by
    // one request's time; busy_to is taken after it, so the gaps cover the whole busy period.
    while (Clock::now() < busy_from + window) {
        const auto sent = Clock::now();
        auto reply = board.ask("snapshot");
        const auto answered = Clock::now();
        if (reply && member(*reply, "width") == size.width) {
            run.latencies.push_back(ms_between(sent, answered));
        } else {
            run.failed_requests++;
        }
    }
    const auto busy_to = Clock::now();
    after = board.ask("get_video_stats").value_or("");
    run.busy = window_of(arrivals, busy_from, busy_to, arrivals.idrs() - idrs, before, after);
    run.ok = true;
    return run;
}

// The stand-in's JPEG channel alone on the desktop picture: SendFrame to
// GetStream, median of `count` pictures, in milliseconds (0 on failure).
double jpeg_coding_ms(const Size &size, int count) {
    // Every path after a successful init reaches RK_MPI_SYS_Exit at the end.
    if (RK_MPI_SYS_Init() != RK_SUCCESS) {
        return 0;
    }
    double result = 0;
    // YUYV carries 2 bytes a pixel: 1920 x 1080 x 2 = 4,147,200 bytes.
    const uint64_t bytes = (uint64_t)size.width * size.height * 2;
    MB_POOL_CONFIG_S config;
    memset(&config, 0, sizeof config);
    config.u64MBSize = bytes;
    config.u32MBCnt = 1;
    config.bPreAlloc = RK_TRUE;
    MB_POOL pool = RK_MPI_MB_CreatePool(&config);
    // A failed pool leaves block null, which skips the channel and gives 0.
    MB_BLK block = pool != MB_INVALID_POOLID ? RK_MPI_MB_GetMB(pool, bytes, RK_TRUE) : nullptr;
    VENC_CHN_ATTR_S attr;
    memset(&attr, 0, sizeof attr);
    attr.stVencAttr.enType = RK_VIDEO_ID_JPEG;
    attr.stVencAttr.enPixelFormat = RK_FMT_YUV422_YUYV;
    attr.stVencAttr.u32PicWidth = (RK_U32)size.width;
    attr.stVencAttr.u32PicHeight = (RK_U32)size.height;
    // Room for 1.5 bytes a pixel of coded output: 3,110,400 bytes at 1080p.
    attr.stVencAttr.u32BufSize = (RK_U32)(size.width * size.height * 3 / 2);
    attr.stRcAttr.enRcMode = VENC_RC_MODE_MJPEGFIXQP;
    attr.stRcAttr.stMjpegFixQp.u32Qfactor = 80;
    VENC_RECV_PIC_PARAM_S recv = {-1};
    if (block != nullptr && RK_MPI_VENC_CreateChn(1, &attr) == RK_SUCCESS &&
        RK_MPI_VENC_StartRecvFrame(1, &recv) == RK_SUCCESS) {
        // The picture is drawn once; every frame sends the same block, so each timing codes the
        // same desktop picture, with a row stride of width x 2.
        tavrin_sim::TestPicture picture;
        picture.fill(static_cast<uint8_t *>(RK_MPI_MB_Handle2VirAddr(block)), size.width,
                     size.height, (size_t)size.width * 2, 0, tavrin_sim::kPictureDesktop, 0);
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            VIDEO_FRAME_INFO_S frame;
            memset(&frame, 0, sizeof frame);
            frame.stVFrame.pMbBlk = block;
            frame.stVFrame.u32Width = (RK_U32)size.width;
            frame.stVFrame.u32Height = (RK_U32)size.height;
            frame.stVFrame.u32VirWidth = (RK_U32)size.width;
            frame.stVFrame.u32VirHeight = (RK_U32)size.height;
            frame.stVFrame.enPixelFormat = RK_FMT_YUV422_YUYV;
            frame.stVFrame.enColorGamut = COLOR_GAMUT_BT709;
            frame.stVFrame.u64PTS = (RK_U64)i;
            VENC_PACK_S pack;
            VENC_STREAM_S stream;
            memset(&stream, 0, sizeof stream);
            stream.pstPack = &pack;
            // The time spans handing the frame over until the coded picture is returned.
            const auto start = Clock::now();
            if (RK_MPI_VENC_SendFrame(1, &frame, 1000) != RK_SUCCESS ||
                RK_MPI_VENC_GetStream(1, &stream, 5000) != RK_SUCCESS) {
                // A failure ends the loop early; times is then short of count and the result stays
                // 0.
                break;
            }
            times.push_back(ms_between(start, Clock::now()));
            // Released before the next frame, so each picture is taken from the channel before
            // another is sent.
            RK_MPI_VENC_ReleaseStream(1, &stream);
        }
        result = times.size() == (size_t)count ? percentile(times, 0.5) : 0;
        RK_MPI_VENC_StopRecvFrame(1);
        RK_MPI_VENC_DestroyChn(1);
    }
    RK_MPI_SYS_Exit();
    return result;
}

struct Spread {
    double median, low, high;
};

// Works on its own copy; the median, lowest and highest of the runs' figures, all 0 when every run
// failed.
Spread spread(std::vector<double> v) {
    if (v.empty()) {
        return {0, 0, 0};
    }
    std::sort(v.begin(), v.end());
    return {percentile(v, 0.5), v.front(), v.back()};
}

void print_spread(const char *what, const char *unit, std::vector<double> values) {
    const Spread s = spread(std::move(values));
    printf("  %-34s %8.1f %s  (%.1f..%.1f)\n", what, s.median, unit, s.low, s.high);
}

}  // namespace

// Runs are at least 1 and windows at least 1 s, whatever the arguments say.
int main(int argc, char **argv) {
    int runs = 3;
    double window_s = 4;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--window" && i + 1 < argc) {
            window_s = std::max(1.0, std::atof(argv[++i]));
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            fprintf(stderr, "usage: snapshot_bench [--runs N] [--window S] [--only 1080p|720p]\n");
            return 2;
        }
    }
    printf("snapshot requests back to back against the stream alone, %d runs of %.0f s windows\n",
           runs, window_s);
    printf("(median of the runs' medians, and the runs' lowest..highest)\n");
    bool ok = true;
    for (const Size &size : kSizes) {
        if (!only.empty() && only != size.name) {
            continue;
        }
        const double frame_ms = 1000.0 / size.fps;
        // Measured in this process before the product runs, over 10 pictures.
        const double jpeg_ms = jpeg_coding_ms(size, 10);
        std::vector<double> lat50, lat90, lat_max, quiet50, quiet99, quiet_max, busy50, busy99,
            busy_max, per_second;
        int idrs_quiet = 0, idrs_busy = 0, failed = 0;
        long long dropped = 0, restarts = 0;
        for (int r = 0; r < runs; ++r) {
            Run run = run_once(size, window_s);
            // A failed run is reported and left out, so the spreads cover the successful runs
            // only, but the exit status still fails.
            if (!run.ok) {
                printf("%s run %d failed: %s\n", size.name, r + 1, run.error.c_str());
                ok = false;
                continue;
            }
            lat50.push_back(percentile(run.latencies, 0.5));
            lat90.push_back(percentile(run.latencies, 0.9));
            lat_max.push_back(percentile(run.latencies, 1.0));
            // Answered snapshots over the nominal window: 100 answered in a 4 s window give 25 a
            // second, even when the last request ran past it.
            per_second.push_back((double)run.latencies.size() / window_s);
            quiet50.push_back(run.quiet.gap_p50);
            quiet99.push_back(run.quiet.gap_p99);
            quiet_max.push_back(run.quiet.gap_max);
            busy50.push_back(run.busy.gap_p50);
            busy99.push_back(run.busy.gap_p99);
            busy_max.push_back(run.busy.gap_max);
            idrs_quiet += run.quiet.idrs;
            idrs_busy += run.busy.idrs;
            // Drops and restarts are summed over both windows of every run.
            dropped += run.busy.dropped + run.quiet.dropped;
            restarts += run.busy.restarts + run.quiet.restarts;
            failed += run.failed_requests;
        }
        printf(
            "\n%s: frame period %.1f ms, the JPEG channel's own coding %.1f ms (stand-in, "
            "this machine)\n",
            size.signal, frame_ms, jpeg_ms);
        printf("  target: reply within %.1f ms (one frame period plus the coding)\n",
               frame_ms + jpeg_ms);
        print_spread("request to reply, median", "ms", lat50);
        print_spread("request to reply, 90th percentile", "ms", lat90);
        print_spread("request to reply, largest", "ms", lat_max);
        print_spread("snapshots a second", "/s", per_second);
        print_spread("packet gap alone, median", "ms", quiet50);
        print_spread("packet gap with snapshots, median", "ms", busy50);
        print_spread("packet gap alone, 99th percentile", "ms", quiet99);
        print_spread("packet gap with snapshots, 99th p.", "ms", busy99);
        print_spread("packet gap alone, largest", "ms", quiet_max);
        print_spread("packet gap with snapshots, largest", "ms", busy_max);
        printf(
            "  IDR pictures alone %d, with snapshots %d (periodic, every 60 frames); dropped "
            "%lld, restarts %lld, failed requests %d\n",
            idrs_quiet, idrs_busy, dropped, restarts, failed);
        // Only drops, restarts, failed requests and failed runs set the exit status; the
        // reply-time target is printed but not checked.
        if (dropped != 0 || restarts != 0 || failed != 0) {
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
