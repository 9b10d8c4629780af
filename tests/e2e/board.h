// A simulated board running the product against a device-manager peer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "peer.h"
#include "process.h"
#include "wait.h"

std::string bin_path(const std::string &name);

struct BoardOptions {
    // Small by default: every board encodes its input while it runs.
    std::string signal = "640x480p60";
    // The simulated input's picture (tavrin-sim picture): "bars" moves, and
    // costs the encoder most; "still" costs it only the stripe's few
    // macroblocks a frame, where what the frames show is not the point.
    std::string picture = "bars";
    int edid_blocks = 2;
    std::vector<std::string> args;  // command line of tavrin-media
    std::vector<std::string> env;   // extra environment
    // A program that tavrin-media runs under, with its arguments (for
    // example {"prlimit", "--nofile=20"}).
    std::vector<std::string> wrapper;
    bool listen = true;  // false: no device manager listening
    bool close_stdin = false;
};

// A board whose input shows the still picture: for tests where what the
// frames show is not the point, since it costs the encoder least.
BoardOptions still_picture(const std::string &signal = "640x480p60");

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
    // Stops the product with `signum` and returns its exit status, once the
    // peer's recording holds every packet.
    int stop(int signum = 15);

    // Waits that follow the product's work rather than a deadline: each goes
    // on while video packets come or the product prints, and gives up once
    // neither has happened for `stall_ms` (stretched by the time scale), or
    // at kProgressCapMs (wait.h). On a busy machine, or under an emulator,
    // the work takes longer; it does not stop.
    //
    // Packets received plus bytes the product printed: grows while it works.
    uint64_t progress() const;
    template <class Pred>
    bool wait_for(Pred pred, int stall_ms = kStallMs) {
        return wait_progress(
            pred, [this] { return progress(); }, stall_ms);
    }
    // Until the peer has received `n` video packets in all.
    bool wait_packets(uint64_t n, int stall_ms = kStallMs);
    // Next control packet that is not an event.
    std::optional<std::string> reply(int stall_ms = kStallMs);
    // Next event (Peer::wait_event).
    std::optional<std::string> event(int stall_ms = kStallMs);
    // Sends `request` and waits for the packet with its `seq` (Peer::request).
    std::optional<std::string> request(std::string_view request, int seq, int stall_ms = kStallMs);
    static constexpr int kStallMs = 15000;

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
