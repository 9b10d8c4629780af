// tavrin-view: a device manager with a web page. It listens on the product's
// two sockets under --root like tavrinctl, and serves one page on a loopback
// address that plays the stream live, mirrors the appliance's screen and
// passes touches to it, shows the control channel and sends requests, and
// drives the simulated board. Like tavrinctl it sends every line of its
// standard input as one request and can record the stream (--video). Every
// control packet received is printed as "ctrl PACKET", every request sent
// as "sent after packet N: REQUEST", every report a page sends as
// "report JSON"; the video totals go to standard error at the end.
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "device_link.h"
#include "hub.h"
#include "messages.h"
#include "peer_options.h"
#include "sim_link.h"
#include "web_server.h"

using namespace view;

namespace {

struct Options : PeerOptions {
    std::string host = "127.0.0.1";  // as given
    std::string address;             // numeric, what it resolved to
    int port = 8080;
    std::string web;
};

bool is_loopback(const sockaddr *a) {
    if (a->sa_family == AF_INET) {
        auto *in = reinterpret_cast<const sockaddr_in *>(a);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (a->sa_family == AF_INET6) {
        const in6_addr &in6 = reinterpret_cast<const sockaddr_in6 *>(a)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&in6)) {
            return in6.s6_addr[12] == 127;
        }
        return IN6_IS_ADDR_LOOPBACK(&in6);
    }
    return false;
}

// The numeric address `host` resolves to when every address it resolves to
// is a loopback one; empty otherwise. What is checked is what is listened
// on, whatever the name looks like.
std::string loopback_address(const std::string &host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return {};
    }
    std::string address;
    bool all_loopback = true;
    for (addrinfo *a = found; a != nullptr; a = a->ai_next) {
        all_loopback = all_loopback && is_loopback(a->ai_addr);
    }
    char text[NI_MAXHOST];
    if (all_loopback && ::getnameinfo(found->ai_addr, found->ai_addrlen, text, sizeof text, nullptr,
                                      0, NI_NUMERICHOST) == 0) {
        address = text;
    }
    ::freeaddrinfo(found);
    return address;
}

bool parse_listen(const std::string &value, Options &o) {
    size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    char *end = nullptr;
    const char *port = value.c_str() + colon + 1;
    long p = std::strtol(port, &end, 10);
    if (*port == '\0' || *end != '\0' || p < 0 || p > 65535) {
        return false;
    }
    o.host = host;
    o.port = static_cast<int>(p);
    return true;
}

ParseResult parse_options(int argc, char **argv, Options &o) {
    ParseResult r = parse_peer_options(
        "tavrin-view", argc, argv, o,
        {{"listen", "ADDRESS:PORT",
          "the page's loopback address (default 127.0.0.1:8080; port 0 takes any free port)",
          [&o](const char *v) { return parse_listen(v, o); }},
         {"web", "DIR", "the page's files (default: share/tavrin-view beside bin/)",
          [&o](const char *v) {
              o.web = v;
              return true;
          }}});
    if (r != ParseResult::ok) {
        return r;
    }
    o.address = loopback_address(o.host);
    if (o.address.empty()) {
        // The page drives the board without any login: it must not be
        // reachable from elsewhere.
        std::fprintf(stderr, "tavrin-view: --listen must be a loopback address: %s\n",
                     o.host.c_str());
        return ParseResult::error;
    }
    return ParseResult::ok;
}

std::filesystem::path own_dir() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
        return ".";
    }
    buf[n] = '\0';
    return std::filesystem::path(buf).parent_path();
}

// Set once by the stop thread; read by the server's and the input's loops.
std::atomic<int> stop_flag{0};

}  // namespace

