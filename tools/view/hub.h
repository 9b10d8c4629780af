// What the page sessions are sent, shared between the threads that produce
// it (video, control, simulator) and the web server's thread that writes it.
//
// Every session has its own queue. A session that falls behind on video has
// its queued pictures dropped and waits for the next keyframe, which is then
// asked for, so a slow browser never holds up the device manager's socket or
// the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace view {

// First byte of a binary message: what follows.
inline constexpr char kVideoKind = 1;   // a video packet
inline constexpr char kScreenKind = 2;  // the mirrored screen as PNG

struct Message {
    std::string bytes;  // starts after `prefix` bytes of room for the server's framing
    bool binary = false;
};

class Hub {
   public:
    using SessionId = std::uint64_t;
    // Room kept in front of every message (the server's framing header).
    explicit Hub(std::size_t prefix) : prefix_(prefix) {}

    // Called with no lock held whenever something was queued.
    void on_queued(std::function<void()> wake) { wake_ = std::move(wake); }
    // Called when a session dropped video and needs a keyframe.
    void on_keyframe_needed(std::function<void()> ask) { ask_keyframe_ = std::move(ask); }

    SessionId open_session();
    void close_session(SessionId id);
    std::size_t session_count() const;

    void send_text(SessionId id, const std::string &text);
    void broadcast_text(const std::string &text);
    // Same, and kept for sessions that open later (the latest input state).
    void broadcast_kept_text(const std::string &text);
    // One video packet: `header` then the encoder's bytes. `key` marks a
    // packet that starts a coded sequence (SPS first).
    void broadcast_video(const std::string &header, const char *data, std::size_t len, bool key);
    // The mirrored screen; kept and sent to every session that opens later.
    void broadcast_screen(const std::string &header, const std::string &png);

    // The next message for a session, in order; nothing when its queue is
    // empty. The bytes are moved out.
    std::optional<Message> next(SessionId id);

    static constexpr std::size_t kMaxQueuedVideo = 30;

   private:
    struct Session {
        std::deque<Message> queue;
        std::size_t queued_video = 0;
        bool waiting_for_key = true;
    };
    Message make(const std::string &a, const char *b, std::size_t b_len, bool binary) const;
    void wake() const {
        if (wake_) {
            wake_();
        }
    }

    std::size_t prefix_;
    mutable std::mutex mutex_;
    std::map<SessionId, Session> sessions_;
    SessionId next_id_ = 1;
    std::string last_screen_;  // the whole message, framing room included
    std::string kept_text_;    // likewise
    std::function<void()> wake_;
    std::function<void()> ask_keyframe_;
};

}  // namespace view
