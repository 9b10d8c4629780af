/*
 * Creates and maps the board's shared state file and gives processes synchronised access to it.
 * Board::open sizes the file and, under an exclusive flock, initialises it when it is new or its
 * magic or layout size differ, then creates the framebuffer and sysfs files beside it. Multi-field
 * changes go through Board::Lock on the robust mutex, while counters, the signal and the fault
 * count use atomic_ref without it. notify bumps the generation word that wait_for_change sleeps
 * on, and each process claims a ProcSlot on first use for its open and streaming counts.
 */
#include "board_state.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>

#include "kernel_messages.h"
#include "timings.h"

namespace tavrin_sim {
namespace {

constexpr std::uint64_t kMagic = 0x54415652494e5349ull;  // "TAVRINSI"

// The board "booted" this long before its state was created, so that the
// boot messages sit before anything the simulation logs.
constexpr std::int64_t kBootLeadNs = 8'000'000'000;

// Creates each prefix of path ending at a slash, then path itself; existing directories are
// accepted. For "/a/b" the search starts past the leading slash, making "/a" then "/a/b".
bool make_dirs(const std::string &path) {
    std::string partial;
    for (size_t pos = 0; pos != std::string::npos;) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool write_file(const std::string &path, const std::string &text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// The sysfs entries that tools look up to tell what kind of node a device
// number is (/sys/dev/char/MAJ:MIN/uevent).
bool make_sysfs(const std::string &sysfs) {
    for (const DeviceNode &node : kDeviceNodes) {
        const std::string dir =
            sysfs + "/dev/char/" + std::to_string(node.major) + ":" + std::to_string(node.minor);
        if (!make_dirs(dir))
            return false;
        const std::string uevent = "MAJOR=" + std::to_string(node.major) +
                                   "\nMINOR=" + std::to_string(node.minor) +
                                   "\nDEVNAME=" + node.devname + "\n";
        if (!write_file(dir + "/uevent", uevent))
            return false;
    }
    return true;
}

// Grows the file to kFbSize (240 x 300 x 2 = 144000 bytes) only when smaller; a file of that size
// or larger keeps its length and contents.
bool make_framebuffer(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_size < static_cast<off_t>(kFbSize))
        ok = ::ftruncate(fd, kFbSize) == 0;
    ::close(fd);
    return ok;
}

// Zeroes the whole state before setting defaults. The mutex is process-shared so every process
// mapping the file can use it, and robust so a holder's death is reported rather than blocking
// everyone.
void init_state(SharedState *s) {
    std::memset(static_cast<void *>(s), 0, sizeof *s);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&s->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    s->signal = default_signal();
    s->rate_kind = kRateInput;
    s->rate_fps = 0;
    s->boot_ns = monotonic_ns() - kBootLeadNs;
    edid_reset(s->edid, kEdidMaxBlocks);
    klog_append(s->klog, boot_messages());
    s->layout_size = sizeof *s;
    // The magic is written last, so a state whose initialisation stopped part way has none and is
    // initialised again by the next open.
    std::atomic_ref<std::uint64_t>(s->magic).store(kMagic, std::memory_order_release);
}

}  // namespace

std::int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool process_alive(int pid) {
    // Signal 0 only probes; EPERM means the process exists under another user. A pid of 0 or below
    // is never alive, since kill would then address process groups.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::unique_ptr<Board> Board::open(const std::string &root, std::string *error) {
    const std::string sim = root + "/.sim";
    auto fail = [&](const std::string &what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return nullptr;
    };
    if (!make_dirs(sim))
        return fail("cannot create " + sim);
    const std::string path = sim + "/state";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail("cannot open " + path);
    // The first opener initialises under an exclusive file lock; everyone
    // else waits for it here.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return fail("cannot stat " + path);
    }
    // Any size but the exact layout, an empty new file included, makes the state fresh; ftruncate
    // then sets that size, shrinking a larger file too.
    const bool fresh = st.st_size != static_cast<off_t>(sizeof(SharedState));
    if (fresh && ::ftruncate(fd, sizeof(SharedState)) != 0) {
        ::close(fd);
        return fail("cannot size " + path);
    }
    void *map = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        ::close(fd);
        return fail("cannot map " + path);
    }
    auto *state = static_cast<SharedState *>(map);
    if (fresh || state->magic != kMagic || state->layout_size != sizeof(SharedState)) {
        init_state(state);
    }
    // The device files are made while the flock is still held; the mapping stays valid after the
    // descriptor is closed.
    const bool files_ok = make_framebuffer(sim + "/fb") && make_sysfs(sim + "/sys");
    ::flock(fd, LOCK_UN);
    ::close(fd);
    if (!files_ok) {
        ::munmap(map, sizeof(SharedState));
        return fail("cannot create the device files under " + sim);
    }
    return std::unique_ptr<Board>(new Board(root, state));
}