int main(int argc, char **argv) {
    Options o;
    switch (parse_options(argc, argv, o)) {
        case ParseResult::ok:
            break;
        case ParseResult::help:
            return 0;
        case ParseResult::error:
            return 2;
    }
    std::filesystem::path bin = own_dir();
    if (o.web.empty()) {
        o.web = (bin.parent_path() / "share" / "tavrin-view").string();
    }
    if (!std::filesystem::exists(std::filesystem::path(o.web) / "index.html")) {
        std::fprintf(stderr, "tavrin-view: no index.html in %s\n", o.web.c_str());
        return 1;
    }
    std::string tool = (bin / "tavrin-sim").string();
    bool simulator = ::access(tool.c_str(), X_OK) == 0;

    // Stop signals are taken by this thread alone, with sigwait.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        Hub hub(web_message_prefix());
        // Made once the server can be woken; the server calls back into
        // them only from run().
        std::unique_ptr<DeviceLink> device;
        std::unique_ptr<SimLink> sim;
        WebHandlers handlers;
        handlers.opened = [&](Hub::SessionId id) {
            std::printf("page connected after packet %llu\n",
                        static_cast<unsigned long long>(device->packets()));
            std::fflush(stdout);
            hub.send_text(id, hello_message(simulator, realtime_minus_monotonic_ms()));
            hub.send_text(id, product_state_message(device->connected()));
        };
        handlers.message = [&](Hub::SessionId id, const PageMessage &m) {
            if (m.type == "request") {
                if (!device->send(m.text)) {
                    hub.send_text(id, note_message("not sent: the product does not read"));
                }
            } else if (m.type == "clock") {
                hub.send_text(id, clock_message(m.page_ms, monotonic_ms()));
            } else if (m.type == "report") {
                std::printf("report %s\n", escaped(m.text).c_str());
                std::fflush(stdout);
            } else if (m.type == "sim") {
                std::string refused =
                    sim ? sim->submit(id, m.command, m.args) : "no simulated board here";
                if (!refused.empty()) {
                    hub.send_text(id, sim_result_message(m.command, -1, refused));
                }
            }
        };
        std::string page_host = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
        WebServer server(o.address, page_host, o.port, o.web, hub, handlers);
        hub.on_queued([&] { server.wake(); });
        hub.on_keyframe_needed([&] { device->request_keyframe(); });
        device = std::make_unique<DeviceLink>(o.root, o.video, hub);
        if (simulator) {
            sim = std::make_unique<SimLink>(tool, o.root, hub);
        }
        std::printf("page: http://%s:%d/#token=%s\n", page_host.c_str(), server.port(),
                    server.token().c_str());
        std::fflush(stdout);

        // Requests from standard input, one per line, as tavrinctl takes
        // them (comment lines start with #).
        std::thread input([&] {
            std::string line;
            char buf[4096];
            while (stop_flag == 0) {
                pollfd p{STDIN_FILENO, POLLIN, 0};
                if (::poll(&p, 1, 100) <= 0) {
                    continue;
                }
                ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                    return;
                }
                line.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
                for (size_t nl; (nl = line.find('\n')) != std::string::npos;) {
                    std::string request = line.substr(0, nl);
                    line.erase(0, nl + 1);
                    size_t first = request.find_first_not_of(" \t\r");
                    if (first != std::string::npos && request[first] != '#' &&
                        !device->send(request.substr(first))) {
                        std::fprintf(stderr,
                                     "tavrin-view: not sent, the product does not read: %s\n",
                                     escaped(request, 200).c_str());
                    }
                }
            }
        });

        std::thread stopper([&] {
            int signum = 0;
            sigwait(&stops, &signum);
            stop_flag = 1;
            server.wake();
        });
        server.run(&stop_flag);
        if (stop_flag == 0) {
            pthread_kill(stopper.native_handle(), SIGTERM);  // the server failed
        }
        stopper.join();
        input.join();
        sim.reset();
        // The video thread calls the hooks until the device link has
        // ended: they are made harmless first, then the link goes.
        hub.clear_hooks();
        Peer::VideoStats stats = device->video_stats();
        device.reset();
        std::fprintf(stderr, "packets=%llu bytes=%llu\n",
                     static_cast<unsigned long long>(stats.packets),
                     static_cast<unsigned long long>(stats.bytes));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tavrin-view: %s\n", e.what());
        return 1;
    }
    return 0;
}
