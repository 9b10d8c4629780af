// Helpers for the simulator tests: running tavrin-sim and other programs,
// reading counters, polling for conditions, reading PNG files.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim_test {

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a program (searched in PATH when it has no slash) and collects its
// output.
RunResult run(const std::vector<std::string> &argv);

std::string tool_path();  // the built tavrin-sim
// Runs `tavrin-sim COMMAND --root ROOT ARGS...`.
RunResult tool(const std::string &root, const std::string &command,
               const std::vector<std::string> &args = {});
// A counter from `tavrin-sim stats` by its JSON key, e.g. "frames_delivered";
// nothing if absent.
std::optional<long long> counter(const std::string &root, const std::string &key);

bool program_exists(const std::string &name);

// Polls `condition` every 10 ms until it holds or `timeout` passes.
bool wait_for(const std::function<bool()> &condition,
              std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A fresh board root under /tmp, removed by the destructor.
class TempRoot {
   public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot &) = delete;
    TempRoot &operator=(const TempRoot &) = delete;
    const std::string &path() const { return path_; }

   private:
    std::string path_;
};

void remove_tree(const std::string &path);
std::string read_file(const std::string &path);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t *at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};
std::optional<Image> read_png(const std::string &path);

}  // namespace sim_test
