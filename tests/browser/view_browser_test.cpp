// The live view in a real browser: Debian's Chromium, headless, opens
// tavrin-view's page while the real tavrin-media streams on the simulated
// board, and the page reports back what it decoded and showed (tavrin-view
// prints each report as a line).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <rapidjson/document.h>

#include "board.h"
#include "colour.h"

namespace {

struct Report {
    std::string kind;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    double num(const std::string &name) const {
        auto it = numbers.find(name);
        return it == numbers.end() ? -1 : it->second;
    }
};

std::vector<Report> parse_reports(const std::string &out) {
    std::vector<Report> reports;
    size_t at = 0;
    while ((at = out.find("report {", at)) != std::string::npos) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) {
            break;  // still being written
        }
        rapidjson::Document doc;
        doc.Parse(out.data() + at + 7, end - at - 7);
        at = end;
        if (doc.HasParseError() || !doc.IsObject()) {
            continue;
        }
        Report r;
        // By index: comparing member iterators, as a range-for does, is
        // ambiguous to clang under C++20 (-Wambiguous-reversed-operator).
        for (rapidjson::SizeType i = 0; i < doc.MemberCount(); i++) {
            const auto &m = doc.MemberBegin()[i];
            std::string name = m.name.GetString();
            if (m.value.IsNumber()) {
                r.numbers[name] = m.value.GetDouble();
            } else if (m.value.IsBool()) {
                r.numbers[name] = m.value.GetBool() ? 1 : 0;
            } else if (m.value.IsString()) {
                r.texts[name] = m.value.GetString();
            }
        }
        r.kind = r.texts["kind"];
        reports.push_back(std::move(r));
    }
    return reports;
}

// A TCP connection to 127.0.0.1:`port`, reads bounded in time; -1 when it
// cannot be made.
int connect_to(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit{10 * time_scale(), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `request` to 127.0.0.1:`port` and returns the head of the answer
// (empty when there is none), its header names in lower case.
std::string http_head(int port, const std::string &request) {
    int fd = connect_to(port);
    if (fd < 0) {
        return {};
    }
    std::string answer;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        char buf[1024];
        ssize_t n;
        while (answer.find("\r\n\r\n") == std::string::npos &&
               (n = ::recv(fd, buf, sizeof buf, 0)) > 0) {
            answer.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    answer = answer.substr(0, answer.find("\r\n\r\n"));
    for (size_t at = 0; (at = answer.find("\r\n", at)) != std::string::npos;) {
        at += 2;
        for (size_t i = at; i < answer.size() && answer[i] != ':'; ++i) {
            answer[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(answer[i])));
        }
    }
    return answer;
}

// The status of an answer's head (0 when there is none).
int status_of(const std::string &head) {
    std::smatch m;
    return std::regex_search(head, m, std::regex("^HTTP/1\\.[01] ([0-9]+)")) ? std::stoi(m[1]) : 0;
}

int http_status(int port, const std::string &request) {
    return status_of(http_head(port, request));
}

std::string get_page(int port) {
    return "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
}

// Processor time a process has used (user and system), in milliseconds,
// from /proc; -1 when it cannot be read.
double cpu_ms(pid_t pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(paren + 2));
    std::string field;
    long long utime = -1, stime = -1;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::stoll(field);
        } else if (i == 15) {
            stime = std::stoll(field);
        }
    }
    return utime < 0 || stime < 0 ? -1 : (utime + stime) * 1000.0 / ::sysconf(_SC_CLK_TCK);
}

int fd_count(pid_t pid) {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        n++;
    }
    return n;
}

double monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A WebSocket client of its own that opens a session and reads only when
// asked: left alone, a browser tab that hangs.
class RawPage {
   public:
    RawPage(int port, const std::string &token) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int small = 4096;  // fills within a few packets
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        timeval limit{10 * time_scale(), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string host = "127.0.0.1:" + std::to_string(port);
        std::string r =
            "GET /?token=" + token + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
            "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
            "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Protocol: tavrin-view\r\n\r\n";
        if (::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || !send_all(r)) {
            return;
        }
        std::string answer;
        char c;
        while (answer.find("\r\n\r\n") == std::string::npos && ::recv(fd_, &c, 1, 0) == 1) {
            answer += c;
        }
        open_ = answer.rfind("HTTP/1.1 101", 0) == 0;
    }
    ~RawPage() { ::close(fd_); }
    bool open() const { return open_; }
    // `count` text messages, masked (with a zero key) as a client's must be.
    bool send_text(const std::string &text, int count = 1) {
        std::string frame(1, '\x81');
        if (text.size() < 126) {
            frame += static_cast<char>(0x80 | text.size());
        } else {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>(text.size() >> 8);
            frame += static_cast<char>(text.size() & 0xff);
        }
        frame.append(4, '\0');
        frame += text;
        std::string all;
        for (int i = 0; i < count; ++i) {
            all += frame;
        }
        return send_all(all);
    }
    struct Frame {
        int opcode = -1;  // -1: none came
        std::string payload;
    };
    // The next frame the server sends (unfragmented, as this server's are).
    Frame read_frame() {
        Frame f;
        unsigned char head[2];
        if (!read_all(head, 2)) {
            return f;
        }
        std::uint64_t len = head[1] & 0x7f;
        int extra = len == 126 ? 2 : len == 127 ? 8 : 0;
        unsigned char more[8];
        if (!read_all(more, static_cast<size_t>(extra))) {
            return f;
        }
        if (extra > 0) {
            len = 0;
            for (int i = 0; i < extra; ++i) {
                len = len << 8 | more[i];
            }
        }
        f.payload.resize(len);
        if (!read_all(f.payload.data(), len)) {
            return f;
        }
        f.opcode = head[0] & 0x0f;
        return f;
    }
    // Reads until a picture of the mirrored screen comes.
    bool wait_screen() {
        for (Frame f; (f = read_frame()).opcode != -1 && f.opcode != 8;) {
            if (f.opcode == 2 && !f.payload.empty() && f.payload[0] == 2) {
                return true;
            }
        }
        return false;
    }

