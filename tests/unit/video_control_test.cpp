// Streaming control through the request handling path, in-process, once a
// stop of the process has been requested: nothing starts any more, and the
// device manager is told so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "ctrl.h"
#include "lifecycle.h"

namespace {

TEST(StreamingControl, StartAfterTheStopRequestIsAnsweredWithAnError) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    ctrl_client_fd = fds[0];
    install_stop_handlers();
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(stop_requested());

    std::string request = R"({"action": "start_video", "seq": 3})";
    handle_ctrl_packet(request.data(), (int)request.size());
    char reply[512];
    ssize_t n = recv(fds[1], reply, sizeof(reply), MSG_DONTWAIT);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(reply, (size_t)n)
                  .rfind(R"({"seq": 3, "error": "cannot start streaming", "errno": )", 0),
              0u)
        << std::string(reply, (size_t)n);
    ctrl_client_fd = 0;
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
