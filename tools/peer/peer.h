// The device manager's side of the two packet sockets, for tests and for
// tavrinctl: listens on ROOT/var/run/tavrin_ctrl.sock and
// ROOT/var/run/tavrin_video.sock, and the product connects to both.
//
// Control packets are handled on the caller's thread. The video connection
// is drained by a thread of its own from the moment it is accepted, so the
// product never blocks on a full video socket.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class Peer {
   public:
    static constexpr size_t kCtrlPacketMax = 64 * 1024;
    static constexpr size_t kVideoPacketMax = 16 * 1024 * 1024;

    // Binds and listens on both sockets (creating ROOT/var/run, removing
    // stale socket files); throws std::runtime_error on failure.
    // `video_packet_max` is the largest video message taken whole.
    explicit Peer(const std::string &root, size_t video_packet_max = kVideoPacketMax);
    ~Peer();  // closes everything and removes the socket files
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // Wait for the product's connections; true at once when connected.
    // A negative timeout waits without limit.
    bool accept_ctrl(int timeout_ms);
    bool accept_video(int timeout_ms);

    // ---- control connection ----
    bool send(std::string_view packet);  // one packet; empty packets allowed
    // Like send(), but waits at most `timeout_ms` for room: false when the
    // product has left the socket full for that long.
    bool send_within(std::string_view packet, int timeout_ms);
    // Never waits: `full` when the product has left no room in the socket.
    enum class SendResult { sent, full, failed };
    SendResult send_now(std::string_view packet);
    // Next control packet (reply or event); nullopt on timeout or at the end
    // of the connection.
    std::optional<std::string> recv(int timeout_ms);
    // True once the product has closed or shut down its end. Packets that
    // arrive meanwhile are kept for recv().
    bool ctrl_eof(int timeout_ms);
    bool ctrl_closed() const { return ctrl_eof_; }  // the end was seen; no wait
    // Sends `request` and returns the first packet whose "seq" is `seq`;
    // events and other packets that come first go to events().
    std::optional<std::string> request(std::string_view request, int seq, int timeout_ms);
    // The waiting half of request(): the first packet whose "seq" is `seq`,
    // setting aside what comes before it likewise.
    std::optional<std::string> wait_reply(int seq, int timeout_ms);
    // Packets set aside by request() and wait_event(), in arrival order.
    const std::vector<std::string> &events() const { return events_; }
    // Next event not yet returned: first from events(), then from the
    // connection. Packets that are not events are kept for recv().
    std::optional<std::string> wait_event(int timeout_ms);
    void close_ctrl();  // shuts down and closes our end
    int ctrl_fd() const { return ctrl_fd_; }

    // ---- video connection ----
    // Writes the bytes of every later packet to `file` (truncated first).
    void start_video_recording(const std::string &file);
    // Called on the video thread for every packet: its number (from 1), its
    // length, and whether it was cut. Set it before accept_video().
    void on_video_packet(std::function<void(uint64_t n, size_t len, bool cut)> callback);
    // Same, with the bytes taken (all of them unless cut); valid only
    // during the call.
    void on_video_data(
        std::function<void(uint64_t n, const char *data, size_t len, bool cut)> callback);
    struct VideoStats {
        uint64_t packets, bytes;
        uint64_t largest;
        bool truncated;  // some packet was longer than video_packet_max
    };
    VideoStats video_stats() const;
    // The sizes of the last kSizesKept packets, oldest first.
    static constexpr size_t kSizesKept = 1 << 16;
    std::vector<uint32_t> video_packet_sizes() const;
    // True once the product has closed the video connection (waits up to
    // `timeout_ms`).
    bool video_eof(int timeout_ms) const;
    void close_video();
    // A reader that falls behind: while paused, nothing is read from the
    // video connection and the product's packets pile up in the socket.
    void pause_video(bool paused) { video_paused_ = paused; }
    bool video_paused() const { return video_paused_; }

   private:
    std::optional<std::string> next_packet(int timeout_ms);
    std::optional<std::string> read_packet(int timeout_ms);
    void video_loop();

    std::string ctrl_path_, video_path_;
    int ctrl_listen_ = -1, video_listen_ = -1;
    int ctrl_fd_ = -1, video_fd_ = -1;

    bool ctrl_eof_ = false;
    std::deque<std::string> inbox_;  // read but not yet returned by recv()
    std::vector<std::string> events_;
    size_t events_returned_ = 0;  // events_ before this index were looked at by wait_event()
    std::vector<char> ctrl_buf_;

    size_t video_max_;
    std::thread video_thread_;
    std::atomic<bool> video_stop_{false};
    std::atomic<bool> video_eof_{false};
    std::atomic<bool> video_paused_{false};
    mutable std::mutex video_mutex_;
    FILE *recording_ = nullptr;
    std::function<void(uint64_t, size_t, bool)> video_callback_;
    std::function<void(uint64_t, const char *, size_t, bool)> video_data_callback_;
    VideoStats stats_{0, 0, 0, false};
    std::deque<uint32_t> sizes_;
};

// Members of a control packet, read with an independent JSON parser.
std::optional<int> packet_seq(std::string_view packet);  // "seq" when an integer
bool is_event(std::string_view packet);                  // has an "event" member
