/*
 * Implements Peer as two Unix SOCK_SEQPACKET listeners under ROOT/var/run, one for control and one
 * for video. The control side runs on the caller's thread: read_packet is the only reader of the
 * socket. recv, ctrl_eof, wait_reply and wait_event sit on top of it and share two queues: inbox_
 * holds packets read but not yet returned, and events_ holds packets set aside. The video side is
 * drained by a thread that accept_video starts and close_video stops and joins. That thread
 * updates the stats, the recording file and the callbacks under video_mutex_.
 */
#include "peer.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <rapidjson/document.h>

namespace {

using Clock = std::chrono::steady_clock;

// Time left of a wait; a negative timeout waits without limit.
class Deadline {
   public:
    // end_ is computed even for a negative timeout, but forever_ makes left_ms() return -1 without
    // looking at it.
    explicit Deadline(int timeout_ms)
        : forever_(timeout_ms < 0), end_(Clock::now() + std::chrono::milliseconds(timeout_ms)) {}
    int left_ms() const {
        if (forever_) {
            return -1;
        }
        // Rounding up keeps a fraction of a millisecond from becoming a 0 poll timeout: 1.2 ms
        // left gives 2. Once the end has passed the result is 0, which callers take as expired.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

   private:
    bool forever_;
    Clock::time_point end_;
};

// Waits for `events` on `fd`; returns the events seen, 0 on timeout.
short wait_fd(int fd, short events, int timeout_ms) {
    Deadline deadline(timeout_ms);
    for (;;) {
        pollfd p{fd, events, 0};
        // After EINTR the loop polls again with only the time still left, so a signal does not
        // stretch the wait.
        int n = ::poll(&p, 1, deadline.left_ms());
        if (n > 0) {
            return p.revents;
        }
        // A poll error other than EINTR is reported as 0, the same as a timeout.
        if (n == 0 || errno != EINTR) {
            return 0;
        }
    }
}

// A read of 0 bytes is either an empty packet or the end of the connection;
// only the second leaves the socket hung up.
bool hung_up(int fd) {
    // A zero timeout only inspects the socket's present state.
    return (wait_fd(fd, POLLRDHUP, 0) & (POLLRDHUP | POLLHUP)) != 0;
}

std::runtime_error sys_error(const std::string &what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

int listen_on(const std::string &path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The limit leaves room for the terminating NUL that the memcpy below copies.
    if (path.size() >= sizeof addr.sun_path) {
        throw std::runtime_error("socket path too long: " + path);
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // SEQPACKET keeps message boundaries, so each recv yields exactly one packet.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw sys_error("socket");
    }
    ::unlink(path.c_str());
    // The unlink just above removes a leftover socket file, so bind does not fail on a path that
    // already exists.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        // The error is built before close() so that it reports the errno of bind or listen.
        auto error = sys_error("bind/listen " + path);
        ::close(fd);
        throw error;
    }
    return fd;
}

int accept_on(int listen_fd, int timeout_ms) {
    // Returns -1 on timeout; a failing accept4 also gives -1.
    if ((wait_fd(listen_fd, POLLIN, timeout_ms) & POLLIN) == 0) {
        return -1;
    }
    return ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

// Resets the descriptor to -1, so calling it again does nothing.
void close_fd(int &fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

// Gives nullopt for text that is not JSON, is not an object, has no "seq", or has a non-integer
// "seq" such as "3" or 3.5.
std::optional<int> packet_seq(std::string_view packet) {
    rapidjson::Document doc;
    doc.Parse(packet.data(), packet.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        return std::nullopt;
    }
    // HasMember, not a comparison of member iterators: under C++20 those
    // are ambiguous to clang (-Wambiguous-reversed-operator).
    if (!doc.HasMember("seq") || !doc["seq"].IsInt()) {
        return std::nullopt;
    }
    return doc["seq"].GetInt();
}

bool is_event(std::string_view packet) {
    rapidjson::Document doc;
    doc.Parse(packet.data(), packet.size());
    return !doc.HasParseError() && doc.IsObject() && doc.HasMember("event");
}

Peer::Peer(const std::string &root, size_t video_packet_max)
    : ctrl_buf_(kCtrlPacketMax), video_max_(video_packet_max) {
    std::filesystem::path run = std::filesystem::path(root) / "var" / "run";
    std::error_code ec;
    std::filesystem::create_directories(run, ec);
    if (ec) {
        throw std::runtime_error("cannot create " + run.string() + ": " + ec.message());
    }
    ctrl_path_ = (run / "tavrin_ctrl.sock").string();
    video_path_ = (run / "tavrin_video.sock").string();
    ctrl_listen_ = listen_on(ctrl_path_);
    // A constructor that throws gets no destructor call, so the first listener and its file are
    // cleaned up here.
    try {
        video_listen_ = listen_on(video_path_);
    } catch (...) {
        close_fd(ctrl_listen_);
        ::unlink(ctrl_path_.c_str());
        throw;
    }
}

// The video thread is stopped and joined before any descriptor is closed or the recording file is
// released.
Peer::~Peer() {
    close_video();
    close_ctrl();
    close_fd(ctrl_listen_);
    close_fd(video_listen_);
    ::unlink(ctrl_path_.c_str());
    ::unlink(video_path_.c_str());
    std::lock_guard<std::mutex> lock(video_mutex_);
    if (recording_ != nullptr) {
        std::fclose(recording_);
    }
}

// ---------------------------------------------------------------- control

bool Peer::accept_ctrl(int timeout_ms) {
    if (ctrl_fd_ >= 0) {
        return true;
    }
    // On failure ctrl_fd_ stays -1, so a later call tries again.
    ctrl_fd_ = accept_on(ctrl_listen_, timeout_ms);
    ctrl_eof_ = false;
    return ctrl_fd_ >= 0;
}

bool Peer::send(std::string_view packet) {
    if (ctrl_fd_ < 0) {
        return false;
    }
    // MSG_NOSIGNAL turns a vanished reader into a failed send (EPIPE) instead of a SIGPIPE.
    // Without MSG_DONTWAIT this can block until there is room.
    ssize_t n = ::send(ctrl_fd_, packet.data(), packet.size(), MSG_NOSIGNAL);
    return n >= 0 && static_cast<size_t>(n) == packet.size();
}

bool Peer::send_within(std::string_view packet, int timeout_ms) {
    // The send only happens after poll reports room, and it is non-blocking. If the room is gone
    // again, the send fails and the result is false, never a wait past the timeout.
    if (ctrl_fd_ < 0 || (wait_fd(ctrl_fd_, POLLOUT, timeout_ms) & POLLOUT) == 0) {
        return false;
    }
    ssize_t n = ::send(ctrl_fd_, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return n >= 0 && static_cast<size_t>(n) == packet.size();
}

Peer::SendResult Peer::send_now(std::string_view packet) {
    if (ctrl_fd_ < 0) {
        return SendResult::failed;
    }
    ssize_t n = ::send(ctrl_fd_, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // ENOBUFS also counts as no room for now.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
        return SendResult::full;
    }
    return n >= 0 && static_cast<size_t>(n) == packet.size() ? SendResult::sent
                                                             : SendResult::failed;
}

std::optional<std::string> Peer::read_packet(int timeout_ms) {
    if (ctrl_fd_ < 0 || ctrl_eof_) {
        return std::nullopt;
    }
    // POLLHUP and POLLERR are let through so that the recv below can see the end of the
    // connection.
    if ((wait_fd(ctrl_fd_, POLLIN, timeout_ms) & (POLLIN | POLLHUP | POLLERR)) == 0) {
        return std::nullopt;
    }
    ssize_t n = ::recv(ctrl_fd_, ctrl_buf_.data(), ctrl_buf_.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return std::nullopt;
    }
    // A zero-byte read is an empty packet unless hung_up() finds the peer gone. An empty packet
    // comes back as "", not nullopt.
    if (n < 0 || (n == 0 && hung_up(ctrl_fd_))) {
        ctrl_eof_ = true;
        return std::nullopt;
    }
    return std::string(ctrl_buf_.data(), static_cast<size_t>(n));
}

std::optional<std::string> Peer::next_packet(int timeout_ms) {
    // Packets that ctrl_eof() or wait_event() stashed come back first, in arrival order.
    if (!inbox_.empty()) {
        std::string packet = std::move(inbox_.front());
        inbox_.pop_front();
        return packet;
    }
    return read_packet(timeout_ms);
}

// With a 500 ms timeout, a read cut short at 120 ms loops again with 380 ms left.
std::optional<std::string> Peer::recv(int timeout_ms) {
    Deadline deadline(timeout_ms);
    for (;;) {
        auto packet = next_packet(deadline.left_ms());
        // A wait cut short (a signal, a spurious wake-up) goes on until the
        // deadline unless the connection has ended.
        if (packet || ctrl_eof_ || ctrl_fd_ < 0 || deadline.left_ms() == 0) {
            return packet;
        }
    }
}

// Reads until the end is seen and keeps each packet for recv(). Returns false if the time runs out
// first or nothing is connected.
bool Peer::ctrl_eof(int timeout_ms) {
    Deadline deadline(timeout_ms);
    while (!ctrl_eof_ && ctrl_fd_ >= 0) {
        auto packet = read_packet(deadline.left_ms());
        if (packet) {
            inbox_.push_back(std::move(*packet));
        } else if (deadline.left_ms() == 0) {
            break;
        }
    }
    return ctrl_eof_;
}

std::optional<std::string> Peer::request(std::string_view request, int seq, int timeout_ms) {
    // One deadline covers both the send and the wait, so a send that blocks eats into the reply
    // time.
    Deadline deadline(timeout_ms);
    if (!send(request)) {
        return std::nullopt;
    }
    return wait_reply(seq, deadline.left_ms());
}

std::optional<std::string> Peer::wait_reply(int seq, int timeout_ms) {
    Deadline deadline(timeout_ms);
    while (auto packet = recv(deadline.left_ms())) {
        // A packet without a "seq" compares unequal and is set aside. Set-aside packets go to
        // events_, not inbox_, so recv() never returns them.
        if (packet_seq(*packet) == seq) {
            return packet;
        }
        events_.push_back(std::move(*packet));
    }
    return std::nullopt;
}

std::optional<std::string> Peer::wait_event(int timeout_ms) {
    // Entries in events_ before events_returned_ are never looked at again here, events or not,
    // but they stay in events().
    for (; events_returned_ < events_.size(); ++events_returned_) {
        if (is_event(events_[events_returned_])) {
            return events_[events_returned_++];
        }
    }
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
        if (is_event(*it)) {
            events_.push_back(std::move(*it));
            // The iterator is invalidated by erase, but the function returns right away.
            inbox_.erase(it);
            events_returned_ = events_.size();
            return events_.back();
        }
    }
    Deadline deadline(timeout_ms);
    for (;;) {
        auto packet = read_packet(deadline.left_ms());
        if (packet && is_event(*packet)) {
            events_.push_back(std::move(*packet));
            events_returned_ = events_.size();
            return events_.back();
        }
        if (packet) {
            // Non-events go to inbox_, keeping them for recv().
            inbox_.push_back(std::move(*packet));
        } else if (ctrl_eof_ || ctrl_fd_ < 0 || deadline.left_ms() == 0) {
            return std::nullopt;
        }
    }
}

void Peer::close_ctrl() {
    if (ctrl_fd_ >= 0) {
        ::shutdown(ctrl_fd_, SHUT_RDWR);
    }
    close_fd(ctrl_fd_);
    // Leftover unread packets are dropped and the end flag cleared, so accept_ctrl() can take a
    // fresh connection. events_ is kept.
    inbox_.clear();
    ctrl_eof_ = false;
}

// ---------------------------------------------------------------- video

bool Peer::accept_video(int timeout_ms) {
    if (video_fd_ >= 0) {
        return true;
    }
    video_fd_ = accept_on(video_listen_, timeout_ms);
    if (video_fd_ < 0) {
        return false;
    }
    // The flags are reset before the thread starts, so a stop left over from an earlier
    // close_video() does not end the new loop at once.
    video_stop_ = false;
    video_eof_ = false;
    // The thread uses this object. close_video(), which the destructor also calls, joins it.
    video_thread_ = std::thread([this] { video_loop(); });
    return true;
}

void Peer::start_video_recording(const std::string &file) {
    // The file is opened before taking the lock, so the video thread is not held up. If opening
    // fails, an earlier recording carries on.
    FILE *f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) {
        throw sys_error("cannot open " + file);
    }
    std::lock_guard<std::mutex> lock(video_mutex_);
    if (recording_ != nullptr) {
        std::fclose(recording_);
    }
    recording_ = f;
}

void Peer::on_video_packet(std::function<void(uint64_t n, size_t len, bool cut)> callback) {
    std::lock_guard<std::mutex> lock(video_mutex_);
    // The loop copies the callback under this mutex before each packet, so a replacement takes
    // effect from the next packet.
    video_callback_ = std::move(callback);
}

void Peer::on_video_data(
    std::function<void(uint64_t n, const char *data, size_t len, bool cut)> callback) {
    std::lock_guard<std::mutex> lock(video_mutex_);
    video_data_callback_ = std::move(callback);
}

void Peer::video_loop() {
    // At least one byte, so buf.data() is usable; with a limit of 0 every non-empty packet counts
    // as cut.
    std::vector<char> buf(video_max_ > 0 ? video_max_ : 1);
    while (!video_stop_) {
        if (video_paused_) {
            // The stop flag is still checked every 5 ms while paused.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Short waits, so that close_video() is noticed quickly.
        short ev = wait_fd(video_fd_, POLLIN, 100);
        if ((ev & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        iovec iov{buf.data(), buf.size()};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        // MSG_TRUNC: the result is the packet's full length even when the
        // buffer took only part of it.
        ssize_t n = ::recvmsg(video_fd_, &msg, MSG_TRUNC | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (n < 0 || (n == 0 && hung_up(video_fd_))) {
            break;
        }
        size_t len = static_cast<size_t>(n);
        // With video_max_ 1000 and a 1500-byte packet: n is 1500, MSG_TRUNC is set, kept is 1000
        // and cut is true. The stats count all 1500 bytes.
        bool cut = (msg.msg_flags & MSG_TRUNC) != 0 || len > buf.size();
        size_t kept = len < buf.size() ? len : buf.size();
        // The callbacks are copied under the lock and called after releasing it. A callback can
        // then call video_stats() without deadlock, and a slow one does not hold up the setters.
        std::function<void(uint64_t, size_t, bool)> callback;
        std::function<void(uint64_t, const char *, size_t, bool)> data_callback;
        uint64_t number;
        {
            std::lock_guard<std::mutex> lock(video_mutex_);
            if (recording_ != nullptr && kept > 0) {
                std::fwrite(buf.data(), 1, kept, recording_);
            }
            // Packet numbers start at 1.
            number = ++stats_.packets;
            stats_.bytes += len;
            stats_.largest = len > stats_.largest ? len : stats_.largest;
            stats_.truncated = stats_.truncated || cut;
            // A window of kSizesKept sizes; the oldest is dropped first.
            if (sizes_.size() == kSizesKept) {
                sizes_.pop_front();
            }
            sizes_.push_back(static_cast<uint32_t>(len));
            callback = video_callback_;
            data_callback = video_data_callback_;
        }
        if (callback) {
            callback(number, len, cut);
        }
        if (data_callback) {
            data_callback(number, buf.data(), kept, cut);
        }
    }
    // Reached on a stop request or at the end of the connection. Either way video_eof_ becomes
    // true, and the recording is flushed so the file is complete.
    std::lock_guard<std::mutex> lock(video_mutex_);
    if (recording_ != nullptr) {
        std::fflush(recording_);
    }
    video_eof_ = true;
}

Peer::VideoStats Peer::video_stats() const {
    std::lock_guard<std::mutex> lock(video_mutex_);
    return stats_;
}

std::vector<uint32_t> Peer::video_packet_sizes() const {
    std::lock_guard<std::mutex> lock(video_mutex_);
    return std::vector<uint32_t>(sizes_.begin(), sizes_.end());
}

bool Peer::video_eof(int timeout_ms) const {
    Deadline deadline(timeout_ms);
    // Checks every 10 ms. Returns false at once if no video connection is open and none has ended.
    while (!video_eof_ && video_fd_ >= 0 && deadline.left_ms() != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return video_eof_;
}

void Peer::close_video() {
    // The loop sees the flag within its 100 ms poll. It is joined before the descriptor is closed,
    // so it never polls a closed or reused descriptor.
    video_stop_ = true;
    if (video_thread_.joinable()) {
        video_thread_.join();
    }
    if (video_fd_ >= 0) {
        ::shutdown(video_fd_, SHUT_RDWR);
    }
    close_fd(video_fd_);
    std::lock_guard<std::mutex> lock(video_mutex_);
    if (recording_ != nullptr) {
        std::fflush(recording_);
    }
}
