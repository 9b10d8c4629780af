// A simulated board running the product against a device-manager peer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peer.h"
#include "process.h"

std::string bin_path(const std::string &name);

struct BoardOptions {
    // Small by default: every board encodes its input while it runs.
    std::string signal = "640x480p60";
    int edid_blocks = 2;
    std::vector<std::string> args;  // command line of tavrin-media
    std::vector<std::string> env;   // extra environment
    // A program that tavrin-media runs under, with its arguments (for
    // example {"prlimit", "--nofile=20"}).
    std::vector<std::string> wrapper;
    bool listen = true;  // false: no device manager listening
    bool close_stdin = false;
};

class Board {
   public:
    explicit Board(BoardOptions options = {});
    ~Board();

    // Starts tavrin-media on the board; with a listening peer, waits for both
    // connections (`connect_video` false: only the control connection).
    void start(bool wait_connected = true);
    // Adds to the environment of the product started next ("NAME=value").
    void add_env(const std::string &entry) { options_.env.push_back(entry); }
    // Runs `tavrin-sim <command> --root <root> <args...>`.
    RunResult sim(const std::string &command, const std::vector<std::string> &args = {});
    // Stops the product with `signum` and returns its exit status.
    int stop(int signum = 15);
    // Next control packet that is not an event; nullopt on timeout.
    std::optional<std::string> reply(int timeout_ms = 5000);

    const std::string &root() const { return root_; }
    // The media library's status (pools, blocks, channels) as JSON text.
    std::string rockit_status() const;
    // Number from `tavrin-sim stats` (for example "frames_delivered"); -1 if absent.
    long long sim_counter(const std::string &name);
    // Open descriptors and threads of the product right now.
    int fd_count() const;
    int thread_count() const;
    Peer &peer() { return *peer_; }
    Process &proc() { return *proc_; }

   private:
    BoardOptions options_;
    std::string root_;
    std::unique_ptr<Peer> peer_;
    std::unique_ptr<Process> proc_;
};

// Members of a flat JSON reply, for assertions: the first member of that
// name, as written (a string keeps its quotes), or "" when there is none.
std::string json_member(const std::string &json, const std::string &name);
// The same member read as an integer, or -1 when it is missing or not one.
long long json_number(const std::string &json, const std::string &name);
