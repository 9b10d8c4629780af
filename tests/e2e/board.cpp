#include "board.h"

#include <signal.h>

#include <dirent.h>

#include <cstdlib>
#include <stdexcept>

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

Board::Board(BoardOptions options) : options_(std::move(options)) {
    root_ = make_temp_dir("tavrin-board-");
    if (options_.listen) {
        peer_ = std::make_unique<Peer>(root_);
    }
}

Board::~Board() {
    proc_.reset();
    peer_.reset();
    remove_tree(root_);
}

void Board::start(bool wait_connected) {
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
        if (!peer_->accept_ctrl(20000)) {
            throw std::runtime_error("the product did not connect its control channel");
        }
        if (!peer_->accept_video(20000)) {
            throw std::runtime_error("the product did not connect its video channel");
        }
    }
}

RunResult Board::sim(const std::string &command, const std::vector<std::string> &args) {
    std::vector<std::string> argv = {bin_path("tavrin-sim"), command, "--root", root_};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv);
}

int Board::stop(int signum) {
    proc_->signal(signum);
    auto status = proc_->wait(30000);
    return status ? *status : -1;
}

std::optional<std::string> Board::reply(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                       deadline - std::chrono::steady_clock::now())
                       .count();
        auto packet = peer_->recv(left > 0 ? left : 1);
        if (!packet) {
            return std::nullopt;
        }
        if (packet->rfind("{\"event\"", 0) != 0) {
            return packet;
        }
    }
    return std::nullopt;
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
