// Sends on the device manager's sockets fail as a `send:` fault says, and on
// that socket only.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "device_test_support.h"

namespace sim_test {
namespace {

// Listens where the board keeps `path` and connects to it by the path the
// product names, as the product does.
class SocketPair {
   public:
    explicit SocketPair(const std::string &path) {
        ::mkdir((board_root() + "/var").c_str(), 0755);
        ::mkdir((board_root() + "/var/run").c_str(), 0755);
        const std::string real_path = board_root() + path;
        ::unlink(real_path.c_str());
        listener_ = Fd(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, real_path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(listener_.get(), 1), 0);
        client_ = Fd(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::connect(client_.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0)
            << std::strerror(errno);
        server_ = Fd(::accept(listener_.get(), nullptr, nullptr));
    }
    int client() const { return client_.get(); }

   private:
    Fd listener_, client_, server_;
};

int send_error(int fd) {
    errno = 0;
    return ::send(fd, "x", 1, MSG_DONTWAIT) == 1 ? 0 : errno;
}

TEST(SocketFaults, SendOnTheNamedSocketFails) {
    SocketPair video("/var/run/tavrin_video.sock");
    SocketPair ctrl("/var/run/tavrin_ctrl.sock");
    ASSERT_EQ(board_tool("fail", {"send:/var/run/tavrin_video.sock@1", "EMSGSIZE", "2"}).status, 0);
    EXPECT_EQ(send_error(ctrl.client()), 0);
    EXPECT_EQ(send_error(video.client()), 0);  // skipped
    EXPECT_EQ(send_error(video.client()), EMSGSIZE);
    EXPECT_EQ(send_error(ctrl.client()), 0);
    EXPECT_EQ(send_error(video.client()), EMSGSIZE);
    EXPECT_EQ(send_error(video.client()), 0);
}

}  // namespace
}  // namespace sim_test
