/*
 * Queues messages for each page session under one mutex: producers call send_text() or a
 * broadcast, which builds one message with prefix_ bytes of room, copies it into every open
 * session's queue with push(), then calls the wake hook once the lock is released. The server
 * thread drains each queue with next(). Video is thinned per session by drop_video() and resumed
 * only on a keyframe, while keyframe_due() limits asks across all sessions. The hooks run under
 * their own hooks_mutex_, never under mutex_, so clear_hooks() can wait them out. Sessions over
 * the byte cap are recorded for take_dropped().
 */
#include "hub.h"

#include <time.h>

namespace view {

namespace {

double monotonic_now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

// Without a clock the monotonic one is used.
Hub::Hub(std::size_t prefix, Limits limits, Clock clock)
    : prefix_(prefix), limits_(limits), clock_(clock ? std::move(clock) : monotonic_now_ms) {}

// Layout: prefix_ zero bytes, then `a`, then `b`; with prefix 10, a 20-byte header and 1000 data
// bytes the message holds 1030 bytes, and the kind byte sits at index 10.
Message Hub::make(const std::string &a, const char *b, std::size_t b_len, bool binary) const {
    Message m;
    m.binary = binary;
    m.bytes.reserve(prefix_ + a.size() + b_len);
    m.bytes.assign(prefix_, '\0');
    m.bytes.append(a);
    m.bytes.append(b, b_len);
    return m;
}

bool Hub::is_video(const Message &m) const {
    // The size check keeps a message with an empty header from being read past its end.
    return m.binary && m.bytes.size() > prefix_ && m.bytes[prefix_] == kVideoKind;
}

bool Hub::is_screen(const Message &m) const {
    return m.binary && m.bytes.size() > prefix_ && m.bytes[prefix_] == kScreenKind;
}

void Hub::wake() {
    // Held so clear_hooks() waits for a call in progress.
    std::lock_guard<std::mutex> lock(hooks_mutex_);
    if (!hooks_cleared_ && wake_) {
        wake_();
    }
}

void Hub::clear_hooks() {
    std::lock_guard<std::mutex> lock(hooks_mutex_);
    hooks_cleared_ = true;
}

void Hub::push(SessionId id, Session &s, const Message &m) {
    if (s.dropped) {
        return;
    }
    // Older screen pictures are removed before the cost check, so a new picture replaces the
    // queued one rather than adding to it.
    if (is_screen(m)) {
        // Only the latest picture of the screen matters.
        for (auto it = s.queue.begin(); it != s.queue.end();) {
            if (is_screen(*it)) {
                s.queued_bytes -= cost(*it);
                it = s.queue.erase(it);
            } else {
                ++it;
            }
        }
    }
    // With the 4 MiB cap (4,194,304), a session holding 4,194,000 bytes that gets a 300-byte
    // message (cost 364) is dropped.
    if (s.queued_bytes + cost(m) > limits_.queued_bytes) {
        dropped_.emplace_back(
            id, "the page stopped reading: " + std::to_string(s.queued_bytes + cost(m)) +
                    " bytes would wait for it, more than " + std::to_string(limits_.queued_bytes));
        s.dropped = true;
        // Swapping with an empty deque releases the queue's storage, not just its elements.
        std::deque<Message>().swap(s.queue);
        s.queued_bytes = s.queued_video = s.video_bytes = 0;
        return;
    }
    s.queue.push_back(m);
    s.queued_bytes += cost(m);
    if (is_video(m)) {
        s.queued_video++;
        s.video_bytes += cost(m);
    }
}

void Hub::drop_video(Session &s) {
    std::deque<Message> kept;
    for (Message &q : s.queue) {
        if (!is_video(q)) {
            kept.push_back(std::move(q));
        }
    }
    s.queue.swap(kept);
    // video_bytes is exactly the cost of the video just removed, so queued_bytes stays consistent.
    s.queued_bytes -= s.video_bytes;
    s.queued_video = s.video_bytes = 0;
    s.waiting_for_key = true;
    s.lagged = true;
    // A page that took nothing since its last drop does not read: asking
    // for a keyframe on its behalf would only cost the others.
    s.reading = s.taken > s.taken_at_drop;
    s.taken_at_drop = s.taken;
}

// One shared timer for all sessions; the initial -1e300 makes the first ask due. With a 1000 ms
// interval and an ask at 5000, 5600 is refused and 6000 is allowed.
bool Hub::keyframe_due() {
    double now = clock_();
    if (now - last_ask_ms_ < limits_.keyframe_interval_ms) {
        return false;
    }
    last_ask_ms_ = now;
    keyframes_asked_++;
    return true;
}

Hub::SessionId Hub::open_session() {
    std::lock_guard<std::mutex> lock(mutex_);
    SessionId id = next_id_++;
    Session &s = sessions_[id];
    for (const auto &[slot, text] : kept_texts_) {
        // The kept bytes already hold the framing room, so they are queued as they are; the new
        // session starts waiting for a keyframe.
        push(id, s, Message{text, false});
    }
    if (!last_screen_.empty()) {
        push(id, s, Message{last_screen_, true});
    }
    return id;
}

void Hub::close_session(SessionId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    sessions_.erase(id);
}

std::size_t Hub::session_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessions_.size();
}

void Hub::send_text(SessionId id, const std::string &text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sessions_.find(id);
        // An id already closed is ignored.
        if (it == sessions_.end()) {
            return;
        }
        push(id, it->second, make(text, nullptr, 0, false));
    }
    wake();
}

