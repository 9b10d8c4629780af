/*
 * Implements each tavrin-sim command. The commands other than run check their arguments before
 * opening the board, so a malformed one exits with kExitUsage before the root is created. Opening
 * the board turns --root into an absolute, existing directory and opens the Board there. A command
 * then changes the board's shared state, under Board::Lock or through atomic_ref stores, and calls
 * notify or post_event so the running program sees it. run instead writes the initial state, sets
 * up the environment and replaces itself with the program through execvp; board and system
 * failures exit with kExitFailure.
 */
#include "commands.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board_state.h"
#include "colour.h"
#include "gestures.h"
#include "ioctl_table.h"
#include "screenshot.h"
#include "stats_json.h"
#include "test_picture.h"
#include "timings.h"

namespace tavrin_sim {
namespace {

// The message starts with the command's name ("run: ..."), so the line reads "tavrin-sim run:
// ...", in the same form as main's messages.
int usage_error(const std::string &message) {
    std::fprintf(stderr, "tavrin-sim %s\n", message.c_str());
    return kExitUsage;
}

int failure(const std::string &message) {
    std::fprintf(stderr, "tavrin-sim: %s\n", message.c_str());
    return kExitFailure;
}

// Creates each directory along an absolute path, parents first. The search for the next '/' starts
// past index 1, so "/a/b" tries "/a" and then "/a/b". An existing component (EEXIST) is accepted.
// Any other mkdir error stops the walk and leaves errno set for the caller's message.
bool make_dirs(const std::string &path) {
    for (size_t pos = 1; pos != std::string::npos;) {
        pos = path.find('/', pos + 1);
        const std::string partial = path.substr(0, pos);
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The root as an absolute path, created if missing.
std::optional<std::string> absolute_root(const std::string &root, std::string *error) {
    if (root.empty()) {
        *error = "--root DIR is required";
        return std::nullopt;
    }
    // A relative root is joined to the working directory: "b" in /home/u becomes "/home/u/b".
    // make_dirs only walks absolute paths.
    std::string path = root;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) {
            *error = std::string("cannot get the working directory: ") + std::strerror(errno);
            return std::nullopt;
        }
        path = std::string(cwd) + "/" + path;
    }
    if (!make_dirs(path)) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // realpath runs only after the directories exist, because it fails on a missing path. It also
    // removes ".", ".." and symbolic links from the result.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        *error = "cannot resolve " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return std::string(resolved);
}

// The shared entry point of every command except run, which resolves the root and opens the board
// itself.
std::unique_ptr<Board> open_board(const Args &args, std::string *error) {
    const auto root = absolute_root(args.root, error);
    if (!root)
        return nullptr;
    return Board::open(*root, error);
}

// On an unknown name, the error lists the three non-mode states and then every mode name from
// video_modes(), in table order.
std::optional<int> checked_signal(const std::string &name, std::string *error) {
    const auto signal = parse_signal(name);
    if (!signal) {
        *error = "unknown signal '" + name + "' (none, nolock, range";
        for (const VideoMode &m : video_modes())
            *error += std::string(", ") + m.name;
        *error += ")";
    }
    return signal;
}

// The preload library beside this program: ../lib/libtavrin_sim.so.
std::optional<std::string> preload_library(std::string *error) {
    char exe[PATH_MAX];
    // readlink does not terminate what it writes, so one byte is held back and the '\0' is written
    // at n.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        *error = std::string("cannot find this program: ") + std::strerror(errno);
        return std::nullopt;
    }
    exe[n] = '\0';
    std::string dir(exe);
    // Drops the program's own name: /x/bin/tavrin-sim becomes /x/bin. That gives
    // /x/bin/../lib/libtavrin_sim.so, which realpath turns into /x/lib/libtavrin_sim.so or rejects
    // if the file is missing.
    dir.erase(dir.rfind('/'));
    const std::string candidate = dir + "/../lib/libtavrin_sim.so";
    char resolved[PATH_MAX];
    if (::realpath(candidate.c_str(), resolved) == nullptr) {
        *error = "cannot find the preload library " + candidate;
        return std::nullopt;
    }
    return std::string(resolved);
}

// Puts `first` before the variable's current value, e.g. LD_PRELOAD="a.so" becomes "LIB:a.so".
// When the variable is unset or empty the result is `first` alone, with no stray separator.
std::string prepend_list(const char *name, const std::string &first, char separator) {
    const char *old = std::getenv(name);
    if (old == nullptr || *old == '\0')
        return first;
    return first + separator + old;
}

// Same as prepend_list, but the new item goes last.
std::string append_list(const char *name, const std::string &last, char separator) {
    const char *old = std::getenv(name);
    if (old == nullptr || *old == '\0')
        return last;
    return std::string(old) + separator + last;
}

void write_touch_batch(Board &board, const TouchBatch &batch) {
    // One timestamp for the whole batch, taken before the lock, so all its events carry the same
    // time.
    timeval now{};
    ::gettimeofday(&now, nullptr);
    {
        Board::Lock lock(board);
        SharedState &s = board.state();
        // touch_head only grows. Each record's slot is the head modulo kTouchCapacity, so if the
        // ring is not read in time, its oldest records are overwritten.
        std::uint64_t head = s.touch_head;
        for (const InputRecord &e : batch.events) {
            s.touch[head % SharedState::kTouchCapacity] = {now.tv_sec, now.tv_usec, e.type, e.code,
                                                           e.value};
            ++head;
            // Besides the ring, the latest X, Y and BTN_TOUCH values are kept, updated in event
            // order, so the last event of each kind in the batch wins.
            if (e.type == EV_ABS && e.code == ABS_X)
                s.touch_x = e.value;
            if (e.type == EV_ABS && e.code == ABS_Y)
                s.touch_y = e.value;
            if (e.type == EV_KEY && e.code == BTN_TOUCH)
                s.touch_pressed = e.value;
        }
        // The new head is published with a release store after every record is written. A reader
        // that loads it with acquire ordering therefore sees all the records the head covers.
        std::atomic_ref<std::uint64_t>(s.touch_head).store(head, std::memory_order_release);
        // touch_events grows by the batch's size. wait_touch_read compares it with
        // touch_events_read.
        board.count(s.counters.touch_events, batch.events.size());
    }
    board.notify();
}

// Waits until the program has read every touch event written so far (at
// most 10 s: a program that reads none goes on without it).
void wait_touch_read(Board &board) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        // The generation is taken before the counters are checked and then handed to
        // wait_for_change, so each wait is tied to the state that check saw. Each round waits at
        // most 100 ms.
        const std::uint32_t seen = board.generation();
        const auto &counters = board.state().counters;
        if (Board::read_counter(counters.touch_events_read) >=
                Board::read_counter(counters.touch_events) ||
            std::chrono::steady_clock::now() >= give_up) {
            return;
        }
        board.wait_for_change(seen, 100);
    }
}

