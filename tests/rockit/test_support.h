// Helpers shared by the media-library tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "rk_mpi_sys.h"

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

}  // namespace rockit_test
