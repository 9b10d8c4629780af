// EDID read and write over the control channel, byte-exact on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "board.h"

namespace {

// Gives two lower-case hex digits per byte, high nibble first, so byte 0xaf gives "af" and 128
// bytes give 256 characters; this matches the text get_edid is expected to answer with.
std::string hex_of(const std::vector<unsigned char> &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Builds an EDID of `blocks` 128-byte blocks (1 or 2 as called) with the fixed 8-byte header, the
// extension count at byte 126 (blocks - 1) and checksum bytes that do not match. That lets the
// round trip show that the product recomputes them rather than storing them as sent.
std::vector<unsigned char> edid_with_bad_checksums(int blocks) {
    std::vector<unsigned char> e(128 * blocks, 0);
    const unsigned char header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::copy(std::begin(header), std::end(header), e.begin());
    e[18] = 1;
    e[19] = 3;
    e[126] = (unsigned char)(blocks - 1);
    e[127] = 0x55;  // wrong on purpose
    if (blocks == 2) {
        e[128] = 0x02;
        e[129] = 0x03;
        e[255] = 0x77;  // wrong on purpose
    }
    return e;
}

// Sets the last byte of each whole 128-byte block so that the block's 128 bytes sum to 0 modulo
// 256. For example, if the first 127 bytes sum to 300, then 300 % 256 = 44 and byte 127 becomes
// 212.
void fix_checksums(std::vector<unsigned char> &e) {
    for (size_t block = 0; block < e.size() / 128; block++) {
        unsigned sum = 0;
        for (int i = 0; i < 127; i++) {
            sum += e[block * 128 + i];
        }
        // The outer % 256 turns a sum that is already a multiple of 256 into 0 rather than 256,
        // which would not fit in the byte.
        e[block * 128 + 127] = (unsigned char)((256 - sum % 256) % 256);
    }
}

// Unlike Ctrl, this fixture starts nothing in SetUp: each test must call start() first, choosing
// how many EDID blocks the simulated receiver holds.
class Edid : public ::testing::Test {
   protected:
    // A value of 0 leaves the receiver with no EDID at all; see EmptyReceiverCannotBeConverted.
    void start(int edid_blocks = 2) {
        BoardOptions options = still_picture();
        options.edid_blocks = edid_blocks;
        board_ = std::make_unique<Board>(options);
        board_->start();
    }
    // Answers "<no reply>" when nothing came back, so a failed comparison prints a readable reply
    // instead of reading an empty optional.
    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply();
        return reply ? *reply : "<no reply>";
    }
    // rfind(prefix, 0) == 0 is a starts-with test; for seq 4 the prefix is {"seq": 4, "result":
    // {"edid": ". It returns the text between that prefix and the closing "}}, or "" when the
    // prefix is wrong, so the callers' size checks fail too.
    std::string get_edid_hex(int seq) {
        std::string reply = ask(R"({"action": "get_edid", "seq": )" + std::to_string(seq) + "}");
        std::string prefix = "{\"seq\": " + std::to_string(seq) + ", \"result\": {\"edid\": \"";
        EXPECT_EQ(reply.rfind(prefix, 0), 0u) << reply;
        EXPECT_EQ(reply.substr(reply.size() - 3), "\"}}") << reply;
        if (reply.rfind(prefix, 0) != 0) {
            return "";
        }
        return reply.substr(prefix.size(), reply.size() - prefix.size() - 3);
    }
    // The hex is inserted as given, so callers can send text that is not valid hex.
    std::string set_edid(int seq, const std::string &hex) {
        return ask(R"({"action": "set_edid", "seq": )" + std::to_string(seq) +
                   R"(, "params": {"edid": ")" + hex + "\"}}");
    }
    std::unique_ptr<Board> board_;
};

TEST_F(Edid, GetAnswersLowerCaseHexOfTheReceiversEdid) {
    start();
    std::string hex = get_edid_hex(4);
    // 2 blocks × 128 bytes × 2 digits = 512 characters.
    ASSERT_EQ(hex.size(), 512u);
    EXPECT_EQ(hex.substr(0, 16), "00ffffffffffff00");
    EXPECT_TRUE(std::none_of(hex.begin(), hex.end(), [](char c) { return isupper(c); }));
}

