#include "web_server.h"

#include <libwebsockets.h>
#include <malloc.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>

namespace view {

namespace {

// What one WebSocket connection keeps.
struct SessionData {
    Hub::SessionId id;
    std::string *partial;  // a message that came in fragments
};

// What the kernel may hold for one page: a page that stops reading is
// found out within a few pictures instead of after megabytes, and holds
// no more than this there.
constexpr int kSocketSendBuffer = 256 * 1024;

// Largest message taken from a page; requests and reports are small.
constexpr size_t kMaxPageMessage = 64 * 1024;

// Page sessions open at once, at most: each costs a queue of up to 4 MiB
// and a copy of every packet; a developer has a page or two open.
constexpr std::size_t kMaxSessions = 8;
// The close status for a session refused for now (registered as "Try Again
// Later"; libwebsockets has no name for it).
constexpr auto kCloseTryAgainLater = static_cast<lws_close_status>(1013);
const std::string kTooManySessions =
    "too many pages open (at most " + std::to_string(kMaxSessions) + ")";

// Descriptors kept free of the server's connections for the rest of the
// process (the product's sockets, the simulator's tool, files).
constexpr rlim_t kReservedDescriptors = 64;

// The connections of the sessions, by id; the server's thread only.
std::map<Hub::SessionId, lws *> session_wsi;

std::string header(lws *wsi, lws_token_indexes which) {
    int len = lws_hdr_total_length(wsi, which);
    if (len <= 0 || len > 4096) {
        return {};
    }
    std::string value(static_cast<size_t>(len) + 1, '\0');
    int n = lws_hdr_copy(wsi, value.data(), len + 1, which);
    value.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return value;
}

bool has_header(lws *wsi, lws_token_indexes which) {
    return lws_hdr_total_length(wsi, which) > 0;
}

// Refusals are logged once per interval with how many there were: a client
// that keeps knocking (thousands a second from a local script) costs a line
// now and then, not a disk. The first refusal after a quiet interval is
// logged at once.
constexpr std::int64_t kRefusalLogIntervalUs = 5'000'000;

struct RefusalLog {
    std::int64_t logged_at_us = 0;               // when a line was last written
    std::map<std::string, std::uint64_t> since;  // refusals since, by reason
    bool flush_scheduled = false;
    lws_sorted_usec_list_t flush_timer{};
};
// The server's thread only.
RefusalLog refusals;

std::int64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

void flush_refusals(lws_sorted_usec_list_t *) {
    refusals.flush_scheduled = false;
    if (refusals.since.empty()) {
        return;
    }
    for (const auto &[why, count] : refusals.since) {
        std::string times = count == 1 ? "once" : std::to_string(count) + " times";
        std::printf("page refused: %s (%s in the last %lld s)\n", why.c_str(), times.c_str(),
                    static_cast<long long>(kRefusalLogIntervalUs / 1'000'000));
    }
    std::fflush(stdout);
    refusals.since.clear();
    refusals.logged_at_us = monotonic_us();
}

void note_refusal(lws *wsi, const std::string &why) {
    std::int64_t now = monotonic_us();
    if (refusals.since.empty() && !refusals.flush_scheduled &&
        (refusals.logged_at_us == 0 || now - refusals.logged_at_us >= kRefusalLogIntervalUs)) {
        std::printf("page refused: %s\n", why.c_str());
        std::fflush(stdout);
        refusals.logged_at_us = now;
        return;
    }
    refusals.since[why]++;
    if (!refusals.flush_scheduled) {
        refusals.flush_scheduled = true;
        lws_sul_schedule(lws_get_context(wsi), 0, &refusals.flush_timer, flush_refusals,
                         refusals.logged_at_us + kRefusalLogIntervalUs - now);
    }
}

// Answers 403 and ends the connection. Returns what the callback returns.
int forbid(lws *wsi, const char *why) {
    note_refusal(wsi, why);
    lws_return_http_status(wsi, HTTP_STATUS_FORBIDDEN, why);
    return 1;
}

WebServer *server_of(lws *wsi) {
    return static_cast<WebServer *>(lws_context_user(lws_get_context(wsi)));
}

// Only the page of this run opens the WebSocket: its Host, its origin and
// its token.
int confirm_upgrade(lws *wsi) {
    const Access &access = server_of(wsi)->access();
    if (!host_allowed(access, header(wsi, WSI_TOKEN_HOST))) {
        return forbid(wsi, "foreign Host");
    }
    if (!has_header(wsi, WSI_TOKEN_ORIGIN) ||
        !origin_allowed(access, header(wsi, WSI_TOKEN_ORIGIN))) {
        return forbid(wsi, "foreign Origin");
    }
    char buf[128];
    const char *token = lws_get_urlarg_by_name(wsi, "token=", buf, sizeof buf);
    if (token == nullptr || !same_token(token, access.token)) {
        return forbid(wsi, "no valid token");
    }
    return 0;
}

// Every HTTP request must name this server: a page of another site that
// reaches us through a name of its own (DNS rebinding) is refused.
int http_callback(lws *wsi, lws_callback_reasons reason, void *user, void *in, size_t len) {
    if (reason == LWS_CALLBACK_FILTER_HTTP_CONNECTION &&
        !host_allowed(server_of(wsi)->access(), header(wsi, WSI_TOKEN_HOST))) {
        return forbid(wsi, "foreign Host");
    }
    if (reason == LWS_CALLBACK_HTTP_CONFIRM_UPGRADE) {
        return confirm_upgrade(wsi);
    }
    return lws_callback_http_dummy(wsi, reason, user, in, len);
}

int ws_callback(lws *wsi, lws_callback_reasons reason, void *user, void *in, size_t len) {
    auto *data = static_cast<SessionData *>(user);
    lws_context *context = lws_get_context(wsi);
    auto *server = static_cast<WebServer *>(lws_context_user(context));
    switch (reason) {
        case LWS_CALLBACK_HTTP_CONFIRM_UPGRADE:
            return confirm_upgrade(wsi);
        case LWS_CALLBACK_ESTABLISHED: {
            if (session_wsi.size() >= kMaxSessions) {
                // Told in the close frame, which the page shows; it tries
                // again later.
                note_refusal(wsi, kTooManySessions);
                std::string why = kTooManySessions;
                lws_close_reason(wsi, kCloseTryAgainLater,
                                 reinterpret_cast<unsigned char *>(why.data()), why.size());
                return -1;
            }
            int fd = static_cast<int>(lws_get_socket_fd(wsi));
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketSendBuffer, sizeof kSocketSendBuffer);
            data->id = server->hub().open_session();
            data->partial = new std::string();
            session_wsi[data->id] = wsi;
            if (server->handlers().opened) {
                server->handlers().opened(data->id);
            }
            lws_callback_on_writable(wsi);
            break;
        }
        case LWS_CALLBACK_CLOSED:
            if (data->partial == nullptr) {
                break;  // never established
            }
            session_wsi.erase(data->id);
            server->hub().close_session(data->id);
            delete data->partial;
            data->partial = nullptr;
            // What a page that stopped reading held goes back to the
            // system, not only to the allocator.
            ::malloc_trim(0);
            break;
        case LWS_CALLBACK_RECEIVE: {
            if (data->partial->size() + len > kMaxPageMessage) {
                lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
                return -1;
            }
            data->partial->append(static_cast<const char *>(in), len);
            if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) {
                break;
            }
            std::string text;
            text.swap(*data->partial);
            if (lws_frame_is_binary(wsi)) {
                break;  // the page sends texts only
            }
            auto message = parse_page_message(text.data(), text.size());
            if (message && server->handlers().message) {
                server->handlers().message(data->id, *message);
            } else if (!message) {
                server->hub().send_text(data->id,
                                        note_message("not understood: " + escaped(text, 200)));
            }
            break;
        }
        case LWS_CALLBACK_SERVER_WRITEABLE: {
            auto message = server->hub().next(data->id);
            if (!message) {
                break;
            }
            size_t prefix = LWS_PRE;
            size_t body = message->bytes.size() - prefix;
            auto *start = reinterpret_cast<unsigned char *>(message->bytes.data()) + prefix;
            int n =
                lws_write(wsi, start, body, message->binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT);
            if (n < static_cast<int>(body)) {
                return -1;
            }
            // One message per writable call, so that the others get theirs.
            lws_callback_on_writable(wsi);
            break;
        }
        case LWS_CALLBACK_EVENT_WAIT_CANCELLED:
            for (const auto &[id, why] : server->hub().take_dropped()) {
                std::printf("page session %llu closed: %s\n", static_cast<unsigned long long>(id),
                            why.c_str());
                std::fflush(stdout);
                auto it = session_wsi.find(id);
                if (it != session_wsi.end()) {
                    // It reads nothing: no closing handshake to wait for.
                    lws_set_timeout(it->second, PENDING_TIMEOUT_USER_OK, LWS_TO_KILL_ASYNC);
                }
            }
            lws_callback_on_writable_all_protocol(context, lws_get_protocol(wsi));
            break;
        default:
            break;
    }
    return 0;
}

