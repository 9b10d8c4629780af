// The stream's configuration: quality factor, refresh mode, the input and
// whether streaming is on. However the changes interleave, the stream ends
// up running on the last configuration asked for, checked on the stream
// itself (the encoder's settings it carries, its IDR spacing and its
// decoded size); a change that changes nothing restarts nothing; a
// change's reply comes once the stream runs on it, without waiting out the
// capture loop.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "board.h"
#include "video_support.h"

namespace {

// One step of an interleaving. Requests are sent without waiting for their
// replies; a source change is made on the board at once, while the product
// may still be handling the requests before it, and the next step follows
// once the product has told the new input (a change it has not seen yet
// may come to it at any later time).
struct Step {
    enum Kind { QUALITY, REFRESH, SOURCE, STOP, START } kind;
    std::string value;  // factor, mode or signal
};

Step quality(const char *factor) {
    return {Step::QUALITY, factor};
}
Step refresh(const char *mode) {
    return {Step::REFRESH, mode};
}
Step source(const char *signal) {
    return {Step::SOURCE, signal};
}
const Step kStop = {Step::STOP, ""};
const Step kStart = {Step::START, ""};

// What the stream must run on at the end: the picture size, the channel's
// bit rate (kbit/s, from the size and the quality factor) and the refresh
// mode.
struct Final {
    int width;
    int height;
    int bitrate;
    const char *mode;
};

// An encoder start as the stream shows it: x264 writes its settings into
// the first picture of every encoder it opens.
struct EncoderStart {
    uint64_t packet;  // index from 0
    std::string settings;
};

class StreamConfig : public ::testing::Test {
   protected:
    void SetUp() override {
        board_ = std::make_unique<Board>();
        stream_ = board_->root() + "/stream.h264";
        board_->peer().start_video_recording(stream_);
        board_->peer().on_video_data([this](uint64_t n, const char *data, size_t len, bool) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (holds_idr(data, len)) {
                idrs_.push_back(n - 1);
            }
            const std::string_view bytes(data, len);
            const size_t at = bytes.find("x264 - core");
            if (at != std::string_view::npos) {
                const size_t end = bytes.find('\0', at);
                starts_.push_back(
                    {n - 1, std::string(
                                bytes.substr(at, end == std::string_view::npos ? end : end - at))});
            }
        });
        board_->start();
        ASSERT_TRUE(wait_packets(10));
    }

