// A send on either channel after the device manager has closed its end ends
// the process as the broken-pipe signal's default action would, although a
// sequenced-packet socket only reports EPIPE. Each case runs in a child.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "ctrl.h"
#include "peer.h"
#include "process.h"
#include "video.h"

namespace {

struct GoneCase {
    const char *name;
    void (*connect_and_lose)(Peer &peer, const std::string &run_dir);
    void (*send)();
};

void PrintTo(const GoneCase &c, std::ostream *os) {
    *os << c.name;
}

class ChannelGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(ChannelGone, EndsTheProcessAsABrokenPipeWould) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string root = make_temp_dir("tavrin-gone-");
    const GoneCase &c = GetParam();
    EXPECT_EXIT(
        {
            Peer peer(root);
            c.connect_and_lose(peer, root + "/var/run/");
            c.send();
            _exit(0);
        },
        ::testing::KilledBySignal(SIGPIPE), "");
    remove_tree(root);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelGone,
    ::testing::Values(
        GoneCase{"control",
                 [](Peer &peer, const std::string &run_dir) {
                     ASSERT_EQ(connect_ctrl_client((run_dir + "tavrin_ctrl.sock").c_str()), 0);
                     ASSERT_TRUE(peer.accept_ctrl(5000));
                     peer.close_ctrl();
                 },
                 [] { write_json(ctrl_client_fd, "{seq: %d}", 1); }},
        GoneCase{"video",
                 [](Peer &peer, const std::string &run_dir) {
                     ASSERT_EQ(connect_video_client((run_dir + "tavrin_video.sock").c_str()), 0);
                     ASSERT_TRUE(peer.accept_video(5000));
                     peer.close_video();
                 },
                 [] { socket_send_frame("x", 1); }}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