Board::~Board() {
    ::munmap(state_, sizeof(SharedState));
}

Board::Lock::Lock(Board &board) : mutex_(&board.state_->mutex) {
    int rc;
    // On EOWNERDEAD the lock is acquired; pthread_mutex_consistent below keeps the mutex from
    // becoming unrecoverable at the next unlock.
    while ((rc = pthread_mutex_lock(mutex_)) == EINTR) {
    }
    // A process died holding the lock: the state is still usable, as every
    // critical section leaves it consistent field by field.
    if (rc == EOWNERDEAD)
        pthread_mutex_consistent(mutex_);
}

Board::Lock::~Lock() {
    pthread_mutex_unlock(mutex_);
}

// The generation is bumped before waking, so a waiter checking after the bump sees a new value and
// does not sleep. The futex is not private, so the wake reaches every process mapping the file.
void Board::notify() {
    std::atomic_ref<std::uint32_t>(state_->generation).fetch_add(1, std::memory_order_acq_rel);
    ::syscall(SYS_futex, &state_->generation, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

std::uint32_t Board::generation() {
    return std::atomic_ref<std::uint32_t>(state_->generation).load(std::memory_order_acquire);
}

// FUTEX_WAIT returns at once if the word already differs from seen, else sleeps for a relative
// timeout: 1500 ms becomes 1 s and 500000000 ns. A signal can also end it early, so a return alone
// does not mean a change.
void Board::wait_for_change(std::uint32_t seen, int timeout_ms) {
    timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
    ::syscall(SYS_futex, &state_->generation, FUTEX_WAIT, seen, &timeout, nullptr, 0);
}

void Board::count(std::uint64_t &counter, std::uint64_t n) {
    std::atomic_ref<std::uint64_t>(counter).fetch_add(n, std::memory_order_relaxed);
}

std::uint64_t Board::read_counter(const std::uint64_t &counter) {
    return std::atomic_ref<std::uint64_t>(const_cast<std::uint64_t &>(counter))
        .load(std::memory_order_relaxed);
}

// An active_faults of zero skips the lock. Otherwise the first active entry for op decides: while
// skip is above zero a call decrements it and succeeds; after that each call returns error, and a
// positive count reaching zero frees the entry. Count 2, skip 1 gives 0, error, error, then the
// entry is cleared.
int Board::take_fault(std::string_view op) {
    if (std::atomic_ref<std::int32_t>(state_->active_faults).load(std::memory_order_acquire) == 0) {
        return 0;
    }
    Lock lock(*this);
    for (FaultEntry &f : state_->faults) {
        if (f.count == 0 || op != f.op)
            continue;
        if (f.skip > 0) {
            --f.skip;
            return 0;
        }
        const int error = f.error;
        if (f.count > 0 && --f.count == 0) {
            std::memset(&f, 0, sizeof f);
            std::atomic_ref<std::int32_t>(state_->active_faults).fetch_sub(1);
        }
        count(state_->counters.faults_injected);
        return error;
    }
    return 0;
}

bool Board::any_fault() {
    return std::atomic_ref<std::int32_t>(state_->active_faults).load(std::memory_order_acquire) !=
           0;
}

// op must fit the 64-byte field with room for the terminating NUL left by the memset. An active
// entry for op is updated in place, else the first entry with count 0 is claimed. Count 0 frees
// the entry, or does nothing when none is active, so active_faults stays the number of entries
// with nonzero count.
bool Board::set_fault(std::string_view op, int error, int count, int skip) {
    if (op.size() >= sizeof(FaultEntry::op))
        return false;
    Lock lock(*this);
    FaultEntry *slot = nullptr;
    for (FaultEntry &f : state_->faults) {
        if (f.count != 0 && op == f.op) {
            slot = &f;
            break;
        }
    }
    if (slot == nullptr) {
        if (count == 0)
            return true;
        for (FaultEntry &f : state_->faults) {
            if (f.count == 0) {
                slot = &f;
                break;
            }
        }
        if (slot == nullptr)
            return false;
        std::memset(slot, 0, sizeof *slot);
        std::memcpy(slot->op, op.data(), op.size());
        std::atomic_ref<std::int32_t>(state_->active_faults).fetch_add(1);
    }
    slot->error = error;
    slot->count = count;
    slot->skip = skip;
    if (count == 0) {
        std::memset(slot, 0, sizeof *slot);
        std::atomic_ref<std::int32_t>(state_->active_faults).fetch_sub(1);
    }
    return true;
}

// boot_ns lies kBootLeadNs before creation, so a fresh board reports about 8 s of uptime.
std::uint64_t Board::uptime_ns() {
    return static_cast<std::uint64_t>(monotonic_ns() - state_->boot_ns);
}

// The lock is released first; post_event takes it again and then notifies, so either path ends in
// one generation bump.
void Board::set_signal(int signal, bool post) {
    {
        Lock lock(*this);
        std::atomic_ref<std::int32_t>(state_->signal).store(signal, std::memory_order_release);
        klog_locked(input_change_messages(uptime_ns(), signal));
    }
    if (post) {
        post_event();
    } else {
        notify();
    }
}

void Board::post_event() {
    {
        Lock lock(*this);
        ++state_->events_posted;
        state_->last_event_ns = monotonic_ns();
        count(state_->counters.events_posted);
    }
    notify();
}

int Board::signal() {
    return std::atomic_ref<std::int32_t>(state_->signal).load(std::memory_order_acquire);
}

// The cached index is reused only while getpid matches, so a forked child scans again. The scan
// prefers a slot holding this pid, else the first free slot or one whose process is gone, which is
// zeroed, dropping the dead process's counts. With all 64 slots held by live processes it returns
// null and nothing is recorded.
ProcSlot *Board::own_slot_locked() {
    const int pid = static_cast<int>(::getpid());
    if (slot_ >= 0 && slot_pid_ == pid && state_->procs[slot_].pid == pid) {
        return &state_->procs[slot_];
    }
    // First use in this process (or after a fork): take a free or stale slot.
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(std::size(state_->procs)); ++i) {
        ProcSlot &p = state_->procs[i];
        if (p.pid == pid) {
            chosen = i;
            break;
        }
        if (chosen < 0 && (p.pid == 0 || !process_alive(p.pid)))
            chosen = i;
    }
    if (chosen < 0)
        return nullptr;
    ProcSlot &p = state_->procs[chosen];
    if (p.pid != pid) {
        std::memset(&p, 0, sizeof p);
        p.pid = pid;
    }
    slot_ = chosen;
    slot_pid_ = pid;
    return &p;
}

void Board::note_open(DeviceId id, int delta) {
    Lock lock(*this);
    if (ProcSlot *p = own_slot_locked())
        p->open_now[id] += delta;
}

void Board::note_streaming(int delta) {
    Lock lock(*this);
    if (ProcSlot *p = own_slot_locked())
        p->streaming += delta;
}

}  // namespace tavrin_sim
