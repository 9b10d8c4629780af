// Which descriptors of the process are emulated devices. Calls on other
// descriptors must stay cheap, so a flag array answers "not ours" without a
// lock; the map holds the device objects, shared with calls in progress so
// that a blocking call outlives a close of its descriptor, as on Linux.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tavrin_sim {

class Device;

class FdTable {
   public:
    static FdTable &get();

    bool maybe_emulated(int fd) const {
        if (fd < 0)
            return false;
        if (fd >= kFastFds)
            return true;
        return fast_[fd].load(std::memory_order_acquire) != 0;
    }
    std::shared_ptr<Device> find(int fd);
    void insert(int fd, std::shared_ptr<Device> device);
    std::shared_ptr<Device> remove(int fd);
    // Calls `visit` for every open descriptor's device under the table's
    // lock, without taking references: a device is then only ever released
    // after a lock the closing thread also takes, which keeps the release
    // ordered for sanitizers too.
    void for_each(const std::function<void(Device &)> &visit);

   private:
    static constexpr int kFastFds = 65536;
    std::atomic<std::uint8_t> fast_[kFastFds] = {};
    std::mutex mutex_;
    std::unordered_map<int, std::shared_ptr<Device>> map_;
};

}  // namespace tavrin_sim