const lws_protocols kProtocols[] = {
    {"http", http_callback, 0, 0, 0, nullptr, 0},
    {"tavrin-view", ws_callback, sizeof(SessionData), 4096, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

std::size_t web_message_prefix() {
    return LWS_PRE;
}

Access page_access(const std::string &host, int port, std::string token) {
    Access a;
    std::string p = ":" + std::to_string(port);
    for (const std::string &h : {host, std::string("localhost")}) {
        a.hosts.push_back(h + p);
        a.origins.push_back("http://" + h + p);
    }
    a.token = std::move(token);
    return a;
}

std::string make_token() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
        }
        got += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

bool same_token(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || b.empty()) {
        return false;
    }
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

bool host_allowed(const Access &access, std::string_view host) {
    for (const std::string &h : access.hosts) {
        if (host == h) {
            return true;
        }
    }
    return false;
}

bool origin_allowed(const Access &access, std::string_view origin) {
    for (const std::string &o : access.origins) {
        if (origin == o) {
            return true;
        }
    }
    return false;
}

WebServer::WebServer(const std::string &address, const std::string &page_host, int port,
                     const std::string &web_dir, Hub &hub, WebHandlers handlers)
    : hub_(hub), handlers_(std::move(handlers)), web_dir_(web_dir), address_(address) {
    lws_set_log_level(LLL_ERR, nullptr);

    static lws_http_mount mount{};
    mount.mountpoint = "/";
    mount.mountpoint_len = 1;
    mount.origin = web_dir_.c_str();
    mount.def = "index.html";
    mount.origin_protocol = LWSMPRO_FILE;
    mount.cache_max_age = 0;

    lws_context_creation_info info{};
    info.port = port;
    info.iface = address_.c_str();
    info.protocols = kProtocols;
    info.mounts = &mount;
    info.user = this;
    // On every HTTP response: whatever the page links to or loads is told
    // nothing of where it came from.
    static const lws_protocol_vhost_options no_referrer{nullptr, nullptr,
                                                        "referrer-policy:", "no-referrer"};
    info.headers = &no_referrer;
    // libwebsockets stops polling its listening socket while its table of
    // connections is full and resumes when one closes. Left to the
    // process's descriptor limit, accept() fails first (EMFILE) and leaves
    // the socket readable: the server spins and logs each failure. Its
    // table is made smaller than the limit, so the limit is never reached.
    struct rlimit nofile {};
    if (::getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur != RLIM_INFINITY) {
        rlim_t limit = nofile.rlim_cur > 2 * kReservedDescriptors
                           ? nofile.rlim_cur - kReservedDescriptors
                           : nofile.rlim_cur / 2;
        info.fd_limit_per_thread = static_cast<unsigned>(std::min<rlim_t>(limit, 1u << 20));
    }
    info.options = LWS_SERVER_OPTION_VALIDATE_UTF8 |
                   LWS_SERVER_OPTION_DISABLE_IPV6 * (address_.find(':') == std::string::npos);
    context_ = lws_create_context(&info);
    if (context_ == nullptr) {
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    }
    lws_vhost *vhost = lws_get_vhost_by_name(context_, "default");
    port_ = vhost != nullptr ? lws_get_vhost_listen_port(vhost) : port;
    access_ = page_access(page_host, port_, make_token());
    if (page_host != address) {
        std::string p = ":" + std::to_string(port_);
        std::string a = address.find(':') != std::string::npos ? "[" + address + "]" : address;
        access_.hosts.push_back(a + p);
        access_.origins.push_back("http://" + a + p);
    }
}

WebServer::~WebServer() {
    flush_refusals(nullptr);
    lws_context_destroy(context_);
    session_wsi.clear();
    refusals = RefusalLog{};
}

void WebServer::run(const std::atomic<int> *stop_flag) {
    while (*stop_flag == 0) {
        if (lws_service(context_, 0) < 0) {
            break;
        }
    }
}

void WebServer::wake() {
    lws_cancel_service(context_);
}

}  // namespace view