    uint64_t packets() { return board_->peer().video_stats().packets; }
    bool wait_packets(uint64_t n) { return board_->wait_packets(n); }
    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply(30000);
        return reply ? *reply : "<no reply>";
    }
    std::string stats() { return ask(R"({"action": "get_video_stats", "seq": 999})"); }
    std::string request_for(const Step &step, int seq) {
        const std::string s = std::to_string(seq);
        switch (step.kind) {
            case Step::QUALITY:
                return R"({"action": "set_video_quality_factor", "seq": )" + s +
                       R"(, "params": {"quality_factor": )" + step.value + "}}";
            case Step::REFRESH:
                return R"({"action": "set_video_refresh", "seq": )" + s +
                       R"(, "params": {"mode": ")" + step.value + R"("}})";
            case Step::STOP:
                return R"({"action": "stop_video", "seq": )" + s + "}";
            case Step::START:
                return R"({"action": "start_video", "seq": )" + s + "}";
            case Step::SOURCE:
                break;
        }
        return "";
    }
    // Runs the steps, then reads every reply: each must be the success reply.
    void run(const std::vector<Step> &steps) {
        std::vector<int> sent;
        for (const Step &step : steps) {
            if (step.kind == Step::SOURCE) {
                ASSERT_EQ(board_->sim("signal", {step.value}).status, 0);
                const std::string width =
                    R"("width": )" + step.value.substr(0, step.value.find('x')) + ",";
                bool told = false;
                while (!told) {
                    auto event = board_->event(30000);
                    ASSERT_TRUE(event) << "no input state told for " << step.value;
                    told = event->find(R"("ready": true)") != std::string::npos &&
                           event->find(width) != std::string::npos;
                }
                continue;
            }
            const int seq = ++seq_;
            ASSERT_TRUE(board_->peer().send(request_for(step, seq)));
            sent.push_back(seq);
        }
        for (int seq : sent) {
            auto reply = board_->reply(30000);
            ASSERT_TRUE(reply) << "no reply to request " << seq;
            EXPECT_EQ(*reply, "{\"seq\": " + std::to_string(seq) + "}");
        }
    }
    std::vector<EncoderStart> starts() {
        std::lock_guard<std::mutex> lock(mutex_);
        return starts_;
    }
    std::vector<uint64_t> idrs_from(uint64_t from) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<uint64_t> out;
        for (uint64_t i : idrs_) {
            if (i >= from) {
                out.push_back(i);
            }
        }
        return out;
    }
    static bool settings_match(const std::string &settings, const Final &f) {
        const std::string mode = f.mode;
        const bool rolling = mode == "rolling";
        const std::string keyint = mode == "periodic" ? " keyint=60 " : " keyint=65536 ";
        return settings.find(" bitrate=" + std::to_string(f.bitrate) + " ") != std::string::npos &&
               settings.find(rolling ? " intra_refresh=1 " : " intra_refresh=0 ") !=
                   std::string::npos &&
               (rolling || settings.find(keyint) != std::string::npos);
    }
    // The channel running now is the one `f` asks for: its encoder's
    // settings, and its size as the product reports it.
    bool running_on(const Final &f) {
        std::vector<EncoderStart> all = starts();
        if (all.empty() || !settings_match(all.back().settings, f)) {
            return false;
        }
        const std::string s = stats();
        return json_number(s, "width") == f.width && json_number(s, "height") == f.height &&
               json_member(s, "refresh") == "\"" + std::string(f.mode) + "\"";
    }
    // The stream comes to run on `f` and stays on it: no channel starts
    // after it (the product's count: one that ends before its first picture
    // leaves nothing in the stream), the IDR pictures of its channel as its
    // mode says, and every picture decodes at its size. The changes were
    // answered once in force, so the channel that runs on `f` is the last
    // the count holds; its first packet may still be on its way.
    void expect_final(const Final &f) {
        ASSERT_TRUE(board_->wait_for([&] { return running_on(f); }))
            << "last encoder: " << (starts().empty() ? "none" : starts().back().settings)
            << "\nstats: " << stats();
        const long long restarts = json_number(stats(), "restarts");
        const uint64_t from = packets();
        ASSERT_TRUE(wait_packets(from + 130));
        EXPECT_EQ(json_number(stats(), "restarts"), restarts)
            << "the stream was restarted after it had settled";
        // The IDR pictures after the channel's own first one.
        const uint64_t last_start = starts().back().packet;
        std::vector<uint64_t> idrs = idrs_from(std::max(from, last_start + 1));
        if (std::string(f.mode) == "periodic") {
            ASSERT_GE(idrs.size(), 2u);
            for (size_t i = 1; i < idrs.size(); i++) {
                EXPECT_EQ(idrs[i] - idrs[i - 1], 60u) << "IDR pictures " << i - 1 << " and " << i;
            }
        } else {
            EXPECT_TRUE(idrs.empty()) << idrs.size() << " IDR pictures in " << f.mode << " mode";
        }
        const uint64_t last = packets();
        ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().err();
        std::vector<std::string> sizes = frame_sizes(stream_);
        ASSERT_GE(sizes.size(), (size_t)last - 5);
        const std::string size = std::to_string(f.width) + "x" + std::to_string(f.height);
        for (size_t i = (size_t)from; i < sizes.size(); i++) {
            ASSERT_EQ(sizes[i], size) << "frame " << i << " of " << sizes.size() << ", " << last
                                      << " packets, checked from " << from;
        }
    }

    std::unique_ptr<Board> board_;
    std::string stream_;
    int seq_ = 0;
    std::mutex mutex_;
    std::vector<uint64_t> idrs_;
    std::vector<EncoderStart> starts_;
};

