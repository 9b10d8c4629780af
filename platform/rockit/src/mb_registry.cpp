/*
 * Makes each block from a buffer of the system dma-buf heap, or from a sized memfd when that heap
 * device does not exist, maps it, and records it in live_ by handle and in by_fd_ by descriptor.
 * Pools lend such blocks: get_block reuses an unlent block, grows the pool up to its count, or
 * waits on the pool's condition variable until release_block or destroy_pool signals. One mutex
 * guards every table and pool, and the _locked methods expect their caller to hold it.
 */
#include "mb_registry.h"

#include <fcntl.h>
#include <linux/dma-heap.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal_log.h"
#include "raw_enum.h"

namespace rockit {
namespace {

// Large enough for any real pool; stops a garbage count from exhausting
// descriptors.
constexpr uint32_t kMaxBlocksPerPool = 1024;

// The board's blocks are dma-bufs, which V4L2 devices import; the kernel's
// system heap gives them on any machine that has one.
constexpr char kHeapPath[] = "/dev/dma_heap/system";

}  // namespace

MbRegistry &MbRegistry::instance() {
    // Never destroyed: threads of the process may still use blocks while it
    // exits.
    static MbRegistry &registry = *new MbRegistry;
    return registry;
}

int MbRegistry::new_buffer_locked(uint64_t size) {
    int heap = open(kHeapPath, O_RDWR | O_CLOEXEC);
    if (heap >= 0) {
        struct dma_heap_allocation_data data;
        memset(&data, 0, sizeof(data));
        data.len = size;
        data.fd_flags = O_RDWR | O_CLOEXEC;
        int rc = ioctl(heap, DMA_HEAP_IOCTL_ALLOC, &data);
        // errno is read before close(), which may overwrite it, so the log reports the ioctl's own
        // failure.
        int error = errno;
        close(heap);
        if (rc < 0) {
            ROCKIT_LOG_ERR("cannot allocate a block of %llu bytes from %s: %s",
                           static_cast<unsigned long long>(size), kHeapPath, strerror(error));
            return -1;
        }
        return static_cast<int>(data.fd);
    }
    // Only a missing heap device falls back to memfds; any other open failure, such as denied
    // access, fails the allocation.
    if (errno != ENOENT) {
        ROCKIT_LOG_ERR("cannot open %s: %s", kHeapPath, strerror(errno));
        return -1;
    }
    // No heap at all (a machine without dma-buf heaps): memfds serve the
    // library's own users, though a real kernel's V4L2 devices refuse them.
    if (!memfd_told_) {
        memfd_told_ = true;
        ROCKIT_LOG_WARN("no dma-buf heap at %s, blocks are memfds", kHeapPath);
    }
    int fd = memfd_create("rockit-mb", MFD_CLOEXEC);
    if (fd < 0) {
        ROCKIT_LOG_ERR("memfd_create failed: %s", strerror(errno));
        return -1;
    }
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ROCKIT_LOG_ERR("cannot size a block of %llu bytes: %s",
                       static_cast<unsigned long long>(size), strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

MbBlock *MbRegistry::allocate_locked(uint64_t size, MB_POOL pool) {
    int fd = new_buffer_locked(size);
    if (fd < 0) {
        return nullptr;
    }
    void *addr = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (addr == MAP_FAILED) {
        ROCKIT_LOG_ERR("cannot map a block of %llu bytes: %s",
                       static_cast<unsigned long long>(size), strerror(errno));
        close(fd);
        return nullptr;
    }
    struct stat st;
    // The device and inode kept here let block_of_fd recognise this buffer under a duplicated
    // descriptor.
    if (fstat(fd, &st) != 0) {
        munmap(addr, size);
        close(fd);
        return nullptr;
    }
    auto *block = new MbBlock;
    // Handles step by 0x40 from 0x100000, so the first block gets 0x100040 and the next 0x100080;
    // the value serves only as a key in live_.
    last_handle_ += 0x40;
    block->handle = reinterpret_cast<MB_BLK>(last_handle_);
    block->fd = fd;
    block->addr = addr;
    block->size = size;
    block->pool = pool;
    block->dev = static_cast<uint64_t>(st.st_dev);
    block->ino = static_cast<uint64_t>(st.st_ino);
    live_[block->handle] = block;
    by_fd_[fd] = block;
    return block;
}

// Erasing from both tables first makes the handle and descriptor unknown to every lookup; the
// MbBlock is deleted, so no pointer to it may be kept.
void MbRegistry::free_locked(MbBlock *block) {
    live_.erase(block->handle);
    by_fd_.erase(block->fd);
    munmap(block->addr, block->size);
    close(block->fd);
    delete block;
}

MB_POOL MbRegistry::create_pool(const MB_POOL_CONFIG_S &config, uint32_t *error) {
    // Sizes above SIZE_MAX / 2 are refused, and only the DMA and MALLOC allocation types pass;
    // both are then served by the same dma-buf or memfd path.
    if (config.u64MBSize == 0 || config.u32MBCnt == 0 || config.u32MBCnt > kMaxBlocksPerPool ||
        config.u64MBSize > static_cast<uint64_t>(SIZE_MAX / 2) ||
        (raw_enum(config.enAllocType) != MB_ALLOC_TYPE_DMA &&
         raw_enum(config.enAllocType) != MB_ALLOC_TYPE_MALLOC)) {
        *error = RK_ERR_MB_ILLEGAL_PARAM;
        return MB_INVALID_POOLID;
    }
    std::lock_guard lock(mutex_);
    // Ids skip MB_INVALID_POOLID and any id still in use, so a new id never collides with a live
    // pool.
    while (next_id_ == MB_INVALID_POOLID || pools_.count(next_id_) != 0) {
        ++next_id_;
    }
    auto pool = std::make_shared<Pool>();
    pool->id = next_id_++;
    pool->block_size = config.u64MBSize;
    pool->block_count = config.u32MBCnt;
    // One failed preallocation frees the blocks already made, and the pool is never registered;
    // without preallocation get_block creates blocks on demand.
    if (raw_enum(config.bPreAlloc) != RK_FALSE) {
        for (uint32_t i = 0; i < config.u32MBCnt; ++i) {
            MbBlock *block = allocate_locked(config.u64MBSize, pool->id);
            if (block == nullptr) {
                for (MbBlock *b : pool->blocks) {
                    free_locked(b);
                }
                *error = RK_ERR_MB_NOMEM;
                return MB_INVALID_POOLID;
            }
            pool->blocks.push_back(block);
        }
    }
    pools_[pool->id] = pool;
    return pool->id;
}

void MbRegistry::destroy_pool_locked(std::map<MB_POOL, std::shared_ptr<Pool>>::iterator it) {
    // The local copy keeps the Pool alive past erase, as do the copies held by waiters in
    // get_block.
    std::shared_ptr<Pool> pool = it->second;
    pools_.erase(it);
    // Lent blocks are freed too, so their handles become unknown and a later release_block answers
    // RK_ERR_MB_UNEXIST.
    for (MbBlock *block : pool->blocks) {
        free_locked(block);
    }
    pool->blocks.clear();
    // Setting destroyed before notify_all makes every waiter leave its loop and return null.
    pool->destroyed = true;
    pool->freed.notify_all();
}

uint32_t MbRegistry::destroy_pool(MB_POOL id) {
    std::lock_guard lock(mutex_);
    auto it = pools_.find(id);
    if (it == pools_.end()) {
        return RK_ERR_MB_UNEXIST;
    }
    destroy_pool_locked(it);
    return 0;
}

MbBlock *MbRegistry::get_block(MB_POOL id, uint64_t size, bool wait) {
    std::unique_lock lock(mutex_);
    auto it = pools_.find(id);
    if (it == pools_.end()) {
        return nullptr;
    }
    std::shared_ptr<Pool> pool = it->second;
    if (size > pool->block_size) {
        return nullptr;
    }
    // After each wake-up the scan runs again, since another waiter may have taken the released
    // block first.
    while (!pool->destroyed) {
        for (MbBlock *block : pool->blocks) {
            if (!block->lent) {
                block->lent = true;
                return block;
            }
        }
        // Growth stops at block_count; a failed allocation returns null rather than waiting.
        if (pool->blocks.size() < pool->block_count) {
            MbBlock *block = allocate_locked(pool->block_size, pool->id);
            if (block == nullptr) {
                return nullptr;
            }
            pool->blocks.push_back(block);
            block->lent = true;
            return block;
        }
        if (!wait) {
            return nullptr;
        }
        pool->freed.wait(lock);
    }
    return nullptr;
}

uint32_t MbRegistry::release_block(MB_BLK handle) {
    if (handle == nullptr) {
        return RK_ERR_MB_NULL_PTR;
    }
    std::lock_guard lock(mutex_);
    auto it = live_.find(handle);
    if (it == live_.end()) {
        return RK_ERR_MB_UNEXIST;
    }
    MbBlock *block = it->second;
    // Private blocks belong to no pool and are refused, and a second release of a returned block
    // is refused below.
    if (block->pool == MB_INVALID_POOLID) {
        return RK_ERR_MB_NOT_PERM;
    }
    if (!block->lent) {
        return RK_ERR_MB_ILLEGAL_PARAM;
    }
    block->lent = false;
    auto pool = pools_.find(block->pool);
    if (pool != pools_.end()) {
        pool->second->freed.notify_one();
    }
    return 0;
}

int MbRegistry::fd_of(MB_BLK handle) {
    std::lock_guard lock(mutex_);
    auto it = live_.find(handle);
    return it != live_.end() ? it->second->fd : -1;
}

bool MbRegistry::view(MB_BLK handle, MbView *out) {
    std::lock_guard lock(mutex_);
    auto it = live_.find(handle);
    if (it == live_.end()) {
        return false;
    }
    out->addr = it->second->addr;
    out->size = it->second->size;
    return true;
}

MB_BLK MbRegistry::block_of_fd(int fd) {
    if (fd < 0) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    auto it = by_fd_.find(fd);
    // A number registered at allocation resolves directly; only unknown numbers pay for the stat
    // and the linear scan over all live blocks, private ones included.
    if (it != by_fd_.end()) {
        return it->second->handle;
    }
    // A duplicate (dup(), or a descriptor passed through a socket) names the
    // same buffer under another number.
    struct stat st;
    if (fstat(fd, &st) != 0) {
        return nullptr;
    }
    for (const auto &[handle, block] : live_) {
        if (block->dev == static_cast<uint64_t>(st.st_dev) &&
            block->ino == static_cast<uint64_t>(st.st_ino)) {
            return handle;
        }
    }
    return nullptr;
}

MbBlock *MbRegistry::create_private(uint64_t size) {
    std::lock_guard lock(mutex_);
    // Private blocks carry MB_INVALID_POOLID, which makes release_block refuse them; counts never
    // sees them because it walks only pools.
    return allocate_locked(size, MB_INVALID_POOLID);
}

void MbRegistry::destroy_private(MbBlock *block) {
    std::lock_guard lock(mutex_);
    if (live_.count(block->handle) != 0) {
        free_locked(block);
    }
}

void MbRegistry::destroy_all() {
    std::lock_guard lock(mutex_);
    // Pools go first, freeing their blocks and waking waiters; what remains in live_ afterwards is
    // private blocks.
    while (!pools_.empty()) {
        destroy_pool_locked(pools_.begin());
    }
    while (!live_.empty()) {
        free_locked(live_.begin()->second);
    }
}

MbCounts MbRegistry::counts() {
    std::lock_guard lock(mutex_);
    MbCounts c;
    c.pools = static_cast<uint32_t>(pools_.size());
    // Only blocks already made are counted, so a lazily grown pool with 4 of 8 blocks made reports
    // 4.
    for (const auto &[id, pool] : pools_) {
        for (const MbBlock *block : pool->blocks) {
            ++c.blocks;
            if (!block->lent) {
                ++c.blocks_free;
            }
        }
    }
    return c;
}

}  // namespace rockit
