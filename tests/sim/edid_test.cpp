/*
 * Unit tests of the EDID code itself, run in the test process with no board. The builtin EDID is
 * checked for its header, extension and checksums. Then an EdidHeld filled by edid_reset with a
 * given number of builtin blocks is driven through edid_get and edid_set with v4l2_edid requests.
 * Each call returns an errno value, 0 on success, and may write a block count back into the
 * request, which the tests check beside the bytes.
 */
#include "edid.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavrin_sim {
namespace {

TEST(BuiltinEdid, HasHeaderExtensionAndValidChecksums) {
    const EdidBytes &e = builtin_edid();
    // The fixed eight-byte header every EDID begins with.
    const std::uint8_t header[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    EXPECT_EQ(std::memcmp(e.data(), header, 8), 0);
    // Byte 126 of the base block counts the extension blocks that follow.
    EXPECT_EQ(e[126], 1) << "one extension block";
    EXPECT_EQ(e[128], 0x02) << "CTA-861 extension";
    // Each 128-byte block sums to 0 modulo 256, and edid_block_checksum reproduces the stored last
    // byte.
    for (unsigned block = 0; block < 2; ++block) {
        unsigned sum = 0;
        for (unsigned i = 0; i < kEdidBlockSize; ++i)
            sum += e[block * kEdidBlockSize + i];
        EXPECT_EQ(sum % 256, 0u) << "block " << block;
        EXPECT_EQ(edid_block_checksum(e.data() + block * kEdidBlockSize),
                  e[block * kEdidBlockSize + 127]);
    }
}

TEST(BuiltinEdid, PreferredTimingIs1080p60) {
    const EdidBytes &e = builtin_edid();
    // First detailed timing: pixel clock in 10 kHz units, then active sizes.
    EXPECT_EQ(e[54] | (e[55] << 8), 14850);
    // Width is the low byte plus the high nibble of byte 58 shifted up: 1920 = 0x780, so e[56] is
    // 0x80 and (0x70 << 4) gives 0x700.
    EXPECT_EQ(e[56] | ((e[58] & 0xf0) << 4), 1920);
    EXPECT_EQ(e[59] | ((e[61] & 0xf0) << 4), 1080);
}

// `request` is pad, start_block, blocks, reserved and data pointer; `blocks_after` is the count
// the call writes back and `bytes_copied` how many bytes must match the builtin EDID.
struct GetCase {
    const char *what;
    unsigned held;
    v4l2_edid request;
    int error;
    unsigned blocks_after;
    unsigned bytes_copied;
};

void PrintTo(const GetCase &c, std::ostream *os) {
    *os << c.what;
}

class EdidGet : public testing::TestWithParam<GetCase> {};

TEST_P(EdidGet, FollowsTheSubdeviceRules) {
    const GetCase &c = GetParam();
    EdidHeld held;
    edid_reset(held, c.held);
    // Filled with 0xaa over three blocks, one more than any case copies, so a write past the
    // returned blocks shows.
    std::vector<std::uint8_t> buffer(3 * kEdidBlockSize, 0xaa);
    v4l2_edid request = c.request;
    request.edid = buffer.data();
    EXPECT_EQ(edid_get(held, request), c.error);
    EXPECT_EQ(request.blocks, c.blocks_after);
    // The copy starts at the requested block: for "second_block" buffer[0] must equal builtin byte
    // 128.
    const unsigned offset = request.start_block * kEdidBlockSize;
    for (unsigned i = 0; i < c.bytes_copied; ++i) {
        ASSERT_EQ(buffer[i], builtin_edid()[offset + i]) << "byte " << i;
    }
    // Checks the byte just after the copy: buffer[256] for two blocks, buffer[0] when nothing is
    // copied.
    EXPECT_EQ(buffer[c.bytes_copied], 0xaa) << "nothing copied past the blocks returned";
}

// Traces: "count_query" asks for 0 blocks and gets the held count without a copy;
// "lowered_to_held" asks 2 of 1 and gets 1 block, 128 bytes; "start_beyond" starts at block 1 of 1
// and gets EINVAL with the count left at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdidGet,
    testing::Values(GetCase{"read_both", 2, {0, 0, 2, {}, nullptr}, 0, 2, 256},
                    GetCase{"count_query", 2, {0, 0, 0, {}, nullptr}, 0, 2, 0},
                    GetCase{"count_query_one", 1, {0, 0, 0, {}, nullptr}, 0, 1, 0},
                    GetCase{"lowered_to_held", 1, {0, 0, 2, {}, nullptr}, 0, 1, 128},
                    GetCase{"lowered_past_max", 2, {0, 0, 5, {}, nullptr}, 0, 2, 256},
                    GetCase{"second_block", 2, {0, 1, 1, {}, nullptr}, 0, 1, 128},
                    GetCase{"none_held", 0, {0, 0, 2, {}, nullptr}, 0, 0, 0},
                    GetCase{"start_beyond", 1, {0, 1, 1, {}, nullptr}, EINVAL, 1, 0},
                    GetCase{"other_pad", 2, {1, 0, 2, {}, nullptr}, EINVAL, 2, 0}),
    [](const auto &info) { return std::string(info.param.what); });

// Setting one block leaves the EDID one block long, so a later request for 2 is lowered to 1.
TEST(EdidSet, StoresBlocksThatAGetReturns) {
    EdidHeld held;
    edid_reset(held, 2);
    std::vector<std::uint8_t> mine(kEdidBlockSize, 0x11);
    v4l2_edid set{0, 0, 1, {}, mine.data()};
    ASSERT_EQ(edid_set(held, set), 0);
    EXPECT_EQ(held.blocks, 1u);
    std::vector<std::uint8_t> back(2 * kEdidBlockSize, 0);
    v4l2_edid get{0, 0, 2, {}, back.data()};
    ASSERT_EQ(edid_get(held, get), 0);
    EXPECT_EQ(get.blocks, 1u);
    EXPECT_TRUE(std::equal(mine.begin(), mine.end(), back.begin()));
}

TEST(EdidSet, ZeroBlocksClearsTheEdid) {
    EdidHeld held;
    edid_reset(held, 2);
    v4l2_edid set{0, 0, 0, {}, nullptr};
    ASSERT_EQ(edid_set(held, set), 0);
    EXPECT_EQ(held.blocks, 0u);
}

// Counts no receiver could hold stop in the kernel's ioctl layer, before
// the driver: EINVAL, the count as it was.
TEST(Edid, CountsOverTheKernelsLimitAreInvalid) {
    EdidHeld held;
    edid_reset(held, 2);
    std::vector<std::uint8_t> data(kEdidBlockSize, 0);
    // Counts over 256 fail with EINVAL before the store is consulted, and the request's count is
    // not rewritten.
    for (const unsigned blocks : {257u, 1000u}) {
        v4l2_edid set{0, 0, blocks, {}, data.data()};
        EXPECT_EQ(edid_set(held, set), EINVAL) << blocks;
        EXPECT_EQ(set.blocks, blocks);
        v4l2_edid get{0, 0, blocks, {}, data.data()};
        EXPECT_EQ(edid_get(held, get), EINVAL) << blocks;
        EXPECT_EQ(get.blocks, blocks);
    }
    // At the limit the receiver answers for itself.
    std::vector<std::uint8_t> most(256 * kEdidBlockSize, 0);
    // 256 passes that limit, so the store answers E2BIG and writes back its capacity of 2.
    v4l2_edid set{0, 0, 256, {}, most.data()};
    EXPECT_EQ(edid_set(held, set), E2BIG);
    EXPECT_EQ(set.blocks, 2u);
    EXPECT_EQ(held.blocks, 2u) << "failed writes change nothing";
}

TEST(EdidSet, RejectsWhatTheReceiverCannotHold) {
    EdidHeld held;
    edid_reset(held, 2);
    std::vector<std::uint8_t> data(4 * kEdidBlockSize, 0);
    v4l2_edid too_many{0, 0, 3, {}, data.data()};
    EXPECT_EQ(edid_set(held, too_many), E2BIG);
    // On E2BIG the request carries back the most blocks the store can take.
    EXPECT_EQ(too_many.blocks, 2u) << "reports how many fit";
    v4l2_edid other_pad{1, 0, 1, {}, data.data()};
    EXPECT_EQ(edid_set(held, other_pad), EINVAL);
    v4l2_edid offset{0, 1, 1, {}, data.data()};
    EXPECT_EQ(edid_set(held, offset), EINVAL);
    EXPECT_EQ(held.blocks, 2u) << "failed writes change nothing";
    // Both blocks still equal the builtin EDID after the three rejected writes.
    EXPECT_EQ(std::memcmp(held.data, builtin_edid().data(), 256), 0);
}

}  // namespace
}  // namespace tavrin_sim
