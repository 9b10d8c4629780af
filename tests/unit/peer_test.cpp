// The device-manager peer against a small client playing the product.
#include "peer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "test_names.h"
#include "wait.h"

namespace {

namespace fs = std::filesystem;

// Upper bound for every wait that is expected to succeed, and for recv() and eventually() below.
constexpr int kTimeoutMs = 10000;

// Makes a fresh directory used as the Peer's root, and throws if mkdtemp fails. The destructor
// removes the whole tree, including any sockets left in it.
class TempRoot {
   public:
    TempRoot() {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/tavrin-peer-XXXXXX";
        if (mkdtemp(tmpl) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        path_ = tmpl;
    }
    ~TempRoot() { fs::remove_all(path_); }
    const std::string &path() const { return path_; }
    // The path under the root's var/run where the Peer is expected to place a socket with this
    // name.
    std::string sock(const char *name) const { return path_ + "/var/run/" + name; }

   private:
    std::string path_;
};

// The product's side of one socket.
class Client {
   public:
    // Uses SOCK_SEQPACKET, so each send and recv carries one whole packet with its boundaries
    // kept. strncpy copies at most size-1 bytes into the zeroed address, so sun_path stays
    // terminated.
    explicit Client(const std::string &path) {
        fd_ = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            throw std::runtime_error("cannot connect to " + path);
        }
    }
    ~Client() { close(); }
    bool send(const std::string &packet) {
        // True only if the whole packet went out. MSG_NOSIGNAL turns a closed peer into a failed
        // send instead of a SIGPIPE.
        return ::send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(packet.size());
    }
    // One packet, or nullopt when nothing came within the timeout.
    std::optional<std::string> recv() {
        // Waits up to kTimeoutMs for a packet. A zero-length read returns an empty string, which
        // is both an empty packet and the end of the connection.
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, kTimeoutMs) != 1) {
            return std::nullopt;
        }
        // With SOCK_SEQPACKET, any part of a packet beyond 64 KiB would be cut off by this read.
        std::string buf(65536, '\0');
        ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        if (n < 0) {
            return std::nullopt;
        }
        buf.resize(static_cast<size_t>(n));
        return buf;
    }
    // Checks without waiting, since the poll timeout is 0. POLLRDHUP or POLLHUP means the other
    // side has shut down or closed.
    bool hung_up() {
        pollfd p{fd_, POLLRDHUP, 0};
        return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP)) != 0;
    }
    // Sets fd_ to -1 so that a later call, or the destructor, does nothing.
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    int fd() const { return fd_; }

   private:
    int fd_ = -1;
};

// Runs wait_until with the shared 10 s limit.
template <typename F>
bool eventually(F condition) {
    return wait_until(condition, kTimeoutMs);
}

