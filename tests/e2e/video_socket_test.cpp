// The video socket carries every packet the encoder can produce as one
// message, and a packet that cannot be carried is not lost without a word.
// The test reaches the video channel through its interface only: it connects
// it to a peer of its own and sends on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "peer.h"
#include "process.h"
#include "video.h"

namespace {

TEST(VideoSocket, CarriesTheLargestPacketOf1080pWhole) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "sizing the send buffer beyond the system limit needs root";
    }
    std::string root = make_temp_dir("tavrin-vsock-");
    {
        Peer peer(root);
        std::string path = root + "/var/run/tavrin_video.sock";
        ASSERT_EQ(connect_video_client(path.c_str()), 0);
        ASSERT_TRUE(peer.accept_video(5000));
        peer.start_video_recording(root + "/stream.bin");

        // The stream buffer of a 1920 x 1080 channel: width * height * 3 / 2.
        std::vector<unsigned char> packet(1920 * 1080 * 3 / 2);
        for (size_t i = 0; i < packet.size(); i++) {
            packet[i] = (unsigned char)(i * 31);
        }
        EXPECT_EQ(socket_send_frame(packet.data(), packet.size()), (int)packet.size());
        ASSERT_TRUE(wait_until([&] { return peer.video_stats().packets == 1; }, 10000));
        EXPECT_FALSE(peer.video_stats().truncated);
        EXPECT_EQ(peer.video_packet_sizes(), std::vector<uint32_t>{(uint32_t)packet.size()});
        EXPECT_EQ(peer.video_stats().bytes, packet.size());

        // Beyond what any socket can carry: the loss is reported.
        std::vector<unsigned char> huge(64 << 20);
        testing::internal::CaptureStdout();
        EXPECT_LT(socket_send_frame(huge.data(), huge.size()), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("video packet of 67108864 bytes lost: "), std::string::npos) << out;
        peer.close_video();
        // The recording holds the packet's bytes exactly.
        std::string recorded = read_file(root + "/stream.bin");
        EXPECT_TRUE(recorded == std::string(packet.begin(), packet.end()))
            << recorded.size() << " bytes recorded";
    }
    remove_tree(root);
}

}  // namespace
