// The media-buffer pool: blocks, waiting, descriptors.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "rk_mpi_mb.h"
#include "rk_mpi_mmz.h"
#include "rk_mpi_sys.h"
#include "test_support.h"

namespace {

using rockit_test::BlockingCall;

// 65539 bytes; the size checks below compare against this exact value, and GetSize may report
// more.
constexpr RK_U64 kBlockSize = 64 * 1024 + 3;  // not a page multiple on purpose

// The struct is zeroed first, so every field not set here is zero; pools built by this helper
// allocate by DMA.
MB_POOL_CONFIG_S pool_config(RK_U32 count, bool prealloc) {
    MB_POOL_CONFIG_S config;
    memset(&config, 0, sizeof config);
    config.u64MBSize = kBlockSize;
    config.u32MBCnt = count;
    config.enAllocType = MB_ALLOC_TYPE_DMA;
    config.bPreAlloc = prealloc ? RK_TRUE : RK_FALSE;
    return config;
}

// Each test starts with the system initialised and a preallocated pool of three blocks; TearDown's
// Exit must succeed whether the test destroyed the pool, left blocks lent or re-initialised the
// system.
class RockitPool : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
        MB_POOL_CONFIG_S config = pool_config(3, true);
        pool_ = RK_MPI_MB_CreatePool(&config);
        ASSERT_NE(pool_, MB_INVALID_POOLID);
    }
    void TearDown() override { EXPECT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS); }

    MB_POOL pool_ = MB_INVALID_POOLID;
};

// With no Init, creating fails and the other calls report not-ready, here on a pool id that was
// never created.
TEST(RockitPoolNoSys, RefusedBeforeInit) {
    MB_POOL_CONFIG_S config = pool_config(1, true);
    EXPECT_EQ(RK_MPI_MB_CreatePool(&config), MB_INVALID_POOLID);
    EXPECT_EQ(RK_MPI_MB_DestroyPool(0), RK_ERR_MB_SYS_NOTREADY);
    EXPECT_EQ(RK_MPI_MB_GetMB(0, 1, RK_FALSE), nullptr);
    EXPECT_EQ(RK_MPI_SYS_Exit(), RK_ERR_SYS_NOTREADY);
}

// A second destroy of the same id reports it unknown, and a destroyed pool lends nothing.
TEST_F(RockitPool, CreateAndDestroy) {
    EXPECT_EQ(RK_MPI_MB_DestroyPool(pool_), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_MB_DestroyPool(pool_), RK_ERR_MB_UNEXIST);
    EXPECT_EQ(RK_MPI_MB_GetMB(pool_, 1, RK_FALSE), nullptr);
}

TEST_F(RockitPool, BadConfigurationsAreRefused) {
    struct Case {
        const char *name;
        RK_U64 size;
        RK_U32 count;
        int alloc_type;
    };
    // Each case spoils one field of an otherwise valid preallocated config.
    const Case cases[] = {
        {"zero size", 0, 3, MB_ALLOC_TYPE_DMA},
        {"zero count", 4096, 0, MB_ALLOC_TYPE_DMA},
        {"huge count", 4096, 100000, MB_ALLOC_TYPE_DMA},
        {"unknown allocation type", 4096, 1, 7},
    };
    for (const Case &c : cases) {
        MB_POOL_CONFIG_S config = pool_config(c.count, true);
        config.u64MBSize = c.size;
        // As a C caller could: any integer in the enum field.
        memcpy(&config.enAllocType, &c.alloc_type, sizeof c.alloc_type);
        EXPECT_EQ(RK_MPI_MB_CreatePool(&config), MB_INVALID_POOLID) << c.name;
    }
    EXPECT_EQ(RK_MPI_MB_CreatePool(nullptr), MB_INVALID_POOLID);
}

