// The product as it ships on a real kernel (scripts/test-kernel.sh runs this
// program inside the machine it boots): what it reports, streams and draws
// with the kernel's drivers as its devices, where the other end-to-end
// tests have the simulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/klog.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>

#include "kernel_board.h"
#include "video_support.h"

namespace {

// The CEA-861 timings of <linux/v4l2-dv-timings.h>, whose initialisers C++
// does not take: the receiver applies only timings of its list.
v4l2_dv_timings cea_timings(uint32_t width, uint32_t height, uint32_t polarities,
                            uint64_t pixelclock, const uint32_t (&porches)[6], uint32_t standards,
                            uint32_t flags, uint8_t vic) {
    v4l2_dv_timings t{};
    t.type = V4L2_DV_BT_656_1120;
    v4l2_bt_timings &bt = t.bt;
    bt.width = width;
    bt.height = height;
    bt.polarities = polarities;
    bt.pixelclock = pixelclock;
    bt.hfrontporch = porches[0];
    bt.hsync = porches[1];
    bt.hbackporch = porches[2];
    bt.vfrontporch = porches[3];
    bt.vsync = porches[4];
    bt.vbackporch = porches[5];
    bt.standards = standards;
    bt.flags = flags;
    bt.cea861_vic = vic;
    return t;
}
const v4l2_dv_timings k640x480p60 =
    cea_timings(640, 480, 0, 25175000, {16, 96, 48, 10, 2, 33},
                V4L2_DV_BT_STD_DMT | V4L2_DV_BT_STD_CEA861, V4L2_DV_FL_HAS_CEA861_VIC, 1);
const v4l2_dv_timings k1280x720p60 =
    cea_timings(1280, 720, V4L2_DV_HSYNC_POS_POL | V4L2_DV_VSYNC_POS_POL, 74250000,
                {110, 40, 220, 5, 5, 20}, V4L2_DV_BT_STD_CEA861,
                V4L2_DV_FL_CAN_REDUCE_FPS | V4L2_DV_FL_IS_CE_VIDEO | V4L2_DV_FL_HAS_CEA861_VIC, 4);

double frame_rate(const v4l2_dv_timings &t) {
    const v4l2_bt_timings &bt = t.bt;
    const double total = (double)V4L2_DV_BT_FRAME_WIDTH(&bt) * V4L2_DV_BT_FRAME_HEIGHT(&bt);
    return (double)bt.pixelclock / total;
}

std::string not_ready(const char *error) {
    return std::string(R"({"event": "video_input_state", "data": {"ready": false, "error": ")") +
           error + R"(", "width": 0, "height":0, "frame_per_second": 0.000000}})";
}

// The state event for good timings: ready, the node's size, and its rate.
void expect_ready(const std::optional<std::string> &event, const v4l2_dv_timings &t) {
    ASSERT_TRUE(event) << "no input state event";
    EXPECT_NE(event->find(R"("ready": true, "error": null)"), std::string::npos) << *event;
    EXPECT_NE(event->find("\"width\": " + std::to_string(t.bt.width) +
                          ", \"height\":" + std::to_string(t.bt.height) + ","),
              std::string::npos)
        << *event;
    const size_t at = event->find("\"frame_per_second\": ");
    ASSERT_NE(at, std::string::npos) << *event;
    const double fps = std::strtod(event->c_str() + at + 20, nullptr);
    EXPECT_NEAR(fps, frame_rate(t), 0.01) << *event;
}

