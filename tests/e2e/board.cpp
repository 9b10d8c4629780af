#include "board.h"

#include <signal.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

static const char *env_dir(const char *variable) {
    const char *dir = std::getenv(variable);
    return dir != nullptr && *dir != '\0' ? dir : nullptr;
}

// The programs under test are this tree's unless TAVRIN_TEST_BIN_DIR names
// another's: the sanitizer and armhf stages run these peers against their
// own builds of the product. The simulator is built without sanitizers in
// every tree, so a sanitizer stage runs the normal tree's, which
// TAVRIN_TEST_SIM_DIR names, instead of building a copy of its own.
std::string bin_path(const std::string &name) {
    const char *dir = name == "tavrin-sim" ? env_dir("TAVRIN_TEST_SIM_DIR") : nullptr;
    if (dir == nullptr) {
        dir = env_dir("TAVRIN_TEST_BIN_DIR");
    }
    return std::string(dir != nullptr ? dir : TAVRIN_BIN_DIR) + "/" + name;
}

BoardOptions still_picture(const std::string &signal) {
    BoardOptions options;
    options.signal = signal;
    options.picture = "still";
    return options;
}

Board::Board(BoardOptions options) : options_(std::move(options)) {
    root_ = make_temp_dir("tavrin-board-");
    if (options_.listen) {
        peer_ = std::make_unique<Peer>(root_);
    }
}

// The end of what a board's product printed, for a case that failed.
static void print_tail(const char *what, const std::string &text, size_t bytes) {
    std::printf("--- product's standard %s, last %zu bytes:\n%s\n", what, bytes,
                text.substr(text.size() > bytes ? text.size() - bytes : 0).c_str());
}

Board::~Board() {
    if (proc_ && ::testing::Test::HasFailure()) {
        print_tail("output", proc_->out(), 6000);
        print_tail("error", proc_->err(), 3000);
    }
    proc_.reset();
    peer_.reset();
    remove_tree(root_);
}

void Board::start(bool wait_connected) {
    if (options_.picture != "bars" && sim("picture", {options_.picture}).status != 0) {
        throw std::runtime_error("tavrin-sim picture " + options_.picture + " failed");
    }
    std::vector<std::string> argv = {bin_path("tavrin-sim"),
                                     "run",
                                     "--root",
                                     root_,
                                     "--signal",
                                     options_.signal,
                                     "--edid-blocks",
                                     std::to_string(options_.edid_blocks),
                                     "--"};
    argv.insert(argv.end(), options_.wrapper.begin(), options_.wrapper.end());
    argv.push_back(bin_path("tavrin-media"));
    argv.insert(argv.end(), options_.args.begin(), options_.args.end());
    std::vector<std::string> env = options_.env;
    env.push_back("ROCKIT_STATUS_FILE=" + root_ + "/rockit-status.json");
    proc_ = std::make_unique<Process>(argv, root_, env, options_.close_stdin);
    if (wait_connected && peer_) {
        // Start-up under an emulator on a busy machine is slow and mostly
        // silent: its waits get the time scale, not the progress.
        const int timeout_ms = 20000 * time_scale();
        if (!peer_->accept_ctrl(timeout_ms)) {
            throw std::runtime_error("the product did not connect its control channel");
        }
        if (!peer_->accept_video(timeout_ms)) {
            throw std::runtime_error("the product did not connect its video channel");
        }
    }
}

RunResult Board::sim(const std::string &command, const std::vector<std::string> &args) {
    std::vector<std::string> argv = {bin_path("tavrin-sim"), command, "--root", root_};
    // The product's screen reads the touch device every 10 ms; on a busy
    // machine it may read a short tap's press and release at once, and miss
    // it. A finger stays down until the screen has felt it.
    if (command == "tap" || command == "press" || command == "swipe") {
        argv.push_back("--felt");
    }
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv);
}

int Board::stop(int signum) {
    proc_->signal(signum);
    auto status = proc_->wait(30000);
    // The peer writes its recording to the end once it has seen the video
    // connection close, which on a busy machine may come well after the
    // process ended: tests read the recording next. A reader held paused
    // sees nothing more.
    if (status && peer_ && !peer_->video_paused()) {
        peer_->video_eof(10000 * time_scale());
    }
    return status ? *status : -1;
}

uint64_t Board::progress() const {
    const uint64_t packets = peer_ ? peer_->video_stats().packets : 0;
    return packets + (proc_ ? proc_->output_bytes() : 0);
}

bool Board::wait_packets(uint64_t n, int stall_ms) {
    return wait_for([&] { return peer_->video_stats().packets >= n; }, stall_ms);
}

// A control-socket wait taken in short slices, with the product's progress
// looked at between them; over at once when the connection has ended.
template <class Wait>
static std::optional<std::string> wait_in_slices(Board &board, Wait wait, int stall_ms) {
    ProgressWatch watch([&] { return board.progress(); }, stall_ms);
    std::optional<std::string> packet;
    do {
        packet = wait(100);
    } while (!packet && !board.peer().ctrl_closed() && watch.going());
    return packet;
}

std::optional<std::string> Board::reply(int stall_ms) {
    return wait_in_slices(
        *this,
        [this](int slice_ms) -> std::optional<std::string> {
            while (auto packet = peer_->recv(slice_ms)) {
                if (packet->rfind("{\"event\"", 0) != 0) {
                    return packet;
                }
            }
            return std::nullopt;
        },
        stall_ms);
}

std::optional<std::string> Board::event(int stall_ms) {
    return wait_in_slices(
        *this, [this](int slice_ms) { return peer_->wait_event(slice_ms); }, stall_ms);
}

std::optional<std::string> Board::request(std::string_view request, int seq, int stall_ms) {
    if (!peer_->send(request)) {
        return std::nullopt;
    }
    return wait_in_slices(
        *this, [&](int slice_ms) { return peer_->wait_reply(seq, slice_ms); }, stall_ms);
}

std::string json_member(const std::string &json, const std::string &name) {
    const std::string key = "\"" + name + "\":";
    size_t at = json.find(key);
    if (at == std::string::npos) {
        return "";
    }
    at += key.size();
    if (at < json.size() && json[at] == ' ') {
        ++at;
    }
    if (at < json.size() && json[at] == '"') {
        const size_t close = json.find('"', at + 1);
        return close == std::string::npos ? "" : json.substr(at, close + 1 - at);
    }
    const size_t end = json.find_first_of(",}", at);
    return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

long long json_number(const std::string &json, const std::string &name) {
    const std::string text = json_member(json, name);
    char *end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return text.empty() || *end != '\0' ? -1 : value;
}

std::string Board::rockit_status() const {
    return read_file(root_ + "/rockit-status.json");
}

long long Board::sim_counter(const std::string &name) {
    return json_number(sim("stats").out, name);
}

static int count_entries(const std::string &dir) {
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) {
        return -1;
    }
    int n = 0;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] != '.') {
            n++;
        }
    }
    closedir(d);
    return n;
}

int Board::fd_count() const {
    return count_entries("/proc/" + std::to_string(proc_->pid()) + "/fd");
}

int Board::thread_count() const {
    return count_entries("/proc/" + std::to_string(proc_->pid()) + "/task");
}