   private:
    bool send_all(const std::string &bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    bool read_all(void *to, size_t len) {
        auto *p = static_cast<char *>(to);
        while (len > 0) {
            ssize_t n = ::recv(fd_, p, len, 0);
            if (n <= 0) {
                return false;
            }
            p += n;
            len -= static_cast<size_t>(n);
        }
        return true;
    }
    int fd_ = -1;
    bool open_ = false;
};

class LiveView : public ::testing::Test {
   protected:
    // tavrin-view on a board of its own, without the product yet.
    // `wrapper`: a program tavrin-view runs under, with its arguments.
    void start_view(const std::string &signal = "640x480p60",
                    const std::vector<std::string> &wrapper = {}) {
        BoardOptions options;
        options.signal = signal;
        options.listen = false;
        board_ = std::make_unique<Board>(options);
        std::vector<std::string> argv = wrapper;
        for (const std::string &a : {bin_path("tavrin-view"), std::string("--root"), board_->root(),
                                     std::string("--listen"), std::string("127.0.0.1:0")}) {
            argv.push_back(a);
        }
        view_ = std::make_unique<Process>(argv, board_->root());
        ASSERT_TRUE(view_->wait_out("\n", 10000)) << view_->err();
        // The token only in the fragment, which the browser sends nowhere.
        std::smatch m;
        std::string out = view_->out();
        ASSERT_TRUE(std::regex_search(
            out, m, std::regex("page: (http://127\\.0\\.0\\.1:([0-9]+)/#token=([0-9a-f]{32}))\n")))
            << out;
        url_ = m[1];
        port_ = std::stoi(m[2]);
        token_ = m[3];
    }
    // The board with tavrin-view as its device manager, streaming `signal`.
    void start(const std::string &signal) {
        start_view(signal);
        board_->start(false);
        product_ = true;
        ASSERT_TRUE(view_->wait_out("product connected\n", 20000)) << view_->err();
    }
    // Opens the printed address, with `params` added to its fragment.
    void open_page(const std::string &params) { open_url(url_ + "&" + params); }
    // `resolve` maps names before the rest is made unreachable; `exclude`
    // keeps more addresses reachable.
    void open_url(const std::string &url, const std::string &resolve = "",
                  const std::string &exclude = "") {
        std::string profile = board_->root() + "/chromium";
        browser_ = std::make_unique<Process>(
            std::vector<std::string>{
                "/usr/bin/chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
                "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-extensions",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows", "--mute-audio",
                // Nothing but this machine's loopback is reachable.
                "--host-resolver-rules=" + resolve + "MAP * ~NOTFOUND, EXCLUDE 127.0.0.1" + exclude,
                "--user-data-dir=" + profile, url},
            board_->root());
    }
    void TearDown() override {
        if (browser_) {
            browser_->signal(SIGTERM);
            browser_->wait(10000);
        }
        if (product_ && board_->proc().running()) {
            EXPECT_EQ(board_->stop(SIGTERM), 0);
        }
        if (view_) {
            view_->signal(SIGTERM);
            EXPECT_EQ(view_->wait(10000), 0) << view_->err();
        }
    }
    std::vector<Report> reports(const std::string &kind) {
        std::vector<Report> all = parse_reports(view_->out()), some;
        for (Report &r : all) {
            if (r.kind == kind) {
                some.push_back(std::move(r));
            }
        }
        return some;
    }
    // Frame reports of pictures of this size.
    size_t frames_of(int w, int h) {
        size_t n = 0;
        for (const Report &r : reports("frame")) {
            n += r.num("w") == w && r.num("h") == h;
        }
        return n;
    }
    // Until the page has shown `n` pictures of this size, for as long as it
    // keeps showing pictures: on a busy machine they come later, not never.
    bool wait_frames(int w, int h, size_t n, int stall_ms = 20000) {
        size_t shown = 0;  // pictures of any size, at the last look
        return wait_progress(
            [&] {
                size_t sized = 0;
                std::vector<Report> frames = reports("frame");
                for (const Report &r : frames) {
                    sized += r.num("w") == w && r.num("h") == h;
                }
                shown = frames.size();
                return sized >= n;
            },
            [&] { return shown; }, stall_ms);
    }
    std::string failure_context() {
        std::string lines, out = view_->out();
        for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
            if (out.compare(at, 7, "report ") != 0) {
                lines += out.substr(at, end + 1 - at);
            }
        }
        return "\n--- tavrin-view (without reports):\n" + tail(lines) + "--- stderr:\n" +
               view_->err() +
               (browser_ ? "\n--- chromium stderr (end):\n" + tail(browser_->err()) : "");
    }
    static std::string tail(const std::string &s) {
        return s.size() > 3000 ? s.substr(s.size() - 3000) : s;
    }