class Kernel : public ::testing::Test {
   protected:
    // Every case begins with the source sending 640x480p60 and the
    // receiver set to it, as a board powered up with that source.
    void SetUp() override {
        vivid_ = std::make_unique<Vivid>();
        ASSERT_EQ(vivid_->signal_mode("Current DV Timings"), 0);
        ASSERT_EQ(vivid_->apply_timings(k640x480p60), 0);
        set_panel_mode();
        // The board always has its touch controller.
        touch_ = std::make_unique<Touch>();
    }
    void start(std::vector<std::string> args = {}) {
        board_ = std::make_unique<KernelBoard>(std::move(args));
        stream_ = board_->dir() + "/stream.h264";
        board_->peer().start_video_recording(stream_);
        board_->start();
    }
    void stop() {
        ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().out() << board_->proc().err();
    }
    // Streaming needs blocks the capture node can import: false once the
    // product holds memfd blocks and no packet came. Blocks that are
    // dma-bufs must stream, which the case's own waits then check.
    bool can_stream() {
        board_->wait_for([&] {
            return board_->blocks_are_memfds() || board_->peer().video_stats().packets > 0;
        });
        return board_->peer().video_stats().packets > 0 || !board_->blocks_are_memfds();
    }
    // The receiver's driver applies the timings of a new source while the
    // capture queue is free: the product lets it go when the signal goes.
    // Vivid keeps the capture format at the timings last applied.
    void switch_source(const v4l2_dv_timings &to) {
        ASSERT_EQ(vivid_->signal_mode("No Signal"), 0);
        ASSERT_TRUE(board_->event_with(R"("error": "no_signal")"));
        int err = 0;
        EXPECT_TRUE(board_->wait_for([&] { return (err = vivid_->apply_timings(to)) == 0; }))
            << "the capture queue stayed busy without a signal: " << strerror(err);
        ASSERT_EQ(vivid_->signal_mode("Current DV Timings"), 0);
    }

    std::unique_ptr<Vivid> vivid_;
    std::unique_ptr<Touch> touch_;
    std::unique_ptr<KernelBoard> board_;
    std::string stream_;
};

TEST_F(Kernel, StartUpReportsTheInputWithTheNodesSizeAndRate) {
    v4l2_dv_timings t;
    ASSERT_EQ(vivid_->query(&t), 0);
    ASSERT_EQ(t.bt.width, 640u);
    start();
    expect_ready(board_->event(), t);
    // Each line whole; another thread's may come between them.
    EXPECT_TRUE(board_->proc().wait_out("Active width: 640\n", 20000)) << board_->proc().out();
    EXPECT_TRUE(board_->proc().wait_out("Active height: 480\n", 20000)) << board_->proc().out();
    stop();
}

struct StateCase {
    const char *mode;  // vivid's signal mode
    const char *error;
    const char *line;
};

void PrintTo(const StateCase &c, std::ostream *os) {
    *os << c.error;
}

class KernelInputState : public Kernel, public ::testing::WithParamInterface<StateCase> {};

// As on the simulator (tests/e2e/input_state_e2e_test.cpp): the event
// byte for byte and the line, at start-up and when the state comes later.
TEST_P(KernelInputState, ReportedAtStartUpAndWhenItComes) {
    const StateCase &c = GetParam();
    ASSERT_EQ(vivid_->signal_mode(c.mode), 0);
    start();
    EXPECT_EQ(board_->event(), not_ready(c.error));
    EXPECT_TRUE(board_->proc().wait_out(c.line, 20000)) << board_->proc().out();

    ASSERT_EQ(vivid_->signal_mode("Current DV Timings"), 0);
    expect_ready(board_->event(), k640x480p60);
    ASSERT_EQ(vivid_->signal_mode(c.mode), 0);
    EXPECT_EQ(board_->event(), not_ready(c.error));
    stop();
}

INSTANTIATE_TEST_SUITE_P(
    States, KernelInputState,
    ::testing::Values(StateCase{"No Signal", "no_signal", "HDMI status: no signal\n"},
                      StateCase{"No Lock", "no_lock", "HDMI status: no lock\n"},
                      StateCase{"Out of Range", "out_of_range", "HDMI status: out of range\n"}),
    [](const auto &info) { return std::string(info.param.error); });

// Why a case that streams is skipped on a kernel without a dma-buf heap.
const char *const kNoHeapBlocks =
    "the media library's blocks are memfds, which the capture node cannot import: streaming on "
    "this kernel needs its dma-buf heap blocks";

