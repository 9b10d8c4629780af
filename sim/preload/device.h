// An emulated device behind one open file description. Each one is backed
// by a real kernel object (eventfd, socket or file) whose descriptor the
// process gets, so that select, poll, close, dup and mmap behave as usual;
// the emulation keeps its own duplicates to signal and query it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>

#include "board.h"

namespace tavrin_sim {

class Board;
class SimProcess;

// Makes a backing descriptor readable (eventfd: POLLIN) or flags an urgent
// condition (socket out-of-band byte: POLLPRI), and takes it back.
class Readiness {
   public:
    // Signals through a duplicate of an eventfd.
    static Readiness eventfd(int dup_fd) { return Readiness(dup_fd, dup_fd, false); }
    // Signals with an out-of-band byte from `peer` to the socket whose
    // duplicate is `own`.
    static Readiness priority(int peer, int own) { return Readiness(peer, own, true); }
    Readiness(Readiness &&other) noexcept;
    Readiness &operator=(Readiness &&) = delete;
    ~Readiness();

    // Idempotent; the caller serialises calls.
    void set(bool ready);

   private:
    Readiness(int signal_fd, int clear_fd, bool priority)
        : signal_fd_(signal_fd), clear_fd_(clear_fd), priority_(priority) {}
    int signal_fd_;
    int clear_fd_;
    bool priority_;
    bool ready_ = false;
};

class Device {
   public:
    Device(SimProcess &sim, const DeviceNode &node, int status_fd);
    virtual ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    const DeviceNode &node() const { return node_; }

    // Results are >= 0 on success, -errno on failure.
    virtual long ioctl(unsigned long request, void *arg) = 0;
    virtual ssize_t read(int fd, void *buf, size_t count);
    // Checks an mmap of the process's descriptor `fd`; a device whose memory lies elsewhere
    // points `fd` and `offset` at what to map instead. 0 or -errno.
    virtual int check_mmap(size_t length, off_t &offset, int &fd);
    // Called by the watcher thread after another process changed the board.
    virtual void on_board_change() {}

   protected:
    Board &board();
    SimProcess &sim() { return sim_; }
    // O_NONBLOCK of the open file description, which the process may change
    // with fcntl at any time.
    bool nonblocking() const;

   private:
    SimProcess &sim_;
    const DeviceNode &node_;
    int status_fd_;  // our duplicate of the process's descriptor
};

// Opens the emulated `node` with the open(2) `flags`. Returns the new
// descriptor or -errno.
int open_device(SimProcess &sim, const DeviceNode &node, int flags,
                std::shared_ptr<Device> *device);

// What stat(2) says about an emulated node.
void fill_node_stat(const DeviceNode &node, struct stat *st);
void fill_node_statx(const DeviceNode &node, struct statx *st);

// A duplicate for the emulation's own use, out of the range of low numbers
// the process might expect to get from its next open.
int internal_dup(int fd);

// The descriptor the process gets for an emulated node, and the emulation's
// two duplicates of it: one to signal readiness on, one to read the open
// file description's status flags through.
struct Backing {
    int fd = -1;
    int own = -1;
    int status = -1;
};

// Makes the duplicates of the new descriptor `fd`. On failure closes `fd`
// and returns -errno.
int make_backing(int fd, Backing *backing);

// An eventfd with the O_CLOEXEC and O_NONBLOCK of the open(2) `flags`, and
// its duplicates; readable while the device has something to read.
int eventfd_backing(int flags, Backing *backing);

}  // namespace tavrin_sim
