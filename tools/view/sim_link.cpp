#include "sim_link.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>

#include "board.h"
#include "board_state.h"
#include "messages.h"
#include "screenshot.h"
#include "test_picture.h"
#include "timings.h"

extern char **environ;

namespace view {

namespace {

// How often the framebuffer is compared with what was sent: a read and a
// compare of its 144 KiB, no process and no file written.
constexpr auto kMirrorPeriod = std::chrono::milliseconds(40);

bool is_number(const std::string &s) {
    if (s.empty() || s.size() > 6) {
        return false;
    }
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool is_mode(const std::string &s) {
    if (s.empty() || s.size() > 24) {
        return false;
    }
    // A dash inside a word ("bt709-full"), never first, where the tool
    // would take it for an option.
    for (size_t i = 0; i < s.size(); i++) {
        const char c = s[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '_' ||
              (c == '-' && i > 0))) {
            return false;
        }
    }
    return true;
}

// How much of the board's framebuffer file a read found.
struct FramebufferRead {
    bool exists = false;
    std::size_t bytes = 0;  // kFbSize when whole
};

// Reads the board's framebuffer file into `panel` (kFbSize bytes). Read,
// not mapped: touching a mapping past the end of a file that shrank under
// it (truncated by hand or by a simulator gone wrong) kills the process
// with SIGBUS, where a read only comes back short. Opened anew each time,
// so a file made again is followed.
FramebufferRead read_framebuffer(const std::string &path, std::uint16_t *panel) {
    FramebufferRead r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return r;
    }
    r.exists = true;
    auto *to = reinterpret_cast<char *>(panel);
    while (r.bytes < tavrin_sim::kFbSize) {
        ssize_t n =
            ::pread(fd, to + r.bytes, tavrin_sim::kFbSize - r.bytes, static_cast<off_t>(r.bytes));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        r.bytes += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return r;
}

}  // namespace

ToolResult run_tool(const std::vector<std::string> &argv) {
    int err_pipe[2];
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        return {-1, std::string("pipe: ") + std::strerror(errno)};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    std::vector<char *> args;
    for (const std::string &a : argv) {
        args.push_back(const_cast<char *>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err_pipe[1]);
    if (rc != 0) {
        ::close(err_pipe[0]);
        return {-1, "cannot run " + argv[0] + ": " + std::strerror(rc)};
    }
    ToolResult result{0, {}};
    char buf[512];
    for (;;) {
        ssize_t n = ::read(err_pipe[0], buf, sizeof buf);
        if (n > 0) {
            if (result.error.size() < 4096) {
                result.error.append(buf, static_cast<size_t>(n));
            }
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(err_pipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

SimLink::SimLink(std::string tool, std::string root, Hub &hub)
    : tool_(std::move(tool)), root_(std::move(root)), hub_(hub) {
    commands_ = std::thread([this] { run_commands(); });
    mirror_ = std::thread([this] { run_mirror(); });
}

SimLink::~SimLink() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    commands_.join();
    mirror_.join();
}

std::string SimLink::submit(Hub::SessionId session, const std::string &command,
                            const std::vector<std::string> &args) {
    // What the page may ask for, with the number of arguments each takes;
    // the tool checks the values' ranges itself.
    struct Allowed {
        const char *name;
        size_t min_args, max_args;
        bool mode;
    };
    static const Allowed allowed[] = {
        {"signal", 1, 1, true}, {"picture", 1, 1, true},     {"edid", 1, 1, false},
        {"tap", 2, 2, false},   {"press", 3, 3, false},      {"swipe", 4, 5, false},
        {"event", 0, 0, false}, {"colorimetry", 1, 1, true},
    };
    const Allowed *found = nullptr;
    for (const Allowed &a : allowed) {
        if (command == a.name) {
            found = &a;
        }
    }
    if (found == nullptr) {
        return "unknown simulator command: " + command;
    }
    if (args.size() < found->min_args || args.size() > found->max_args) {
        return "wrong number of arguments for " + command;
    }
    for (const std::string &a : args) {
        if (!(found->mode ? is_mode(a) : is_number(a))) {
            return "bad argument for " + command + ": " + a;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (jobs_.size() >= 64) {
            return "too many simulator commands waiting";
        }
        jobs_.push_back(Job{session, command, args});
    }
    wake_.notify_all();
    return {};
}

void SimLink::run_commands() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (stop_) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        std::vector<std::string> argv{tool_, job.command, "--root", root_};
        argv.insert(argv.end(), job.args.begin(), job.args.end());
        ToolResult r = run_tool(argv);
        hub_.send_text(job.session, sim_result_message(job.command, r.status, r.error));
        lock.lock();
    }
}

void SimLink::run_mirror() {
    const std::string fb_path = root_ + "/.sim/fb";
    const std::size_t pixels = tavrin_sim::kFbSize / 2;
    std::vector<std::uint16_t> last, now(pixels);
    bool short_told = false;
    std::unique_ptr<tavrin_sim::Board> board;
    std::string last_board;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        lock.unlock();
        // The board's input and picture, for the page's selectors; kept
        // for pages that open later.
        std::string error;
        if (board == nullptr && std::filesystem::exists(root_ + "/.sim/state")) {
            board = tavrin_sim::Board::open(root_, &error);
        }
        if (board != nullptr) {
            auto &state = board->state();
            std::string board_now = board_message(
                tavrin_sim::signal_name(std::atomic_ref<std::int32_t>(state.signal).load()),
                tavrin_sim::picture_name(std::atomic_ref<std::int32_t>(state.picture).load()));
            if (board_now != last_board) {
                hub_.broadcast_kept_text(board_now, "board");
                last_board = std::move(board_now);
            }
        }
        // A copy first: the product may draw while the picture is made.
        FramebufferRead read;
        if (hub_.session_count() > 0) {
            read = read_framebuffer(fb_path, now.data());
        }
        if (read.exists && read.bytes < tavrin_sim::kFbSize && !short_told) {
            std::printf("screen mirror: %s holds %zu bytes, less than the panel's %zu: not shown\n",
                        fb_path.c_str(), read.bytes, tavrin_sim::kFbSize);
            std::fflush(stdout);
            short_told = true;
        }
        if (read.bytes == tavrin_sim::kFbSize) {
            if (short_told) {
                std::printf("screen mirror: %s whole again\n", fb_path.c_str());
                std::fflush(stdout);
                short_told = false;
            }
            if (last != now) {
                last = now;
                std::string png = tavrin_sim::screen_png_from_panel(last.data());
                if (!png.empty()) {
                    hub_.broadcast_screen(screen_header(), png);
                }
            }
        }
        lock.lock();
        wake_.wait_for(lock, kMirrorPeriod, [&] { return stop_; });
    }
}

}  // namespace view