    std::unique_ptr<Board> board_;
    std::unique_ptr<Process> view_;
    std::unique_ptr<Process> browser_;
    std::string url_, token_;
    int port_ = 0;
    bool product_ = false;
};

struct AccessCase {
    const char *name;
    const char *host;    // "ok": 127.0.0.1:PORT, "localhost": localhost:PORT, or as given
    const char *origin;  // likewise, for an upgrade to the WebSocket; nullptr: a page request
    const char *token;   // "ok": this run's; nullptr: none
    int status;
};

// Only the page of this run: a request must name this server, and the
// WebSocket is opened only from the page's own origin with the token the
// printed address carries.
TEST_F(LiveView, OnlyThePageOfThisRunIsServed) {
    ASSERT_NO_FATAL_FAILURE(start_view());
    std::string wrong = token_;
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    const AccessCase cases[] = {
        {"page", "ok", nullptr, nullptr, 200},
        {"page_by_localhost", "localhost", nullptr, nullptr, 200},
        {"page_by_another_name", "rebound.test", nullptr, nullptr, 403},
        {"page_without_host", "", nullptr, nullptr, 403},
        {"socket", "ok", "ok", "ok", 101},
        {"socket_by_localhost", "localhost", "localhost", "ok", 101},
        {"socket_from_another_origin", "ok", "http://127.0.0.2:8000", "ok", 403},
        {"socket_from_another_port", "ok", "http://127.0.0.1:1", "ok", 403},
        {"socket_without_origin", "ok", "", "ok", 403},
        {"socket_without_token", "ok", "ok", nullptr, 403},
        {"socket_with_wrong_token", "ok", "ok", "wrong", 403},
        {"socket_by_another_name", "rebound.test", "ok", "ok", 403},
    };
    const std::string p = ":" + std::to_string(port_);
    auto name = [&](const std::string &v) {
        return v == "ok" ? "127.0.0.1" + p : v == "localhost" ? "localhost" + p : v;
    };
    for (const AccessCase &c : cases) {
        std::string r = "GET /";
        if (c.token != nullptr) {
            r += "?token=" + (std::string(c.token) == "ok" ? token_ : wrong);
        }
        r += " HTTP/1.1\r\n";
        if (*c.host != '\0') {
            r += "Host: " + name(c.host) + "\r\n";
        }
        if (c.origin != nullptr) {
            r += "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                 "Sec-WebSocket-Protocol: tavrin-view\r\n";
            std::string origin = c.origin;
            if (!origin.empty()) {
                r += "Origin: " +
                     (origin == "ok" || origin == "localhost" ? "http://" + name(origin) : origin) +
                     "\r\n";
            }
        }
        r += "\r\n";
        std::string head = http_head(port_, r);
        EXPECT_EQ(status_of(head), c.status) << c.name;
        if (c.status != 101) {
            EXPECT_NE(head.find("\r\nreferrer-policy: no-referrer\r\n"), std::string::npos)
                << c.name << ":\n"
                << head;
        }
    }
    std::string missing =
        http_head(port_, "GET /missing.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                             "\r\n\r\n");
    EXPECT_EQ(status_of(missing), 404);
    EXPECT_NE(missing.find("\r\nreferrer-policy: no-referrer\r\n"), std::string::npos) << missing;
}

// Eight pages at most: the ninth is told why in its close frame, and a
// page opens again once another has closed.
TEST_F(LiveView, PageSessionsAreCappedAndTheRestToldWhy) {
    ASSERT_NO_FATAL_FAILURE(start_view());
    std::vector<std::unique_ptr<RawPage>> pages;
    for (int i = 0; i < 8; ++i) {
        pages.push_back(std::make_unique<RawPage>(port_, token_));
        ASSERT_TRUE(pages.back()->open()) << "page " << i;
        ASSERT_EQ(pages.back()->read_frame().opcode, 1) << "page " << i;  // its hello
    }
    RawPage ninth(port_, token_);
    ASSERT_TRUE(ninth.open());
    RawPage::Frame f = ninth.read_frame();
    ASSERT_EQ(f.opcode, 8) << "not closed: " << f.payload;
    ASSERT_GE(f.payload.size(), 2u);
    EXPECT_EQ(
        (static_cast<unsigned char>(f.payload[0]) << 8) | static_cast<unsigned char>(f.payload[1]),
        1013);  // try again later
    EXPECT_EQ(f.payload.substr(2), "too many pages open (at most 8)");
    EXPECT_TRUE(view_->wait_out("page refused: too many pages open (at most 8)", 10000))
        << failure_context();
    EXPECT_EQ(view_->count_out("page connected"), 8);

    pages.pop_back();
    ASSERT_TRUE(wait_until(
        [&] {
            RawPage again(port_, token_);
            return again.open() && again.read_frame().opcode == 1;
        },
        10000))
        << failure_context();
}

// Many refused sockets from one client (a script knocking with a wrong
// token) cost a log line an interval, with their count, not a line each.
TEST_F(LiveView, RefusalsAreLoggedWithTheirCountOnceAnInterval) {
    ASSERT_NO_FATAL_FAILURE(start_view());
    const std::string host = "127.0.0.1:" + std::to_string(port_);
    const std::string knock =
        "GET /?token=00000000000000000000000000000000 HTTP/1.1\r\nHost: " + host +
        "\r\nOrigin: http://" + host +
        "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Protocol: "
        "tavrin-view\r\n\r\n";
    constexpr int kKnocks = 500;
    for (int i = 0; i < kKnocks; ++i) {
        ASSERT_EQ(http_status(port_, knock), 403) << "knock " << i;
    }
    // Every refusal is counted: alone on its line or in a line's count.
    auto logged = [&] {
        int refusals = 0;
        std::string out = view_->out();
        std::regex line(
            "page refused: no valid token(?: \\((once|([0-9]+) times) in the last [0-9]+ s\\))?\n");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line);
             it != std::sregex_iterator(); ++it) {
            refusals += (*it)[2].matched ? std::stoi((*it)[2]) : 1;
        }
        return refusals;
    };
    EXPECT_TRUE(wait_until([&] { return logged() >= kKnocks; }, 30000)) << logged();
    EXPECT_EQ(logged(), kKnocks);
    EXPECT_LE(view_->count_out("page refused"), 10) << failure_context();
}

