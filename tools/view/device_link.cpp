/*
 * Links the product's control and video sockets to the page sessions through the hub. A background
 * thread started by the constructor waits for the control connection, then polls it together with
 * an eventfd until it closes, and then waits for the next product. Any thread may queue a request
 * with send(), which stores it under outbox_mutex_ and writes the eventfd so the poll returns at
 * once. Video packets reach on_packet() through the peer's callback and go straight to the hub
 * with their arrival time. The destructor sets stop_, wakes the thread and joins it before closing
 * the eventfd.
 */
#include "device_link.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "messages.h"

namespace view {

// Seconds and nanoseconds folded into milliseconds, e.g. 5 s and 250,000,000 ns give 5250.0.
double monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double realtime_minus_monotonic_ms() {
    // The closest of a few readings taken between two of the other clock.
    double best = 0, spread = 1e300;
    for (int i = 0; i < 5; ++i) {
        timespec a{}, r{}, b{};
        clock_gettime(CLOCK_MONOTONIC, &a);
        clock_gettime(CLOCK_REALTIME, &r);
        clock_gettime(CLOCK_MONOTONIC, &b);
        auto ms = [](const timespec &t) {
            return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
        };
        if (ms(b) - ms(a) < spread) {
            spread = ms(b) - ms(a);
            best = ms(r) - (ms(a) + ms(b)) / 2;
        }
    }
    return best;
}

namespace {

// A packet that starts a coded sequence: its first unit is an SPS.
bool starts_with_sps(const char *p, std::size_t len) {
    // A packet without a leading three- or four-byte start code is not counted as a sequence
    // start.
    std::size_t at = 0;
    if (len >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 1) {
        at = 4;
    } else if (len >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1) {
        at = 3;
    } else {
        return false;
    }
    // The low five bits of the H.264 unit header give its type, 7 being an SPS; `at < len` rejects
    // a packet that is only a start code.
    return at < len && (p[at] & 0x1f) == 7;
}

}  // namespace

DeviceLink::DeviceLink(const std::string &root, const std::string &recording, Hub &hub)
    : root_(root), peer_(root), hub_(hub) {
    if (!recording.empty()) {
        peer_.start_video_recording(recording);
    }
    // Non-blocking, so a write when the counter is full fails instead of blocking the caller.
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    peer_.on_video_data(
        [this](uint64_t, const char *data, size_t len, bool cut) { on_packet(data, len, cut); });
    // Started last: run() uses the eventfd and the registered video callback, so both must exist
    // first.
    thread_ = std::thread([this] { run(); });
}

DeviceLink::~DeviceLink() {
    stop_ = true;
    uint64_t one = 1;
    // Without this write the poll would end only at its 100 ms timeout.
    if (::write(wake_fd_, &one, sizeof one) < 0) {
        // The thread still sees the flag within its poll period.
    }
    // Joined before the eventfd is closed, so the thread never polls a closed descriptor.
    thread_.join();
    ::close(wake_fd_);
}

bool DeviceLink::send(const std::string &request) {
    {
        std::lock_guard<std::mutex> lock(outbox_mutex_);
        // At 256 waiting requests the new one is refused rather than queued.
        if (outbox_.size() >= kOutboxMax) {
            return false;
        }
        outbox_.push_back(request);
    }
    uint64_t one = 1;
    if (::write(wake_fd_, &one, sizeof one) < 0) {
        // Already signalled (the counter is full): the thread wakes anyway.
    }
    return true;
}

// Only the link thread runs this and only it pops, so the front copied here is still the front
// when popped. The socket is written with no lock held, so send() callers never wait on it.
void DeviceLink::flush_outbox() {
    for (;;) {
        std::string request;
        {
            std::lock_guard<std::mutex> lock(outbox_mutex_);
            if (outbox_.empty()) {
                return;
            }
            request = outbox_.front();
        }
        Peer::SendResult r = peer_.send_now(request);
        // The request stays at the front, so the order of requests is kept when room returns.
        if (r == Peer::SendResult::full) {
            return;  // the rest waits for room (POLLOUT)
        }
        {
            std::lock_guard<std::mutex> lock(outbox_mutex_);
            outbox_.pop_front();
        }
        // Any other result drops the request and tells the pages instead of retrying.
        if (r == Peer::SendResult::sent) {
            std::printf("sent after packet %llu: %s\n",
                        static_cast<unsigned long long>(packets_.load()), escaped(request).c_str());
            std::fflush(stdout);
        } else {
            hub_.broadcast_text(note_message("not sent (no product): " + escaped(request, 200)));
        }
    }
}

void DeviceLink::send_snapshot(const std::string &path) {
    // The board's file, under the root (as its sockets are); read whole, up
    // to a size no picture of a capture reaches.
    constexpr std::size_t kMaxPicture = 32 * 1024 * 1024;
    FILE *f = std::fopen((root_ + path).c_str(), "rb");
    if (f == nullptr) {
        hub_.broadcast_text(note_message("cannot read the still picture " + path));
        return;
    }
    std::string bytes;
    char buf[65536];
    // Stops once the bytes pass the limit, so at most one 64 KiB chunk beyond it is read; a file
    // of exactly the limit takes one more empty read and is accepted.
    for (std::size_t n;
         bytes.size() <= kMaxPicture && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        bytes.append(buf, n);
    }
    std::fclose(f);
    if (bytes.size() > kMaxPicture) {
        hub_.broadcast_text(note_message("still picture too large to show: " + path));
        return;
    }
    hub_.broadcast_binary(snapshot_header(), bytes);
}

void DeviceLink::request_keyframe() {
    // Numbers of our own, far from the ones a person types.
    (void)send("{\"action\": \"request_keyframe\", \"seq\": " +
               std::to_string(900000 + keyframe_seq_++) + "}");
}

void DeviceLink::on_packet(const char *data, std::size_t len, bool cut) {
    // Timed before anything else so the header carries the arrival time; packet numbers start at
    // 1.
    double at = monotonic_ms();
    uint64_t n = ++packets_;
    if (cut) {
        std::fprintf(stderr, "tavrin-view: video packet %llu cut at %zu bytes\n",
                     static_cast<unsigned long long>(n), len);
    }
    hub_.broadcast_video(video_header(n, at), data, len, starts_with_sps(data, len));
}

void DeviceLink::run() {
    while (!stop_) {
        // Waits in 100 ms slices so stop_ is seen while no product is connected.
        if (!peer_.accept_ctrl(100)) {
            continue;
        }
        connected_ = true;
        std::printf("product connected\n");
        std::fflush(stdout);
        hub_.broadcast_text(product_state_message(true));
        while (!stop_) {
            // The video connection follows the control one whenever the
            // product gets to it; a new product needs a new one.
            if (peer_.video_eof(0)) {
                // An ended video connection is closed so accept_video() can take the next one.
                peer_.close_video();
            }
            peer_.accept_video(0);
            bool waiting;
            {
                std::lock_guard<std::mutex> lock(outbox_mutex_);
                waiting = !outbox_.empty();
            }
            // POLLOUT only when requests wait; a writable socket would otherwise end every poll at
            // once.
            short out = waiting ? POLLOUT : 0;
            pollfd fds[2] = {{peer_.ctrl_fd(), static_cast<short>(POLLIN | out), 0},
                             {wake_fd_, POLLIN, 0}};
            ::poll(fds, 2, 100);
            if (fds[1].revents != 0) {
                uint64_t count;
                // Reading resets the eventfd counter, so one signal does not keep waking the poll.
                if (::read(wake_fd_, &count, sizeof count) < 0) {
                    // Nothing to take: spurious wake-up.
                }
            }
            // Runs on every pass, timeout or not, so queued requests and packets never wait for a
            // specific event.
            flush_outbox();
            while (auto packet = peer_.recv(0)) {
                std::printf("ctrl %s\n", escaped(*packet).c_str());
                std::fflush(stdout);
                if (packet->find("\"video_input_state\"") != std::string::npos) {
                    // Input-state packets use the default slot, so each replaces the previous one
                    // for sessions that open later.
                    hub_.broadcast_kept_text(ctrl_message(*packet));
                } else {
                    hub_.broadcast_text(ctrl_message(*packet));
                }
                if (auto path = snapshot_path(*packet)) {
                    send_snapshot(*path);
                }
            }
            if (peer_.ctrl_closed()) {
                break;
            }
        }
        // After disconnecting, the outer loop waits for the next product.
        peer_.close_ctrl();
        connected_ = false;
        std::printf("product disconnected\n");
        std::fflush(stdout);
        hub_.broadcast_text(product_state_message(false));
    }
    // Nothing reaches the hub once this thread has ended.
    peer_.close_video();
}

}  // namespace view
