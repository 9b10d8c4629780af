// The simulated board's controls, through the `tavrin-sim` tool found
// beside this program: commands from the page (input mode, picture, EDID
// blocks, touches) run one after the other on a thread of their own. The
// board's screen is read from its framebuffer file 25 times a second and
// sent when it changed, as `tavrin-sim screenshot` would write it: the
// panel as mounted, turned upright, whatever rotation the toolkit draws
// with. A file shorter than the panel is logged and not shown.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hub.h"

namespace view {

class SimLink {
   public:
    SimLink(std::string tool, std::string root, Hub &hub);
    ~SimLink();
    SimLink(const SimLink &) = delete;
    SimLink &operator=(const SimLink &) = delete;

    // Checks the command and its arguments; an error text when refused
    // (nothing runs), empty when queued. The result goes to `session`.
    std::string submit(Hub::SessionId session, const std::string &command,
                       const std::vector<std::string> &args);

   private:
    struct Job {
        Hub::SessionId session;
        std::string command;
        std::vector<std::string> args;
    };
    void run_commands();
    void run_mirror();

    std::string tool_, root_;
    Hub &hub_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::thread commands_, mirror_;
};

struct ToolResult {
    int status;         // exit status, or 128 + signal, or -1 when it could not run
    std::string error;  // what it wrote on standard error
};
ToolResult run_tool(const std::vector<std::string> &argv);

}  // namespace view
