// The public headers build as C (see headers_c.c) and agree with C++.
#include <gtest/gtest.h>

#include "rk_mpi_venc.h"

extern "C" unsigned rockit_c_sizeof_chn_attr(void);

namespace {

static_assert(RK_ERR_VENC_BUF_EMPTY == 0xA004800Eu);
static_assert(RK_ERR_VENC_BUF_FULL == 0xA004800Fu);
static_assert(RK_ERR_VENC_EXIST == 0xA0048004u);
static_assert(RK_ERR_VENC_UNEXIST == 0xA0048005u);
static_assert(MB_INVALID_POOLID == 0xFFFFFFFFu);

TEST(RockitHeaders, CAndCppAgreeOnLayout) {
    EXPECT_EQ(rockit_c_sizeof_chn_attr(), sizeof(VENC_CHN_ATTR_S));
}

}  // namespace