// At its descriptor limit (a soft limit of 256 here, 1024 usually), under
// a client that holds more connections than that, tavrin-view waits for a
// descriptor to come free instead of spinning on accept(), and logs nothing
// for each connection; once the client lets go, the page is served again.
TEST_F(LiveView, AtItsDescriptorLimitItWaitsInsteadOfSpinning) {
    ASSERT_NO_FATAL_FAILURE(start_view("640x480p60", {"/usr/bin/prlimit", "--nofile=256", "--"}));
    const pid_t pid = view_->pid();
    std::vector<int> held;
    for (int i = 0; i < 400; ++i) {
        int fd = connect_to(port_);  // the ones not taken wait in the backlog
        ASSERT_GE(fd, 0) << "connection " << i;
        held.push_back(fd);
    }
    // It has taken in what it takes.
    ASSERT_TRUE(wait_until([&] { return fd_count(pid) >= 150; }, 20000)) << fd_count(pid);
    // A window to measure its processor time over: spinning, it would use
    // a good share of a core (even with the machine's cores busy with a
    // dozen other programs); waiting, next to nothing.
    const double cpu_before = cpu_ms(pid), wall_before = monotonic_ms();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu_used = cpu_ms(pid) - cpu_before, wall = monotonic_ms() - wall_before;
    ASSERT_GE(cpu_before, 0);
    EXPECT_LT(cpu_used, 0.05 * wall) << cpu_used << " ms of processor time in " << wall << " ms";
    // Neither accept() failures nor refusals are logged one by one.
    const std::string err = view_->err();
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 5) << err.substr(0, 1000);
    EXPECT_LE(view_->count_out("\n"), 10) << view_->out().substr(0, 1000);

    for (int fd : held) {
        ::close(fd);
    }
    EXPECT_TRUE(wait_until([&] { return http_status(port_, get_page(port_)) == 200; }, 60000))
        << failure_context();
}

