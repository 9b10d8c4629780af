/*
 * Tests the simulated kernel log. klog_line formats one message with its level and timestamp, and
 * the KlogRing calls append text, read back the newest whole lines, clear, and consume each byte
 * once. status_report and boot_messages must yield whole lines that each open with a level prefix.
 */
#include "klog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel_messages.h"
#include "timings.h"

namespace tavrin_sim {
namespace {

// Sets the ring's three counters to zero so each test starts from an empty log.
std::unique_ptr<KlogRing> empty_ring() {
    auto ring = std::make_unique<KlogRing>();
    ring->written = ring->cleared = ring->consumed = 0;
    return ring;
}

TEST(KlogLine, HasLevelAndKernelTimestamp) {
    // The time is in nanoseconds: 812402231000 is 812 s and 402231 us, printed with the seconds
    // right-aligned in five columns and six fraction digits, so the last three digits are dropped.
    EXPECT_EQ(klog_line(6, 812402231000ull, "hello"), "<6>[  812.402231] hello\n");
    EXPECT_EQ(klog_line(4, 0, "x"), "<4>[    0.000000] x\n");
}

TEST(KlogRing, ReadAllReturnsTheMostRecentWholeLines) {
    auto ring = empty_ring();
    klog_append(*ring, "<6>first line\n<6>second line\n<4>third\n");
    EXPECT_EQ(klog_read_recent(*ring, 1000), "<6>first line\n<6>second line\n<4>third\n");
    // 20 bytes reach into "second line"; the partial line is left out.
    EXPECT_EQ(klog_read_recent(*ring, 20), "<4>third\n");
    EXPECT_EQ(klog_read_recent(*ring, 0), "");
}

TEST(KlogRing, StaysBoundedAndKeepsTheTail) {
    auto ring = empty_ring();
    const std::string line = "<6>[    1.000000] " + std::string(100, 'x') + "\n";
    // Appends about three capacities' worth of lines of over a hundred bytes, so the ring must
    // have wrapped and trimmed its head.
    for (size_t total = 0; total < 3 * KlogRing::kCapacity; total += line.size()) {
        klog_append(*ring, line);
    }
    klog_append(*ring, "<6>last\n");
    const std::string all = klog_read_recent(*ring, 10 * KlogRing::kCapacity);
    EXPECT_LE(all.size(), KlogRing::kCapacity);
    // The lower bound lets trimming lose at most two lines' worth of the capacity.
    EXPECT_GT(all.size(), KlogRing::kCapacity - 2 * line.size());
    EXPECT_EQ(all.rfind("<6>last\n"), all.size() - 8);
    EXPECT_EQ(all.substr(0, 3), "<6>") << "starts at a line";
    // klog_available must agree with what an unbounded read returns.
    EXPECT_EQ(klog_available(*ring), all.size());
}

TEST(KlogRing, ClearHidesOlderText) {
    auto ring = empty_ring();
    klog_append(*ring, "<6>old\n");
    klog_clear(*ring);
    EXPECT_EQ(klog_read_recent(*ring, 100), "");
    klog_append(*ring, "<6>new\n");
    EXPECT_EQ(klog_read_recent(*ring, 100), "<6>new\n");
}

TEST(KlogRing, ConsumeReturnsEachByteOnce) {
    auto ring = empty_ring();
    klog_append(*ring, "<6>a\n<6>b\n");
    EXPECT_EQ(klog_consume(*ring, 5), "<6>a\n");
    EXPECT_EQ(klog_consume(*ring, 100), "<6>b\n");
    EXPECT_EQ(klog_consume(*ring, 100), "");
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    // Searching again from one past each match counts overlapping matches too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(StatusReport, FramesInfoLinesAndAWarning) {
    const std::string report =
        status_report(812'000'000'000ull, {*parse_signal("1280x720p60"), 2, true});
    EXPECT_EQ(report.find("<6>[  812.000000] rk_hdmirx fdee0000.hdmirx-controller: "), 0u);
    EXPECT_EQ(count(report, "START STATUS"), 1);
    EXPECT_EQ(count(report, "END STATUS"), 1);
    EXPECT_LT(report.find("START STATUS"), report.find("END STATUS"));
    EXPECT_GE(count(report, "\n<4>"), 1) << "a warning line";
    EXPECT_NE(report.find("1280x720p60.00"), std::string::npos);
    EXPECT_NE(report.find("74250000 Hz"), std::string::npos);
    EXPECT_NE(report.find("EDID: 2 blocks"), std::string::npos);
    EXPECT_EQ(report.back(), '\n');
    // Walks line starts: after the final newline, at becomes report.size() and the loop ends.
    for (size_t at = 0; at < report.size(); at = report.find('\n', at) + 1) {
        EXPECT_EQ(report[at], '<') << "every line has a level prefix";
    }
}

TEST(StatusReport, ReflectsAMissingSignal) {
    const std::string report = status_report(1'000'000'000ull, {*parse_signal("none"), 0, false});
    EXPECT_NE(report.find("Signal: no signal"), std::string::npos);
    EXPECT_NE(report.find("HPD low"), std::string::npos);
    EXPECT_EQ(report.find("Pixel clock"), std::string::npos);
}

TEST(BootMessages, AreWholeLinesBeforeAnyReport) {
    const std::string boot = boot_messages();
    EXPECT_EQ(boot.substr(0, 3), "<5>");
    EXPECT_EQ(boot.back(), '\n');
    EXPECT_EQ(boot.find("START STATUS"), std::string::npos);
}

}  // namespace
}  // namespace tavrin_sim
