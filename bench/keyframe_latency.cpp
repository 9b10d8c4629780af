// How long a viewer that joins waits for its picture, and what a flood of
// keyframe requests costs: tavrin-media on a simulated board with a
// 1920x1080p60 input, for each refresh mode (periodic, rolling, on_request),
// picture (tavrin-sim picture bars|desktop|still) and quality factor (0, 1).
//
// Per row, on one process:
// - the stream without requests over a window (after a warm-up), then the
//   same stream while requests come back to back (each sent as soon as the
//   last is answered) over a window of the same length, from a second after
//   the flood's first keyframe came (the first request of a flood is carried
//   out at once): the flood's bit rate over the quiet one's. A window holds
//   at least four keyframes' worth of the quiet stream (6 s at least, 40 s
//   at most): on a still picture a keyframe weighs as much as many seconds
//   of its stream, so a few seconds with or without one say nothing of
//   what a flood costs;
// - then the tries: a source change (the input switches between 1080p60 and
//   1080p59.94, so the encoder channel starts anew with its own IDR picture),
//   the new stream's first IDR received, a pause of 0-300 ms (a viewer
//   joining), then request_keyframe; the time from sending the request to
//   receiving the next packet that holds an IDR picture. Tries follow each
//   other at once, so the request before is always less than 2 s old.
//
// Targets: request to IDR, 95th percentile at most 300 ms in every row; the
// flood at most 1.5 x the quiet stream's bit rate in every row.
//
// Usage: keyframe_latency_bench [--tries N] [--window S] [--only MODE/PICTURE/QUALITY]
// (TAVRIN_TEST_BIN_DIR=DIR: the tavrin-media of DIR instead of this tree's)
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "peer.h"
#include "process.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int tries = 20;
    double window_s = 6;
    std::string only;  // "MODE/PICTURE/QUALITY", or all
};

struct Row {
    std::string mode, picture;
    int quality = 0;
    bool ok = false;
    std::string error;
    double window_s = 0;
    double quiet_kbps = 0, flood_kbps = 0;
    int quiet_idrs = 0, flood_idrs = 0;
    long long flood_requests = 0;
    std::vector<double> latencies_ms;
};

// What the device manager received, as it came.
class Received {
   public:
    void packet(const char *data, size_t len) {
        const bool idr = has_idr(data, len);
        std::lock_guard lock(mutex_);
        bytes_ += len;
        if (idr) {
            idr_times_.push_back(Clock::now());
            last_idr_bytes_ = len;
            changed_.notify_all();
        }
    }
    uint64_t bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    int idrs() {
        std::lock_guard lock(mutex_);
        return (int)idr_times_.size();
    }
    uint64_t last_idr_bytes() {
        std::lock_guard lock(mutex_);
        return last_idr_bytes_;
    }
    // Waits for an IDR packet received after `after`; the first one's
    // arrival time.
    std::optional<Clock::time_point> idr_after(Clock::time_point after, int timeout_ms) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [&] { return !idr_times_.empty() && idr_times_.back() > after; })) {
            return std::nullopt;
        }
        return *std::upper_bound(idr_times_.begin(), idr_times_.end(), after);
    }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t bytes_ = 0;
    std::vector<Clock::time_point> idr_times_;
    uint64_t last_idr_bytes_ = 0;
};

