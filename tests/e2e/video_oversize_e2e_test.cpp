// A packet lost for good: too large for the video socket (the send fails
// with EMSGSIZE, as for a message larger than the socket's send buffer), or
// its block has no address (RK_MPI_MB_Handle2VirAddr fails). Waiting would
// not bring it back. It is counted as lost, and every packet up to a
// keyframe is dropped; the keyframe is asked for after a pause that doubles
// from 100 ms to 2 s while such losses go on, not at once, so keyframes that
// never make it cost little; the loss is logged once per step, never as a
// full socket; and once packets make it again the stream resumes by itself,
// in every refresh mode.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <regex>
#include <string>

#include "board.h"

namespace {

const char kVideoSend[] = "send:/var/run/tavrin_video.sock";

enum class Cause { too_large, no_address };

struct LossCase {
    const char *name;
    Cause cause;
    const char *mode;
};

void PrintTo(const LossCase &c, std::ostream *os) {
    *os << c.name;
}

class LostPacket : public ::testing::TestWithParam<LossCase> {
   protected:
    void SetUp() override {
        board_ = std::make_unique<Board>();
        faults_file_ = board_->root() + "/rockit-faults";
        write_faults("");
        board_->add_env("ROCKIT_FAULTS_FILE=" + faults_file_);
        board_->start();
    }

    void write_faults(const std::string &rules) {
        const std::string tmp = faults_file_ + ".tmp";
        FILE *f = std::fopen(tmp.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(rules.c_str(), f);
        std::fclose(f);
        ASSERT_EQ(std::rename(tmp.c_str(), faults_file_.c_str()), 0);
    }

    // Every packet tried is lost while the fault holds.
    void lose_every_packet(bool on) {
        if (GetParam().cause == Cause::too_large) {
            ASSERT_EQ(board_->sim("fail", {kVideoSend, "EMSGSIZE", on ? "-1" : "0"}).status, 0);
        } else {
            write_faults(on ? "RK_MPI_MB_Handle2VirAddr=0*-1" : "");
        }
    }

    // The loss lines so far, and the losses they tell of.
    int loss_lines(long long *told = nullptr) {
        const std::string log = board_->proc().out() + board_->proc().err();
        static const std::regex line(
            "video packet of [0-9]+ bytes lost[^\n]*\\(([0-9]+) packets\\)");
        int lines = 0;
        long long sum = 0;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), line);
             it != std::sregex_iterator(); ++it) {
            ++lines;
            sum += std::stoll((*it)[1]);
        }
        if (told != nullptr) {
            *told = sum;
        }
        return lines;
    }

    std::string ask(const std::string &request) {
        ++seq_;
        std::string text = request;
        text.insert(text.size() - 1, R"(, "seq": )" + std::to_string(seq_));
        auto reply = board_->peer().request(text, seq_, 15000);
        return reply ? *reply : "<no reply>";
    }

    uint64_t packets() { return board_->peer().video_stats().packets; }
    long long input_frames() {
        return board_->sim_counter("frames_produced") + board_->sim_counter("frames_dropped");
    }

    std::unique_ptr<Board> board_;
    std::string faults_file_;
    int seq_ = 0;
};

TEST_P(LostPacket, DroppedUpToAKeyframeAskedForOncePerStep) {
    ASSERT_EQ(ask(std::string(R"({"action": "set_video_refresh", "params": {"mode": ")") +
                  GetParam().mode + R"("}})"),
              R"({"seq": 1})");
    ASSERT_TRUE(board_->wait_packets(30));

    // Only keyframes are tried while the fault holds, each after a pause;
    // it holds until the pause has reached its longest (the sixth line).
    const long long frames_from = input_frames();
    lose_every_packet(true);
    ASSERT_TRUE(wait_until([&] { return loss_lines() >= 6; }, 40000))
        << "no keyframe tried again\n"
        << board_->proc().out() << board_->proc().err();
    lose_every_packet(false);
    const long long frames = input_frames() - frames_from;
    long long told = 0;
    const int lines = loss_lines(&told);
    const long long lost =
        GetParam().cause == Cause::too_large ? board_->sim_counter("faults_injected") : told;
    // One keyframe tried per step (each told by its line), one more under
    // way, and the group's own where the refresh mode has them; asked at
    // once instead, a keyframe would be tried every 250 ms.
    EXPECT_LE(lost, lines + 1 + frames / 60) << lost << " lost in " << frames << " frames";

    const uint64_t resumed_from = packets();
    ASSERT_TRUE(board_->wait_packets(resumed_from + 30))
        << "the stream did not resume\n"
        << board_->proc().out();
    EXPECT_NE(board_->proc().out().find("video stream resumed on a keyframe after "),
              std::string::npos);
    EXPECT_EQ(board_->proc().out().find("video socket full"), std::string::npos)
        << "a lost packet is not a full socket";
    const std::string stats = ask(R"({"action": "get_video_stats"})");
    EXPECT_GE(json_number(stats, "packets_lost"), lost) << stats;
    if (GetParam().cause == Cause::too_large) {
        EXPECT_EQ(json_number(stats, "packets_lost"), lost) << stats;
    }
    // The packets skipped up to the keyframe.
    EXPECT_GT(json_number(stats, "packets_dropped"), 0) << stats;
    EXPECT_EQ(board_->stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LostPacket,
    ::testing::Values(LossCase{"too_large_periodic", Cause::too_large, "periodic"},
                      LossCase{"too_large_rolling", Cause::too_large, "rolling"},
                      LossCase{"too_large_on_request", Cause::too_large, "on_request"},
                      LossCase{"no_address_periodic", Cause::no_address, "periodic"},
                      LossCase{"no_address_on_request", Cause::no_address, "on_request"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