TEST_F(Edid, WriteThenReadRoundTripsWithCorrectedChecksums) {
    start();
    for (int blocks : {1, 2}) {
        auto edid = edid_with_bad_checksums(blocks);
        // Seqs 11/12 for the writes and 21/22 for the reads keep each reply tied to its own
        // request.
        EXPECT_EQ(set_edid(10 + blocks, hex_of(edid)),
                  "{\"seq\": " + std::to_string(10 + blocks) + "}");
        fix_checksums(edid);
        EXPECT_EQ(get_edid_hex(20 + blocks), hex_of(edid)) << blocks << " blocks";
    }
}

TEST_F(Edid, UpperCaseDigitsAreAccepted) {
    start();
    auto edid = edid_with_bad_checksums(2);
    std::string hex = hex_of(edid);
    std::transform(hex.begin(), hex.end(), hex.begin(), ::toupper);
    EXPECT_EQ(set_edid(30, hex), R"({"seq": 30})");
    fix_checksums(edid);
    EXPECT_EQ(get_edid_hex(31), hex_of(edid));
}

// The errno of the "invalid edid" replies is not pinned: only the text up to "errno": is compared.
// A 127-byte payload (254 digits) and an empty string are valid hex, so they reach the receiver,
// which refuses them with 22.
TEST_F(Edid, RefusedTextsAndSizes) {
    start();
    std::string good = hex_of(edid_with_bad_checksums(2));
    struct Case {
        std::string request_tail;
        std::string error;  // expected start of the reply after the seq
    } cases[] = {
        {R"("params": {"edid": ")" + good.substr(0, 254) + "\"}}",
         R"("error": "failed to set EDID", "errno": 22})"},
        {R"("params": {"edid": ")" + good + "0a\"}}", R"("error": "invalid edid", "errno": )"},
        {R"("params": {"edid": ")" + good.substr(0, 255) + "\"}}",
         R"("error": "invalid edid", "errno": )"},
        {R"("params": {"edid": ")" + good.substr(0, 254) + "zz\"}}",
         R"("error": "invalid edid", "errno": )"},
        {R"("params": {"edid": ")" + good.substr(0, 254) + " f\"}}",
         R"("error": "invalid edid", "errno": )"},
        {R"("params": {"edid": null}})", R"("error": "invalid edid", "errno": )"},
        {R"("params": {}})", R"("error": "invalid edid", "errno": )"},
        {R"("edid": ")" + good + "\"}", R"("error": "invalid edid", "errno": )"},
        {R"("params": {"edid": ""}})", R"("error": "failed to set EDID", "errno": 22})"},
    };
    // Read before the refused writes so that the last check can show the receiver was left as it
    // was.
    std::string before = get_edid_hex(40);
    int seq = 50;
    for (const Case &c : cases) {
        seq++;
        std::string reply =
            ask(R"({"action": "set_edid", "seq": )" + std::to_string(seq) + ", " + c.request_tail);
        std::string want = "{\"seq\": " + std::to_string(seq) + ", " + c.error;
        // Only the reply's start is compared, since it is as long as `want`.
        EXPECT_EQ(reply.substr(0, want.size()), want) << c.request_tail.substr(0, 40);
    }
    // None of them touched the receiver.
    EXPECT_EQ(get_edid_hex(60), before);
}

TEST_F(Edid, FailedWriteSendsExactlyOnePacket) {
    start();
    // The simulator makes the set ioctl fail with EIO, which is reported as errno 5.
    ASSERT_EQ(board_->sim("fail", {"VIDIOC_SUBDEV_S_EDID", "EIO"}).status, 0);
    std::string hex = hex_of(edid_with_bad_checksums(1));
    EXPECT_EQ(set_edid(70, hex), R"({"seq": 70, "error": "failed to set EDID", "errno": 5})");
    // The next reply answers a later request: the failed write sent nothing more.
    EXPECT_EQ(ask(R"({"action": "request_keyframe", "seq": 71})"), R"({"seq": 71})");
    // The failure is also logged on standard error, which is checked after the reply order.
    EXPECT_TRUE(board_->proc().wait_err("Failed to set EDID: ", 5000));
}