// The stream: H.264 that ffmpeg decodes from its first IDR without an error,
// every picture at the input's size.
TEST_F(Kernel, StreamDecodesAtTheInputSize) {
    start();
    expect_ready(board_->event(), k640x480p60);
    if (!can_stream()) {
        stop();
        GTEST_SKIP() << kNoHeapBlocks;
    }
    ASSERT_TRUE(board_->wait_packets(30)) << board_->proc().out();
    stop();
    const DecodeReport report = decode_report(stream_);
    EXPECT_EQ(report.errors, "");
    EXPECT_EQ(report.reference_gaps, 0);
    ASSERT_GE(report.sizes.size(), 30u);
    for (const std::string &size : report.sizes) {
        ASSERT_EQ(size, "640x480");
    }
}

// How the source changes, and what the receiver's driver does about it.
struct SourceChangeCase {
    const char *name;
    // true: the signal goes away, the driver applies the new timings while
    // the product has let the capture queue go, and the new signal comes;
    // false: the source switches while the product streams, and the
    // capture node keeps its timings, scaling its picture to the size the
    // product sets.
    bool through_no_signal;
};

void PrintTo(const SourceChangeCase &c, std::ostream *os) {
    *os << c.name;
}

class KernelSourceChange : public Kernel, public ::testing::WithParamInterface<SourceChangeCase> {
   protected:
    void switch_to(const v4l2_dv_timings &to, const char *menu_item) {
        if (GetParam().through_no_signal) {
            switch_source(to);
            return;
        }
        const int index = vivid_->menu_index(vivid_->control("DV Timings"), menu_item);
        ASSERT_GE(index, 0) << menu_item;
        ASSERT_EQ(vivid_->set("DV Timings", index), 0);
        ASSERT_EQ(vivid_->signal_mode("Selected DV Timings"), 0);
    }
};

// A new source: the input state follows, and (where the product can
// stream) the packets come at the new size.
TEST_P(KernelSourceChange, IsFollowedByItsStateAndSize) {
    start();
    expect_ready(board_->event(), k640x480p60);
    const bool streams = can_stream();
    if (streams) {
        ASSERT_TRUE(board_->wait_packets(10)) << board_->proc().out();
    }
    switch_to(k1280x720p60, "1280x720p60");
    expect_ready(board_->event_with(R"("width": 1280)"), k1280x720p60);
    EXPECT_TRUE(board_->proc().wait_out("Active width: 1280\n", 20000));
    EXPECT_TRUE(board_->proc().wait_out("Active height: 720\n", 20000));
    const uint64_t before = board_->peer().video_stats().packets;
    if (streams) {
        ASSERT_TRUE(board_->wait_packets(before + 10)) << board_->proc().out();
    }
    switch_to(k640x480p60, "640x480p59");
    expect_ready(board_->event_with(R"("width": 640)"), k640x480p60);
    const uint64_t back = board_->peer().video_stats().packets;
    if (streams) {
        ASSERT_TRUE(board_->wait_packets(back + 10)) << board_->proc().out();
    }
    stop();
    if (!streams) {
        GTEST_SKIP() << "input states followed; packets not checked: the media library's "
                        "blocks are memfds, which the capture node cannot import";
    }
    const DecodeReport report = decode_report(stream_);
    EXPECT_EQ(report.errors, "");
    bool large = false, small_after = false;
    for (const std::string &size : report.sizes) {
        large = large || size == "1280x720";
        small_after = small_after || (large && size == "640x480");
    }
    EXPECT_TRUE(large) << "no picture at 1280x720";
    EXPECT_TRUE(small_after) << "no picture at 640x480 after the 1280x720 ones";
}