// The board's framebuffer file cut short under a running view: the mirror
// says so and reads nothing past its end, and shows the screen again once
// the file is whole.
TEST_F(LiveView, MirrorSurvivesTheFramebufferFileCutShort) {
    ASSERT_NO_FATAL_FAILURE(start_view());
    // The panel as the board's file holds it: 240 x 300 pixels of 2 bytes.
    constexpr off_t kPanelBytes = 240 * 300 * 2;
    const std::string fb = board_->root() + "/.sim/fb";
    std::filesystem::create_directories(board_->root() + "/.sim");
    std::ofstream(fb, std::ios::binary) << std::string(kPanelBytes, '\x5a');
    RawPage page(port_, token_);
    ASSERT_TRUE(page.open());
    ASSERT_TRUE(page.wait_screen()) << failure_context();

    ASSERT_EQ(::truncate(fb.c_str(), 1000), 0);
    EXPECT_TRUE(view_->wait_out(
        "screen mirror: " + fb + " holds 1000 bytes, less than the panel's 144000: not shown\n",
        10000))
        << failure_context();
    ASSERT_TRUE(view_->running()) << failure_context();
    // Whole again, zeros past the first 1000 bytes: another picture.
    ASSERT_EQ(::truncate(fb.c_str(), kPanelBytes), 0);
    EXPECT_TRUE(page.wait_screen()) << failure_context();
    EXPECT_TRUE(view_->wait_out("screen mirror: " + fb + " whole again\n", 10000))
        << failure_context();
}

TEST_F(LiveView, ListensOnlyOnWhatResolvesToLoopback) {
    const std::string root = make_temp_dir("tavrin-view-listen");
    struct {
        const char *listen;
        bool taken;
    } cases[] = {{"127.example.com:0", false}, {"10.0.0.1:0", false},
                 {"0.0.0.0:0", false},         {"[::]:0", false},
                 {"localhost:0", true},        {"127.0.0.2:0", true}};
    for (const auto &c : cases) {
        Process view({bin_path("tavrin-view"), "--root", root, "--listen", c.listen}, root, {},
                     true);
        if (c.taken) {
            EXPECT_TRUE(view.wait_out("#token=", 10000)) << c.listen << ": " << view.err();
            view.signal(SIGTERM);
            EXPECT_EQ(view.wait(10000), 0) << c.listen;
        } else {
            EXPECT_EQ(view.wait(10000), 2) << c.listen;
            EXPECT_NE(view.err().find("must be a loopback address"), std::string::npos)
                << c.listen << ": " << view.err();
        }
    }
    remove_tree(root);
}

// A page of another origin, open in the same browser, knows the address and
// even the token: it still cannot open the socket, and neither can it
// through a name of its own for this server.
TEST_F(LiveView, PageOfAnotherOriginCannotReachTheProduct) {
    ASSERT_NO_FATAL_FAILURE(start("none"));
    const std::string site = board_->root() + "/site";
    std::filesystem::create_directories(site);
    std::ofstream(site + "/index.html") << R"(<!doctype html><script>
const q = new URLSearchParams(location.search);
const port = q.get('port'), token = q.get('token');
const result = (name, value) => fetch('/result?' + name + '=' + value);
function attempt(name, url) {
  const ws = new WebSocket(url, 'tavrin-view');
  ws.onopen = () => {
    ws.send(JSON.stringify({type: 'request', text: '{"action": "stop_video", "seq": 4242}'}));
    result(name, 'opened');
  };
  ws.onerror = () => result(name, 'refused');
}
attempt('direct', 'ws://127.0.0.1:' + port + '/?token=' + token);
attempt('rebound', 'ws://rebound.test:' + port + '/?token=' + token);
</script>)";
    Process server({"/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.2",
                    "--directory", site},
                   board_->root(), {}, true);
    ASSERT_TRUE(server.wait_out(")", 10000)) << server.err();
    std::smatch m;
    std::string out = server.out();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("port ([0-9]+)"))) << out;
    open_url("http://127.0.0.2:" + std::string(m[1]) + "/?port=" + std::to_string(port_) +
                 "&token=" + token_,
             "MAP rebound.test 127.0.0.1, ", ", EXCLUDE 127.0.0.2");
    ASSERT_TRUE(wait_until(
        [&] {
            return server.err().find("/result?direct=") != std::string::npos &&
                   server.err().find("/result?rebound=") != std::string::npos;
        },
        60000))
        << "--- python:\n"
        << server.err() << failure_context();
    EXPECT_NE(server.err().find("/result?direct=refused"), std::string::npos) << server.err();
    EXPECT_NE(server.err().find("/result?rebound=refused"), std::string::npos) << server.err();
    // Refused by tavrin-view itself, and nothing reached the product.
    EXPECT_TRUE(view_->wait_out("page refused: foreign Origin", 10000)) << failure_context();
    EXPECT_TRUE(view_->wait_out("page refused: foreign Host", 10000)) << failure_context();
    EXPECT_EQ(view_->count_out("page connected"), 0);
    EXPECT_EQ(view_->count_out("4242"), 0);
    server.signal(SIGTERM);
    server.wait(10000);
}

// Keyframes tavrin-view asked for on behalf of lagging pages (its own
// numbers), as opposed to the ones the pages ask for.
int hub_keyframe_asks(const Process &view) {
    return view.count_out("\"request_keyframe\", \"seq\": 9");
}

