// The status file follows pools, blocks and set-up/tear-down.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "rk_mpi_mb.h"
#include "rk_mpi_sys.h"
#include "test_support.h"

using rockit_test::read_file;
using rockit_test::ScopedEnv;

namespace {

// The expected file content: one JSON object and a trailing newline; channel and frame counters
// stay zero because this test creates no encoder channel.
std::string status_line(int sys, int pools, int blocks, int free) {
    return "{\"sys\":" + std::to_string(sys) + ",\"pools\":" + std::to_string(pools) +
           ",\"blocks\":" + std::to_string(blocks) + ",\"blocks_free\":" + std::to_string(free) +
           ",\"channels\":0,\"channels_receiving\":0,\"frames_in\":0,\"packets_out\":0}\n";
}

TEST(RockitStatus, FileFollowsPoolAndBlocks) {
    std::string dir = rockit_test::make_temp_dir();
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/status.json";
    // The variable names the status file and is set before Init; the object restores its earlier
    // state when the test ends.
    ScopedEnv env("ROCKIT_STATUS_FILE", path);

    ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
    EXPECT_EQ(read_file(path), status_line(1, 0, 0, 0));

    MB_POOL_CONFIG_S config;
    memset(&config, 0, sizeof config);
    config.u64MBSize = 6220800;
    config.u32MBCnt = 3;
    config.bPreAlloc = RK_TRUE;
    MB_POOL pool = RK_MPI_MB_CreatePool(&config);
    ASSERT_NE(pool, MB_INVALID_POOLID);
    // A preallocated pool of three counts all three blocks as free at once.
    EXPECT_EQ(read_file(path), status_line(1, 1, 3, 3));

    // Both requests of 4147200 bytes fit the 6220800-byte blocks; with two lent, one is free.
    MB_BLK a = RK_MPI_MB_GetMB(pool, 4147200, RK_TRUE);
    MB_BLK b = RK_MPI_MB_GetMB(pool, 4147200, RK_TRUE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(read_file(path), status_line(1, 1, 3, 1));
    ASSERT_EQ(RK_MPI_MB_ReleaseMB(a), RK_SUCCESS);
    EXPECT_EQ(read_file(path), status_line(1, 1, 3, 2));

    ASSERT_EQ(RK_MPI_MB_DestroyPool(pool), RK_SUCCESS);
    // Destroying the pool drops its blocks from the count; after Exit sys reads 0, and no file
    // with a .tmp suffix is left beside the status file.
    EXPECT_EQ(read_file(path), status_line(1, 0, 0, 0));
    ASSERT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
    EXPECT_EQ(read_file(path), status_line(0, 0, 0, 0));
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);

    unlink(path.c_str());
    rmdir(dir.c_str());
}

}  // namespace
