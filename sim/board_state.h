// State of one simulated board, shared by the tool and every process running
// on the board: a file DIR/.sim/state mapped MAP_SHARED, guarded by a robust
// process-shared mutex. Changes that someone may be waiting for bump a
// generation word, on which waiters sleep with a futex.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "board.h"
#include "edid.h"
#include "ioctl_table.h"
#include "klog.h"

namespace tavrin_sim {

enum RateKind : std::int32_t { kRateInput = 0, kRateFixed = 1, kRateUnthrottled = 2 };

struct FaultEntry {
    // ioctl name, "open:/dev/...", "klogctl", "pthread_create" or
    // "send:/var/run/..." (a send on that socket)
    char op[64];
    std::int32_t error;
    std::int32_t count;  // remaining calls to fail; negative: until cleared
    std::int32_t skip;   // calls that run normally before the first failure
};

// Per-process bookkeeping, so that counts of what is open now survive a
// process that dies without closing.
struct ProcSlot {
    std::int32_t pid;
    std::int32_t open_now[kDeviceCount];
    std::int32_t streaming;
};

struct TouchRecord {
    std::int64_t sec;
    std::int64_t usec;
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
};

struct Counters {
    std::uint64_t ioctl[kIoctlCount];
    std::uint64_t ioctl_unknown;
    std::uint64_t opens[kDeviceCount];
    std::uint64_t events_posted;
    std::uint64_t events_dequeued;
    std::uint64_t edid_reads;
    std::uint64_t edid_writes;
    std::uint64_t log_status;
    std::uint64_t klog_reads;
    std::uint64_t frames_produced;
    std::uint64_t frames_delivered;
    std::uint64_t frames_dropped;
    // Frames handed out with V4L2_BUF_FLAG_ERROR (`tavrin-sim corrupt`).
    std::uint64_t frames_corrupted;
    std::uint64_t touch_events;
    std::uint64_t touch_events_read;
    // Reads of the touch device, with events or not. The UI thread reads it
    // once every input period, so this also counts the passes of its loop.
    std::uint64_t touch_reads;
    std::uint64_t faults_injected;
    std::uint64_t sockets_remapped;
};

struct SharedState {
    std::uint64_t magic;
    std::uint64_t layout_size;
    pthread_mutex_t mutex;
    alignas(8) std::uint32_t generation;  // futex word
    std::int32_t signal;                  // see timings.h
    std::uint64_t events_posted;
    std::int64_t last_event_ns;  // CLOCK_MONOTONIC of the last posted event
    std::int32_t rate_kind;
    double rate_fps;
    std::int32_t picture;  // PictureKind (test_picture.h)
    // ColorimetryKind (colour.h): how the receiver codes the input's RGB.
    std::int32_t colorimetry;
    std::int32_t fb_blank;
    // Frames still to be filled as corrupt ones; negative: until cleared.
    std::int32_t corrupt_frames;
    std::int32_t active_faults;
    std::int64_t boot_ns;  // CLOCK_MONOTONIC at which the board "booted"
    EdidHeld edid;
    FaultEntry faults[32];
    Counters counters;
    ProcSlot procs[64];
    static constexpr std::size_t kTouchCapacity = 4096;
    std::uint64_t touch_head;  // records ever written
    std::int32_t touch_x;      // last raw position and contact, for EVIOCGABS / EVIOCGKEY
    std::int32_t touch_y;
    std::int32_t touch_pressed;
    TouchRecord touch[kTouchCapacity];
    KlogRing klog;
};

std::int64_t monotonic_ns();

class Board {
   public:
    // Opens the board rooted at `root` (an absolute directory), creating
    // its state on first use. Returns nullptr and sets `error` on failure.
    static std::unique_ptr<Board> open(const std::string &root, std::string *error);
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    const std::string &root() const { return root_; }
    std::string sim_dir() const { return root_ + "/.sim"; }
    std::string fb_path() const { return sim_dir() + "/fb"; }
    std::string sysfs_dir() const { return sim_dir() + "/sys"; }

    SharedState &state() { return *state_; }

    class Lock {
       public:
        explicit Lock(Board &board);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

       private:
        pthread_mutex_t *mutex_;
    };

    // Wakes everyone waiting for a change.
    void notify();
    std::uint32_t generation();
    // Sleeps until the generation differs from `seen` or the time is up.
    void wait_for_change(std::uint32_t seen, int timeout_ms);

    // Counters may be bumped without the lock.
    void count(std::uint64_t &counter, std::uint64_t n = 1);
    static std::uint64_t read_counter(const std::uint64_t &counter);

    // Returns the errno to fail `op` with, consuming one count, or 0.
    int take_fault(std::string_view op);
    // count 0 clears the fault; the first `skip` calls of `op` run normally.
    // Returns false when the table is full.
    bool set_fault(std::string_view op, int error, int count, int skip = 0);
    // Whether some fault is set at all (without the lock).
    bool any_fault();

    std::uint64_t uptime_ns();
    // Appends to the kernel log; the caller holds the lock.
    void klog_locked(std::string_view text) { klog_append(state_->klog, text); }

    // Sets the input and logs the change; posts a source-change event if
    // asked. Takes the lock itself.
    void set_signal(int signal, bool post_event);
    void post_event();
    int signal();

    // Bookkeeping of this process (claimed on first use).
    void note_open(DeviceId id, int delta);
    void note_streaming(int delta);

   private:
    Board(std::string root, SharedState *state) : root_(std::move(root)), state_(state) {}
    ProcSlot *own_slot_locked();

    std::string root_;
    SharedState *state_;
    int slot_ = -1;
    int slot_pid_ = 0;
};

bool process_alive(int pid);

}  // namespace tavrin_sim