// A page that hangs beside one that plays: the playing one gets its
// pictures and the stream no keyframes on the hung one's behalf; the hung
// one, sending requests it never reads the answers to, is closed once its
// queue reaches the cap, with the reason in the log; the stop with a page
// attached is clean.
TEST_F(LiveView, HungPageCostsThePlayingOneNothingAndIsClosedAtItsCap) {
    ASSERT_NO_FATAL_FAILURE(start("640x480p60"));
    open_page("report=1");
    ASSERT_TRUE(wait_frames(640, 480, 10)) << failure_context();
    RawPage hung(port_, token_);
    ASSERT_TRUE(hung.open());
    ASSERT_TRUE(view_->wait_out("page connected", 10000));
    const int asks_before = hub_keyframe_asks(*view_);
    // Four seconds of pictures after it hung, well past the socket's
    // buffers and the half second of video a session may hold.
    const size_t shown = frames_of(640, 480);
    ASSERT_TRUE(wait_frames(640, 480, shown + 240, 120000)) << failure_context();
    // A hung page that was asked for every half second would have cost
    // about eight; it may cost one when it has filled its socket, and the
    // playing page one or two when the machine is busy.
    EXPECT_LE(hub_keyframe_asks(*view_) - asks_before, 3) << failure_context();

    // Requests whose answers it never reads: the clock, echoed.
    const std::string clock = R"({"type": "clock", "page": 1})";
    for (int i = 0; i < 200 && view_->count_out("closed: the page stopped reading") == 0; ++i) {
        if (!hung.send_text(clock, 1000)) {
            break;  // closed under us
        }
    }
    EXPECT_TRUE(view_->wait_out("closed: the page stopped reading", 30000)) << failure_context();
    const size_t before_stop = frames_of(640, 480);
    ASSERT_TRUE(wait_frames(640, 480, before_stop + 30)) << "the playing page stopped";

    view_->signal(SIGTERM);
    EXPECT_EQ(view_->wait(10000), 0) << failure_context();
    EXPECT_TRUE(view_->wait_err("packets=", 1000)) << view_->err();
}

// The health window: the product's figures (get_video_stats) with the plot
// of packet sizes and its keyframes and the capture's colorimetry; the
// refresh mode changed through its selector shows as the product reports
// it; the simulated picture likewise, as the simulator reports it; the
// snapshot button shows the still picture the product took.
TEST_F(LiveView, HealthWindowShowsTheProductsFiguresAndItsSelectorsTheCurrentValues) {
    ASSERT_NO_FATAL_FAILURE(start("640x480p60"));
    open_page("test=health");
    ASSERT_TRUE(wait_until([&] { return !reports("health").empty(); }, 90000)) << failure_context();
    Report h = reports("health").front();
    EXPECT_EQ(h.texts["source"], "product");
    EXPECT_GT(h.num("kbps"), 0);
    EXPECT_GT(h.num("fps"), 50);
    EXPECT_GE(h.num("keys_plotted"), 2);
    EXPECT_EQ(h.texts["refresh"], "periodic");
    EXPECT_EQ(h.texts["picture"], "bars");
    EXPECT_EQ(h.texts["input"], "640x480p60");
    EXPECT_NE(h.texts["shown_kbps"], "-");
    // 480 lines: the receiver's SD coding.
    EXPECT_EQ(h.texts["colour"], "bt601 limited");
    ASSERT_TRUE(wait_until([&] { return !reports("refresh").empty(); }, 60000))
        << failure_context();
    EXPECT_EQ(reports("refresh").front().texts["shown"], "rolling") << failure_context();
    EXPECT_GE(view_->count_out("\"set_video_refresh\""), 1);
    {
        ASSERT_TRUE(wait_until([&] { return !reports("picture").empty(); }, 30000))
            << failure_context();
        Report p = reports("picture").front();
        EXPECT_EQ(p.num("status"), 0);
        EXPECT_EQ(p.texts["shown"], "still");
    }
    ASSERT_TRUE(wait_until([&] { return !reports("snapshot").empty(); }, 30000))
        << failure_context();
    Report s = reports("snapshot").front();
    EXPECT_EQ(s.num("width"), 640);
    EXPECT_EQ(s.num("height"), 480);
    EXPECT_GT(s.num("bytes"), 1000);
    EXPECT_GE(s.num("sequence"), 0);
}

// Decoding errors one after the other: one keyframe asked for at once and
// at most one a second from then until none is due, not one per error.
// (A decoder that falls behind on a busy machine asks too, through the
// same spacing.)
TEST_F(LiveView, DecodingErrorsAskForAKeyframeAtMostOnceASecond) {
    ASSERT_NO_FATAL_FAILURE(start("640x480p60"));
    open_page("test=decode-errors");
    ASSERT_TRUE(wait_until([&] { return !reports("decode-errors").empty(); }, 90000))
        << failure_context();
    Report r = reports("decode-errors").front();
    EXPECT_EQ(r.num("errors"), 5);
    EXPECT_GE(r.num("asked"), 1);
    EXPECT_LE(r.num("asked"), 1 + static_cast<int>(r.num("span_ms") / 1000))
        << "5 errors within " << r.num("within_ms") << " ms, asks over " << r.num("span_ms")
        << " ms";
}

