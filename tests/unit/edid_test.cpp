// EDID helpers, hexadecimal conversion and the status-report extraction.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ctrl_handlers.h"
#include "edid.h"
#include "test_names.h"

namespace {

// capacity is the size passed for the output buffer; result is the expected return, the number of
// bytes written or -1 for a refused text.
struct HexCase {
    const char *text;
    int capacity;
    int result;
    std::vector<unsigned char> bytes;
};

void PrintTo(const HexCase &c, std::ostream *os) {
    *os << plain(c.text) << " into " << c.capacity;
}

class HexToBytes : public ::testing::TestWithParam<HexCase> {};

// Checks the return value and, for a positive result, the bytes written; nothing past the first
// result bytes is compared.
TEST_P(HexToBytes, ConvertsOrRefuses) {
    const HexCase &c = GetParam();
    unsigned char out[300];
    // The output is filled with 0xEE first so that the compared bytes are known to come from the
    // conversion.
    memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(hex_to_bytes(c.text, out, c.capacity), c.result) << c.text;
    if (c.result > 0) {
        EXPECT_EQ(std::vector<unsigned char>(out, out + c.result), c.bytes);
    }
}

// Empty text gives 0 bytes, upper and lower case both convert, and an odd length, a non-hex
// character, a leading blank or sign, or a "0x" prefix is refused; "0102" needs a capacity of 2,
// so 1 is refused.
INSTANTIATE_TEST_SUITE_P(Table, HexToBytes,
                         ::testing::Values(HexCase{"", 256, 0, {}},
                                           HexCase{"00ff", 256, 2, {0x00, 0xff}},
                                           HexCase{"ABcd", 256, 2, {0xab, 0xcd}},
                                           HexCase{"0", 256, -1, {}}, HexCase{"abc", 256, -1, {}},
                                           HexCase{"zz", 256, -1, {}}, HexCase{"0g", 256, -1, {}},
                                           HexCase{" f", 256, -1, {}}, HexCase{"+f", 256, -1, {}},
                                           HexCase{"-1", 256, -1, {}}, HexCase{"0x", 256, -1, {}},
                                           HexCase{"0102", 1, -1, {}},
                                           HexCase{"0102", 2, 2, {1, 2}}));

// 512 hex digits make exactly 256 bytes and fit a 256-byte buffer; 514 digits would make 257
// bytes, one more than the capacity, and are refused.
TEST(HexToBytesLimits, ExactCapacityAndOneByteOver) {
    std::string hex512(512, 'a');
    std::string hex514(514, 'a');
    unsigned char out[256];
    EXPECT_EQ(hex_to_bytes(hex512.c_str(), out, 256), 256);
    EXPECT_EQ(out[255], 0xaa);
    EXPECT_EQ(hex_to_bytes(hex514.c_str(), out, 256), -1);
    // A very long text is refused without being read to its end.
    std::string huge(100000, 'a');
    EXPECT_EQ(hex_to_bytes(huge.c_str(), out, 256), -1);
}

// The result is a heap string freed here with free; digits are lower case, and a null pointer or a
// zero length returns nullptr.
TEST(BytesToHex, LowerCaseAndAbsentInput) {
    const unsigned char bytes[] = {0x00, 0xAB, 0x7f, 0xff};
    char *hex = bytes_to_hex(bytes, 4);
    ASSERT_NE(hex, nullptr);
    EXPECT_STREQ(hex, "00ab7fff");
    free(hex);
    EXPECT_EQ(bytes_to_hex(nullptr, 4), nullptr);
    EXPECT_EQ(bytes_to_hex(bytes, 0), nullptr);
}

// fix_edid_checksum writes the last byte of each 128-byte block so that the block's bytes sum to 0
// modulo 256.
TEST(FixEdidChecksum, EveryWholeBlockSumsToZero) {
    unsigned char zero[128] = {};
    zero[127] = 0x42;
    fix_edid_checksum(zero, 128);
    EXPECT_EQ(zero[127], 0);

    // The header bytes 00 ff ff ff ff ff ff 00 sum to 6 * 255 = 1530, which is 250 modulo 256, so
    // the checksum byte becomes 256 - 250 = 6; the second block is all zero and gets 0.
    unsigned char edid[256] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    fix_edid_checksum(edid, 256);
    EXPECT_EQ(edid[127], 6);
    EXPECT_EQ(edid[255], 0);

    // An arbitrary byte pattern, truncated to 8 bits, to check that the sum rule holds for any
    // content.
    for (int i = 0; i < 256; i++) {
        edid[i] = (unsigned char)(i * 37 + 11);
    }
    fix_edid_checksum(edid, 256);
    for (int block = 0; block < 2; block++) {
        unsigned sum = 0;
        for (int i = 0; i < 128; i++) {
            sum += edid[block * 128 + i];
        }
        EXPECT_EQ(sum % 256, 0u) << "block " << block;
    }
}

// Lengths that are not a multiple of 128, a null buffer, length 0 and a three-block length of 384
// are refused by both functions with -1 and EINVAL.
TEST(EdidArguments, RefusedWithoutOpeningTheDevice) {
    unsigned char buf[256] = {};
    struct Case {
        unsigned char *buf;
        int size;
    } cases[] = {{buf, 100}, {nullptr, 128}, {buf, 0}, {buf, 255}, {buf, 384}};
    for (const Case &c : cases) {
        // errno is cleared before each call so that EINVAL must have been set by that call.
        errno = 0;
        EXPECT_EQ(get_edid(c.buf, c.size), -1);
        EXPECT_EQ(errno, EINVAL);
        errno = 0;
        EXPECT_EQ(set_edid(c.buf, c.size), -1);
        EXPECT_EQ(errno, EINVAL);
    }
}

// log is the input text and report the expected result of extract_status_report.
struct StatusCase {
    const char *name;
    const char *log;
    const char *report;
};

void PrintTo(const StatusCase &c, std::ostream *os) {
    *os << c.name;
}

class StatusReport : public ::testing::TestWithParam<StatusCase> {};

// The result is a heap string, never null here even for an empty log, freed with free.
TEST_P(StatusReport, CutsTheLastReport) {
    char *report = extract_status_report(GetParam().log);
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report, GetParam().report);
    free(report);
}

// The report runs from the last line containing "START STATUS" to the end of the log; a "<6>"
// level prefix is replaced by three spaces, so "<6>[2.0] rx" becomes "   [2.0] rx", while "<4>" is
// kept; with no marker the whole log is returned.
INSTANTIATE_TEST_SUITE_P(
    Logs, StatusReport,
    ::testing::Values(
        StatusCase{"no_marker", "<6>[1.0] hello\n<4>[2.0] warn\n",
                   "<6>[1.0] hello\n<4>[2.0] warn\n"},
        StatusCase{"one_report",
                   "<6>[1.0] boot\n<6>[2.0] rx: ===  START STATUS  ===\n<6>[2.1] rx: signal: "
                   "yes\n<4>[2.2] rx: warn\n<6>[2.3] rx: === END STATUS ===\n",
                   "   [2.0] rx: ===  START STATUS  ===\n   [2.1] rx: signal: yes\n<4>[2.2] rx: "
                   "warn\n   [2.3] rx: === END STATUS ===\n"},
        StatusCase{"two_reports_last_wins",
                   "<6>[1] START STATUS a\n<6>[2] old\n<6>[3] START STATUS b\n<6>[4] new\n",
                   "   [3] START STATUS b\n   [4] new\n"},
        StatusCase{"marker_without_prefix", "no prefix START STATUS\n<6>x\n",
                   "no prefix START STATUS\n   x\n"},
        StatusCase{"empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
