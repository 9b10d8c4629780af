// The device manager's side of the product's two sockets, as the page sees
// it: every control packet the product sends goes to the page sessions,
// requests from the pages go to the product, and every video packet goes to
// the sessions with the time it arrived. A product that ends and starts
// again is taken back.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "hub.h"
#include "peer.h"

namespace view {

class DeviceLink {
   public:
    // Throws when the sockets cannot be made. A `recording` file, when
    // given, gets the bytes of every video packet.
    DeviceLink(const std::string &root, const std::string &recording, Hub &hub);
    ~DeviceLink();
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;

    // Any thread: queues one request packet, sent as it is without ever
    // waiting for the product. False when kOutboxMax requests wait already
    // (a product that does not read).
    bool send(const std::string &request);
    static constexpr std::size_t kOutboxMax = 256;
    // Any thread: asks the product for a keyframe on the next packet.
    void request_keyframe();
    bool connected() const { return connected_; }
    // Video packets received since start.
    std::uint64_t packets() const { return packets_; }
    Peer::VideoStats video_stats() const { return peer_.video_stats(); }

   private:
    void run();
    void on_packet(const char *data, std::size_t len, bool cut);
    // Sends what waits in the outbox as far as the socket takes it.
    void flush_outbox();

    // Sends the still picture a snapshot reply names to the sessions.
    void send_snapshot(const std::string &path);

    std::string root_;
    Peer peer_;
    Hub &hub_;
    int wake_fd_ = -1;
    std::mutex outbox_mutex_;
    std::deque<std::string> outbox_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::atomic<std::uint64_t> packets_{0};
    int keyframe_seq_ = 0;
    std::thread thread_;
};

// Milliseconds of CLOCK_MONOTONIC, the clock of the capture stripe.
double monotonic_ms();
// CLOCK_REALTIME minus CLOCK_MONOTONIC, in milliseconds: a page on this
// machine turns its own times (performance.timeOrigin + now(), wall-clock
// based) into the stripe's clock with it, without round trips.
double realtime_minus_monotonic_ms();

}  // namespace view