// The mirror follows the screen as the toolkit turns it, and shows what
// the simulator's screenshot shows, byte for byte, in either rotation the
// device manager may set.
TEST_F(LiveView, MirrorShowsWhatTheScreenshotShowsInEitherRotation) {
    ASSERT_NO_FATAL_FAILURE(start("none"));
    for (const std::string rotation : {"90", "270"}) {
        const size_t seen = reports("rotation").size();
        open_page("test=rotation&to=" + rotation);
        ASSERT_TRUE(wait_until([&] { return reports("rotation").size() > seen; }, 60000))
            << failure_context();
        Report r = reports("rotation").back();
        ASSERT_EQ(r.texts["rotation"], rotation);
        ASSERT_FALSE(r.texts["after"].empty()) << "the mirror did not change" << failure_context();
        EXPECT_NE(r.texts["after"], r.texts["before"]);
        const std::string shot = board_->root() + "/shot-" + rotation + ".png";
        ASSERT_EQ(board_->sim("screenshot", {shot}).status, 0);
        RunResult sum = run_command({"/usr/bin/sha256sum", shot});
        ASSERT_EQ(sum.status, 0);
        EXPECT_EQ(sum.out.substr(0, 64), r.texts["after"]) << "rotation " << rotation;
        browser_->signal(SIGTERM);
        browser_->wait(10000);
        browser_.reset();
    }
}

TEST_F(LiveView, EveryDecodedFrameInOrderOnceAndTheNewSizeAfterAnInputChange) {
    start("640x480p60");
    open_page("report=1");
    ASSERT_TRUE(wait_frames(640, 480, 45)) << failure_context();
    ASSERT_EQ(board_->sim("signal", {"1280x720p60"}).status, 0);
    ASSERT_TRUE(wait_frames(1280, 720, 30)) << failure_context();

    // The capture numbers its frames from 0 again when it restarts at the
    // new size: each size is one run of numbers.
    std::vector<Report> frames = reports("frame");
    std::set<double> seen;
    bool larger = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Report &f = frames[i];
        ASSERT_GE(f.num("seq"), 0) << "frame " << i << " has no readable stripe";
        EXPECT_GT(f.num("n"), i > 0 ? frames[i - 1].num("n") : 0);
        // The capture time the stripe carries, in the board's clock as the
        // packet's arrival is: captured first (to the millisecond).
        EXPECT_GT(f.num("capture"), 0) << "frame " << i;
        EXPECT_LE(f.num("capture"), f.num("arrived") + 1) << "frame " << i;
        if (f.num("w") == 1280 && !larger) {
            larger = true;  // the decoder followed the new sequence
            seen.clear();
        } else if (i > 0) {
            EXPECT_GT(f.num("seq"), frames[i - 1].num("seq")) << "frame " << i << " out of order";
            EXPECT_GT(f.num("capture"), frames[i - 1].num("capture")) << "frame " << i;
        }
        EXPECT_TRUE(seen.insert(f.num("seq")).second) << "frame " << f.num("seq") << " repeated";
        if (larger) {
            EXPECT_EQ(f.num("w"), 1280);
            EXPECT_EQ(f.num("h"), 720);
        } else {
            EXPECT_EQ(f.num("w"), 640);
            EXPECT_EQ(f.num("h"), 480);
        }
    }
    ASSERT_TRUE(frames.front().num("key") == 1) << "the first frame shown is not a keyframe";
}