struct Interleaving {
    const char *name;
    std::vector<Step> steps;
    Final final;
};

void PrintTo(const Interleaving &c, std::ostream *os) {
    *os << c.name;
}

class Interleavings : public StreamConfig, public ::testing::WithParamInterface<Interleaving> {};

// Bit rates: 640x480 at 1.0, 0.5, 0.1 is 296, 186, 100 kbit/s; 800x600 462,
// 290, 152.
TEST_P(Interleavings, TheStreamRunsOnTheLastConfigurationAskedFor) {
    run(GetParam().steps);
    expect_final(GetParam().final);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Interleavings,
    ::testing::Values(
        Interleaving{"quality_then_refresh",
                     {quality("0.5"), refresh("rolling")},
                     {640, 480, 186, "rolling"}},
        Interleaving{"refresh_flips",
                     {refresh("rolling"), refresh("periodic"), refresh("on_request"),
                      refresh("rolling"), quality("0.1")},
                     {640, 480, 100, "rolling"}},
        Interleaving{"source_change_then_settings",
                     {source("800x600p60"), quality("0.5"), refresh("on_request")},
                     {800, 600, 290, "on_request"}},
        Interleaving{"settings_then_source_change",
                     {quality("0.5"), refresh("rolling"), source("800x600p60")},
                     {800, 600, 290, "rolling"}},
        Interleaving{"settings_while_stopped",
                     {kStop, quality("0.1"), refresh("on_request"), source("800x600p60"), kStart},
                     {800, 600, 152, "on_request"}},
        Interleaving{"stop_and_start_among_changes",
                     {quality("0.5"), kStop, kStart, refresh("rolling"), kStop,
                      source("800x600p60"), kStart, quality("1")},
                     {800, 600, 462, "rolling"}},
        Interleaving{"source_flips_among_changes",
                     {source("800x600p60"), quality("0.5"), source("640x480p60"),
                      refresh("on_request"), source("800x600p60"), refresh("periodic")},
                     {800, 600, 290, "periodic"}}),
    [](const ::testing::TestParamInfo<Interleaving> &info) {
        return std::string(info.param.name);
    });

// The mode and quality already in force, asked for again and again: nothing
// restarts, the stream goes on as it was.
TEST_F(StreamConfig, SettingsEqualToTheCurrentOnesChangeNothing) {
    const long long restarts = json_number(stats(), "restarts");
    const size_t encoders = starts().size();
    std::vector<Step> steps;
    for (int i = 0; i < 10; i++) {
        steps.push_back(refresh("periodic"));
        steps.push_back(quality("1.0"));
    }
    run(steps);
    const uint64_t from = packets();
    ASSERT_TRUE(wait_packets(from + 70));
    EXPECT_EQ(json_number(stats(), "restarts"), restarts);
    EXPECT_EQ(starts().size(), encoders);
    EXPECT_EQ(board_->proc().count_out("restarting on going video streaming"), 0);
    expect_final({640, 480, 296, "periodic"});
}

// A change's reply comes once the stream runs on it: the channel it asked
// for has started by then, so a keyframe asked for next comes of it.
TEST_F(StreamConfig, AChangeIsAnsweredOnceTheStreamRunsOnIt) {
    for (const char *mode : {"rolling", "on_request", "periodic"}) {
        const long long restarts = json_number(stats(), "restarts");
        run({refresh(mode)});
        EXPECT_EQ(json_number(stats(), "restarts"), restarts + 1) << mode;
    }
    expect_final({640, 480, 296, "periodic"});
}

// Changes sent faster than the stream restarts: each is answered once the
// stream runs on it, so each costs a restart at most, and the last holds.
TEST_F(StreamConfig, ChangesFasterThanARestartAreEachAnsweredInForce) {
    std::vector<Step> steps;
    for (int i = 0; i < 20; i++) {
        steps.push_back(refresh(i % 2 ? "rolling" : "periodic"));
    }
    run(steps);
    expect_final({640, 480, 296, "rolling"});
    // Read from the output: the process has ended.
    const int restarted =
        board_->proc().count_out("restarting on going video streaming due to refresh mode change");
    EXPECT_GE(restarted, 1);
    EXPECT_LE(restarted, 19);
}