INSTANTIATE_TEST_SUITE_P(Routes, KernelSourceChange,
                         ::testing::Values(SourceChangeCase{"through_no_signal", true},
                                           SourceChangeCase{"while_streaming", false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct FaultCase {
    const char *name;
    const char *button;  // vivid's control that injects it
    bool before_start;   // pressed before the product starts: its first capture set-up meets it
    const char *told;    // what the product prints (standard error) when it meets it
    // The get_video_stats counter that grows when the product meets it, or "".
    const char *counted = "";
};

void PrintTo(const FaultCase &c, std::ostream *os) {
    *os << c.name;
}

class KernelFault : public Kernel, public ::testing::WithParamInterface<FaultCase> {};

// A fault the capture driver injects is met, told, and the stream goes on:
// more packets come, and the whole recording decodes without an error.
TEST_P(KernelFault, TheStreamGoesOn) {
    const FaultCase &c = GetParam();
    if (c.before_start) {
        ASSERT_EQ(vivid_->set(c.button, 1), 0);
    }
    start();
    expect_ready(board_->event(), k640x480p60);
    if (!can_stream()) {
        stop();
        GTEST_SKIP() << kNoHeapBlocks;
    }
    if (!c.before_start) {
        ASSERT_TRUE(board_->wait_packets(10)) << board_->proc().out();
        ASSERT_EQ(vivid_->set(c.button, 1), 0);
    }
    if (*c.told != '\0') {
        EXPECT_TRUE(board_->proc().wait_err(c.told, 20000)) << board_->proc().err();
    }
    const uint64_t after = board_->peer().video_stats().packets;
    ASSERT_TRUE(board_->wait_packets(after + 30)) << board_->proc().out();
    if (*c.counted != '\0') {
        auto reply = board_->request(R"({"action": "get_video_stats", "seq": 1})", 1);
        ASSERT_TRUE(reply);
        EXPECT_GE(json_number(*reply, c.counted), 1) << *reply;
    }
    stop();
    const DecodeReport report = decode_report(stream_);
    EXPECT_EQ(report.errors, "");
    EXPECT_GE(report.sizes.size(), 30u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KernelFault,
    ::testing::Values(
        FaultCase{"streamon", "Inject VIDIOC_STREAMON Error", true, "VIDIOC_STREAMON failed"},
        FaultCase{"reqbufs", "Inject VIDIOC_REQBUFS Error", true, "VIDIOC_REQBUFS failed"},
        FaultCase{"qbuf", "Inject VIDIOC_QBUF Error", true, "VIDIOC_QBUF failed"},
        // Given back unencoded and counted.
        FaultCase{"buffer_flagged_error", "Inject V4L2_BUF_FLAG_ERROR", false, "",
                  "frames_corrupt"},
        FaultCase{"fatal_streaming_error", "Inject Fatal Streaming Error", false,
                  "VIDIOC_DQBUF failed"}),
    [](const auto &info) { return std::string(info.param.name); });

std::string hex_of(const std::vector<unsigned char> &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// get_edid answers the receiver's EDID; set_edid writes it, and get_edid
// then answers what was written. Done without a signal: a receiver that
// captures refuses a new EDID.
TEST_F(Kernel, EdidIsReadAndWrittenThroughTheReceiver) {
    ASSERT_EQ(vivid_->signal_mode("No Signal"), 0);
    const std::vector<unsigned char> held = vivid_->edid();
    ASSERT_FALSE(held.empty());
    start();
    ASSERT_EQ(board_->event(), not_ready("no_signal"));
    auto reply = board_->request(R"({"action": "get_edid", "seq": 1})", 1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, R"({"seq": 1, "result": {"edid": ")" + hex_of(held) + "\"}}");

    // The same EDID with another serial number (bytes 12..15), checksum
    // made good.
    std::vector<unsigned char> changed = held;
    changed[12] ^= 0x5a;
    changed[13] ^= 0xa5;
    unsigned sum = 0;
    for (int i = 0; i < 127; i++) {
        sum += changed[i];
    }
    changed[127] = (unsigned char)((256 - sum % 256) % 256);
    reply = board_->request(
        R"({"action": "set_edid", "seq": 2, "params": {"edid": ")" + hex_of(changed) + "\"}}", 2);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->find("\"error\""), std::string::npos) << *reply;
    EXPECT_EQ(vivid_->edid(), changed);
    reply = board_->request(R"({"action": "get_edid", "seq": 3})", 3);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, R"({"seq": 3, "result": {"edid": ")" + hex_of(changed) + "\"}}");
    stop();

    // Put back for the cases after this one.
    v4l2_edid e{};
    e.blocks = (uint32_t)(held.size() / 128);
    e.edid = const_cast<unsigned char *>(held.data());
    EXPECT_EQ(ioctl(vivid_->fd(), VIDIOC_S_EDID, &e), 0);
}