// Felt: the gesture's times count from the moment its first touch was
// read, as a finger stays down until a slow screen has felt it, so a
// program that reads the device late (on a busy machine) still sees the
// whole gesture, the press as long as it was.
void play_gesture(Board &board, const std::vector<TouchBatch> &batches, bool felt) {
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < batches.size(); ++i) {
        const TouchBatch &batch = batches[i];
        // Each batch is due at_ms after start. Because sleep_until takes an absolute time, the
        // time spent writing one batch does not push back the ones after it.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(batch.at_ms));
        write_touch_batch(board, batch);
        if (i == 0 && felt) {
            wait_touch_read(board);
            // Moves start so that the current moment counts as the first batch's at_ms. Example: a
            // press whose first batch is at 0 ms and release at 150 ms, read after 2 s, is
            // released 150 ms after that read rather than at once.
            start = std::chrono::steady_clock::now() - std::chrono::milliseconds(batch.at_ms);
        }
    }
}

std::optional<Point> parse_point(const std::string &x, const std::string &y) {
    const auto px = parse_int(x), py = parse_int(y);
    // Both coordinates must lie in 0..kScreenWidth-1 and 0..kScreenHeight-1. Negative or
    // non-numeric input is refused.
    if (!px || !py || *px < 0 || *py < 0 || *px >= kScreenWidth || *py >= kScreenHeight) {
        return std::nullopt;
    }
    return Point{*px, *py};
}

}  // namespace

