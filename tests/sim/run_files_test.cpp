// The board's run-time files: /var/run lives under the root for open, rename
// and unlink, and file faults make those calls fail as a full or read-only
// file system would, on the named file only.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "device_test_support.h"

namespace sim_test {
namespace {

// Each test gets var/run under the board root; mkdir errors such as an existing directory are
// ignored, and TearDown unlinks the three names the tests use so none leaks into the next test.
class RunFiles : public testing::Test {
   protected:
    void SetUp() override {
        ::mkdir((board_root() + "/var").c_str(), 0755);
        ::mkdir((board_root() + "/var/run").c_str(), 0755);
    }
    void TearDown() override {
        for (const char *name : {"/var/run/a.tmp", "/var/run/a", "/var/run/b.tmp"})
            ::unlink((board_root() + name).c_str());
    }
    // Writes `text` to the board's `path`; 0 or the errno of the failing call.
    static int write_file(const char *path, const std::string &text) {
        // The path is opened as written, not under board_root(), so it reaches the board's copy
        // only through the /var/run redirection.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno;
        const ssize_t n = ::write(fd, text.data(), text.size());
        // errno is taken before close, which could overwrite it; a short write still counts as
        // success.
        const int error = n < 0 ? errno : 0;
        ::close(fd);
        return error;
    }
};

TEST_F(RunFiles, LiveUnderTheRoot) {
    ASSERT_EQ(write_file("/var/run/a.tmp", "picture"), 0);
    // Written by its /var/run name but read through the board root, so the file must have landed
    // there.
    EXPECT_EQ(read_file(board_root() + "/var/run/a.tmp"), "picture");
    ASSERT_EQ(::rename("/var/run/a.tmp", "/var/run/a"), 0) << std::strerror(errno);
    EXPECT_EQ(read_file(board_root() + "/var/run/a"), "picture");
    struct stat st {};
    EXPECT_EQ(::stat("/var/run/a", &st), 0);
    EXPECT_EQ(::access("/var/run/a.tmp", F_OK), -1);
    EXPECT_EQ(::unlink("/var/run/a"), 0);
    EXPECT_EQ(::access((board_root() + "/var/run/a").c_str(), F_OK), -1);
}

TEST_F(RunFiles, FaultsStrikeTheNamedFileAndCall) {
    // Status 0 means the fault was accepted; it then fails only the next write on a.tmp, as the
    // unharmed write to b.tmp and the retry that succeeds show.
    ASSERT_EQ(board_tool("fail", {"write:/var/run/a.tmp", "ENOSPC"}).status, 0);
    EXPECT_EQ(write_file("/var/run/b.tmp", "other"), 0);
    EXPECT_EQ(write_file("/var/run/a.tmp", "picture"), ENOSPC);
    EXPECT_EQ(write_file("/var/run/a.tmp", "picture"), 0);

    ASSERT_EQ(board_tool("fail", {"open:/var/run/a.tmp", "EACCES"}).status, 0);
    EXPECT_EQ(write_file("/var/run/a.tmp", "picture"), EACCES);
    EXPECT_EQ(write_file("/var/run/a.tmp", "picture"), 0);

    // A rename fault is keyed by the destination name; the retry moves the a.tmp rewritten above,
    // hence "picture".
    ASSERT_EQ(board_tool("fail", {"rename:/var/run/a", "EROFS"}).status, 0);
    EXPECT_EQ(::rename("/var/run/a.tmp", "/var/run/a"), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(::rename("/var/run/a.tmp", "/var/run/a"), 0);
    EXPECT_EQ(read_file(board_root() + "/var/run/a"), "picture");
}

TEST(RunFileFaults, OnlyFilesUnderVarRunAreNamed) {
    for (const char *op :
         {"write:/tmp/x", "rename:/var/run/sub/x", "open:/var/run/", "write:/dev/video0"}) {
        // Names outside /var/run, in a subdirectory of it, the directory itself or a device are
        // all refused with status 2.
        EXPECT_EQ(board_tool("fail", {op, "EIO"}).status, 2) << op;
    }
}

}  // namespace
}  // namespace sim_test
