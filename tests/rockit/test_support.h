// Helpers shared by the media-library tests.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "rk_mpi_sys.h"
#include "wait.h"

namespace rockit_test {

// Sets an environment variable for the life of the object.
class ScopedEnv {
   public:
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        const char *old = getenv(name);
        if (old != nullptr) {
            had_old_ = true;
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_old_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

   private:
    const char *name_;
    bool had_old_ = false;
    std::string old_;
};

inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A private directory under the build tree's temporary area.
inline std::string make_temp_dir() {
    std::string pattern =
        std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/rockit-test-XXXXXX";
    char *dir = mkdtemp(pattern.data());
    return dir != nullptr ? std::string(dir) : std::string();
}

// Whether thread `tid` of this process sleeps in the kernel on a futex, as a thread waiting
// on a condition variable does (or on a lock another thread holds: the tests that ask hold
// none of the library's). Where the kernel does not name the wait channel, sleeping is taken
// as enough.
inline bool sleeps_on_futex(pid_t tid) {
    if (tid == 0) {
        return false;
    }
    std::string task = "/proc/self/task/" + std::to_string(tid);
    std::string stat = read_file(task + "/stat");
    size_t name_end = stat.rfind(')');  // the state follows the parenthesised name
    if (name_end == std::string::npos || name_end + 2 >= stat.size() || stat[name_end + 2] != 'S') {
        return false;
    }
    std::string wchan = read_file(task + "/wchan");
    return wchan.empty() || wchan == "0" || wchan.find("futex") != std::string::npos;
}

// A library call made on a thread of its own, for calls that block: the test waits until the
// call has blocked (or returned), acts, then waits until it returns. A call that never returns
// is left behind (its thread detached) rather than hanging the test.
template <class T>
class BlockingCall {
   public:
    template <class Call>
    explicit BlockingCall(Call call) : state_(std::make_shared<State>()) {
        thread_ = std::thread([state = state_, call] {
            state->tid = gettid();
            state->result = call();
            state->returned = true;
        });
    }
    ~BlockingCall() {
        if (returned()) {
            thread_.join();
        } else {
            thread_.detach();
        }
    }
    BlockingCall(const BlockingCall &) = delete;
    BlockingCall &operator=(const BlockingCall &) = delete;

    // True once the call sleeps; false if it returned first or never slept.
    bool wait_blocked() {
        wait_until([this] { return returned() || sleeps_on_futex(state_->tid); });
        return !returned() && sleeps_on_futex(state_->tid);
    }
    bool wait_returned() {
        return wait_until([this] { return returned(); });
    }
    bool returned() const { return state_->returned; }
    T result() const { return state_->result; }

   private:
    struct State {
        std::atomic<pid_t> tid{0};
        std::atomic<bool> returned{false};
        std::atomic<T> result{};
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace rockit_test