int command_run(const Args &args) {
    // The program is whatever followed "--", or else the positional words, so "run --root D prog"
    // works too.
    std::vector<std::string> program = args.program;
    if (program.empty())
        program = args.positional;
    if (program.empty())
        return usage_error("run: no program given (run --root DIR -- PROGRAM ...)");
    std::string error;
    const auto root = absolute_root(args.root, &error);
    if (!root)
        return usage_error("run: " + error);
    std::optional<int> signal;
    if (args.signal && !(signal = checked_signal(*args.signal, &error))) {
        return usage_error("run: " + error);
    }
    // Each option is checked before the board is opened, so a bad one exits with kExitUsage and
    // writes no board state.
    std::optional<ColorimetryKind> colorimetry;
    if (args.colorimetry && !(colorimetry = parse_colorimetry(*args.colorimetry))) {
        return usage_error("run: --colorimetry must be one of " + colorimetry_names());
    }
    std::optional<int> blocks;
    if (args.edid_blocks) {
        blocks = parse_int(*args.edid_blocks);
        if (!blocks || *blocks < 0 || *blocks > static_cast<int>(kEdidMaxBlocks)) {
            return usage_error("run: --edid-blocks must be 0, 1 or 2");
        }
    }
    const auto library = preload_library(&error);
    if (!library)
        return failure(error);
    std::unique_ptr<Board> board = Board::open(*root, &error);
    if (!board)
        return failure(error);
    // The initial state is written before the program starts, so the program's first reads already
    // see the chosen input, colour coding and EDID.
    if (signal)
        board->set_signal(*signal, false);
    if (colorimetry)
        std::atomic_ref<std::int32_t>(board->state().colorimetry).store(*colorimetry);
    if (blocks) {
        Board::Lock lock(*board);
        edid_reset(board->state().edid, static_cast<unsigned>(*blocks));
    }
    // The device manager's sockets are created here by its stand-in.
    make_dirs(*root + "/var/run");
    // The Board is destroyed here because execvp replaces the process on success, and no
    // destructor would run after that.
    board.reset();

    ::setenv("TAVRIN_SIM_ROOT", root->c_str(), 1);
    ::setenv("LD_PRELOAD", prepend_list("LD_PRELOAD", *library, ':').c_str(), 1);
    // Sanitizer runtimes insist on coming first; ours is preloaded before.
    ::setenv("ASAN_OPTIONS", append_list("ASAN_OPTIONS", "verify_asan_link_order=0", ':').c_str(),
             1);
    // execvp needs a null-terminated array of char*. The pointers point into `program`, which
    // outlives the call; the const_cast is only there to fit execvp's signature.
    std::vector<char *> argv;
    for (const std::string &a : program)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    // execvp returns only on failure; 127 is the status shells use for a command that cannot be
    // run.
    std::fprintf(stderr, "tavrin-sim: cannot run %s: %s\n", argv[0], std::strerror(errno));
    return 127;
}

int command_signal(const Args &args) {
    if (args.positional.size() != 1)
        return usage_error("signal: expected one MODE");
    std::string error;
    const auto signal = checked_signal(args.positional[0], &error);
    if (!signal)
        return usage_error("signal: " + error);
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    board->set_signal(*signal, true);
    return 0;
}

int command_event(const Args &args) {
    if (!args.positional.empty())
        return usage_error("event: takes no arguments");
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    board->post_event();
    return 0;
}

int command_edid(const Args &args) {
    if (args.positional.size() != 1)
        return usage_error("edid: expected BLOCKS");
    const auto blocks = parse_int(args.positional[0]);
    if (!blocks || *blocks < 0 || *blocks > static_cast<int>(kEdidMaxBlocks))
        return usage_error("edid: BLOCKS must be 0, 1 or 2");
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    {
        Board::Lock lock(*board);
        edid_reset(board->state().edid, static_cast<unsigned>(*blocks));
    }
    board->notify();
    return 0;
}

