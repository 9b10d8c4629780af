// The device manager's end of a channel goes away: the process ends as the
// broken-pipe signal's default action would, whether or not it is writing
// at that moment, since an orphan would hold the capture devices against the
// next device manager. Sequenced-packet sockets report a vanished peer with
// EPIPE, ECONNRESET or a hang-up, and raise no signal. Each case runs in a
// child.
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
    // Connects the product's side, and the device manager then goes.
    void (*connect_and_lose)(Peer &peer, const std::string &run_dir);
    // What the product does next; returning means it outlived the peer.
    void (*then)();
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
            c.then();
            _exit(0);
        },
        ::testing::KilledBySignal(SIGPIPE), "");
    remove_tree(root);
}

void connect_ctrl(Peer &peer, const std::string &run_dir) {
    ASSERT_EQ(connect_ctrl_client((run_dir + "tavrin_ctrl.sock").c_str()), 0);
    ASSERT_TRUE(peer.accept_ctrl(5000));
}

// The control thread reads the connection and writes nothing: it is the one
// to see the end. Returns once it has closed the connection and ended.
void wait_for_the_reader_to_end() {
    wait_until([] { return ctrl_client_fd == 0; }, 10000);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelGone,
    ::testing::Values(GoneCase{"control_hang_up_seen_by_the_reader",
                               [](Peer &peer, const std::string &run_dir) {
                                   connect_ctrl(peer, run_dir);
                                   start_ctrl_loop();
                                   peer.close_ctrl();
                               },
                               wait_for_the_reader_to_end},
                      // Packets the device manager left unread make its close a reset.
                      GoneCase{"control_reset_seen_by_the_reader",
                               [](Peer &peer, const std::string &run_dir) {
                                   connect_ctrl(peer, run_dir);
                                   start_ctrl_loop();
                                   ASSERT_GT(write_json(ctrl_client_fd, "{seq: %d}", 1), 0);
                                   peer.close_ctrl();
                               },
                               wait_for_the_reader_to_end},
                      // No reader: the next write is the one to find the end.
                      GoneCase{"control_write",
                               [](Peer &peer, const std::string &run_dir) {
                                   connect_ctrl(peer, run_dir);
                                   peer.close_ctrl();
                               },
                               [] { write_json(ctrl_client_fd, "{seq: %d}", 1); }},
                      GoneCase{"video_write",
                               [](Peer &peer, const std::string &run_dir) {
                                   ASSERT_EQ(connect_video_client(
                                                 (run_dir + "tavrin_video.sock").c_str()),
                                             0);
                                   ASSERT_TRUE(peer.accept_video(5000));
                                   peer.close_video();
                               },
                               [] { socket_send_frame("x", 1); }}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
