/*
 * Runs programs for the tests and gathers their output. tool builds a tavrin-sim command line and
 * hands it to run, and counter parses that tool's stats output. TempRoot makes a directory with
 * mkdtemp and deletes it through remove_tree on destruction; read_png decodes through libpng into
 * packed 8-bit RGB rows.
 */
#include "sim_test_support.h"

#include "wait.h"

#include <fcntl.h>
#include <ftw.h>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace sim_test {

RunResult run(const std::vector<std::string> &argv) {
    int out_pipe[2], err_pipe[2];
    // Both pipe pairs are close-on-exec so the child inherits none of the four ends; the dup2
    // actions give it fresh copies on 1 and 2, which lack that flag.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // stdin is /dev/null so a child that reads input sees end of file instead of the test's own
    // stdin.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH when argv[0] has no slash. The parent then closes its write ends,
    // or reads would never see end of file and the loop below would not finish.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    RunResult result;
    if (rc != 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        // 127 is what a shell reports for a command it cannot run; rc is the error number itself,
        // not errno.
        result.status = 127;
        result.err = std::string("cannot run ") + argv[0] + ": " + std::strerror(rc);
        return result;
    }
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string *sinks[2] = {&result.out, &result.err};
    int open_pipes = 2;
    // Both pipes are drained together so a child blocked on a full stderr pipe cannot stall the
    // reading of stdout, or the reverse; poll skips the entries set to -1 once closed.
    while (open_pipes > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A killed child reports 128 plus its signal number, e.g. 137 for signal 9.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string tool_path() {
    return std::string(TAVRIN_BIN_DIR) + "/tavrin-sim";
}

RunResult tool(const std::string &root, const std::string &command,
               const std::vector<std::string> &args) {
    std::vector<std::string> argv = {tool_path(), command, "--root", root};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv);
}

std::optional<long long> counter(const std::string &root, const std::string &key) {
    const RunResult r = tool(root, "stats");
    // The opening quote keeps a key from matching the tail of a longer one; strtoll skips spaces
    // after the colon, so "frames_delivered": 42 gives 42, while a non-numeric value or a failed
    // run gives nothing.
    const std::string label = "\"" + key + "\":";
    const size_t at = r.out.find(label);
    if (r.status != 0 || at == std::string::npos)
        return std::nullopt;
    char *end = nullptr;
    const char *start = r.out.c_str() + at + label.size();
    const long long value = std::strtoll(start, &end, 10);
    if (end == start)
        return std::nullopt;
    return value;
}

bool program_exists(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (::access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

bool wait_for(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    return wait_until(condition, (int)timeout.count());
}

TempRoot::TempRoot() {
    char pattern[] = "/tmp/tavrin-sim-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempRoot::~TempRoot() {
    remove_tree(path_);
}

// FTW_DEPTH visits a directory's contents before the directory, so remove finds it empty; FTW_PHYS
// removes symbolic links themselves rather than following them, and a failing remove stops the
// walk.
void remove_tree(const std::string &path) {
    ::nftw(
        path.c_str(),
        [](const char *p, const struct stat *, int, struct FTW *) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<Image> read_png(const std::string &path) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Image image;
    // libpng jumps back here on any read error; this branch frees its structures, closes the file
    // and yields nothing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return std::nullopt;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // The transforms above reduce 16-bit, palette and alpha images to 8-bit RGB; a greyscale image
    // keeps one channel and is rejected through the same error path.
    if (png_get_channels(png, info) != 3)
        longjmp(png_jmpbuf(png), 1);
    image.rgb.resize(size_t(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        png_read_row(png, &image.rgb[size_t(y) * image.width * 3], nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}

}  // namespace sim_test