int command_fail(const Args &args) {
    if (args.positional.size() < 2 || args.positional.size() > 3) {
        return usage_error("fail: expected OP ERRNO [COUNT]");
    }
    // OP@SKIP, e.g. "OP@3", sets skip to 3 and cuts op back to "OP". A negative or non-numeric
    // SKIP is a usage error.
    std::string op = args.positional[0];
    // OP@SKIP: the first SKIP calls run normally.
    int skip = 0;
    if (const size_t at = op.find('@'); at != std::string::npos) {
        const auto parsed = parse_int(op.substr(at + 1));
        if (!parsed || *parsed < 0)
            return usage_error("fail: SKIP must be a number");
        skip = *parsed;
        op.resize(at);
    }
    auto is_socket = [](const std::string &path) {
        for (const char *socket_path : kRemappedSockets) {
            if (path == socket_path)
                return true;
        }
        return false;
    };
    // A run-time file of the board: /var/run/NAME, without further levels.
    auto is_run_file = [](const std::string &path) {
        // The "/var/run/" prefix is 9 characters long, and the name after it must be non-empty
        // with no further '/'. "/var/run/a.pid" passes; "/var/run/" and "/var/run/d/a" do not.
        return path.starts_with("/var/run/") && path.size() > 9 &&
               path.find('/', 9) == std::string::npos;
    };
    // Each kind of operation is checked against what the board emulates before any fault is set,
    // so a misspelt target is a usage error, not a fault that never fires.
    if (op.starts_with("open:")) {
        if (find_device_node(op.substr(5)) == nullptr && !is_run_file(op.substr(5))) {
            return usage_error("fail: " + op.substr(5) +
                               " is neither an emulated device nor a file under /var/run");
        }
    } else if (op.starts_with("write:") || op.starts_with("rename:")) {
        const std::string path = op.substr(op.find(':') + 1);
        if (!is_run_file(path))
            return usage_error("fail: " + path + " is not a file under /var/run");
    } else if (op.starts_with("send:")) {
        if (!is_socket(op.substr(5))) {
            return usage_error("fail: " + op.substr(5) + " is not a socket of the board");
        }
    } else if (op != "klogctl" && op != "pthread_create") {
        // Any other OP must be an ioctl found by ioctl_index. It is stored under kIoctls' own
        // spelling of the name.
        const int index = ioctl_index(op);
        if (index < 0)
            return usage_error("fail: unknown operation " + op);
        op = kIoctls[index].name;
    }
    const auto error_number = parse_errno(args.positional[1]);
    if (!error_number)
        return usage_error("fail: unknown errno " + args.positional[1]);
    int count = 1;
    if (args.positional.size() == 3) {
        const auto parsed = parse_int(args.positional[2]);
        if (!parsed)
            return usage_error("fail: COUNT must be a number");
        // Any negative COUNT is stored as -1; zero and positive counts are stored as given.
        count = *parsed < 0 ? -1 : *parsed;
    }
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    // set_fault returning false means the board holds no room for another fault.
    if (!board->set_fault(op, *error_number, count, skip))
        return failure("fail: too many faults set");
    return 0;
}

