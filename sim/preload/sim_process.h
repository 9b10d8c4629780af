// This process's view of the simulated board: the root it runs under, the
// shared board state, and the thread that turns board changes made by other
// processes (the tool) into readiness of emulated descriptors.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "board.h"
#include "board_state.h"

namespace tavrin_sim {

class SimProcess {
   public:
    // nullptr when the process does not run on a simulated board
    // (TAVRIN_SIM_ROOT unset) or the board's state cannot be opened.
    static SimProcess *get();
    // The same once get() has made it, else nullptr; never makes it, so
    // calls the making itself may issue (write) can use it.
    static SimProcess *existing();
    // The root directory, also when the board state is unusable; empty when
    // not simulating. Cheap; used on every path lookup.
    static const std::string &root();

    Board &board() { return *board_; }

    // Starts the watcher thread once per process.
    void ensure_watcher();

   private:
    explicit SimProcess(std::unique_ptr<Board> board) : board_(std::move(board)) {}
    void watch();

    std::unique_ptr<Board> board_;
};

// Where a path the process names really is.
struct PathTarget {
    const DeviceNode *device = nullptr;   // an emulated node
    std::optional<std::string> redirect;  // a file under the root instead
    bool run_file = false;                // under /var/run: file faults may strike it
};

// The board's run-time directory, under the root.
inline constexpr std::string_view kRunDir = "/var/run/";

PathTarget classify_path(const char *path);
// The remapped socket path for a connect(), if it is one of ours.
std::optional<std::string> remap_socket_path(const char *path, std::size_t max_len);

// Blocks the signals of the process in an emulation thread, which like a
// kernel thread must not receive them.
void block_signals_in_this_thread();

// Starts an emulation thread, with the process's signals blocked in it. A
// pthread_create fault never strikes it: it is the board's, not the
// program's.
std::thread start_emulation_thread(std::function<void()> body);
// True while this thread starts an emulation thread.
bool starting_emulation_thread();

}  // namespace tavrin_sim
