// Soak: the product streams 1920x1080p60 for a long run, its input switching
// between 1080p60 and 720p60 every 10 s, while the device manager falls
// behind on the video socket for a tenth of the run and stops reading the
// control socket (with requests queued) for another tenth. Reports the
// packets delivered against the frames captured while nothing was restarting
// or stalled, and the product's descriptors, threads and resident memory at
// the start and the end.
//
//   soak_bench [--minutes N]   (default 10; a shorter run scales every phase
//                               but the 10 s between source changes)
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "peer.h"
#include "process.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string bin(const std::string &name) {
    return std::string(TAVRIN_BIN_DIR) + "/" + name;
}

long long sim_counter(const std::string &root, const std::string &name) {
    RunResult r = run_command({bin("tavrin-sim"), "stats", "--root", root});
    std::smatch m;
    if (std::regex_search(r.out, m, std::regex("\"" + name + "\": ?(-?[0-9]+)"))) {
        return std::stoll(m[1]);
    }
    return -1;
}

int entries(const std::string &dir) {
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) {
        return -1;
    }
    int n = 0;
    while (struct dirent *e = readdir(d)) {
        n += e->d_name[0] != '.';
    }
    closedir(d);
    return n;
}

struct Usage {
    int fds, threads;
    long rss_kb;
};

Usage usage(pid_t pid) {
    std::string proc = "/proc/" + std::to_string(pid);
    Usage u{entries(proc + "/fd"), entries(proc + "/task"), -1};
    std::smatch m;
    std::string status = read_file(proc + "/status");
    if (std::regex_search(status, m, std::regex("VmRSS:\\s*([0-9]+)"))) {
        u.rss_kb = std::stol(m[1]);
    }
    return u;
}

enum class Phase { normal, slow_reader, stalled_control };

}  // namespace

int main(int argc, char **argv) {
    double minutes = 10;
    for (int i = 1; i + 1 < argc; i++) {
        if (std::strcmp(argv[i], "--minutes") == 0) {
            minutes = std::atof(argv[i + 1]);
        }
    }
    const double total_s = minutes * 60;
    // Phase boundaries, as fractions of the run: slow reader 0.2-0.3,
    // stalled control peer 0.5-0.6.
    auto phase_at = [&](double t) {
        double f = t / total_s;
        if (f >= 0.2 && f < 0.3) {
            return Phase::slow_reader;
        }
        if (f >= 0.5 && f < 0.6) {
            return Phase::stalled_control;
        }
        return Phase::normal;
    };

    std::string root = make_temp_dir("tavrin-soak-");
    Peer peer(root);
    Process proc({bin("tavrin-sim"), "run", "--root", root, "--signal", "1920x1080p60", "--",
                  bin("tavrin-media")},
                 root, {"ROCKIT_STATUS_FILE=" + root + "/rockit-status.json"});
    if (!peer.accept_ctrl(20000) || !peer.accept_video(20000)) {
        std::fprintf(stderr, "soak: the product did not connect\n");
        return 1;
    }
    wait_until([&] { return peer.video_stats().packets >= 60; }, 30000);
    Usage start = usage(proc.pid());

    // Counted over the steady stretches only: from 2 s after a source change
    // to the next one, outside the slow-reader and stalled-control phases.
    long long frames_steady = 0, packets_steady = 0;
    long long frames_mark = -1, packets_mark = 0;
    auto begin = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - begin).count(); };
    const char *modes[] = {"1280x720p60", "1920x1080p60"};
    int changes = 0;
    double next_change = 10;
    Phase last = Phase::normal;
    while (elapsed() < total_s) {
        double t = elapsed();
        Phase phase = phase_at(t);
        if (phase != last) {
            peer.pause_video(phase == Phase::slow_reader);
            last = phase;
        }
        if (phase == Phase::stalled_control) {
            // Requests keep coming; no reply or event is read.
            peer.send_within(R"({"action": "get_edid", "seq": 1})", 0);
        } else {
            while (peer.recv(0)) {
            }
        }
        bool steady = phase == Phase::normal && t > next_change - 8 && t < next_change - 0.5;
        if (steady && frames_mark < 0) {
            frames_mark = sim_counter(root, "frames_delivered");
            packets_mark = (long long)peer.video_stats().packets;
        } else if (!steady && frames_mark >= 0) {
            frames_steady += sim_counter(root, "frames_delivered") - frames_mark;
            packets_steady += (long long)peer.video_stats().packets - packets_mark;
            frames_mark = -1;
        }
        if (t >= next_change) {
            run_command({bin("tavrin-sim"), "signal", "--root", root, modes[changes++ % 2]});
            next_change += 10;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    peer.pause_video(false);
    while (peer.recv(0)) {
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Usage end = usage(proc.pid());
    auto stop_begin = Clock::now();
    proc.signal(SIGTERM);
    auto status = proc.wait(30000);
    double stop_ms = std::chrono::duration<double, std::milli>(Clock::now() - stop_begin).count();

    std::string out = proc.out();
    auto sum_of = [&](const std::string &pattern) {
        std::regex re(pattern);
        long long sum = 0;
        for (std::sregex_iterator it(out.begin(), out.end(), re), e; it != e; ++it) {
            sum += std::stoll((*it)[1]);
        }
        return sum;
    };
    long long dropped = sum_of("after ([0-9]+) dropped packets");
    long long ctrl_dropped = sum_of("control channel: ([0-9]+) replies and events dropped");
    std::printf("soak of %.1f min at 1920x1080p60, %d source changes\n", minutes, changes);
    std::printf("steady stretches: %lld packets delivered / %lld frames captured = %.4f\n",
                packets_steady, frames_steady,
                frames_steady > 0 ? (double)packets_steady / (double)frames_steady : 0.0);
    std::printf(
        "slow reader: %lld video packets dropped; stalled control: %lld replies and "
        "events dropped\n",
        dropped, ctrl_dropped);
    std::printf("descriptors %d -> %d, threads %d -> %d, resident %ld kB -> %ld kB\n", start.fds,
                end.fds, start.threads, end.threads, start.rss_kb, end.rss_kb);
    std::printf("stop: %.0f ms, exit status %d\n", stop_ms, status ? *status : -1);
    remove_tree(root);
    return status && *status == 0 ? 0 : 1;
}
