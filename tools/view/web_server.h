// The page's HTTP and WebSocket server (libwebsockets), on one thread: the
// page's files from a directory, and the WebSocket of every page session.
// It only reads from and writes to the sessions' queues in the Hub; what
// the pages ask for goes to the handler.
//
// Only the page may drive the board, even from a browser that has other
// sites open: every request must name this server in its Host header (a
// page of another site reaching us through a name of its own is refused),
// and the WebSocket is opened only from the page's own origin and with the
// token of this run, which the printed page address carries.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hub.h"
#include "messages.h"

struct lws_context;

namespace view {

// Room the server needs in front of every message it sends.
std::size_t web_message_prefix();

// Who may use the server.
struct Access {
    std::vector<std::string> hosts;    // Host header values taken ("127.0.0.1:8080")
    std::vector<std::string> origins;  // Origin values taken for the WebSocket
    std::string token;                 // the WebSocket's "token" query value
};
// The hosts and origins of a loopback page at `host` (as printed, IPv6 in
// brackets) and `port`: the address itself and localhost.
Access page_access(const std::string &host, int port, std::string token);
// A random token of 128 bits, as 32 hexadecimal digits; throws when the
// system has no randomness to give.
std::string make_token();
// Compares in a time that does not depend on where the texts differ.
bool same_token(std::string_view a, std::string_view b);
bool host_allowed(const Access &access, std::string_view host);
bool origin_allowed(const Access &access, std::string_view origin);

struct WebHandlers {
    std::function<void(Hub::SessionId)> opened;
    std::function<void(Hub::SessionId, const PageMessage &)> message;
};

class WebServer {
   public:
    // Listens on `address` (numeric), port `port` (0: any free port);
    // throws on failure. `access` is filled in with the port taken.
    WebServer(const std::string &address, const std::string &page_host, int port,
              const std::string &web_dir, Hub &hub, WebHandlers handlers);
    ~WebServer();
    WebServer(const WebServer &) = delete;
    WebServer &operator=(const WebServer &) = delete;

    int port() const { return port_; }
    const std::string &token() const { return access_.token; }
    // Serves until *stop_flag is set and the server woken (wake()).
    void run(const std::atomic<int> *stop_flag);
    // Any thread: wakes the server to write what was queued.
    void wake();

    // Used by the protocol callbacks.
    Hub &hub() { return hub_; }
    WebHandlers &handlers() { return handlers_; }
    const Access &access() const { return access_; }

   private:
    Hub &hub_;
    WebHandlers handlers_;
    std::string web_dir_;
    std::string address_;
    Access access_;
    lws_context *context_ = nullptr;
    int port_ = 0;
};

}  // namespace view
