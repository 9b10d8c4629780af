#include "web_server.h"

#include <libwebsockets.h>

#include <cstring>
#include <stdexcept>

namespace view {

namespace {

// What one WebSocket connection keeps.
struct SessionData {
    Hub::SessionId id;
    std::string *partial;  // a message that came in fragments
};

// Largest message taken from a page; requests and reports are small.
constexpr size_t kMaxPageMessage = 64 * 1024;

int ws_callback(lws *wsi, lws_callback_reasons reason, void *user, void *in, size_t len) {
    auto *data = static_cast<SessionData *>(user);
    lws_context *context = lws_get_context(wsi);
    auto *server = static_cast<WebServer *>(lws_context_user(context));
    switch (reason) {
        case LWS_CALLBACK_ESTABLISHED:
            data->id = server->hub().open_session();
            data->partial = new std::string();
            if (server->handlers().opened) {
                server->handlers().opened(data->id);
            }
            lws_callback_on_writable(wsi);
            break;
        case LWS_CALLBACK_CLOSED:
            server->hub().close_session(data->id);
            delete data->partial;
            data->partial = nullptr;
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
                server->hub().send_text(data->id, note_message("not understood: " + text));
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
            lws_callback_on_writable_all_protocol(context, lws_get_protocol(wsi));
            break;
        default:
            break;
    }
    return 0;
}

const lws_protocols kProtocols[] = {
    {"http", lws_callback_http_dummy, 0, 0, 0, nullptr, 0},
    {"tavrin-view", ws_callback, sizeof(SessionData), 4096, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

std::size_t web_message_prefix() {
    return LWS_PRE;
}

WebServer::WebServer(const std::string &host, int port, const std::string &web_dir, Hub &hub,
                     WebHandlers handlers)
    : hub_(hub), handlers_(std::move(handlers)), web_dir_(web_dir), host_(host) {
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
    info.iface = host_.c_str();
    info.protocols = kProtocols;
    info.mounts = &mount;
    info.user = this;
    info.options = LWS_SERVER_OPTION_DISABLE_IPV6 * (host_.find(':') == std::string::npos);
    context_ = lws_create_context(&info);
    if (context_ == nullptr) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    }
    lws_vhost *vhost = lws_get_vhost_by_name(context_, "default");
    port_ = vhost != nullptr ? lws_get_vhost_listen_port(vhost) : port;
}

WebServer::~WebServer() {
    lws_context_destroy(context_);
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