// The three blocks are distinct; with all lent, a non-waiting get returns null at once. A second
// release of the same block is rejected, and the next get hands back that very block.
TEST_F(RockitPool, LendsEachBlockOnceAndTakesItBack) {
    MB_BLK blocks[3];
    for (MB_BLK &b : blocks) {
        b = RK_MPI_MB_GetMB(pool_, kBlockSize, RK_FALSE);
        ASSERT_NE(b, nullptr);
        EXPECT_GE(RK_MPI_MB_GetSize(b), kBlockSize);
    }
    EXPECT_NE(blocks[0], blocks[1]);
    EXPECT_NE(blocks[1], blocks[2]);
    EXPECT_NE(blocks[0], blocks[2]);
    EXPECT_EQ(RK_MPI_MB_GetMB(pool_, 1, RK_FALSE), nullptr);
    EXPECT_EQ(RK_MPI_MB_ReleaseMB(blocks[1]), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_MB_ReleaseMB(blocks[1]), RK_ERR_MB_ILLEGAL_PARAM);
    EXPECT_EQ(RK_MPI_MB_GetMB(pool_, 1, RK_FALSE), blocks[1]);
    EXPECT_EQ(RK_MPI_MB_ReleaseMB(nullptr), RK_ERR_MB_NULL_PTR);
}

// Without preallocation blocks are made on demand, yet the count of 2 still caps the pool: the
// third get fails.
TEST_F(RockitPool, LazyPoolGrowsToItsCount) {
    MB_POOL_CONFIG_S config = pool_config(2, false);
    MB_POOL lazy = RK_MPI_MB_CreatePool(&config);
    ASSERT_NE(lazy, MB_INVALID_POOLID);
    EXPECT_NE(RK_MPI_MB_GetMB(lazy, 10, RK_FALSE), nullptr);
    EXPECT_NE(RK_MPI_MB_GetMB(lazy, 10, RK_FALSE), nullptr);
    EXPECT_EQ(RK_MPI_MB_GetMB(lazy, 10, RK_FALSE), nullptr);
}

// A request larger than the block size can never be met, so even a waiting get returns null
// instead of sleeping; 6220800 * 2 = 12441600 bytes is refused as well as one byte over.
TEST_F(RockitPool, OversizeIsRefusedAtOnceEvenWhenWaiting) {
    EXPECT_EQ(RK_MPI_MB_GetMB(pool_, kBlockSize + 1, RK_TRUE), nullptr);
    EXPECT_EQ(RK_MPI_MB_GetMB(pool_, 6220800ull * 2, RK_TRUE), nullptr);
    EXPECT_NE(RK_MPI_MB_GetMB(pool_, kBlockSize, RK_TRUE), nullptr);
}

TEST_F(RockitPool, WaitingGetReceivesTheReleasedBlock) {
    MB_BLK blocks[3];
    for (MB_BLK &b : blocks) {
        b = RK_MPI_MB_GetMB(pool_, 1, RK_FALSE);
        ASSERT_NE(b, nullptr);
    }
    // The waiting get runs on its own thread; wait_blocked confirms it sleeps before the release,
    // so the block must reach a sleeper rather than a fresh call.
    BlockingCall<MB_BLK> get([this] { return RK_MPI_MB_GetMB(pool_, kBlockSize, RK_TRUE); });
    EXPECT_TRUE(get.wait_blocked()) << "GetMB did not wait for a block";
    ASSERT_EQ(RK_MPI_MB_ReleaseMB(blocks[2]), RK_SUCCESS);
    ASSERT_TRUE(get.wait_returned()) << "the released block did not wake the waiting GetMB";
    EXPECT_EQ(get.result(), blocks[2]);
}

TEST_F(RockitPool, DestroyWakesWaitersEmptyHanded) {
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(RK_MPI_MB_GetMB(pool_, 1, RK_FALSE), nullptr);
    }
    // With no block free the waiting get sleeps until the destroy wakes it with nothing to lend.
    BlockingCall<MB_BLK> get([this] { return RK_MPI_MB_GetMB(pool_, 1, RK_TRUE); });
    EXPECT_TRUE(get.wait_blocked()) << "GetMB did not wait for a block";
    EXPECT_EQ(RK_MPI_MB_DestroyPool(pool_), RK_SUCCESS);
    ASSERT_TRUE(get.wait_returned()) << "destroying the pool did not wake the waiting GetMB";
    EXPECT_EQ(get.result(), nullptr);
}