void Hub::broadcast_text(const std::string &text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (sessions_.empty()) {
            return;
        }
        Message m = make(text, nullptr, 0, false);
        for (auto &[id, s] : sessions_) {
            push(id, s, m);
        }
    }
    wake();
}

void Hub::broadcast_kept_text(const std::string &text, const std::string &slot) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Message m = make(text, nullptr, 0, false);
        // Kept even when no session is open, unlike broadcast_text().
        kept_texts_[slot] = m.bytes;
        for (auto &[id, s] : sessions_) {
            push(id, s, m);
        }
    }
    wake();
}

void Hub::broadcast_video(const std::string &header, const char *data, std::size_t len, bool key) {
    bool ask = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (sessions_.empty()) {
            return;
        }
        Message m = make(header, data, len, true);
        bool wanted = false;
        for (auto &[id, s] : sessions_) {
            if (s.dropped) {
                continue;
            }
            // Defaults: 30 packets, or video over 2 MiB (half the byte cap).
            if (s.queued_video >= limits_.queued_video ||
                s.video_bytes + cost(m) > limits_.queued_bytes / 2) {
                // Behind by half a second: what is queued is late already.
                drop_video(s);
            }
            if (s.waiting_for_key && !key) {
                // A fresh session waiting for its first keyframe is not lagged, so it never
                // triggers an ask.
                wanted = wanted || (s.lagged && s.reading);
                continue;
            }
            s.waiting_for_key = false;
            s.lagged = false;
            push(id, s, m);
        }
        // keyframe_due() is consulted only when wanted, so the interval is not consumed when no
        // session needs a keyframe.
        ask = wanted && keyframe_due();
    }
    // Called after mutex_ is released, under hooks_mutex_ only.
    if (ask) {
        std::lock_guard<std::mutex> lock(hooks_mutex_);
        if (!hooks_cleared_ && ask_keyframe_) {
            ask_keyframe_();
        }
    }
    wake();
}

void Hub::broadcast_screen(const std::string &header, const std::string &picture) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Message m = make(header, picture.data(), picture.size(), true);
        // Kept even with no sessions, for the next one to open.
        last_screen_ = m.bytes;
        for (auto &[id, s] : sessions_) {
            push(id, s, m);
        }
    }
    wake();
}

void Hub::broadcast_binary(const std::string &header, const std::string &data) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Message m = make(header, data.data(), data.size(), true);
        for (auto &[id, s] : sessions_) {
            push(id, s, m);
        }
    }
    wake();
}

std::optional<Message> Hub::next(SessionId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(id);
    if (it == sessions_.end() || it->second.queue.empty()) {
        return std::nullopt;
    }
    Session &s = it->second;
    Message m = std::move(s.queue.front());
    s.queue.pop_front();
    s.queued_bytes -= cost(m);
    // Counted for drop_video()'s reading check.
    s.taken++;
    if (is_video(m)) {
        s.queued_video--;
        s.video_bytes -= cost(m);
    }
    return m;
}

std::vector<std::pair<Hub::SessionId, std::string>> Hub::take_dropped() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<SessionId, std::string>> out;
    // Hands the list over and leaves it empty for the next call.
    out.swap(dropped_);
    return out;
}

Hub::SessionStats Hub::stats(SessionId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(id);
    if (it == sessions_.end()) {
        // Unknown ids report zeros.
        return {};
    }
    return {it->second.queued_bytes, it->second.queue.size()};
}

std::uint64_t Hub::keyframes_asked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return keyframes_asked_;
}

}  // namespace view
