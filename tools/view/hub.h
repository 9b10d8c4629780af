// What the page sessions are sent, shared between the threads that produce
// it (video, control, simulator) and the web server's thread that writes it.
//
// Every session has its own queue, bounded in bytes. A session that falls
// behind on video has its queued pictures dropped and waits for the next
// keyframe. One is asked for when the session took anything since its
// previous drop (it reads, only slowly), at most once a second for all
// sessions together: a browser that stops reading costs the others no
// extra keyframes. Only the latest screen picture waits in a queue. A
// session whose queue would grow past the cap anyway (texts it does not
// read) is dropped: the server closes it and logs why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace view {

// First byte of a binary message: what follows.
inline constexpr char kVideoKind = 1;     // a video packet
inline constexpr char kScreenKind = 2;    // the mirrored screen
inline constexpr char kSnapshotKind = 3;  // a still picture the product took

struct Message {
    std::string bytes;  // starts after `prefix` bytes of room for the server's framing
    bool binary = false;
};

class Hub {
   public:
    using SessionId = std::uint64_t;
    using Clock = std::function<double()>;  // milliseconds, monotonic

    struct Limits {
        // Per session, every kind, each message counted with what holding
        // it costs (kMessageCost).
        std::size_t queued_bytes = 4 * 1024 * 1024;
        std::size_t queued_video = 30;       // packets: half a second at 60 fps
        double keyframe_interval_ms = 1000;  // between asks for lagging sessions
    };

    // Room kept in front of every message (the server's framing header).
    explicit Hub(std::size_t prefix) : Hub(prefix, Limits{}, nullptr) {}
    Hub(std::size_t prefix, Limits limits, Clock clock);

    // Called with no lock held whenever something was queued or a session
    // must be closed.
    void on_queued(std::function<void()> wake) { wake_ = std::move(wake); }
    // Called when a lagging session needs a keyframe. Set before anything
    // is sent; cleared with clear_hooks().
    void on_keyframe_needed(std::function<void()> ask) { ask_keyframe_ = std::move(ask); }
    // Waits for calls of the hooks in progress and makes later ones do
    // nothing: what they call may go away after this.
    void clear_hooks();

    SessionId open_session();
    void close_session(SessionId id);
    std::size_t session_count() const;

    void send_text(SessionId id, const std::string &text);
    void broadcast_text(const std::string &text);
    // Same, and kept for sessions that open later: the latest text of each
    // `slot` (the input state, the simulated board's state).
    void broadcast_kept_text(const std::string &text, const std::string &slot = "");
    // One video packet: `header` then the encoder's bytes. `key` marks a
    // packet that starts a coded sequence (SPS first).
    void broadcast_video(const std::string &header, const char *data, std::size_t len, bool key);
    // The mirrored screen; kept and sent to every session that opens later.
    void broadcast_screen(const std::string &header, const std::string &picture);
    // Any other binary message, for the sessions open now.
    void broadcast_binary(const std::string &header, const std::string &data);

    // The next message for a session, in order; nothing when its queue is
    // empty. The bytes are moved out.
    std::optional<Message> next(SessionId id);

    // Sessions dropped for holding too much since the last call, with why.
    std::vector<std::pair<SessionId, std::string>> take_dropped();

    struct SessionStats {
        std::size_t queued_bytes = 0, queued_messages = 0;
    };
    SessionStats stats(SessionId id) const;
    // Keyframes asked for on behalf of lagging sessions.
    std::uint64_t keyframes_asked() const;

   private:
    struct Session {
        std::deque<Message> queue;
        std::size_t queued_bytes = 0;
        std::size_t queued_video = 0, video_bytes = 0;
        std::uint64_t taken = 0;          // messages taken by next()
        std::uint64_t taken_at_drop = 0;  // `taken` when video was last dropped
        bool waiting_for_key = true;
        bool lagged = false;   // dropped video and waits for a keyframe
        bool reading = false;  // and took something since the drop before
        bool dropped = false;  // over the cap: nothing more is queued
    };
    // What holding a message costs besides its bytes: the string's and the
    // queue's bookkeeping.
    static constexpr std::size_t kMessageCost = 64;
    static std::size_t cost(const Message &m) { return m.bytes.size() + kMessageCost; }
    Message make(const std::string &a, const char *b, std::size_t b_len, bool binary) const;
    bool is_video(const Message &m) const;
    bool is_screen(const Message &m) const;
    // Queues `m` (copied) or drops the session when it would hold too much.
    void push(SessionId id, Session &s, const Message &m);
    void drop_video(Session &s);
    // Whether a keyframe is to be asked for now; the lock is held.
    bool keyframe_due();
    void wake();

    std::size_t prefix_;
    Limits limits_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::map<SessionId, Session> sessions_;
    std::vector<std::pair<SessionId, std::string>> dropped_;
    SessionId next_id_ = 1;
    std::string last_screen_;                        // the whole message, framing room included
    std::map<std::string, std::string> kept_texts_;  // by slot, likewise
    double last_ask_ms_ = -1e300;
    std::uint64_t keyframes_asked_ = 0;
    // Held while a hook runs; clear_hooks() takes it to wait for them.
    std::mutex hooks_mutex_;
    bool hooks_cleared_ = false;
    std::function<void()> wake_;
    std::function<void()> ask_keyframe_;
};

}  // namespace view
