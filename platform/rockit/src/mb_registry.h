// The pools and blocks behind the RK_MPI_MB_* functions.
//
// Every block is a dma-buf of the block size from the system heap (a memfd
// where the machine has no heap), mapped once. Its MB_BLK handle
// is a serial number dressed as a pointer, never reused, and looked up
// before use: a stale or foreign handle is refused, never followed, and
// cannot name a newer block.
// Besides the callers' pools the registry holds private blocks, which the
// encoder uses for its stream buffers: they answer Handle2Fd/VirAddr like
// any block but cannot be released by callers and are not counted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "rk_comm_mb.h"

namespace rockit {

struct MbBlock {
    MB_BLK handle = nullptr;
    int fd = -1;
    void *addr = nullptr;
    uint64_t size = 0;
    MB_POOL pool = MB_INVALID_POOLID;  // MB_INVALID_POOLID for private blocks
    bool lent = false;
    // Identity of the buffer, to recognise duplicates of its descriptor.
    uint64_t dev = 0;
    uint64_t ino = 0;
};

struct MbCounts {
    uint32_t pools = 0;
    uint32_t blocks = 0;
    uint32_t blocks_free = 0;
};

// A block's memory as seen at one moment.
struct MbView {
    void *addr = nullptr;
    uint64_t size = 0;
};

class MbRegistry {
   public:
    static MbRegistry &instance();

    // Returns the pool or MB_INVALID_POOLID and sets *error.
    MB_POOL create_pool(const MB_POOL_CONFIG_S &config, uint32_t *error);
    uint32_t destroy_pool(MB_POOL pool);
    MbBlock *get_block(MB_POOL pool, uint64_t size, bool wait);
    uint32_t release_block(MB_BLK handle);
    int fd_of(MB_BLK handle);
    bool view(MB_BLK handle, MbView *view);
    MB_BLK block_of_fd(int fd);

    MbBlock *create_private(uint64_t size);
    void destroy_private(MbBlock *block);

    void destroy_all();
    MbCounts counts();

   private:
    struct Pool {
        MB_POOL id = MB_INVALID_POOLID;
        uint64_t block_size = 0;
        uint32_t block_count = 0;
        std::vector<MbBlock *> blocks;
        std::condition_variable freed;
        int waiters = 0;
        bool destroyed = false;
    };

    // A new buffer's descriptor, or -1 (logged).
    int new_buffer_locked(uint64_t size);
    MbBlock *allocate_locked(uint64_t size, MB_POOL pool);
    void free_locked(MbBlock *block);
    void destroy_pool_locked(std::map<MB_POOL, std::shared_ptr<Pool>>::iterator it);

    std::mutex mutex_;
    std::map<MB_POOL, std::shared_ptr<Pool>> pools_;
    std::unordered_map<MB_BLK, MbBlock *> live_;
    std::unordered_map<int, MbBlock *> by_fd_;
    MB_POOL next_id_ = 0;
    uintptr_t last_handle_ = 0x100000;
    bool memfd_told_ = false;  // the fallback to memfds was logged
};

}  // namespace rockit
