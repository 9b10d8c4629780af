// Refresh modes: an IDR picture every 60 frames (periodic), or only at the
// start of a stream and when asked for (rolling, with intra rows renewing
// the picture instead; on_request). The mode is kept across stop and start
// and source changes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "video_support.h"

namespace {

class Refresh : public ::testing::Test {
   protected:
    void SetUp() override {
        board_ = std::make_unique<Board>();
        stream_ = board_->root() + "/stream.h264";
        board_->peer().start_video_recording(stream_);
        board_->peer().on_video_data([this](uint64_t n, const char *data, size_t len, bool) {
            if (holds_idr(data, len)) {
                // The encoder's settings come once, with its first picture.
                static const std::string settings = "x264 - core";
                const bool first =
                    std::search(data, data + len, settings.begin(), settings.end()) != data + len;
                std::lock_guard<std::mutex> lock(mutex_);
                idrs_.push_back(n - 1);
                if (first) {
                    encoder_starts_.insert(n - 1);
                }
            }
        });
        board_->start();
    }
    std::string ask(const std::string &request) {
        EXPECT_TRUE(board_->peer().send(request));
        auto reply = board_->reply(30000);
        return reply ? *reply : "<no reply>";
    }
    std::string set_mode(const std::string &mode, int seq) {
        return ask(R"({"action": "set_video_refresh", "seq": )" + std::to_string(seq) +
                   R"(, "params": {"mode": ")" + mode + R"("}})");
    }
    std::string mode() {
        return json_member(ask(R"({"action": "get_video_stats", "seq": 99})"), "refresh");
    }
    uint64_t packets() { return board_->peer().video_stats().packets; }
    bool wait_packets(uint64_t n) { return board_->wait_packets(n); }
    // Stops streaming and waits until the device manager has every packet
    // sent: the number of packets received before the next start.
    uint64_t stop_and_drain(int seq) {
        EXPECT_EQ(ask(R"({"action": "stop_video", "seq": )" + std::to_string(seq) + "}"),
                  "{\"seq\": " + std::to_string(seq) + "}");
        long long sent = json_number(ask(R"({"action": "get_video_stats", "seq": 98})"), "packets");
        EXPECT_TRUE(wait_until([&] { return (long long)packets() >= sent; }, 10000));
        return packets();
    }
    // IDR pictures from packet `from` on, counted from there.
    std::vector<uint64_t> idrs_from(uint64_t from) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<uint64_t> out;
        for (uint64_t i : idrs_) {
            if (i >= from) {
                out.push_back(i - from);
            }
        }
        return out;
    }

    std::unique_ptr<Board> board_;
    std::string stream_;
    std::mutex mutex_;
    // Periodic IDR pictures come every 60 frames: each one after the first
    // that neither begins an encoder's stream nor answers a request (`asked`,
    // its packet index, or -1) comes exactly 60 packets after the one before
    // it. Packets from `from` on.
    void expect_periodic_spacing(uint64_t from, long long asked = -1) {
        std::vector<uint64_t> idrs = idrs_from(from);
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 1; i < idrs.size(); ++i) {
            const uint64_t gap = idrs[i] - idrs[i - 1];
            const bool started = encoder_starts_.count(idrs[i] + from) > 0;
            const bool answered =
                asked >= 0 && idrs[i] >= (uint64_t)asked && idrs[i] <= (uint64_t)asked + 4;
            if (started || answered) {
                EXPECT_LE(gap, 60u) << "IDR pictures " << i - 1 << " and " << i;
            } else {
                EXPECT_EQ(gap, 60u) << "IDR pictures " << i - 1 << " and " << i << " at "
                                    << idrs[i - 1] << " and " << idrs[i];
            }
        }
    }

    std::vector<uint64_t> idrs_;         // packet indices from 0
    std::set<uint64_t> encoder_starts_;  // those that begin an encoder's stream
};

