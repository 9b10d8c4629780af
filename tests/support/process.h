// Child processes for end-to-end tests: start, watch output, signal, reap.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wait.h"

class Process {
   public:
    // Starts argv[0] (a path) with its standard output and error written to
    // files in `out_dir`. Extra environment entries ("NAME=value") are added.
    Process(const std::vector<std::string> &argv, const std::string &out_dir,
            const std::vector<std::string> &env = {}, bool close_stdin = false);
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    pid_t pid() const { return pid_; }
    std::string out() const;  // standard output so far
    std::string err() const;  // standard error so far
    // Waits until standard output (or error) contains `text`, for as long as
    // the process keeps printing: false once it has printed nothing for
    // `stall_ms` (see wait_progress).
    bool wait_out(const std::string &text, int stall_ms) const;
    bool wait_err(const std::string &text, int stall_ms) const;
    // Bytes written to standard output and error so far.
    uint64_t output_bytes() const;
    // Counts the occurrences of `text` in standard output.
    int count_out(const std::string &text) const;
    void signal(int signum) const;
    // Exit status (or 128 + signal) once the process ended; nullopt on timeout.
    std::optional<int> wait(int timeout_ms);
    bool running();

   private:
    pid_t pid_ = -1;
    std::string out_path_, err_path_;
    std::optional<int> status_;
};

// Runs a command to completion; returns its exit status and standard output.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};
RunResult run_command(const std::vector<std::string> &argv, int timeout_ms = 60000);

std::string read_file(const std::string &path);
std::string make_temp_dir(const std::string &prefix);
void remove_tree(const std::string &path);
