// A packet too large for the video socket (the send fails with EMSGSIZE,
// as for a message larger than the socket's send buffer) is lost however
// long the product waits. It is dropped, with every packet up to a keyframe;
// the keyframe is asked for once per back-off step, not once per lost
// packet, so keyframes that never fit cost little; the loss is logged once
// per step and counted as dropped; and once packets fit again the stream
// resumes by itself, in every refresh mode.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "board.h"

namespace {

const char kVideoSend[] = "send:/var/run/tavrin_video.sock";
const char kLossLine[] = "video packet of ";

class OversizePacket : public ::testing::TestWithParam<const char *> {};

TEST_P(OversizePacket, DroppedUpToAKeyframeAskedForOncePerStep) {
    Board board;
    board.start();
    int seq = 0;
    auto ask = [&](const std::string &request) {
        ++seq;
        std::string text = request;
        text.insert(text.size() - 1, R"(, "seq": )" + std::to_string(seq));
        auto reply = board.peer().request(text, seq, 15000);
        return reply ? *reply : "<no reply>";
    };
    auto packets = [&] { return board.peer().video_stats().packets; };
    auto input_frames = [&] {
        return board.sim_counter("frames_produced") + board.sim_counter("frames_dropped");
    };
    ASSERT_EQ(ask(std::string(R"({"action": "set_video_refresh", "params": {"mode": ")") +
                  GetParam() + R"("}})"),
              R"({"seq": 1})");
    ASSERT_TRUE(wait_until([&] { return packets() >= 30; }, 20000));

    // Every send fails while the fault lasts: only keyframes are tried.
    const long long frames_from = input_frames();
    ASSERT_EQ(board.sim("fail", {kVideoSend, "EMSGSIZE", "-1"}).status, 0);
    ASSERT_TRUE(wait_until([&] { return board.proc().count_out(kLossLine) >= 4; }, 20000))
        << "no keyframe tried again\n"
        << board.proc().out();
    ASSERT_EQ(board.sim("fail", {kVideoSend, "EMSGSIZE", "0"}).status, 0);
    const long long frames = input_frames() - frames_from;
    const long long lost = board.sim_counter("faults_injected");
    const int lines = board.proc().count_out(kLossLine);
    // One keyframe tried per step (each told by its line), one more under
    // way, and the group's own where the refresh mode has them.
    EXPECT_LE(lost, lines + 1 + frames / 60) << lost << " lost in " << frames << " frames";

    const uint64_t resumed_from = packets();
    ASSERT_TRUE(wait_until([&] { return packets() >= resumed_from + 30; }, 20000))
        << "the stream did not resume\n"
        << board.proc().out();
    EXPECT_NE(board.proc().out().find("video stream resumed on a keyframe after "),
              std::string::npos);
    EXPECT_EQ(board.proc().out().find("video socket full"), std::string::npos)
        << "an oversize packet is not a full socket";
    const std::string stats = ask(R"({"action": "get_video_stats"})");
    EXPECT_GE(json_number(stats, "packets_dropped"), lost) << stats;
    EXPECT_EQ(board.stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(RefreshModes, OversizePacket,
                         ::testing::Values("periodic", "rolling", "on_request"),
                         [](const auto &info) { return std::string(info.param); });

}  // namespace