class Board {
   public:
    explicit Board(Received &received) : root_(make_temp_dir("tavrin-keyframe-bench-")) {
        peer_ = std::make_unique<Peer>(root_);
        peer_->on_video_data([&received](uint64_t, const char *data, size_t len, bool) {
            received.packet(data, len);
        });
        media_ = std::make_unique<Process>(
            std::vector<std::string>{bin("tavrin-sim"), "run", "--root", root_, "--signal",
                                     kSignals[0], "--", product()},
            root_);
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
    std::string err() const { return media_->err(); }

    bool sim(const std::vector<std::string> &args) {
        std::vector<std::string> argv = {bin("tavrin-sim"), args[0], "--root", root_};
        argv.insert(argv.end(), args.begin() + 1, args.end());
        RunResult r = run_command(argv, 20000);
        if (r.status != 0) {
            fprintf(stderr, "tavrin-sim %s failed: %s\n", args[0].c_str(), r.err.c_str());
        }
        return r.status == 0;
    }
    // get_video_stats' restarts, or -1.
    long long restarts() {
        const int seq = ++seq_;
        auto reply = peer_->request(
            "{\"action\": \"get_video_stats\", \"seq\": " + std::to_string(seq) + "}", seq, 15000);
        const size_t at = reply ? reply->find("\"restarts\": ") : std::string::npos;
        return at == std::string::npos ? -1 : atoll(reply->c_str() + at + 12);
    }
    bool ask(const std::string &action, const std::string &params = "") {
        const int seq = ++seq_;
        std::string request = "{\"action\": \"" + action + "\", \"seq\": " + std::to_string(seq);
        if (!params.empty()) {
            request += ", \"params\": " + params;
        }
        request += "}";
        auto reply = peer_->request(request, seq, 15000);
        if (!reply || reply->find("error") != std::string::npos) {
            fprintf(stderr, "%s: %s\n", request.c_str(), reply ? reply->c_str() : "no reply");
            return false;
        }
        return true;
    }
    // Switches the input to the other of the two signals and waits for the
    // new channel; returns a time before it started (the start of the last
    // question that found it not started): its first IDR comes after.
    std::optional<Clock::time_point> change_source() {
        auto unchanged = Clock::now();
        const long long before = restarts();
        signal_ = 1 - signal_;
        if (before < 0 || !sim({"signal", kSignals[signal_]})) {
            return std::nullopt;
        }
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        for (;;) {
            const auto polled = Clock::now();
            const long long now = restarts();
            if (now < 0 || polled > deadline) {
                return std::nullopt;
            }
            if (now > before) {
                return unchanged;
            }
            unchanged = polled;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

   private:
    static constexpr const char *kSignals[2] = {"1920x1080p60", "1920x1080p59.94"};
    std::string root_;
    std::unique_ptr<Peer> peer_;
    std::unique_ptr<Process> media_;
    bool connected_ = false;
    int seq_ = 0;
    int signal_ = 0;
};

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void run_row(Board &board, Received &received, Row &row, const Options &opt, std::mt19937 &rng) {
    const std::string quality = row.quality == 0 ? "0" : "1";
    if (!board.sim({"picture", row.picture}) ||
        !board.ask("set_video_quality_factor", "{\"quality_factor\": " + quality + "}") ||
        !board.ask("set_video_refresh", "{\"mode\": \"" + row.mode + "\"}")) {
        row.error = "the set-up was refused";
        return;
    }
    // A restart that changed nothing still starts a new channel: from its
    // first IDR, the warm-up.
    auto restarted = board.change_source();
    if (!restarted || !received.idr_after(*restarted, 15000)) {
        row.error = "the stream did not restart";
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    auto duration = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    auto from = Clock::now();
    uint64_t bytes = received.bytes();
    int idrs = received.idrs();
    std::this_thread::sleep_until(from + duration(opt.window_s));
    // Long enough for four keyframes' worth of the quiet stream.
    const double rate = (double)(received.bytes() - bytes) / seconds(Clock::now() - from);
    const double keyframes_s = rate > 0 ? 4 * (double)received.last_idr_bytes() / rate : 0;
    row.window_s = std::max(opt.window_s, std::min(keyframes_s, 40.0));
    const auto window = duration(row.window_s);
    std::this_thread::sleep_until(from + window);
    auto to = Clock::now();
    row.quiet_kbps = (double)(received.bytes() - bytes) * 8 / 1000 / seconds(to - from);
    row.quiet_idrs = received.idrs() - idrs;

    const auto flood_from = Clock::now();
    std::optional<Clock::time_point> window_from;
    while (!window_from || Clock::now() < *window_from + window) {
        if (!window_from) {
            auto first = received.idr_after(flood_from, 0);
            if (!first && Clock::now() > flood_from + std::chrono::seconds(15)) {
                row.error = "no keyframe within 15 s of a flood";
                return;
            }
            if (first && Clock::now() >= *first + std::chrono::seconds(1)) {
                window_from = Clock::now();
                from = *window_from;
                bytes = received.bytes();
                idrs = received.idrs();
            }
        }
        if (!board.ask("request_keyframe")) {
            row.error = "a request was not answered";
            return;
        }
        row.flood_requests++;
    }
    to = Clock::now();
    row.flood_kbps = (double)(received.bytes() - bytes) * 8 / 1000 / seconds(to - from);
    row.flood_idrs = received.idrs() - idrs;
    // The flood's requests are old by the first try, as a viewer's are
    // when another joins.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    std::uniform_int_distribution<int> pause_ms(0, 300);
    for (int i = 0; i < opt.tries; i++) {
        auto restarted = board.change_source();
        if (!restarted || !received.idr_after(*restarted, 15000)) {
            row.error = "the stream did not restart after a source change";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(rng)));
        const auto asked = Clock::now();
        if (!board.ask("request_keyframe")) {
            row.error = "a request was not answered";
            return;
        }
        auto idr = received.idr_after(asked, 15000);
        if (!idr) {
            row.error = "no keyframe within 15 s of a request";
            return;
        }
        row.latencies_ms.push_back(seconds(*idr - asked) * 1000);
    }
    row.ok = true;
}

void print_row(const Row &r) {
    if (!r.ok) {
        printf("%-10s %-8s %3d  failed: %s\n", r.mode.c_str(), r.picture.c_str(), r.quality,
               r.error.c_str());
        fflush(stdout);
        return;
    }
    const double ratio = r.quiet_kbps > 0 ? r.flood_kbps / r.quiet_kbps : 0;
    printf("%-10s %-8s %3d %8.0f %8.0f %8.0f %8.2f %6d %6d %8lld\n", r.mode.c_str(),
           r.picture.c_str(), r.quality, percentile(r.latencies_ms, 0.5),
           percentile(r.latencies_ms, 0.95), percentile(r.latencies_ms, 1), ratio, r.quiet_idrs,
           r.flood_idrs, r.flood_requests);
    printf("%-10s %-8s %3s %8s %8s %8s quiet %.0f kbit/s, flood %.0f kbit/s, over %.0f s\n", "", "",
           "", "", "", "", r.quiet_kbps, r.flood_kbps, r.window_s);
    fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    Options opt;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--tries" && i + 1 < argc) {
            opt.tries = atoi(argv[++i]);
        } else if (a == "--window" && i + 1 < argc) {
            opt.window_s = atof(argv[++i]);
        } else if (a == "--only" && i + 1 < argc) {
            opt.only = argv[++i];
        } else {
            fprintf(stderr,
                    "usage: keyframe_latency_bench [--tries N] [--window S] [--only "
                    "MODE/PICTURE/QUALITY]\n");
            return 2;
        }
    }
    Received received;
    Board board(received);
    if (!board.connected()) {
        fprintf(stderr, "tavrin-media did not connect: %s\n", board.err().c_str());
        return 1;
    }
    printf(
        "1920x1080p60; request_keyframe after a source change to the first IDR received, %d "
        "tries; flood: requests back to back over %.0f-40 s against the same stream without\n",
        opt.tries, opt.window_s);
    printf("%-10s %-8s %3s %8s %8s %8s %8s %6s %6s %8s\n", "mode", "picture", "q", "median", "p95",
           "max", "flood", "IDRs", "IDRs", "flood");
    printf("%-10s %-8s %3s %8s %8s %8s %8s %6s %6s %8s\n", "", "", "", "ms", "ms", "ms", "x quiet",
           "quiet", "flood", "requests");
    std::mt19937 rng(22);
    std::vector<Row> rows;
    for (const char *mode : {"periodic", "rolling", "on_request"}) {
        for (const char *picture : {"bars", "desktop", "still"}) {
            for (int quality : {0, 1}) {
                if (!opt.only.empty() &&
                    opt.only != std::string(mode) + "/" + picture + "/" + std::to_string(quality)) {
                    continue;
                }
                Row row;
                row.mode = mode;
                row.picture = picture;
                row.quality = quality;
                run_row(board, received, row, opt, rng);
                print_row(row);
                rows.push_back(row);
            }
        }
    }
    bool failed = false;
    int slow = 0, costly = 0;
    for (const Row &r : rows) {
        failed |= !r.ok;
        if (r.ok) {
            slow += percentile(r.latencies_ms, 0.95) > 300;
            costly += r.flood_kbps > 1.5 * r.quiet_kbps;
        }
    }
    printf(
        "request to IDR p95 <= 300 ms: %s (%d rows over); flood <= 1.5 x quiet: %s (%d rows "
        "over)\n",
        slow == 0 ? "met" : "MISSED", slow, costly == 0 ? "met" : "MISSED", costly);
    return failed || slow > 0 || costly > 0 ? 1 : 0;
}
