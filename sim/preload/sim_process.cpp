/*
 * Holds this process's link to the simulated board. The root comes from TAVRIN_SIM_ROOT, and get()
 * makes one SimProcess lazily, only when that root is set and its Board opens. A detached watcher
 * thread then wakes every open emulated device whenever the board changes. classify_path and
 * remap_socket_path map the paths the program names onto emulated nodes, or onto files and sockets
 * under the root. Emulation threads start with all signals blocked, and a thread-local flag marks
 * the thread that is starting one.
 */
#include "sim_process.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "device.h"
#include "fd_table.h"

namespace tavrin_sim {
namespace {

// Set once a watcher runs in this process; a fork child has no such thread, so its atfork handler
// clears this.
std::atomic<bool> g_watcher_started{false};
// Published by get() so existing() can read it without entering get()'s one-time initializer.
std::atomic<SimProcess *> g_instance{nullptr};

void forget_watcher_after_fork() {
    g_watcher_started.store(false);
}

}  // namespace

const std::string &SimProcess::root() {
    // Made once and never deleted, so it outlives static destruction. Trailing slashes are
    // stripped but a lone "/" stays: "/tmp/sim//" becomes "/tmp/sim".
    static const std::string *value = [] {
        const char *env = std::getenv("TAVRIN_SIM_ROOT");
        std::string r = env ? env : "";
        while (r.size() > 1 && r.back() == '/')
            r.pop_back();
        return new std::string(r);
    }();
    return *value;
}

SimProcess *SimProcess::get() {
    static SimProcess *instance = []() -> SimProcess * {
        if (root().empty())
            return nullptr;
        // errno is saved and restored on both paths, so opening the board does not change what the
        // caller sees.
        const int saved = errno;
        std::string error;
        std::unique_ptr<Board> board = Board::open(root(), &error);
        if (!board) {
            std::fprintf(stderr, "libtavrin_sim: %s; devices are not emulated\n", error.c_str());
            errno = saved;
            return nullptr;
        }
        // Registered only once a board is open, in the one call of this initializer.
        pthread_atfork(nullptr, nullptr, forget_watcher_after_fork);
        errno = saved;
        return new SimProcess(std::move(board));
    }();
    g_instance.store(instance, std::memory_order_release);
    return instance;
}

SimProcess *SimProcess::existing() {
    return g_instance.load(std::memory_order_acquire);
}

void SimProcess::ensure_watcher() {
    // exchange lets exactly one caller start the thread, even when several race.
    if (g_watcher_started.exchange(true))
        return;
    start_emulation_thread([this] { watch(); }).detach();
}

void SimProcess::watch() {
    for (;;) {
        // The generation is read before the pass, so a change made while devices update still cuts
        // the following wait short.
        const std::uint32_t seen = board_->generation();
        FdTable::get().for_each([](Device &device) { device.on_board_change(); });
        board_->wait_for_change(seen, 1000);
    }
}

PathTarget classify_path(const char *path) {
    PathTarget target;
    // Relative paths, or no simulation at all, give an empty target: the real path is used.
    if (path == nullptr || path[0] != '/' || SimProcess::root().empty())
        return target;
    const std::string_view p(path);
    // The board's run-time files live under its root, beside its sockets.
    if (p.starts_with(kRunDir)) {
        target.redirect = SimProcess::root() + std::string(p);
        target.run_file = true;
        return target;
    }
    if (p.starts_with("/dev/")) {
        target.device = find_device_node(p);
        return target;
    }
    // /sys/dev/char/MAJ:MIN/... of an emulated node lives under the root.
    constexpr std::string_view kSysChar = "/sys/dev/char/";
    if (p.starts_with(kSysChar)) {
        for (const DeviceNode &node : kDeviceNodes) {
            const std::string id = std::to_string(node.major) + ":" + std::to_string(node.minor);
            const std::string_view rest = p.substr(kSysChar.size());
            // The id must end at '/' or at the end of the string, so node 81:1 does not match
            // "81:10/...".
            if (rest.starts_with(id) && (rest.size() == id.size() || rest[id.size()] == '/')) {
                // Drops the leading "/sys": /sys/dev/char/81:3/name becomes
                // ROOT/.sim/sys/dev/char/81:3/name.
                target.redirect = SimProcess::root() + "/.sim/sys" + std::string(p.substr(4));
                return target;
            }
        }
    }
    return target;
}

std::optional<std::string> remap_socket_path(const char *path, std::size_t max_len) {
    if (SimProcess::root().empty())
        return std::nullopt;
    // strnlen bounds the scan to max_len, since the socket path need not be NUL-terminated.
    const std::string_view p(path, strnlen(path, max_len));
    for (const char *socket_path : kRemappedSockets) {
        if (p == socket_path)
            return SimProcess::root() + socket_path;
    }
    return std::nullopt;
}

void block_signals_in_this_thread() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

namespace {
// thread_local: only the thread inside start_emulation_thread sees true.
thread_local bool g_starting_emulation_thread = false;
}

std::thread start_emulation_thread(std::function<void()> body) {
    // The guard clears the flag on every exit from this function, including when std::thread's
    // constructor throws.
    struct Starting {
        Starting() { g_starting_emulation_thread = true; }
        ~Starting() { g_starting_emulation_thread = false; }
    } starting;
    return std::thread([body = std::move(body)] {
        // Signals are blocked before body runs, so none is ever delivered to this thread.
        block_signals_in_this_thread();
        body();
    });
}

bool starting_emulation_thread() {
    return g_starting_emulation_thread;
}

}  // namespace tavrin_sim