TEST_F(Refresh, MissingOrUnknownModesAreRefused) {
    struct {
        const char *request;
    } cases[] = {
        {R"({"action": "set_video_refresh", "seq": 1})"},
        {R"({"action": "set_video_refresh", "seq": 1, "params": {}})"},
        {R"({"action": "set_video_refresh", "seq": 1, "params": {"mode": "keyframes"}})"},
        {R"({"action": "set_video_refresh", "seq": 1, "params": {"mode": ""}})"},
        {R"({"action": "set_video_refresh", "seq": 1, "params": {"mode": "Periodic"}})"},
        {R"({"action": "set_video_refresh", "seq": 1, "params": {"mode": 1}})"},
        {R"({"action": "set_video_refresh", "seq": 1, "params": {"mode": null}})"},
    };
    ASSERT_EQ(set_mode("on_request", 2), R"({"seq": 2})");
    for (const auto &c : cases) {
        std::string reply = ask(c.request);
        EXPECT_EQ(reply.rfind(R"({"seq": 1, "error": "invalid refresh mode", "errno": )", 0), 0u)
            << c.request << " -> " << reply;
    }
    // Nothing changed by them.
    EXPECT_EQ(mode(), R"("on_request")");
}

struct SpacingCase {
    const char *mode;
    bool periodic;
    bool rolling;
};

void PrintTo(const SpacingCase &c, std::ostream *os) {
    *os << c.mode;
}

class RefreshSpacing : public Refresh, public ::testing::WithParamInterface<SpacingCase> {};

// Chosen while stopped, the mode holds from the next start: the stream
// begins with an IDR picture, the next ones come every 60 frames or only
// when asked for.
TEST_P(RefreshSpacing, IdrPicturesComeAsTheModeSays) {
    const SpacingCase &c = GetParam();
    ASSERT_TRUE(wait_packets(5));
    uint64_t start = stop_and_drain(1);
    ASSERT_EQ(set_mode(c.mode, 2), R"({"seq": 2})");
    EXPECT_EQ(mode(), "\"" + std::string(c.mode) + "\"");
    ASSERT_EQ(ask(R"({"action": "start_video", "seq": 3})"), R"({"seq": 3})");
    ASSERT_TRUE(wait_packets(start + 70));
    uint64_t asked = packets() - start;
    ASSERT_EQ(ask(R"({"action": "request_keyframe", "seq": 4})"), R"({"seq": 4})");
    ASSERT_TRUE(wait_packets(start + 140));
    ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().err();

    std::vector<uint64_t> idrs = idrs_from(start);
    ASSERT_FALSE(idrs.empty());
    EXPECT_EQ(idrs[0], 0u) << "the stream did not begin with an IDR picture";
    // The one asked for, once the frames already with the encoder are out.
    bool requested = false;
    for (uint64_t i : idrs) {
        requested = requested || (i >= asked && i <= asked + 4);
    }
    EXPECT_TRUE(requested) << "no IDR picture after the request at " << asked;
    if (c.periodic) {
        EXPECT_GE(idrs.size(), 3u);
        expect_periodic_spacing(start, (long long)asked);
    } else {
        EXPECT_EQ(idrs.size(), 2u) << "IDR pictures other than the first and the one asked for";
    }
    // The encoder started last was told to refresh by intra rows, or not.
    std::vector<std::string> settings = encoder_settings(stream_);
    ASSERT_FALSE(settings.empty());
    EXPECT_NE(settings.back().find(c.rolling ? " intra_refresh=1 " : " intra_refresh=0 "),
              std::string::npos)
        << settings.back();
    EXPECT_EQ(board_->proc().err().find("IntraRefresh"), std::string::npos) << board_->proc().err();
}

