// Round trip of a control request (request sent to reply received) against a
// bare SEQPACKET echo between two processes, measured side by side in one
// run and interleaved in rounds so that machine noise hits both alike.
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "peer.h"
#include "process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The same bytes go to both sides, so the product and the echo carry payloads of equal size; seq 7
// is the one the warm-up's request waits for.
const char kRequest[] = R"({"action": "stop_video", "seq": 7})";

// Index is p·(n−1) rounded to nearest, e.g. 1000 values at p 0.99 give 0.99·999+0.5 = 989.51, so
// index 989.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5));
    return v[i];
}

// The baseline: a child process that sends every packet straight back.
struct Echo {
    int fd = -1;
    pid_t pid = -1;
    // The child echoes each packet until read returns 0 or fails; SEQPACKET keeps message
    // boundaries, so one read is one request.
    Echo() {
        int fds[2];
        socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds);
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            char buf[1024];
            ssize_t n;
            while ((n = read(fds[1], buf, sizeof(buf))) > 0) {
                if (write(fds[1], buf, (size_t)n) != n) {
                    break;
                }
            }
            _exit(0);
        }
        close(fds[1]);
        fd = fds[0];
    }
    // Closing our end makes the child's read return 0 so it exits, and waitpid then reaps it.
    ~Echo() {
        close(fd);
        waitpid(pid, nullptr, 0);
    }
    // Microseconds from the write to the reply read; -1 when either call fails.
    double round_trip_us() {
        char buf[1024];
        auto t0 = Clock::now();
        if (write(fd, kRequest, sizeof(kRequest) - 1) < 0 || read(fd, buf, sizeof(buf)) <= 0) {
            return -1;
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
};

}  // namespace

int main(int argc, char **argv) {
    // Defaults are 20 rounds of 1000 requests on each side.
    int rounds = argc > 1 ? atoi(argv[1]) : 20;
    int per_round = argc > 2 ? atoi(argv[2]) : 1000;
    std::string bin = TAVRIN_BIN_DIR;
    std::string root = make_temp_dir("tavrin-bench-");

    std::vector<double> product, echo_times;
    {
        Peer peer(root);
        // No input: nothing but the control channel is busy.
        Process media({bin + "/tavrin-sim", "run", "--root", root, "--signal", "none", "--",
                       bin + "/tavrin-media"},
                      root);
        // Timing starts only once both sockets are accepted and the first event has arrived.
        if (!peer.accept_ctrl(20000) || !peer.accept_video(20000) || !peer.wait_event(10000)) {
            fprintf(stderr, "tavrin-media did not come up\n%s", media.err().c_str());
            return 1;
        }
        Echo echo;
        // Warm both paths up before measuring.
        for (int i = 0; i < 200; i++) {
            peer.request(kRequest, 7, 5000);
            echo.round_trip_us();
        }
        // Each round runs per_round product requests, then per_round echoes, so slow spells of the
        // machine fall on both series.
        for (int r = 0; r < rounds; r++) {
            for (int i = 0; i < per_round; i++) {
                auto t0 = Clock::now();
                peer.send(kRequest);
                // Each request waits up to 5 s for its reply; none at all ends the run with status
                // 1.
                auto reply = peer.recv(5000);
                double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                if (!reply) {
                    fprintf(stderr, "no reply\n");
                    return 1;
                }
                product.push_back(us);
            }
            for (int i = 0; i < per_round; i++) {
                echo_times.push_back(echo.round_trip_us());
            }
        }
        // The process is stopped and waited for before its root tree is removed.
        media.signal(SIGTERM);
        media.wait(30000);
    }
    remove_tree(root);

    double pm = percentile(product, 0.5), p99 = percentile(product, 0.99);
    double em = percentile(echo_times, 0.5), e99 = percentile(echo_times, 0.99);
    printf("control round trip, %zu requests each, interleaved in %d rounds\n", product.size(),
           rounds);
    printf("%-28s %10s %10s\n", "", "median us", "p99 us");
    printf("%-28s %10.1f %10.1f\n", "bare SEQPACKET echo", em, e99);
    printf("%-28s %10.1f %10.1f\n", "tavrin-media (stop_video)", pm, p99);
    // Quotients of the product's figure over the echo's, e.g. 52.0 µs over 40.0 µs gives 1.30.
    printf("ratio (target <= 1.3)         %10.2f %10.2f\n", pm / em, p99 / e99);
    return 0;
}