// A pulled cable: the frames stop and the receiver reports no signal. The
// capture cycle ends on that report, without waiting for frames that will
// not come, and it is no failure. A change of mode meanwhile is answered at
// once; the stream comes back with it when the signal does.
TEST_F(StreamConfig, LostInputIsNoFailureAndHoldsUpNoRequest) {
    const long long failures = json_number(stats(), "failures");
    ASSERT_EQ(board_->sim("signal", {"none"}).status, 0);
    ASSERT_TRUE(board_->proc().wait_out("HDMI status: no signal\n", 10000));
    // The frames have stopped (the board may finish the frame under way).
    long long produced = -1;
    ASSERT_TRUE(wait_until(
        [&] {
            const long long before = produced;
            produced = board_->sim_counter("frames_produced");
            return produced == before;
        },
        10000));
    const int timeouts = board_->proc().count_out("select timeout");
    const std::string reply =
        ask(R"({"action": "set_video_refresh", "seq": 1, "params": {"mode": "rolling"}})");
    EXPECT_EQ(reply, R"({"seq": 1})");
    // The old way, the reply waited until the capture loop's wait for a
    // frame had run out.
    EXPECT_EQ(board_->proc().count_out("select timeout"), timeouts)
        << "the reply waited for the capture loop\n"
        << board_->proc().out();
    EXPECT_EQ(json_number(stats(), "failures"), failures);
    ASSERT_EQ(board_->sim("signal", {"640x480p60"}).status, 0);
    expect_final({640, 480, 296, "rolling"});
    const std::string out = board_->proc().out();
    EXPECT_EQ(out.find("capture cycle failed"), std::string::npos) << out;
}

// Frames that stop while the input is still reported good: the capture
// loop's wait runs out ("select timeout "), the cycle ends, and that is no
// failure either; capture resumes with the frames.
TEST_F(StreamConfig, FramesThatStopEndTheCycleWithoutAFailure) {
    const long long failures = json_number(stats(), "failures");
    ASSERT_EQ(board_->sim("rate", {"0.4"}).status, 0);
    ASSERT_TRUE(board_->proc().wait_out("select timeout \n", 20000));
    ASSERT_EQ(board_->sim("rate", {"input"}).status, 0);
    const uint64_t from = packets();
    ASSERT_TRUE(wait_packets(from + 30));
    EXPECT_EQ(json_number(stats(), "failures"), failures);
    const std::string out = board_->proc().out();
    EXPECT_EQ(out.find("capture cycle failed"), std::string::npos) << out;
    EXPECT_EQ(board_->stop(SIGTERM), 0);
}

// A restart for a new quality factor writes a handful of lines, not a set
// per capture buffer.
TEST_F(StreamConfig, ARestartWritesAHandfulOfLines) {
    ASSERT_TRUE(wait_packets(30));
    const size_t out_before = board_->proc().out().size();
    const size_t encoders = starts().size();
    EXPECT_EQ(
        ask(R"({"action": "set_video_quality_factor", "seq": 1, "params": {"quality_factor": 0.5}})"),
        R"({"seq": 1})");
    ASSERT_TRUE(board_->wait_for([&] { return starts().size() > encoders; }));
    const uint64_t from = packets();
    ASSERT_TRUE(wait_packets(from + 30));
    // The product's own lines (the media library's warnings aside), against
    // some 25 with a set per capture buffer.
    const std::string out = board_->proc().out().substr(out_before);
    EXPECT_LE(std::count(out.begin(), out.end(), '\n'), 8) << out;
    EXPECT_NE(out.find("restarting on going video streaming due to quality factor change\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("video streaming stopped\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("VIDIOC_QUERYBUF successful"), std::string::npos) << out;
    EXPECT_EQ(board_->stop(SIGTERM), 0);
}

}  // namespace