TEST_F(LiveView, PageJoiningMidGroupFirstShowsTheKeyframeItAskedFor) {
    start("640x480p60");
    // Well into the stream; the regular keyframes come every 60 frames.
    ASSERT_TRUE(wait_until([&] { return board_->sim_counter("frames_delivered") >= 90; }, 30000));
    open_page("report=1");
    ASSERT_TRUE(wait_frames(640, 480, 10)) << failure_context();
    std::smatch m;
    std::string out = view_->out();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("page connected after packet ([0-9]+)")));
    const long joined = std::stol(m[1]);
    ASSERT_TRUE(std::regex_search(
        out, m, std::regex("sent after packet ([0-9]+): [^\n]*\"request_keyframe\"")));
    const long asked = std::stol(m[1]);
    // The first picture shown is a keyframe. A busy browser may send its
    // request late, so a regular keyframe can come first; the one asked for
    // must still follow within a few frames of the request (frames already
    // in the encoder and the socket come first), where a regular one would
    // take up to 60.
    long keyed = -1;
    auto keyframe_after_request = [&] {
        for (const Report &f : reports("frame")) {
            if (f.num("key") == 1 && f.num("n") >= asked) {
                keyed = static_cast<long>(f.num("n"));
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(wait_until(keyframe_after_request, 30000)) << failure_context();
    const Report first = reports("frame").front();
    EXPECT_EQ(first.num("key"), 1);
    EXPECT_GE(first.num("n"), joined);
    EXPECT_GE(asked, joined);
    EXPECT_LE(keyed, asked + 10) << "keyframe at packet " << keyed << ", asked after " << asked
                                 << failure_context();
}

TEST_F(LiveView, SwipeOnTheMirroredBootScreenBringsSettings) {
    start("none");
    open_page("test=swipe");
    ASSERT_TRUE(wait_until([&] { return !reports("swipe").empty(); }, 90000)) << failure_context();
    Report r = reports("swipe").front();
    const std::string boot = r.texts["boot"], swiped = r.texts["swiped"];
    const std::string back = r.texts["back"], settings = r.texts["settings"];
    ASSERT_FALSE(boot.empty()) << "no mirrored screen";
    ASSERT_FALSE(swiped.empty()) << "the swipe changed nothing on the mirror";
    ASSERT_FALSE(settings.empty());
    EXPECT_NE(boot, settings);
    // What the swipe brought equals Settings loaded by name.
    EXPECT_EQ(swiped, settings);
    EXPECT_EQ(back, boot);
}

// The colour chart as Chromium shows the stream (WebCodecs into a canvas,
// the pixels read back), for each colorimetry the receiver may report:
// every patch within 4 codes of its source RGB per channel. Chromium
// without a GPU converts with libyuv, whose 8-bit coefficients cannot hold
// BT.709 limited range's blue one (2.112 per code of Cb): it clamps it to
// 2.0, so on such a stream blue comes out up to 12 codes low however true
// the stream. There blue is held to what that converter makes of the
// chart's true codes (a stream that said BT.601, or full range, would miss
// it by far more).
TEST_F(LiveView, ChromiumShowsTheChartsColoursInEachColorimetry) {
    ASSERT_NO_FATAL_FAILURE(start_view("640x480p60"));
    ASSERT_EQ(board_->sim("picture", {"colours"}).status, 0);
    board_->start(false);
    product_ = true;
    ASSERT_TRUE(view_->wait_out("product connected\n", 20000)) << view_->err();
    // Each patch without its edges, where chroma subsampling and the
    // codec's blocks blur neighbouring colours together.
    constexpr int kInset = 6;
    const auto patches = tavrin_sim::colour_chart(640, 480);
    std::string rects;
    for (const auto &p : patches) {
        rects += (rects.empty() ? "" : ";") + std::to_string(p.x + kInset) + "," +
                 std::to_string(p.y + kInset) + "," + std::to_string(p.width - 2 * kInset) + "," +
                 std::to_string(p.height - 2 * kInset);
    }
    const std::vector<std::string> names = {"auto", "bt709", "bt709-full", "srgb"};
    open_page("test=colours&colorimetries=auto,bt709,bt709-full,srgb&rects=" + rects);
    ASSERT_TRUE(wait_until([&] { return reports("colours").size() >= names.size(); }, 120000))
        << failure_context();
    const std::vector<Report> got = reports("colours");
    for (size_t i = 0; i < names.size(); ++i) {
        Report r = got[i];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(r.texts["colorimetry"], names[i]);
        std::vector<double> means;
        for (char &c : r.texts["means"]) {
            c = c == ';' || c == ',' ? ' ' : c;
        }
        std::istringstream in(r.texts["means"]);
        for (double v; in >> v;) {
            means.push_back(v);
        }
        ASSERT_EQ(means.size(), patches.size() * 3);
        double worst = 0;
        std::string where;
        const auto bt709 = tavrin_sim::ycbcr_coding("bt709", false);
        for (size_t p = 0; p < patches.size(); ++p) {
            double expected[3] = {double(patches[p].r), double(patches[p].g), double(patches[p].b)};
            if (names[i] == "bt709") {
                const auto c =
                    tavrin_sim::rgb_to_ycbcr(*bt709, patches[p].r, patches[p].g, patches[p].b);
                expected[2] = std::clamp(255.0 / 219 * (c.y - 16) + 2.0 * (c.cb - 128), 0.0, 255.0);
            }
            for (int k = 0; k < 3; ++k) {
                const double d = std::abs(means[p * 3 + k] - expected[k]);
                if (d > worst) {
                    worst = d;
                    where = patches[p].name + " " + "RGB"[k];
                }
            }
        }
        std::printf(
            "[ colour   ] Chromium %s (matrix %s, primaries %s, transfer %s, full %s): "
            "worst patch error %.2f (%s)\n",
            names[i].c_str(), r.texts["matrix"].c_str(), r.texts["primaries"].c_str(),
            r.texts["transfer"].c_str(), r.texts["full"].c_str(), worst, where.c_str());
        EXPECT_LE(worst, 4.0) << where;
    }
}

}  // namespace
