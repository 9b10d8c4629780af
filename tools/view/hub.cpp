#include "hub.h"

namespace view {

Message Hub::make(const std::string &a, const char *b, std::size_t b_len, bool binary) const {
    Message m;
    m.binary = binary;
    m.bytes.reserve(prefix_ + a.size() + b_len);
    m.bytes.assign(prefix_, '\0');
    m.bytes.append(a);
    m.bytes.append(b, b_len);
    return m;
}

Hub::SessionId Hub::open_session() {
    std::lock_guard<std::mutex> lock(mutex_);
    SessionId id = next_id_++;
    Session &s = sessions_[id];
    if (!kept_text_.empty()) {
        s.queue.push_back(Message{kept_text_, false});
    }
    if (!last_screen_.empty()) {
        s.queue.push_back(Message{last_screen_, true});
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
        if (it == sessions_.end()) {
            return;
        }
        it->second.queue.push_back(make(text, nullptr, 0, false));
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
            s.queue.push_back(m);
        }
    }
    wake();
}

void Hub::broadcast_kept_text(const std::string &text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Message m = make(text, nullptr, 0, false);
        kept_text_ = m.bytes;
        for (auto &[id, s] : sessions_) {
            s.queue.push_back(m);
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
        for (auto &[id, s] : sessions_) {
            if (s.queued_video >= kMaxQueuedVideo) {
                // Behind by half a second: what is queued is late already.
                std::deque<Message> kept;
                for (Message &q : s.queue) {
                    if (!q.binary || q.bytes[prefix_] != kVideoKind) {
                        kept.push_back(std::move(q));
                    }
                }
                s.queue.swap(kept);
                s.queued_video = 0;
                s.waiting_for_key = true;
                ask = true;
            }
            if (s.waiting_for_key && !key) {
                continue;
            }
            s.waiting_for_key = false;
            s.queue.push_back(m);
            s.queued_video++;
        }
    }
    if (ask && ask_keyframe_) {
        ask_keyframe_();
    }
    wake();
}

void Hub::broadcast_screen(const std::string &header, const std::string &png) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Message m = make(header, png.data(), png.size(), true);
        last_screen_ = m.bytes;
        for (auto &[id, s] : sessions_) {
            s.queue.push_back(m);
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
    if (m.binary && s.queued_video > 0 && m.bytes.size() > prefix_ &&
        m.bytes[prefix_] == kVideoKind) {
        s.queued_video--;
    }
    return m;
}

}  // namespace view