// Chosen while streaming, the mode restarts the stream on an IDR picture
// (periodic, the mode in force, changes nothing) and holds across a source
// change: no periodic IDR in either stream, and the new channel refreshes as
// the mode says.
TEST_P(RefreshSpacing, ModeHoldsAcrossASourceChange) {
    const SpacingCase &c = GetParam();
    ASSERT_TRUE(wait_packets(5));
    uint64_t before = packets();
    ASSERT_EQ(set_mode(c.mode, 1), R"({"seq": 1})");
    // The reply does not wait for the restart: the new channel's first
    // picture (or, periodic, the group's next) shows it has come.
    ASSERT_TRUE(board_->wait_for([&] { return !idrs_from(before).empty(); }));
    ASSERT_TRUE(wait_packets(packets() + 5));
    int restarts = board_->proc().count_out("restarting on going video streaming\n");
    ASSERT_EQ(board_->sim("signal", {"800x600p60"}).status, 0);
    ASSERT_TRUE(wait_until(
        [&] {
            return board_->proc().count_out("restarting on going video streaming\n") > restarts;
        },
        20000));
    uint64_t changed = packets();
    ASSERT_TRUE(wait_packets(changed + 130));
    EXPECT_EQ(mode(), "\"" + std::string(c.mode) + "\"");
    ASSERT_EQ(board_->stop(SIGTERM), 0) << board_->proc().err();

    std::vector<uint64_t> idrs = idrs_from(before);
    if (c.periodic) {
        // The group's own, the source change's and the groups after it.
        EXPECT_GE(idrs.size(), 3u);
        expect_periodic_spacing(before);
    } else {
        // One IDR picture for the mode's restart, one for the source
        // change's, none after them.
        ASSERT_EQ(idrs.size(), 2u);
        EXPECT_LE(idrs[1] + before, changed + 10);
    }
    std::vector<std::string> settings = encoder_settings(stream_);
    ASSERT_FALSE(settings.empty());
    EXPECT_NE(settings.back().find(c.rolling ? " intra_refresh=1 " : " intra_refresh=0 "),
              std::string::npos)
        << settings.back();
}

INSTANTIATE_TEST_SUITE_P(Modes, RefreshSpacing,
                         ::testing::Values(SpacingCase{"periodic", true, false},
                                           SpacingCase{"rolling", false, true},
                                           SpacingCase{"on_request", false, false}),
                         [](const ::testing::TestParamInfo<SpacingCase> &info) {
                             return std::string(info.param.mode);
                         });

// The library refusing to set or read the intra refresh of a rolling
// channel: that channel would run without refresh and with practically no
// IDR picture, so nothing would ever renew the picture. Its start fails
// instead, counted, and is retried until the library takes the setting; no
// channel of the rolling stream runs without it.
class RefreshRefused : public ::testing::TestWithParam<const char *> {};

TEST_P(RefreshRefused, ChannelStartFailsAndIsRetried) {
    BoardOptions options;
    options.env.push_back(std::string("ROCKIT_FAULTS=") + GetParam() + "=0xA0048003*3");
    Board board(options);
    const std::string stream = board.root() + "/stream.h264";
    board.peer().start_video_recording(stream);
    board.start();
    ASSERT_TRUE(board.wait_packets(10));
    auto ask = [&](const std::string &request) {
        EXPECT_TRUE(board.peer().send(request));
        auto reply = board.reply(30000);
        return reply ? *reply : std::string("<no reply>");
    };
    const long long failures =
        json_number(ask(R"({"action": "get_video_stats", "seq": 9})"), "failures");
    const size_t encoders = encoder_settings(stream).size();
    ASSERT_EQ(ask(R"({"action": "set_video_refresh", "seq": 1, "params": {"mode": "rolling"}})"),
              R"({"seq": 1})");
    const uint64_t from = board.peer().video_stats().packets;
    ASSERT_TRUE(board.wait_packets(from + 60));
    // Each refusal cost the start of a channel.
    EXPECT_GE(json_number(ask(R"({"action": "get_video_stats", "seq": 9})"), "failures"),
              failures + 3);
    ASSERT_EQ(board.stop(SIGTERM), 0);
    std::vector<std::string> settings = encoder_settings(stream);
    ASSERT_GT(settings.size(), encoders);
    for (size_t i = encoders; i < settings.size(); i++) {
        EXPECT_NE(settings[i].find(" intra_refresh=1 "), std::string::npos)
            << "encoder " << i << " of the rolling stream: " << settings[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, RefreshRefused,
                         ::testing::Values("RK_MPI_VENC_SetIntraRefresh",
                                           "RK_MPI_VENC_GetIntraRefresh"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param + std::strlen("RK_MPI_VENC_"));
                         });

}  // namespace