// Reads the whole file as bytes. A missing file yields an empty string.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Peer, CreatesTheSocketsReplacingStaleFilesAndRemovesThem) {
    TempRoot root;
    fs::create_directories(root.path() + "/var/run");
    // A regular file is left where the control socket goes. The Peer must replace it with a
    // socket.
    std::ofstream(root.sock("tavrin_ctrl.sock")) << "stale";
    {
        Peer peer(root.path());
        struct stat st {};
        // S_ISSOCK shows the path is now a socket and not the leftover file. Once the inner scope
        // destroys the Peer, both paths must be gone.
        ASSERT_EQ(stat(root.sock("tavrin_ctrl.sock").c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        ASSERT_EQ(stat(root.sock("tavrin_video.sock").c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
    }
    EXPECT_FALSE(fs::exists(root.sock("tavrin_ctrl.sock")));
    EXPECT_FALSE(fs::exists(root.sock("tavrin_video.sock")));
}

TEST(Peer, RefusesARootTooLongForASocketPath) {
    // A root of 125 characters plus "/var/run/<name>" cannot fit in sun_path. The constructor must
    // throw rather than shorten the path.
    EXPECT_THROW(Peer(std::string("/tmp/") + std::string(120, 'x')), std::runtime_error);
}

TEST(Peer, AcceptTimesOutWithoutAClient) {
    TempRoot root;
    Peer peer(root.path());
    // With no client, each accept gives up after 10 ms. send fails when there is no control
    // connection.
    EXPECT_FALSE(peer.accept_ctrl(10));
    EXPECT_FALSE(peer.accept_video(10));
    EXPECT_FALSE(peer.send("{}"));
}

TEST(Peer, ControlPacketsBothWaysIncludingEmptyOnes) {
    TempRoot root;
    Peer peer(root.path());
    Client product(root.sock("tavrin_ctrl.sock"));
    ASSERT_TRUE(peer.accept_ctrl(kTimeoutMs));

    // The length of 4 is explicit because a C string would stop at the embedded NUL.
    const std::string binary("a\0b\xff", 4);
    // Each packet goes both ways unchanged: JSON, an empty packet, and binary bytes.
    for (const std::string &packet : {std::string(R"({"seq": 1})"), std::string(), binary}) {
        ASSERT_TRUE(product.send(packet));
        EXPECT_EQ(peer.recv(kTimeoutMs), packet);
        ASSERT_TRUE(peer.send(packet));
        EXPECT_EQ(product.recv(), packet);
    }
    EXPECT_FALSE(product.hung_up());
    // A timeout of 0 checks for the end without waiting.
    EXPECT_FALSE(peer.ctrl_eof(0));
}

TEST(Peer, SeesTheEndOfTheControlConnection) {
    TempRoot root;
    Peer peer(root.path());
    Client product(root.sock("tavrin_ctrl.sock"));
    ASSERT_TRUE(peer.accept_ctrl(kTimeoutMs));
    ASSERT_TRUE(product.send(R"({"seq": 2})"));
    ASSERT_EQ(shutdown(product.fd(), SHUT_RDWR), 0);
    // After the product shuts down, ctrl_eof reports the end, yet the packet sent before it can
    // still be read once. After that, recv(0) finds nothing.
    EXPECT_TRUE(peer.ctrl_eof(kTimeoutMs));
    // What came before the end is still there.
    EXPECT_EQ(peer.recv(0), R"({"seq": 2})");
    EXPECT_EQ(peer.recv(0), std::nullopt);
}

TEST(Peer, CloseCtrlEndsTheProductsConnection) {
    TempRoot root;
    Peer peer(root.path());
    Client product(root.sock("tavrin_ctrl.sock"));
    ASSERT_TRUE(peer.accept_ctrl(kTimeoutMs));
    peer.close_ctrl();
    // After close_ctrl the product reads a zero-length packet and sees the hang-up.
    EXPECT_EQ(product.recv(), "");
    EXPECT_TRUE(product.hung_up());
}

TEST(Peer, RequestReturnsTheMatchingReplyAndKeepsTheRest) {
    TempRoot root;
    Peer peer(root.path());
    Client product(root.sock("tavrin_ctrl.sock"));
    ASSERT_TRUE(peer.accept_ctrl(kTimeoutMs));
    const std::string event = R"({"event": "video_input_state", "data": {}})";
    ASSERT_TRUE(product.send(event));
    ASSERT_TRUE(product.send(R"({"seq": 3})"));
    ASSERT_TRUE(product.send(R"({"seq": 7, "result": {}})"));

    // request sends its packet and returns only the reply whose seq is 7. The event and the seq-3
    // packet that arrived first are kept in events(), in arrival order.
    EXPECT_EQ(peer.request(R"({"action": "get_edid", "seq": 7})", 7, kTimeoutMs),
              R"({"seq": 7, "result": {}})");
    EXPECT_EQ(product.recv(), R"({"action": "get_edid", "seq": 7})");
    ASSERT_EQ(peer.events().size(), 2u);
    EXPECT_EQ(peer.events()[1], R"({"seq": 3})");
    // The event is taken from what request() set aside, once.
    EXPECT_EQ(peer.wait_event(0), event);
    EXPECT_EQ(peer.wait_event(0), std::nullopt);
}

TEST(Peer, WaitEventLeavesRepliesForRecv) {
    TempRoot root;
    Peer peer(root.path());
    Client product(root.sock("tavrin_ctrl.sock"));
    ASSERT_TRUE(peer.accept_ctrl(kTimeoutMs));
    const std::string event = R"({"event": "video_input_state"})";
    ASSERT_TRUE(product.send(R"({"seq": 1})"));
    ASSERT_TRUE(product.send(event));
    // wait_event skips over the seq-1 reply to reach the event. recv then still returns that
    // reply.
    EXPECT_EQ(peer.wait_event(kTimeoutMs), event);
    EXPECT_EQ(peer.recv(0), R"({"seq": 1})");
    ASSERT_EQ(peer.events().size(), 1u);
}

TEST(Peer, RecordsVideoPacketsWhole) {
    TempRoot root;
    Peer peer(root.path());
    std::string file = root.path() + "/stream.h264";
    // Recording starts before the product connects, so the first packet is already written to the
    // file.
    peer.start_video_recording(file);
    Client product(root.sock("tavrin_video.sock"));
    ASSERT_TRUE(peer.accept_video(kTimeoutMs));

    // A large key frame needs a send buffer larger than the usual default.
    int size = 4 << 20;
    // SO_SNDBUFFORCE needs privilege. Without it, SO_SNDBUF is tried, and the system may cap that
    // value.
    if (setsockopt(product.fd(), SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0) {
        setsockopt(product.fd(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    std::string small(1000, 's');
    std::string large(1 << 20, '\0');
    for (size_t i = 0; i < large.size(); ++i) {
        // i * 7 truncated to char gives varied bytes, NULs included. A dropped or misplaced byte
        // therefore changes the file.
        large[i] = static_cast<char>(i * 7);
    }
    ASSERT_TRUE(product.send("x"));
    ASSERT_TRUE(product.send(small));
    if (!product.send(large)) {
        GTEST_SKIP() << "this system does not carry 1 MiB packets: " << strerror(errno);
    }
    // The counters may rise after the sends return, so they are polled until all three packets are
    // counted.
    ASSERT_TRUE(eventually([&] { return peer.video_stats().packets == 3; }));
    peer.close_video();

    Peer::VideoStats stats = peer.video_stats();
    EXPECT_EQ(stats.bytes, 1u + small.size() + large.size());
    EXPECT_EQ(stats.largest, large.size());
    EXPECT_FALSE(stats.truncated);
    EXPECT_EQ(peer.video_packet_sizes(),
              (std::vector<uint32_t>{1, 1000, static_cast<uint32_t>(large.size())}));
    // Comparing with == keeps a failure from printing a mebibyte of data.
    EXPECT_TRUE(read_file(file) == "x" + small + large);
}

TEST(Peer, FlagsVideoPacketsLongerThanItsBuffer) {
    TempRoot root;
    // The buffer is 1024 bytes. The 1024-byte packet fits exactly. The 2000-byte packet is flagged
    // as cut and counted at full length (1024 + 2000 = 3024 bytes), but only its first 1024 bytes
    // reach the file.
    Peer peer(root.path(), 1024);
    std::string file = root.path() + "/stream.h264";
    peer.start_video_recording(file);
    std::vector<uint64_t> seen;
    peer.on_video_packet([&](uint64_t n, size_t len, bool cut) {
        if (cut) {
            // Packs the packet number and length into one value. Packet 2 of 2000 bytes becomes
            // 202000.
            seen.push_back(n * 100000 + len);
        }
    });
    Client product(root.sock("tavrin_video.sock"));
    ASSERT_TRUE(peer.accept_video(kTimeoutMs));
    ASSERT_TRUE(product.send(std::string(1024, 'a')));
    ASSERT_TRUE(product.send(std::string(2000, 'b')));
    product.close();
    // Closing the product's socket makes video_eof report the end within the timeout.
    EXPECT_TRUE(peer.video_eof(kTimeoutMs));
    peer.close_video();

    Peer::VideoStats stats = peer.video_stats();
    EXPECT_EQ(stats.packets, 2u);
    EXPECT_EQ(stats.bytes, 3024u);
    EXPECT_TRUE(stats.truncated);
    EXPECT_EQ(seen, std::vector<uint64_t>{2 * 100000 + 2000});
    EXPECT_EQ(read_file(file), std::string(1024, 'a') + std::string(1024, 'b'));
}

// A raw packet with the seq that packet_seq should find and whether is_event should accept it.
struct PacketCase {
    const char *packet;
    std::optional<int> seq;
    bool event;
};

void PrintTo(const PacketCase &c, std::ostream *os) {
    *os << plain(c.packet);
}

class PacketMembers : public testing::TestWithParam<PacketCase> {};

TEST_P(PacketMembers, SeqAndEvent) {
    EXPECT_EQ(packet_seq(GetParam().packet), GetParam().seq);
    EXPECT_EQ(is_event(GetParam().packet), GetParam().event);
}

// seq counts only as a top-level integer, negative ones included. A string seq, a seq nested under
// data, an array, unterminated JSON and an empty packet all give nullopt. Only the object with
// "event" counts as an event.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacketMembers,
    testing::Values(PacketCase{R"({"seq": 12})", 12, false},
                    PacketCase{R"({"seq": -1, "error": "x", "errno": 0})", -1, false},
                    PacketCase{R"({"seq": "12"})", std::nullopt, false},
                    PacketCase{R"({"event": "video_input_state", "data": {"seq": 1}})",
                               std::nullopt, true},
                    PacketCase{R"([{"seq": 1}])", std::nullopt, false},
                    PacketCase{R"({"seq": 1)", std::nullopt, false},
                    PacketCase{"", std::nullopt, false}));

}  // namespace
