// ROCKIT_FAULTS: the rule syntax, and rules taking effect through the API.
#include <gtest/gtest.h>

#include <cstring>

#include "faults.h"
#include "rk_mpi_mb.h"
#include "rk_mpi_sys.h"
#include "test_support.h"

using rockit::FaultRule;
using rockit_test::ScopedEnv;

namespace {

// Each case gives the rule string, whether parsing should succeed, and the rules expected. Going
// by the cases, a FaultRule is built from the name, the index of the first call it hits, the value
// to return, and how many calls it covers, where -1 means no end.
struct ParseCase {
    const char *text;
    bool ok;
    std::vector<FaultRule> rules;
};

TEST(RockitFaultParse, Table) {
    // The 0xA004800F bit pattern as a signed value, the same as RK_ERR_VENC_BUF_FULL.
    const int32_t full = static_cast<int32_t>(0xA004800Fu);
    // Blank items are skipped, and missing parts default to call 0 and a count of 1. Values up to
    // 0xFFFFFFFF keep their 32-bit pattern, so 0xFFFFFFFF becomes -1. A count of 0, a count below
    // -1, an unknown name, or any bad item fails the whole string. A channel suffix is accepted
    // only from 0 to 63, and only on names that allow one.
    const ParseCase cases[] = {
        {"", true, {}},
        {" , ,", true, {}},
        {"RK_MPI_VENC_SendFrame@100=0xA004800F*2", true, {{"RK_MPI_VENC_SendFrame", 100, full, 2}}},
        {"RK_MPI_MB_GetMB=0", true, {{"RK_MPI_MB_GetMB", 0, 0, 1}}},
        {"RK_MPI_VENC_GetStream=-1*-1", true, {{"RK_MPI_VENC_GetStream", 0, -1, -1}}},
        {" RK_MPI_SYS_Init = 12 , RK_MPI_MB_Handle2Fd@3=0x1*5,",
         true,
         {{"RK_MPI_SYS_Init", 0, 12, 1}, {"RK_MPI_MB_Handle2Fd", 3, 1, 5}}},
        {"RK_MPI_VENC_CreateChn=0xFFFFFFFF", true, {{"RK_MPI_VENC_CreateChn", 0, -1, 1}}},
        {"RK_MPI_VENC_SendFrame", false, {}},
        {"RK_MPI_VENC_SendFrme=1", false, {}},
        {"RK_MPI_VENC_SendFrame=", false, {}},
        {"RK_MPI_VENC_SendFrame=abc", false, {}},
        {"RK_MPI_VENC_SendFrame=0x100000000", false, {}},
        {"RK_MPI_VENC_SendFrame@-1=1", false, {}},
        {"RK_MPI_VENC_SendFrame@x=1", false, {}},
        {"RK_MPI_VENC_SendFrame=1*0", false, {}},
        {"RK_MPI_VENC_SendFrame=1*-2", false, {}},
        {"RK_MPI_VENC_SendFrame=1*", false, {}},
        {"RK_MPI_MB_GetMB=1,bogus", false, {}},
        // A rule for one encoder channel, or for one channel's stalls.
        {"RK_MPI_VENC_GetStream:1@2=5", true, {{"RK_MPI_VENC_GetStream:1", 2, 5, 1}}},
        {"encoder_stall:63=0*-1", true, {{"encoder_stall:63", 0, 0, -1}}},
        {"RK_MPI_VENC_GetStream:64=5", false, {}},
        {"RK_MPI_VENC_GetStream:-1=5", false, {}},
        {"RK_MPI_VENC_GetStream:x=5", false, {}},
        {"RK_MPI_MB_GetMB:1=5", false, {}},
    };
    // A failed parse must leave rules empty and give an error text. A successful one must leave
    // the error empty.
    for (const ParseCase &c : cases) {
        std::vector<FaultRule> rules;
        std::string error;
        bool ok = rockit::parse_fault_rules(c.text, rules, error);
        EXPECT_EQ(ok, c.ok) << "'" << c.text << "': " << error;
        EXPECT_EQ(rules, c.rules) << "'" << c.text << "'";
        EXPECT_EQ(error.empty(), c.ok) << "'" << c.text << "'";
    }
}

TEST(RockitFaultParse, EveryNamedFunctionIsKnown) {
    for (const char *name :
         {"RK_MPI_VENC_CreateChn", "RK_MPI_VENC_StartRecvFrame", "RK_MPI_VENC_SendFrame",
          "RK_MPI_VENC_GetStream", "RK_MPI_VENC_ReleaseStream", "RK_MPI_VENC_StopRecvFrame",
          "RK_MPI_VENC_DestroyChn", "RK_MPI_MB_GetMB", "RK_MPI_MB_Handle2Fd",
          "RK_MPI_MB_CreatePool", "RK_MPI_SYS_Init"}) {
        EXPECT_TRUE(rockit::is_fault_function(name)) << name;
    }
}

// Where windows overlap, the rule listed first wins. Calls 2 and 3 return 7 even though the
// open-ended second rule also covers them. Outside that window the second rule gives 9, and a
// function with no rule gets no value.
TEST(RockitFaultInjector, WindowsCountCalls) {
    rockit::FaultInjector injector;
    injector.load({{"RK_MPI_MB_GetMB", 2, 7, 2}, {"RK_MPI_MB_GetMB", 0, 9, -1}});
    // Calls 0 and 1 fall to the second rule, 2 and 3 to the first.
    std::vector<int32_t> seen;
    for (int i = 0; i < 6; ++i) {
        seen.push_back(injector.check("RK_MPI_MB_GetMB").value_or(0));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{9, 9, 7, 7, 9, 9}));
    EXPECT_FALSE(injector.check("RK_MPI_MB_ReleaseMB").has_value());
}

