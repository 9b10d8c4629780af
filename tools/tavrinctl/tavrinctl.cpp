// tavrinctl: a device manager for trying the product by hand or from a
// script. It listens on the two sockets under --root, sends the requests read
// from standard input, one JSON text per line, and prints every packet it
// receives, one per line. Script lines:
//   #sleep MS      pause (packets that arrive meanwhile are still printed)
//   #wait-event    wait for the next event (up to --timeout-ms)
//   #snapshot [QUALITY] [FILE]
//                  take a still picture (the snapshot action, quality 1..99
//                  or the product's default), wait for its reply (up to
//                  --timeout-ms) and copy the picture to FILE
//   # anything     a comment
// At the end of standard input it keeps going until the product closes the
// control connection, or until SIGINT or SIGTERM.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "peer.h"
#include "peer_options.h"

namespace {

volatile sig_atomic_t stop_requested = 0;

void on_stop_signal(int) {
    stop_requested = 1;
}

std::mutex out_mutex;

// One line on standard output, flushed at once: the output is often a pipe
// that another program reads as it comes.
void print_line(const std::string &line) {
    std::lock_guard<std::mutex> lock(out_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Options : PeerOptions {
    bool quiet_video = false;
    int timeout_ms = -1;
};

ParseResult parse_options(int argc, char **argv, Options &o) {
    return parse_peer_options(
        "tavrinctl", argc, argv, o,
        {{"quiet-video", nullptr, "do not print a line per video packet",
          [&o](const char *) {
              o.quiet_video = true;
              return true;
          }},
         {"timeout-ms", "N",
          "how long to wait for the connections (default: no limit) and for #wait-event "
          "(default: 10000)",
          [&o](const char *v) {
              auto n = parse_number(v, 0, INT32_MAX);
              o.timeout_ms = n ? static_cast<int>(*n) : -1;
              return n.has_value();
          }}});
}

using Clock = std::chrono::steady_clock;

// Runs the script from standard input against the connected product.
class Session {
   public:
    Session(Peer &peer, const Options &o)
        : peer_(peer), root_(o.root), event_timeout_ms_(o.timeout_ms >= 0 ? o.timeout_ms : 10000) {}

    // Returns when the product has closed the control connection or a stop
    // signal came.
    void run() {
        while (!stop_requested) {
            peer_.accept_video(0);  // whenever the product gets to it
            run_ready_lines();
            pollfd fds[2] = {{peer_.ctrl_fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            nfds_t n = stdin_open_ && waiting_ == Waiting::none && lines_.empty() ? 2 : 1;
            if (::poll(fds, n, poll_timeout_ms()) < 0 && errno != EINTR) {
                std::perror("tavrinctl: poll");
                return;
            }
            if (fds[0].revents != 0 && !receive()) {
                return;
            }
            if (n == 2 && fds[1].revents != 0) {
                read_stdin();
            }
        }
    }

   private:
    enum class Waiting { none, sleep, event, reply };

    // Prints what came in; false at the end of the connection.
    bool receive() {
        while (auto packet = peer_.recv(0)) {
            print_line(*packet);
            if (waiting_ == Waiting::event && is_event(*packet)) {
                waiting_ = Waiting::none;
            }
            if (waiting_ == Waiting::reply && packet_seq(*packet) == awaited_seq_) {
                waiting_ = Waiting::none;
                save_snapshot(*packet);
            }
        }
        return !peer_.ctrl_closed();
    }

    // `#snapshot [QUALITY] [FILE]`: the request, and what to do with its reply.
    void request_snapshot(const std::string &args) {
        char first[256] = "", second[4096] = "";
        const int n = std::sscanf(args.c_str(), "%255s %4095s", first, second);
        std::string params;
        snapshot_file_.clear();
        if (n >= 1 && first[0] >= '0' && first[0] <= '9') {
            params = std::string(R"(, "params": {"quality": )") + first + "}";
            if (n == 2) {
                snapshot_file_ = second;
            }
        } else if (n >= 1) {
            snapshot_file_ = first;
        }
        awaited_seq_ = next_seq_++;
        const std::string request =
            R"({"action": "snapshot", "seq": )" + std::to_string(awaited_seq_) + params + "}";
        if (!peer_.send(request)) {
            std::fprintf(stderr, "tavrinctl: cannot send: %s\n", request.c_str());
            return;
        }
        waiting_ = Waiting::reply;
        until_ = Clock::now() + std::chrono::milliseconds(event_timeout_ms_);
    }

    // The board's picture (under the root on a simulated board) copied.
    void save_snapshot(const std::string &reply) {
        const std::string key = "\"path\": \"";
        const size_t at = reply.find(key);
        if (snapshot_file_.empty() || at == std::string::npos) {
            return;
        }
        const size_t begin = at + key.size();
        const std::string path = root_ + reply.substr(begin, reply.find('"', begin) - begin);
        FILE *in = std::fopen(path.c_str(), "rb");
        FILE *out = in != nullptr ? std::fopen(snapshot_file_.c_str(), "wb") : nullptr;
        bool ok = in != nullptr && out != nullptr;
        char buf[65536];
        for (size_t n; ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0;) {
            ok = std::fwrite(buf, 1, n, out) == n;
        }
        if (out != nullptr && std::fclose(out) != 0) {
            ok = false;
        }
        if (in != nullptr) {
            std::fclose(in);
        }
        if (!ok) {
            std::fprintf(stderr, "tavrinctl: cannot copy %s to %s: %s\n", path.c_str(),
                         snapshot_file_.c_str(), std::strerror(errno));
            return;
        }
        print_line("# snapshot saved to " + snapshot_file_);
    }

    void read_stdin() {
        char buf[4096];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            return;
        }
        if (n <= 0) {
            stdin_open_ = false;
            if (!partial_.empty()) {
                lines_.push_back(std::move(partial_));
                partial_.clear();
            }
            return;
        }
        partial_.append(buf, static_cast<size_t>(n));
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
    }

    void run_ready_lines() {
        if (waiting_ != Waiting::none && Clock::now() >= until_) {
            if (waiting_ == Waiting::event) {
                std::fprintf(stderr, "tavrinctl: no event within %d ms\n", event_timeout_ms_);
            }
            if (waiting_ == Waiting::reply) {
                std::fprintf(stderr, "tavrinctl: no snapshot reply within %d ms\n",
                             event_timeout_ms_);
            }
            waiting_ = Waiting::none;
        }
        while (waiting_ == Waiting::none && !lines_.empty()) {
            std::string line = std::move(lines_.front());
            lines_.pop_front();
            run_line(line);
        }
    }

    void run_line(std::string line) {
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            return;
        }
        line.erase(0, first);
        if (line.rfind("#sleep", 0) == 0) {
            int ms = std::atoi(line.c_str() + 6);
            waiting_ = Waiting::sleep;
            until_ = Clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
        } else if (line == "#snapshot" || line.rfind("#snapshot ", 0) == 0) {
            request_snapshot(line.substr(9));
        } else if (line == "#wait-event") {
            waiting_ = Waiting::event;
            until_ = Clock::now() + std::chrono::milliseconds(event_timeout_ms_);
        } else if (line[0] == '#') {
            // a comment
        } else if (!peer_.send(line)) {
            std::fprintf(stderr, "tavrinctl: cannot send: %s\n", line.c_str());
        }
    }

    int poll_timeout_ms() const {
        // Short enough to see a stop signal and a new video connection soon.
        int ms = 100;
        if (waiting_ != Waiting::none) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(until_ - Clock::now()).count();
            ms = left < ms ? static_cast<int>(left > 0 ? left : 0) : ms;
        }
        return ms;
    }

    Peer &peer_;
    std::string root_;
    int event_timeout_ms_;
    // The snapshot asked for: its seq (numbers of its own, far from a
    // script's) and where its picture goes.
    int next_seq_ = 1000000;
    int awaited_seq_ = -1;
    std::string snapshot_file_;
    bool stdin_open_ = true;
    std::string partial_;
    std::deque<std::string> lines_;
    Waiting waiting_ = Waiting::none;
    Clock::time_point until_;
};

// Waits in short steps so that a stop signal is seen.
bool wait_for_ctrl(Peer &peer, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!stop_requested) {
        if (peer.accept_ctrl(100)) {
            return true;
        }
        if (timeout_ms >= 0 && Clock::now() >= end) {
            return false;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    Options o;
    switch (parse_options(argc, argv, o)) {
        case ParseResult::ok:
            break;
        case ParseResult::help:
            return 0;
        case ParseResult::error:
            return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    try {
        Peer peer(o.root);
        if (!o.video.empty()) {
            peer.start_video_recording(o.video);
        }
        if (!o.quiet_video) {
            peer.on_video_packet([](uint64_t n, size_t len, bool) {
                char line[64];
                std::snprintf(line, sizeof line, "video %" PRIu64 " %zu", n, len);
                print_line(line);
            });
        }
        if (!wait_for_ctrl(peer, o.timeout_ms)) {
            if (!stop_requested) {
                std::fprintf(stderr, "tavrinctl: the product did not connect within %d ms\n",
                             o.timeout_ms);
                return 1;
            }
        } else {
            Session(peer, o).run();
            // The product stops streaming after it has closed the control
            // connection: take the rest of the video before counting.
            if (!stop_requested) {
                peer.video_eof(o.timeout_ms >= 0 ? o.timeout_ms : 5000);
            }
        }
        peer.close_video();
        Peer::VideoStats s = peer.video_stats();
        std::fprintf(stderr, "packets=%" PRIu64 " bytes=%" PRIu64 "\n", s.packets, s.bytes);
        if (s.truncated) {
            std::fprintf(stderr, "tavrinctl: some video packets were longer than %zu bytes\n",
                         Peer::kVideoPacketMax);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tavrinctl: %s\n", e.what());
        return 1;
    }
    return 0;
}
