/*
 * Starts child programs for end-to-end tests and lets a test watch and end them. The constructor
 * forks and execs the program, with its standard output and error going to two files in a
 * directory the caller gives. The test then reads those files: out() and err() at any time, and
 * wait_out() and wait_err() until some text appears. wait() reaps the child through waitpid and
 * caches the status. The destructor kills and reaps a child that was never reaped. run_command()
 * wraps the whole cycle in a temporary directory.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char **environ;

// Read in one go into a string of the file's size: through a stringstream
// a recorded stream or a decoded video was copied twice and grown many times.
std::string read_file(const std::string &path) {
    std::string data;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that is missing or cannot be opened reads as an empty string, just like an empty
    // file. The child creates its output files after the fork, so a read made right after
    // construction can find no file yet.
    if (fd < 0) {
        return data;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        data.reserve((size_t)st.st_size);
    }
    char chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried; any other error ends the loop and keeps what
        // was read so far.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        data.append(chunk, (size_t)n);
    }
    close(fd);
    return data;
}

std::string make_temp_dir(const std::string &prefix) {
    // mkdtemp replaces the six trailing X's in place, so it needs a writable, NUL-terminated copy:
    // "tavrin-run-" becomes "/tmp/tavrin-run-" followed by six random characters.
    std::string templ = "/tmp/" + prefix + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return buf.data();
}

void remove_tree(const std::string &path) {
    std::error_code ec;
    // The error_code overload reports failures into ec, which is ignored here, instead of
    // throwing.
    std::filesystem::remove_all(path, ec);
}

static pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                   const std::string &out_path, const std::string &err_path, bool close_stdin) {
    // Every vector is built before fork, so the child only opens files, duplicates descriptors and
    // calls execve.
    std::vector<char *> args;
    for (const auto &a : argv) {
        args.push_back(const_cast<char *>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> env_strings;
    // The child gets this process's whole environment, with the extra entries appended after it.
    for (char **e = environ; *e != nullptr; e++) {
        env_strings.push_back(*e);
    }
    for (const auto &e : env) {
        env_strings.push_back(e);
    }
    std::vector<char *> envp;
    for (auto &e : env_strings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Both files are truncated, so a Process whose name repeats in the same directory
        // overwrites the earlier output.
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Stdin is either left closed or pointed at /dev/null, so the child never reads the test
        // runner's standard input.
        if (close_stdin) {
            close(0);
        } else {
            int in = open("/dev/null", O_RDONLY);
            dup2(in, 0);
            close(in);
        }
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
        // Children of the test get default signal handling whatever the
        // test runner set up.
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // execve does not search PATH, so argv[0] must be a path. If exec fails, the child exits
        // with 127, and wait() reports that as the status.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

Process::Process(const std::vector<std::string> &argv, const std::string &out_dir,
                 const std::vector<std::string> &env, bool close_stdin) {
    // The counter is shared by all Process objects in the program, so names run proc0, proc1 and
    // so on, and two processes sharing out_dir get distinct files.
    static int counter = 0;
    std::string base = out_dir + "/proc" + std::to_string(counter++);
    out_path_ = base + ".out";
    err_path_ = base + ".err";
    pid_ = spawn(argv, env, out_path_, err_path_, close_stdin);
}

Process::~Process() {
    // Only a child that has not been reaped is killed, because once it is reaped its pid may
    // belong to another process. The wait afterwards reaps the killed child.
    if (!status_) {
        kill(pid_, SIGKILL);
        wait(5000);
    }
}

std::string Process::out() const {
    return read_file(out_path_);
}
std::string Process::err() const {
    return read_file(err_path_);
}

static uint64_t file_size(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (uint64_t)st.st_size : 0;
}

uint64_t Process::output_bytes() const {
    return file_size(out_path_) + file_size(err_path_);
}

// A line that comes after work the process reports as it goes (a restart, a
// stop sequence) comes late on a busy machine, not never.
// The file is read again only once it has grown.
static bool wait_text(const Process &p, const std::string &path, const std::string &text,
                      int stall_ms) {
    // The starting value is one no real size will equal, so the first poll always reads the file,
    // even an empty one. After that, the file is read again only when its size changes. Progress
    // counts both files, so a child still writing to standard error keeps a wait on standard
    // output going.
    uint64_t read_at = UINT64_MAX;
    return wait_progress(
        [&] {
            const uint64_t size = file_size(path);
            if (size == read_at) {
                return false;
            }
            read_at = size;
            return read_file(path).find(text) != std::string::npos;
        },
        [&] { return p.output_bytes(); }, stall_ms);
}

bool Process::wait_out(const std::string &text, int stall_ms) const {
    return wait_text(*this, out_path_, text, stall_ms);
}

bool Process::wait_err(const std::string &text, int stall_ms) const {
    return wait_text(*this, err_path_, text, stall_ms);
}

int Process::count_out(const std::string &text) const {
    std::string s = out();
    int n = 0;
    // The search restarts one character past each match, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (size_t pos = s.find(text); pos != std::string::npos; pos = s.find(text, pos + 1)) {
        n++;
    }
    return n;
}

void Process::signal(int signum) const {
    kill(pid_, signum);
}

std::optional<int> Process::wait(int timeout_ms) {
    // The status is cached because waitpid can collect a child only once; later calls return it
    // without polling.
    if (status_) {
        return status_;
    }
    bool done = wait_until(
        [&] {
            int st = 0;
            pid_t r = waitpid(pid_, &st, WNOHANG);
            if (r == pid_) {
                // A normal exit gives its code, for example 3. A kill gives 128 plus the signal
                // number, so SIGKILL (9) gives 137.
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return true;
            }
            return false;
        },
        timeout_ms);
    return done ? status_ : std::nullopt;
}

bool Process::running() {
    // With a zero timeout, the predicate still runs once, so a child that has ended is reaped
    // here.
    return !wait(0).has_value();
}

RunResult run_command(const std::vector<std::string> &argv, int timeout_ms) {
    std::string dir = make_temp_dir("tavrin-run-");
    // A timeout leaves the status at -1, but the output is still collected. Leaving the block
    // kills and reaps the child before its directory is removed.
    RunResult result{-1, "", ""};
    {
        Process p(argv, dir);
        auto st = p.wait(timeout_ms);
        result.status = st ? *st : -1;
        result.out = p.out();
        result.err = p.err();
    }
    remove_tree(dir);
    return result;
}