// The zeroed config leaves every unset field at 0. For the allocation type that means
// MB_ALLOC_TYPE_DMA. The pool holds 8 blocks of 4096 bytes, allocated up front.
MB_POOL make_pool() {
    MB_POOL_CONFIG_S config;
    memset(&config, 0, sizeof config);
    config.u64MBSize = 4096;
    config.u32MBCnt = 8;
    config.bPreAlloc = RK_TRUE;
    return RK_MPI_MB_CreatePool(&config);
}

// The rules are read by RK_MPI_SYS_Init, so the variable has to be set before it. @1 with *2 fails
// calls 1 and 2. GetMB returns a pointer, so there the fault shows up as null rather than as the
// status code.
TEST(RockitFaultInjection, GetMBFailsInItsWindow) {
    ScopedEnv env("ROCKIT_FAULTS", "RK_MPI_MB_GetMB@1=0xA001800C*2");
    ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
    MB_POOL pool = make_pool();
    ASSERT_NE(pool, MB_INVALID_POOLID);
    EXPECT_NE(RK_MPI_MB_GetMB(pool, 1, RK_FALSE), nullptr);
    EXPECT_EQ(RK_MPI_MB_GetMB(pool, 1, RK_FALSE), nullptr);
    EXPECT_EQ(RK_MPI_MB_GetMB(pool, 1, RK_FALSE), nullptr);
    EXPECT_NE(RK_MPI_MB_GetMB(pool, 1, RK_FALSE), nullptr);
    EXPECT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
}

// Each function fails its own way. Handle2Fd returns -1 once, whatever value the rule gives.
// CreatePool fails from its second call on with the invalid pool id. ReleaseMB returns the rule's
// value as it is. Every later call behaves normally.
TEST(RockitFaultInjection, NonStatusFunctionsFailTheirOwnWay) {
    ScopedEnv env("ROCKIT_FAULTS",
                  "RK_MPI_MB_Handle2Fd=1,RK_MPI_MB_CreatePool@1=1*-1,RK_MPI_MB_ReleaseMB=0x42");
    ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
    MB_POOL pool = make_pool();
    ASSERT_NE(pool, MB_INVALID_POOLID);
    EXPECT_EQ(make_pool(), MB_INVALID_POOLID);
    EXPECT_EQ(make_pool(), MB_INVALID_POOLID);
    MB_BLK block = RK_MPI_MB_GetMB(pool, 1, RK_FALSE);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(RK_MPI_MB_Handle2Fd(block), -1);
    EXPECT_GE(RK_MPI_MB_Handle2Fd(block), 0);
    EXPECT_EQ(RK_MPI_MB_ReleaseMB(block), 0x42);
    EXPECT_EQ(RK_MPI_MB_ReleaseMB(block), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
}

// A failed init leaves pools unusable. Outside the ScopedEnv block no rule is set, so the next
// init succeeds.
TEST(RockitFaultInjection, SysInitCanFail) {
    {
        ScopedEnv env("ROCKIT_FAULTS", "RK_MPI_SYS_Init=0xA0028010");
        EXPECT_EQ(RK_MPI_SYS_Init(), RK_ERR_SYS_NOTREADY);
        EXPECT_EQ(make_pool(), MB_INVALID_POOLID);
    }
    ASSERT_EQ(RK_MPI_SYS_Init(), RK_SUCCESS);
    EXPECT_EQ(RK_MPI_SYS_Exit(), RK_SUCCESS);
}

// A rule that does not parse makes init itself return RK_ERR_SYS_ILLEGAL_PARAM, and pool creation
// fails after it.
TEST(RockitFaultInjection, MalformedRulesStopInit) {
    ScopedEnv env("ROCKIT_FAULTS", "RK_MPI_MB_GetMB@=1");
    EXPECT_EQ(RK_MPI_SYS_Init(), RK_ERR_SYS_ILLEGAL_PARAM);
    EXPECT_EQ(make_pool(), MB_INVALID_POOLID);
}

}  // namespace