// While the product captures, the receiver refuses a new EDID (EBUSY, its
// capture buffers being queued): set_edid is answered with errno 16, the
// receiver keeps its EDID and the stream goes on.
TEST_F(Kernel, EdidWriteWhileStreamingIsAnsweredBusy) {
    const std::vector<unsigned char> held = vivid_->edid();
    ASSERT_FALSE(held.empty());
    start();
    expect_ready(board_->event(), k640x480p60);
    if (!can_stream()) {
        stop();
        GTEST_SKIP() << kNoHeapBlocks;
    }
    ASSERT_TRUE(board_->wait_packets(10)) << board_->proc().out();
    std::vector<unsigned char> changed = held;
    changed[12] ^= 0x5a;
    auto reply = board_->request(
        R"({"action": "set_edid", "seq": 1, "params": {"edid": ")" + hex_of(changed) + "\"}}", 1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, R"({"seq": 1, "error": "failed to set EDID", "errno": 16})");
    EXPECT_EQ(vivid_->edid(), held);
    const uint64_t after = board_->peer().video_stats().packets;
    EXPECT_TRUE(board_->wait_packets(after + 30)) << board_->proc().out();
    stop();
}

// --log-status: the receiver's report goes to the kernel log, which the
// product reads back and prints, the last report only, informational
// prefixes blanked.
TEST_F(Kernel, LogStatusIsReadBackFromTheKernelLog) {
    Process run({bin_path("tavrin-media"), "--log-status"}, make_temp_dir("tavrin-kernel-log-"));
    ASSERT_EQ(run.wait(30000 * time_scale()), 0) << run.err();
    const std::string out = run.out();
    ASSERT_EQ(out.rfind("Video status:\n", 0), 0u) << out;
    EXPECT_NE(out.find("START STATUS"), std::string::npos) << out;
    EXPECT_NE(out.find("END STATUS"), std::string::npos) << out;
    EXPECT_NE(out.find("vivid-000"), std::string::npos) << out;
    EXPECT_EQ(out.find("START STATUS"), out.rfind("START STATUS")) << out;
    EXPECT_EQ(out.find("<6>"), std::string::npos) << out;
    // And it was the kernel's log it read.
    enum { kReadAll = 3 };  // SYSLOG_ACTION_READ_ALL, which glibc does not name
    std::string log(1 << 20, '\0');
    const int n = klogctl(kReadAll, log.data(), (int)log.size());
    ASSERT_GT(n, 0);
    log.resize((size_t)n);
    EXPECT_NE(log.find("START STATUS"), std::string::npos);
}

std::string load_request(const std::string &screen, int seq) {
    return R"({"action": "lv_scr_load", "seq": )" + std::to_string(seq) +
           R"(, "params": {"obj": "ui_)" + screen + "\"}}";
}

// The simulator's pictures of `screens` (240 x 300 RGB565), with the input
// absent as in the cases that compare with them.
std::map<std::string, std::string> simulator_pictures(const std::vector<std::string> &screens) {
    std::map<std::string, std::string> pictures;
    Board simulated(still_picture("none"));
    simulated.start();
    EXPECT_TRUE(simulated.event());
    int seq = 0;
    for (const std::string &screen : screens) {
        seq++;
        EXPECT_TRUE(simulated.request(load_request(screen, seq), seq)) << screen;
        // Drawn once the screen thread has read the touch device a few
        // refresh periods on.
        const long long reads = simulated.sim_counter("touch_reads");
        EXPECT_TRUE(wait_until([&] { return simulated.sim_counter("touch_reads") >= reads + 5; }));
        pictures[screen] = read_file(simulated.root() + "/.sim/fb");
        EXPECT_EQ(pictures[screen].size(), 240u * 300 * 2) << screen;
    }
    EXPECT_EQ(simulated.stop(SIGTERM), 0);
    return pictures;
}