TEST_F(RockitPool, DescriptorRoundTrip) {
    MB_BLK block = RK_MPI_MB_GetMB(pool_, 100, RK_TRUE);
    ASSERT_NE(block, nullptr);
    int fd = RK_MPI_MB_Handle2Fd(block);
    ASSERT_GE(fd, 0);
    // The handle comes back from the descriptor and from a dup of it, whose number differs, so the
    // lookup follows the buffer rather than the number; a pipe, -1 and a null block give no match.
    EXPECT_EQ(RK_MPI_MMZ_Fd2Handle(fd), block);

    int copy = dup(fd);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(RK_MPI_MMZ_Fd2Handle(copy), block);
    close(copy);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    EXPECT_EQ(RK_MPI_MMZ_Fd2Handle(pipe_fds[0]), nullptr);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    EXPECT_EQ(RK_MPI_MMZ_Fd2Handle(-1), nullptr);
    EXPECT_EQ(RK_MPI_MB_Handle2Fd(nullptr), -1);
}

TEST_F(RockitPool, DescriptorMapsTheSameBytes) {
    MB_BLK block = RK_MPI_MB_GetMB(pool_, kBlockSize, RK_TRUE);
    ASSERT_NE(block, nullptr);
    // Byte i holds i * 7 + 1 truncated to 8 bits, e.g. byte 40 holds 281 - 256 = 25, so a shifted
    // or misplaced copy would not compare equal.
    auto *mine = static_cast<unsigned char *>(RK_MPI_MB_Handle2VirAddr(block));
    ASSERT_NE(mine, nullptr);
    for (RK_U64 i = 0; i < kBlockSize; ++i) {
        mine[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    int fd = RK_MPI_MB_Handle2Fd(block);
    // A second, independent mapping of the block's exact length, which is not a page multiple.
    void *map = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto *theirs = static_cast<unsigned char *>(map);
    EXPECT_EQ(memcmp(mine, theirs, kBlockSize), 0);
    // A device writing through its own mapping is seen by the library.
    theirs[kBlockSize - 1] = 0x5a;
    EXPECT_EQ(mine[kBlockSize - 1], 0x5a);
    munmap(map, kBlockSize);
}

TEST_F(RockitPool, DestroyWithBlocksLentInvalidatesThem) {
    MB_BLK block = RK_MPI_MB_GetMB(pool_, 1, RK_FALSE);
    ASSERT_NE(block, nullptr);
    int fd = RK_MPI_MB_Handle2Fd(block);
    ASSERT_GE(fd, 0);
    // Destroying with a block still lent succeeds, and afterwards the handle and its descriptor
    // resolve to nothing.
    EXPECT_EQ(RK_MPI_MB_DestroyPool(pool_), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_MB_ReleaseMB(block), RK_ERR_MB_UNEXIST);
    EXPECT_EQ(RK_MPI_MB_Handle2Fd(block), -1);
    EXPECT_EQ(RK_MPI_MB_Handle2VirAddr(block), nullptr);
    EXPECT_EQ(RK_MPI_MMZ_Fd2Handle(fd), nullptr);

    // A later pool's blocks never take over the stale handle.
    MB_POOL_CONFIG_S config = pool_config(3, true);
    MB_POOL again = RK_MPI_MB_CreatePool(&config);
    ASSERT_NE(again, MB_INVALID_POOLID);
    for (int i = 0; i < 3; ++i) {
        // Three fresh blocks from a new pool of the same shape, none equal to the stale handle, so
        // releasing the stale handle cannot free a block of the new pool.
        EXPECT_NE(RK_MPI_MB_GetMB(again, 1, RK_FALSE), block);
    }
    EXPECT_EQ(RK_MPI_MB_ReleaseMB(block), RK_ERR_MB_UNEXIST);
}

TEST_F(RockitPool, ExitFreesEverything) {
    // Exit with a block lent must succeed; re-initialising leaves TearDown a system to exit and
    // shows the old pool id is gone.
    ASSERT_NE(RK_MPI_MB_GetMB(pool_, 1, RK_FALSE), nullptr);
    ASSERT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
    ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_MB_DestroyPool(pool_), RK_ERR_MB_UNEXIST);
}

}  // namespace
