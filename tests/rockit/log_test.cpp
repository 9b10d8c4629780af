// RK_LOG writes one whole line per call to standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rk_debug.h"

namespace {

// Runs body with standard error going into a pipe; returns what was written.
template <typename Body>
std::string capture_stderr(Body body) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    int saved = dup(STDERR_FILENO);
    dup2(fds[1], STDERR_FILENO);
    // Closing the pipe's own write end leaves descriptor 2 as its only writer, so the reader sees
    // end of file as soon as standard error is put back.
    close(fds[1]);
    std::string out;
    // The reader drains the pipe while body runs; without it, output larger than the pipe's buffer
    // would block body's writes and the test would hang.
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) {
            out.append(buf, static_cast<size_t>(n));
        }
    });
    body();
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The join comes only after standard error is restored: until then the pipe still has a writer
    // and read never returns zero.
    reader.join();
    close(fds[0]);
    return out;
}

TEST(RockitLog, ProductErrorLineKeepsColours) {
    std::string out = capture_stderr([] {
        // The second argument shows nowhere in the output; the fourth and fifth become the
        // "function(line)" after the level letter and RKMPI tag, and the colour escapes in the
        // text pass through untouched.
        RK_LOG(2, 0x18181800, "\033[31m\033[1mSet VENC parameters failed with %#x\033[0m",
               "stream_cycle", 277, 0xa0048003u);
    });
    EXPECT_EQ(out,
              "E RKMPI stream_cycle(277): \033[31m\033[1mSet VENC parameters failed with "
              "0xa0048003\033[0m\n");
}

TEST(RockitLog, LevelsAndTrailingNewline) {
    struct Case {
        int level;
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {1, "boom", "F RKMPI f(1): boom\n"},           {3, "careful", "W RKMPI f(1): careful\n"},
        {4, "note\n", "I RKMPI f(1): note\n"},         {6, "", "V RKMPI f(1): \n"},
        {9, "odd level", "? RKMPI f(1): odd level\n"},
    };
    for (const Case &c : cases) {
        std::string out =
            capture_stderr([&] { RK_LOG(c.level, 0x18181800, "%s", "f", 1, c.text); });
        EXPECT_EQ(out, c.expected) << "level " << c.level;
    }
}

TEST(RockitLog, LongMessageIsWhole) {
    std::string long_text(3000, 'x');
    std::string out = capture_stderr([&] { RK_LOG(2, 0, "%s!", "g", 7, long_text.c_str()); });
    EXPECT_EQ(out, "E RKMPI g(7): " + long_text + "!\n");
}

TEST(RockitLog, ConcurrentLinesDoNotInterleave) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::string out = capture_stderr([] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) {
                    RK_LOG(2, 0x18181800, "\033[31m\033[1mthread %d line %d %s\033[0m", "worker",
                           10 + t, t, i, "padding-padding-padding-padding");
                }
            });
        }
        for (std::thread &th : threads) {
            th.join();
        }
    });
    // Every line must be exactly one call's line: rebuild it from the
    // numbers it carries and compare.
    std::istringstream lines(out);
    std::string line;
    int count = 0;
    // Each line is rebuilt from its own thread and line numbers; text from two calls spliced
    // together fails the "thread " search, the scan or the comparison.
    while (std::getline(lines, line)) {
        int t = -1;
        int i = -1;
        size_t at = line.find("thread ");
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_EQ(sscanf(line.c_str() + at, "thread %d line %d", &t, &i), 2) << line;
        std::string expected = "E RKMPI worker(" + std::to_string(10 + t) +
                               "): \033[31m\033[1mthread " + std::to_string(t) + " line " +
                               std::to_string(i) + " padding-padding-padding-padding\033[0m";
        ASSERT_EQ(line, expected);
        ++count;
    }
    // 4 threads times 200 lines is 800, so a lost or merged line changes the count.
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