// Waits until the panel shows `expected`; false, with the number of pixels
// that differ, if it does not.
::testing::AssertionResult panel_shows(const std::string &expected) {
    std::string shown;
    if (wait_until([&] { return (shown = panel_pixels()) == expected; })) {
        return ::testing::AssertionSuccess();
    }
    size_t differing = 0;
    for (size_t i = 0; i + 1 < expected.size() && i + 1 < shown.size(); i += 2) {
        differing += expected.compare(i, 2, shown, i, 2) != 0;
    }
    return ::testing::AssertionFailure() << differing << " of 72000 pixels differ";
}

// What the panel shows for each screen equals the simulator's picture of
// the same screen: the product draws through the kernel's framebuffer as
// it does through the simulated one.
TEST_F(Kernel, ScreensEqualTheSimulatorsPictures) {
    const std::vector<std::string> screens = {"Boot_Screen", "Home_Screen",
                                              "Settings_Overview_Screen", "Status_Screen"};
    const auto pictures = simulator_pictures(screens);
    ASSERT_EQ(vivid_->signal_mode("No Signal"), 0);
    start();
    ASSERT_EQ(board_->event(), not_ready("no_signal"));
    int seq = 0;
    for (const std::string &screen : screens) {
        seq++;
        ASSERT_TRUE(board_->request(load_request(screen, seq), seq)) << screen;
        EXPECT_TRUE(panel_shows(pictures.at(screen))) << screen;
    }
    stop();
}

// A tap on the touch controller made with uinput navigates: Settings's
// Status button opens Status, whose back button returns.
TEST_F(Kernel, TouchTapNavigates) {
    auto pictures = simulator_pictures({"Status_Screen", "Settings_Overview_Screen"});
    const std::string &status = pictures["Status_Screen"];
    const std::string &settings = pictures["Settings_Overview_Screen"];
    ASSERT_NE(status, settings);
    ASSERT_EQ(vivid_->signal_mode("No Signal"), 0);
    start();
    ASSERT_EQ(board_->event(), not_ready("no_signal"));
    ASSERT_TRUE(board_->request(load_request("Settings_Overview_Screen", 1), 1));
    ASSERT_TRUE(panel_shows(settings));
    // The finger stays down until the button under it is drawn pressed:
    // the screen has felt it, however late its thread reads. Only the
    // pixels around the finger count (screen point (x, y) is panel pixel
    // (239 - y, x)): what changes elsewhere says nothing of the touch.
    auto around = [](const std::string &panel, int x, int y) {
        std::string pixels;
        for (int py = std::max(0, x - 8); py <= std::min(299, x + 8) && !panel.empty(); py++) {
            const int px = std::max(0, 239 - y - 8);
            pixels.append(panel, (size_t)(py * 240 + px) * 2, 17 * 2);
        }
        return pixels;
    };
    auto tap = [&](int x, int y) {
        const std::string before = around(panel_pixels(), x, y);
        touch_->down(touch_raw_x(x, y), touch_raw_y(x, y));
        wait_until([&] { return around(panel_pixels(), x, y) != before; });
        touch_->up();
    };
    tap(150, 101);
    EXPECT_TRUE(panel_shows(status)) << "the Status button did not open Status";
    tap(60, 40);
    EXPECT_TRUE(panel_shows(settings)) << "Status's back button did not return to Settings";
    stop();
}

// SIGTERM runs the stop sequence to its end and the process exits 0.
TEST_F(Kernel, SigtermRunsTheStopSequence) {
    start();
    expect_ready(board_->event(), k640x480p60);
    ASSERT_EQ(board_->stop(SIGTERM), 0);
    const std::string out = board_->proc().out();
    size_t at = 0;
    for (const char *line : {"Caught signal 15, stopping\n", "Stopped control loop\n",
                             "Video system shut down\n", "video system exited\n"}) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << out;
        at = found;
    }
    EXPECT_TRUE(board_->peer().ctrl_eof(5000));
}

}  // namespace
