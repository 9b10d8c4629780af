#include "fd_table.h"

#include <pthread.h>

namespace tavrin_sim {

FdTable &FdTable::get() {
    // Never destroyed: descriptors may be closed by exit handlers after
    // static destructors have run.
    static FdTable *table = [] {
        auto *t = new FdTable;
        // A child of fork() must not inherit the lock held by a thread
        // that does not exist there.
        pthread_atfork([] { get().mutex_.lock(); }, [] { get().mutex_.unlock(); },
                       [] { get().mutex_.unlock(); });
        return t;
    }();
    return *table;
}

std::shared_ptr<Device> FdTable::find(int fd) {
    if (!maybe_emulated(fd))
        return nullptr;
    std::lock_guard lock(mutex_);
    auto it = map_.find(fd);
    return it == map_.end() ? nullptr : it->second;
}

void FdTable::insert(int fd, std::shared_ptr<Device> device) {
    std::lock_guard lock(mutex_);
    map_[fd] = std::move(device);
    if (fd < kFastFds)
        fast_[fd].store(1, std::memory_order_release);
}

std::shared_ptr<Device> FdTable::remove(int fd) {
    if (!maybe_emulated(fd))
        return nullptr;
    std::lock_guard lock(mutex_);
    auto it = map_.find(fd);
    if (fd < kFastFds)
        fast_[fd].store(0, std::memory_order_release);
    if (it == map_.end())
        return nullptr;
    std::shared_ptr<Device> device = std::move(it->second);
    map_.erase(it);
    return device;
}

void FdTable::for_each(const std::function<void(Device &)> &visit) {
    std::lock_guard lock(mutex_);
    for (auto &[fd, device] : map_)
        visit(*device);
}

}  // namespace tavrin_sim
