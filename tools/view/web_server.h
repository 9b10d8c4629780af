// The page's HTTP and WebSocket server (libwebsockets), on one thread: the
// page's files from a directory, and the WebSocket "/ws" of every page
// session. It only reads from and writes to the sessions' queues in the Hub;
// what the pages ask for goes to the handler.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "hub.h"
#include "messages.h"

struct lws_context;

namespace view {

// Room the server needs in front of every message it sends.
std::size_t web_message_prefix();

struct WebHandlers {
    std::function<void(Hub::SessionId)> opened;
    std::function<void(Hub::SessionId, const PageMessage &)> message;
};

class WebServer {
   public:
    // Listens on `host`:`port` (0: any free port); throws on failure.
    WebServer(const std::string &host, int port, const std::string &web_dir, Hub &hub,
              WebHandlers handlers);
    ~WebServer();
    WebServer(const WebServer &) = delete;
    WebServer &operator=(const WebServer &) = delete;

    int port() const { return port_; }
    // Serves until *stop_flag is set and the server woken (wake()).
    void run(const std::atomic<int> *stop_flag);
    // Any thread: wakes the server to write what was queued.
    void wake();

    // Used by the protocol callbacks.
    Hub &hub() { return hub_; }
    WebHandlers &handlers() { return handlers_; }

   private:
    Hub &hub_;
    WebHandlers handlers_;
    std::string web_dir_;
    std::string host_;
    lws_context *context_ = nullptr;
    int port_ = 0;
};

}  // namespace view