// A receiver that refuses a new EDID while capture buffers are queued, as
// the kernel's test driver does (EBUSY): the request is answered with the
// error and errno 16, so the device manager can stop the video, write the
// EDID and start it again; the receiver keeps its EDID, and the stream goes
// on as it was, with no restart and no failure of its own.
TEST_F(Edid, WriteRefusedWhileStreamingIsAnsweredBusy) {
    start();
    // Waiting for packets makes sure capture is running when the refused write comes.
    ASSERT_TRUE(board_->wait_packets(10));
    const std::string held = get_edid_hex(100);
    auto edid = edid_with_bad_checksums(2);
    fix_checksums(edid);
    ASSERT_NE(hex_of(edid), held);
    const std::string stats_before = ask(R"({"action": "get_video_stats", "seq": 101})");
    // EBUSY is reported as errno 16, the value the device manager can act on.
    ASSERT_EQ(board_->sim("fail", {"VIDIOC_SUBDEV_S_EDID", "EBUSY"}).status, 0);
    EXPECT_EQ(set_edid(102, hex_of(edid)),
              R"({"seq": 102, "error": "failed to set EDID", "errno": 16})");
    EXPECT_EQ(get_edid_hex(103), held);
    const uint64_t packets = board_->peer().video_stats().packets;
    // Thirty further packets after the refusal show that the stream kept flowing.
    EXPECT_TRUE(board_->wait_packets(packets + 30)) << "the stream did not go on";
    const std::string stats_after = ask(R"({"action": "get_video_stats", "seq": 104})");
    // Equal restart and failure counts show that the refusal neither restarted the stream nor
    // counted as a stream failure.
    EXPECT_EQ(json_number(stats_after, "restarts"), json_number(stats_before, "restarts"));
    EXPECT_EQ(json_number(stats_after, "failures"), json_number(stats_before, "failures"));
    EXPECT_TRUE(board_->proc().wait_err("Failed to set EDID: Device or resource busy", 5000));
    // Taken as soon as the receiver takes it.
    EXPECT_EQ(set_edid(105, hex_of(edid)), R"({"seq": 105})");
    EXPECT_EQ(get_edid_hex(106), hex_of(edid));
}

TEST_F(Edid, ReceiverThatCannotBeOpenedOrRead) {
    start();
    // The first request fails at opening the subdevice (ENOENT, 2) and the second at the read
    // ioctl (EIO, 5), each reported with its own errno.
    ASSERT_EQ(board_->sim("fail", {"open:/dev/v4l-subdev2", "ENOENT"}).status, 0);
    EXPECT_EQ(ask(R"({"action": "get_edid", "seq": 80})"),
              R"({"seq": 80, "error": "failed to get EDID", "errno": 2})");
    ASSERT_EQ(board_->sim("fail", {"VIDIOC_SUBDEV_G_EDID", "EIO"}).status, 0);
    EXPECT_EQ(ask(R"({"action": "get_edid", "seq": 81})"),
              R"({"seq": 81, "error": "failed to get EDID", "errno": 5})");
    EXPECT_TRUE(board_->proc().wait_err("Failed to open device: ", 5000));
    EXPECT_TRUE(board_->proc().wait_err("Failed to get EDID: ", 5000));
}

TEST_F(Edid, EmptyReceiverCannotBeConverted) {
    // A receiver with no EDID blocks: get_edid answers with the conversion error, and its errno is
    // left unchecked.
    start(0);
    std::string reply = ask(R"({"action": "get_edid", "seq": 90})");
    EXPECT_EQ(reply.rfind(R"({"seq": 90, "error": "failed to convert EDID to hex", "errno": )", 0),
              0u)
        << reply;
}

TEST_F(Edid, ReceiverHoldingOneBlockAnswers128Bytes) {
    start(1);
    std::string hex = get_edid_hex(91);
    // One block gives 128 bytes, which is 256 hex digits.
    EXPECT_EQ(hex.size(), 256u);
}

TEST_F(Edid, EdidDecodeAcceptsWhatGetEdidReturns) {
    start();
    std::string hex = get_edid_hex(92);
    ASSERT_EQ(hex.size(), 512u);
    std::string path = board_->root() + "/edid.bin";
    {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (size_t i = 0; i < hex.size(); i += 2) {
            // Each pair of digits is parsed in base 16 and written as one byte, rebuilding the
            // 256-byte binary EDID.
            fputc(std::stoi(hex.substr(i, 2), nullptr, 16), f);
        }
        fclose(f);
    }
    RunResult r = run_command({"/usr/bin/edid-decode", "--check", path});
    // Status 127 is the usual shell status for a command that was not found, so the test is
    // skipped rather than failed.
    if (r.status == 127) {
        GTEST_SKIP() << "edid-decode is not installed";
    }
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Checks that the second block is decoded as a CTA-861 extension, not just that the file
    // passes the tool's check.
    EXPECT_NE(r.out.find("Block 1, CTA-861 Extension Block"), std::string::npos) << r.out;
}

}  // namespace