int command_log(const Args &args) {
    if (!args.positional.empty())
        return usage_error("log: takes no arguments");
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    std::string text;
    {
        // The log is copied under the lock and written to stdout after the lock is released, so a
        // slow reader of the output does not hold the board's lock.
        Board::Lock lock(*board);
        text = klog_read_recent(board->state().klog, KlogRing::kCapacity);
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    // A failed flush turns into kExitFailure, so lost output does not pass as success.
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

int command_stats(const Args &args) {
    if (!args.positional.empty())
        return usage_error("stats: takes no arguments");
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    std::printf("%s\n", stats_json(*board).c_str());
    return std::fflush(stdout) == 0 ? 0 : kExitFailure;
}

int command_screenshot(const Args &args) {
    if (args.positional.size() != 1)
        return usage_error("screenshot: expected FILE.png");
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    // kFbSize bytes read as 16-bit pixels. A short read fails the command just as a read error
    // does.
    std::vector<std::uint16_t> panel(kFbSize / 2);
    const int fd = ::open(board->fb_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::pread(fd, panel.data(), kFbSize, 0) != static_cast<ssize_t>(kFbSize)) {
        // errno is saved before close, which may change it.
        const std::string why = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return failure("cannot read " + board->fb_path() + ": " + why);
    }
    ::close(fd);
    // The panel's pixels become an RGB picture of kScreenWidth by kScreenHeight before the PNG is
    // written.
    const std::vector<std::uint8_t> rgb = screen_rgb_from_panel(panel.data());
    if (!write_png(args.positional[0], rgb.data(), kScreenWidth, kScreenHeight, &error)) {
        return failure(error);
    }
    return 0;
}

int command_touch(const Args &args) {
    const auto &p = args.positional;
    std::vector<TouchBatch> gesture;
    const std::string range = " (screen points: X 0..299, Y 0..239)";
    if (args.command == "tap") {
        if (p.size() != 2)
            return usage_error("tap: expected X Y");
        const auto at = parse_point(p[0], p[1]);
        if (!at)
            return usage_error("tap: bad point" + range);
        gesture = tap_gesture(*at);
    } else if (args.command == "press") {
        if (p.size() != 3)
            return usage_error("press: expected X Y MS");
        const auto at = parse_point(p[0], p[1]);
        const auto ms = parse_int(p[2]);
        if (!at)
            return usage_error("press: bad point" + range);
        if (!ms || *ms < 0)
            return usage_error("press: MS must be a number of milliseconds");
        gesture = press_gesture(*at, *ms);
    } else {
        // swipe takes 4 or 5 words and lasts 200 ms without MS. press accepts 0 ms, but swipe
        // needs a positive duration.
        if (p.size() != 4 && p.size() != 5)
            return usage_error("swipe: expected X1 Y1 X2 Y2 [MS]");
        const auto from = parse_point(p[0], p[1]);
        const auto to = parse_point(p[2], p[3]);
        if (!from || !to)
            return usage_error("swipe: bad point" + range);
        int ms = 200;
        if (p.size() == 5) {
            const auto parsed = parse_int(p[4]);
            if (!parsed || *parsed <= 0)
                return usage_error("swipe: MS must be a positive number");
            ms = *parsed;
        }
        gesture = swipe_gesture(*from, *to, ms);
    }
    // The gesture is built and checked before the board is opened, so a bad point exits without
    // creating the root.
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    play_gesture(*board, gesture, args.felt);
    return 0;
}

int command_rate(const Args &args) {
    if (args.positional.size() != 1)
        return usage_error("rate: expected FPS, input or unthrottled");
    const std::string &value = args.positional[0];
    int kind = kRateFixed;
    double fps = 0;
    if (value == "input") {
        kind = kRateInput;
    } else if (value == "unthrottled") {
        kind = kRateUnthrottled;
    } else {
        char *end = nullptr;
        fps = std::strtod(value.c_str(), &end);
        // end == value.c_str() catches input with no number, *end catches trailing text, and the
        // negated range test also refuses NaN, for which both comparisons are false.
        if (end == value.c_str() || *end != '\0' || !(fps > 0 && fps <= 1000)) {
            return usage_error("rate: expected FPS (0 < FPS <= 1000), input or unthrottled");
        }
    }
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    {
        // rate_fps and rate_kind change under the lock together, so a reader holding the lock
        // never sees a new kind with an old rate. fps stays 0 for input and unthrottled.
        Board::Lock lock(*board);
        board->state().rate_fps = fps;
        std::atomic_ref<std::int32_t>(board->state().rate_kind).store(kind);
    }
    board->notify();
    return 0;
}

int command_corrupt(const Args &args) {
    const auto count = args.positional.size() == 1 ? parse_int(args.positional[0]) : std::nullopt;
    if (!count)
        return usage_error("corrupt: expected COUNT");
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    // Negative counts become -1, as in fail; 0 is stored as given.
    std::atomic_ref<std::int32_t>(board->state().corrupt_frames).store(*count < 0 ? -1 : *count);
    board->notify();
    return 0;
}

int command_picture(const Args &args) {
    const auto kind =
        args.positional.size() == 1 ? parse_picture(args.positional[0]) : std::nullopt;
    if (!kind)
        return usage_error("picture: expected bars, desktop, still or colours");
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    // The picture kind is a single int32 stored through atomic_ref, so no lock is taken.
    std::atomic_ref<std::int32_t>(board->state().picture).store(*kind);
    board->notify();
    return 0;
}

int command_colorimetry(const Args &args) {
    const auto kind =
        args.positional.size() == 1 ? parse_colorimetry(args.positional[0]) : std::nullopt;
    if (!kind)
        return usage_error("colorimetry: expected one of " + colorimetry_names());
    std::string error;
    auto board = open_board(args, &error);
    if (!board)
        return failure(error);
    // exchange stores the new coding and returns the old one in one step, so setting the same
    // value again posts no event.
    const std::int32_t before =
        std::atomic_ref<std::int32_t>(board->state().colorimetry).exchange(*kind);
    // A receiver tells a new colour coding of the input (a new AVI InfoFrame)
    // as a source change, so that capture sets its format, and with it the
    // colorimetry, again.
    if (before != *kind)
        board->post_event();
    return 0;
}

}  // namespace tavrin_sim
