// The fault sweep: every device operation and media-library call that the
// capture, signal-detection and encoder paths make in a normal run is made
// to fail once, in a burst, and until cleared, each operation on a board of
// its own. The operations come from the trace of a normal run (the
// simulator's per-request counts, the media library's per-function counts):
// one the product starts making joins the sweep without an edit here, with
// the default error, through OtherCalls. The table below says, per
// operation, what to inject and how the failure is made to strike.
//
// For every row and shape: the process stays up; the device manager can
// tell (the `failures` statistic grows); while a fault lasts the process
// retries with back-off, so it spends less than half of a core and its log
// follows the back-off's steps, not the frames; once the fault is gone streaming resumes with at
// most one more failure, the stream decodes without a missing reference at the input's size; and
// SIGTERM stops the process cleanly within 2 s.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "video_support.h"

namespace {

// How a fault is made to strike once it is armed.
enum class Trigger {
    Cycle,         // a new capture cycle: stop_video and start_video
    SourceChange,  // a source-change event on the receiver
    Keyframe,      // a request_keyframe
};

struct Row {
    const char *op;     // ioctl name, "open:PATH", or media-library function
    const char *error;  // errno name for the simulator; code for the library
    Trigger trigger;
};

void PrintTo(const Row &row, std::ostream *os) {
    *os << row.op << " " << row.error;
}

// Errors as the real driver and library give them. For GetMB, Handle2Fd,
// Fd2Handle and Handle2VirAddr the library fails by its return value alone
// (NULL or -1), so their code is not used.
const Row kTable[] = {
    // Capture device.
    {"open:/dev/video0", "ENOENT", Trigger::Cycle},  // driver unbound
    {"VIDIOC_S_FMT", "EINVAL", Trigger::Cycle},
    {"VIDIOC_REQBUFS", "ENOMEM", Trigger::Cycle},
    {"VIDIOC_QUERYBUF", "EINVAL", Trigger::Cycle},
    {"VIDIOC_QBUF", "EINVAL", Trigger::Cycle},
    {"VIDIOC_STREAMON", "EIO", Trigger::Cycle},
    {"VIDIOC_DQBUF", "EIO", Trigger::Cycle},
    {"VIDIOC_STREAMOFF", "EIO", Trigger::Cycle},
    // Receiver (signal detection).
    {"VIDIOC_QUERY_DV_TIMINGS", "EIO", Trigger::SourceChange},
    {"VIDIOC_DQEVENT", "EIO", Trigger::SourceChange},
    // Media library: pool blocks.
    {"RK_MPI_MB_GetMB", "1", Trigger::Cycle},
    {"RK_MPI_MB_Handle2Fd", "1", Trigger::Cycle},
    {"RK_MPI_MMZ_Fd2Handle", "1", Trigger::Cycle},
    {"RK_MPI_MB_Handle2VirAddr", "1", Trigger::Cycle},
    {"RK_MPI_MB_ReleaseMB", "0xA0018009", Trigger::Cycle},  // not permitted
    // The kernel's dma-buf heap, where the media library's blocks come from:
    // the encoder channel's stream buffers are allocated with each channel.
    {"open:/dev/dma_heap/system", "EMFILE", Trigger::Cycle},
    {"DMA_HEAP_IOCTL_ALLOC", "ENOMEM", Trigger::Cycle},
    // Media library: encoder channel.
    {"RK_MPI_VENC_CreateChn", "0xA004800C", Trigger::Cycle},       // no memory
    {"RK_MPI_VENC_StartRecvFrame", "0xA0048009", Trigger::Cycle},  // not permitted
    {"RK_MPI_VENC_SendFrame", "0xA004800F", Trigger::Cycle},       // buffer full
    {"RK_MPI_VENC_GetStream", "0xA0048012", Trigger::Cycle},       // busy
    {"RK_MPI_VENC_ReleaseStream", "0xA0048009", Trigger::Cycle},
    {"RK_MPI_VENC_StopRecvFrame", "0xA0048012", Trigger::Cycle},
    {"RK_MPI_VENC_DestroyChn", "0xA0048012", Trigger::Cycle},
    {"RK_MPI_VENC_RequestIDR", "0xA0048012", Trigger::Keyframe},
};

// Calls of a normal run that are not swept, and why.
const char *const kNotSwept[] = {
    // Start-up and shutdown, made once per process: a failure there ends
    // start-up with an error status.
    "RK_MPI_SYS_Init",
    "RK_MPI_SYS_Exit",
    "RK_MPI_MB_CreatePool",
    "RK_MPI_MB_DestroyPool",
    "open:/dev/v4l-subdev2",
    // Made once, when signal detection begins, before any trigger could be
    // pulled; its retries and their count are tested on their own.
    "VIDIOC_SUBSCRIBE_EVENT",
    // The screen and touch devices, and the receiver's EDID and status log
    // (device-manager requests, answered with an error reply).
    "open:/dev/fb0",
    "open:/dev/input/event1",
    "VIDIOC_SUBDEV_G_EDID",
    "VIDIOC_SUBDEV_S_EDID",
    "VIDIOC_LOG_STATUS",
    "klogctl",
    // Not a call: the media-library stand-in's switch for a stalled encoder.
    "encoder_stall",
};

bool not_swept(const std::string &op) {
    for (const char *name : kNotSwept) {
        if (op == name) {
            return true;
        }
    }
    return op.rfind("FBIO", 0) == 0 || op.rfind("EVIOC", 0) == 0;
}

bool is_library_call(const std::string &op) {
    return op.rfind("RK_MPI_", 0) == 0;
}

// An operation the table does not know: failed with a general error.
Row default_row(const std::string &op) {
    return Row{op.c_str(), is_library_call(op) ? "0xA0048012" : "EIO", Trigger::Cycle};
}

// The members of the flat JSON object that follows `"key":` in `json`, as
// name and count.
std::map<std::string, long long> counts_after(const std::string &json, const std::string &key) {
    std::map<std::string, long long> counts;
    size_t at = key.empty() ? json.find('{') : json.find("\"" + key + "\":{");
    if (at == std::string::npos) {
        return counts;
    }
    at = json.find('{', at) + 1;
    const size_t end = json.find('}', at);
    while (at < end) {
        const size_t name_start = json.find('"', at);
        if (name_start == std::string::npos || name_start > end) {
            break;
        }
        const size_t name_end = json.find('"', name_start + 1);
        const size_t colon = json.find(':', name_end);
        counts[json.substr(name_start + 1, name_end - name_start - 1)] =
            std::strtoll(json.c_str() + colon + 1, nullptr, 10);
        at = json.find_first_of(",}", colon);
        if (at == std::string::npos || at >= end) {
            break;
        }
        ++at;
    }
    return counts;
}

// CPU time (user and system) the process has used, in clock ticks.
long long cpu_ticks(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) {
        return -1;
    }
    // Fields after the command: state is field 3; utime and stime are 14, 15.
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(stat.c_str() + paren + 2,
                    "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) {
        return -1;
    }
    return (long long)(utime + stime);
}

// Lines of `text` from byte `from` on.
std::vector<std::string> lines_from(const std::string &text, size_t from) {
    std::vector<std::string> lines;
    size_t at = std::min(from, text.size());
    for (size_t end = text.find('\n', at); end != std::string::npos; end = text.find('\n', at)) {
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

struct Shape {
    const char *name;
    int count;   // calls to fail; -1: until cleared
    int wanted;  // failures the device manager must have been told of
};
// A burst of three: keyframe requests that keep coming are spaced out, so a
// row struck by requests may not reach five calls within its attempts.
const Shape kShapes[] = {{"once", 1, 1}, {"burst", 3, 3}, {"until cleared", -1, 4}};

class FaultSweep : public ::testing::Test {
   protected:
    void start_board() {
        board_ = std::make_unique<Board>();
        faults_file_ = board_->root() + "/rockit-faults";
        write_atomically(faults_file_, "");
        board_->add_env("ROCKIT_FAULTS_FILE=" + faults_file_);
        recording_ = board_->root() + "/stream.h264";
        board_->peer().start_video_recording(recording_);
        board_->start();
        // A still picture: what the sweep checks does not depend on what the
        // frames show. A moving one made encoding most of the sweep's cost,
        // and kept the stream so near the channel's maximum that keyframe
        // requests waited for the next periodic keyframe to answer them.
        ASSERT_EQ(board_->sim("picture", {"still"}).status, 0);
        ASSERT_TRUE(wait_packets(packets() + 10)) << board_->proc().out();
        // What streaming costs this build on this machine, over a second
        // of packets: a fault may cost no more than that.
        const auto start = std::chrono::steady_clock::now();
        const long long ticks = cpu_ticks(board_->proc().pid());
        ASSERT_TRUE(wait_packets(packets() + 60));
        const double wall_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        streaming_cpu_ = (double)(cpu_ticks(board_->proc().pid()) - ticks) /
                         (double)sysconf(_SC_CLK_TCK) / wall_s;
    }

    // The normal run's calls (with a keyframe requested, as the device manager
    // does for every new viewer): what the simulator and the media library
    // counted, by name. Taken after a stop, when the library's counts are
    // written out.
    std::set<std::string> trace() {
        EXPECT_EQ(ask("request_keyframe"), "ok");
        EXPECT_TRUE(wait_packets(packets() + 10));
        EXPECT_EQ(ask("stop_video"), "ok");
        std::set<std::string> ops;
        const std::string stats = board_->sim("stats").out;
        for (const auto &[name, n] : counts_after(stats, "ioctl")) {
            if (n > 0 && name != "other") {
                ops.insert(name);
            }
        }
        for (const auto &[path, n] : counts_after(stats, "opens")) {
            if (n > 0) {
                ops.insert("open:" + path);
            }
        }
        for (const auto &[name, n] :
             counts_after(read_file(board_->root() + "/rockit-status.json.calls"), "")) {
            if (n > 0) {
                ops.insert(name);
            }
        }
        // What a capture cycle that streams prints on its way.
        const size_t out_before = board_->proc().out().size();
        EXPECT_EQ(ask("start_video"), "ok");
        EXPECT_TRUE(wait_packets(packets() + 10));
        cycle_lines_ = lines_from(board_->proc().out(), out_before);
        return ops;
    }

    static void write_atomically(const std::string &path, const std::string &text) {
        const std::string tmp = path + ".tmp";
        FILE *f = std::fopen(tmp.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
        ASSERT_EQ(std::rename(tmp.c_str(), path.c_str()), 0);
    }

    void arm(const Row &row, int count) {
        if (is_library_call(row.op)) {
            write_atomically(faults_file_,
                             std::string(row.op) + "=" + row.error + "*" + std::to_string(count));
        } else {
            ASSERT_EQ(board_->sim("fail", {row.op, row.error, std::to_string(count)}).status, 0);
        }
    }

    void clear(const Row &row) {
        if (is_library_call(row.op)) {
            write_atomically(faults_file_, "");
        } else {
            ASSERT_EQ(board_->sim("fail", {row.op, row.error, "0"}).status, 0);
        }
    }

    void strike(const Row &row) {
        if (row.trigger == Trigger::SourceChange) {
            ASSERT_EQ(board_->sim("event").status, 0);
        } else if (row.trigger == Trigger::Keyframe) {
            ASSERT_EQ(ask("request_keyframe"), "ok");
        } else {
            ASSERT_EQ(ask("stop_video"), "ok");
            // Counted after the stop, whose own tear-down may have failed.
            const long long failures = stat("failures");
            ASSERT_EQ(ask("start_video"), "ok");
            // The new cycle got as far as an encoder channel taking frames,
            // or failed: a stop before it made its channel would call
            // nothing of the channel's tear-down. (Packets are no sign: the
            // last ones of the old cycle may still be on their way.)
            wait_until(
                [&] {
                    return json_number(board_->rockit_status(), "channels_receiving") > 0 ||
                           failures_now() > failures;
                },
                10000);
        }
    }

    // "ok", the error text of an error reply, or "<no reply>".
    std::string ask(const std::string &action) {
        const int seq = ++seq_;
        const std::string request =
            "{\"action\": \"" + action + "\", \"seq\": " + std::to_string(seq) + "}";
        auto reply = board_->peer().request(request, seq, 30000);
        if (!reply) {
            return "<no reply>";
        }
        const std::string error = json_member(*reply, "error");
        return error.empty() ? "ok" : error;
    }

    long long stat(const std::string &name) {
        const int seq = ++seq_;
        auto reply = board_->peer().request(
            R"({"action": "get_video_stats", "seq": )" + std::to_string(seq) + "}", seq, 30000);
        return reply ? json_number(*reply, name) : -1;
    }

    // The failures statistic for a wait's condition: asked at most every
    // 50 ms (the last answer serves meanwhile), so that the questions cost
    // the process little.
    long long failures_now() {
        const auto now = std::chrono::steady_clock::now();
        if (now - failures_at_ >= std::chrono::milliseconds(50)) {
            failures_ = stat("failures");
            failures_at_ = now;
        }
        return failures_;
    }

    uint64_t packets() { return board_->peer().video_stats().packets; }
    bool wait_packets(uint64_t n, int stall_ms = Board::kStallMs) {
        return board_->wait_packets(n, stall_ms);
    }

    // The log of a held fault follows the back-off, never the frames. Runs
    // of failures begin at `runs` (the arming, each strike) and last to the
    // next or to `until`; a run makes at most attempts_within(its length)
    // attempts, and a cycle is begun only by an attempt. So the log may hold:
    // - per cycle begun, the lines a streaming cycle prints on its way
    //   (measured in the normal run);
    // - per attempt, kLinesPerAttempt more: the failed call's error, the
    //   media library's error line, the pacer's line, the tear-down of what
    //   the cycle had made, and the one line per step of each log throttle
    //   that frames failing one after another feed;
    // - per strike, kLinesPerStrike more: the stop it asks for, whose own
    //   tear-down may fail (the channel's stop and destruction), and its end;
    // - per cycle begun, once, the detailed lines of its buffers' set-up,
    //   which a cycle after a failure prints (kSetupLines, counted apart).
    // Over the 2 s of a fault held from a strike that is 5 attempts, over
    // 2.5 s with a strike every 0.1 s at first about 10: a few dozen lines
    // beyond the cycles', where one line per frame would add 120 or more.
    void expect_log_paced(const std::vector<std::chrono::steady_clock::time_point> &runs,
                          std::chrono::steady_clock::time_point until, size_t out_before,
                          size_t err_before) {
        constexpr int kLinesPerAttempt = 8;
        constexpr int kLinesPerStrike = 6;
        ASSERT_FALSE(cycle_lines_.empty());
        int attempts = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            const auto end = i + 1 < runs.size() ? runs[i + 1] : until;
            attempts += attempts_within(std::chrono::duration<double>(end - runs[i]).count());
        }
        const std::string out = board_->proc().out();
        std::vector<std::string> out_lines = lines_from(out, out_before);
        // The set-up's detailed lines: at most one set per cycle begun.
        static const char *const kSetup[] = {"VIDIOC_REQBUFS successful",
                                             "Allocated buffers",
                                             "VIDIOC_QUERYBUF successful for",
                                             "plane: length = ",
                                             "plane: offset = ",
                                             "Got memory block for buffer",
                                             "Converted memory block to file descriptor for buffer",
                                             "VIDIOC_QBUF successful for"};
        constexpr int kSetupLines = 2 + 3 * 6;
        const auto is_setup = [](const std::string &line) {
            return std::any_of(std::begin(kSetup), std::end(kSetup),
                               [&](const char *text) { return line.rfind(text, 0) == 0; });
        };
        const size_t setup_lines =
            (size_t)std::count_if(out_lines.begin(), out_lines.end(), is_setup);
        out_lines.erase(std::remove_if(out_lines.begin(), out_lines.end(), is_setup),
                        out_lines.end());
        const size_t err_lines = lines_from(board_->proc().err(), err_before).size();
        const int cycles = (int)std::count(out_lines.begin(), out_lines.end(), cycle_lines_[0]);
        const int strikes = (int)runs.size() - 1;
        EXPECT_LE(cycles, attempts) << "capture cycles begun faster than the back-off allows\n"
                                    << out.substr(out_before);
        const size_t allowed = (size_t)cycles * cycle_lines_.size() +
                               (size_t)attempts * kLinesPerAttempt +
                               (size_t)strikes * kLinesPerStrike;
        EXPECT_LE(out_lines.size() + err_lines, allowed)
            << cycles << " cycles, " << attempts << " attempts, " << strikes << " strikes\n"
            << out.substr(out_before);
        EXPECT_LE(setup_lines, (size_t)cycles * kSetupLines)
            << "set-up lines beyond one set per cycle\n"
            << out.substr(out_before);
    }

    void sweep(const Row &row) {
        SCOPED_TRACE(row.op);
        for (const Shape &shape : kShapes) {
            SCOPED_TRACE(shape.name);
            const long long failures = stat("failures");
            ASSERT_GE(failures, 0);
            const size_t out_before = board_->proc().out().size();
            const size_t err_before = board_->proc().err().size();
            const auto armed_at = std::chrono::steady_clock::now();
            // Each strike (and the arming, for a call the stream makes by
            // itself) may begin a run of failures of its own.
            std::vector<std::chrono::steady_clock::time_point> runs = {armed_at};
            arm(row, shape.count);
            // The device manager can tell. A call made once per cycle (its
            // end, say) fails once per strike: strike until it has failed
            // as often as the shape says.
            const int wanted = shape.wanted;
            auto struck = [&] { return failures_now() >= failures + wanted; };
            for (int attempt = 0; attempt < 8 && !struck(); attempt++) {
                const long long before = stat("failures");
                runs.push_back(std::chrono::steady_clock::now());
                strike(row);
                wait_until([&] { return struck() || failures_now() > before; }, 5000);
            }
            ASSERT_GE(stat("failures"), failures + wanted) << "were " << failures << "\n"
                                                           << board_->proc().out();
            if (shape.count < 0) {
                // The fault lasts two seconds at least, long enough for the
                // back-off to grow; meanwhile the process waits more than
                // it works and its log stays short. Its processor time is
                // taken over the last second at least, after the strikes:
                // the cycles the test itself asked for are not retries.
                const auto held_from = std::chrono::steady_clock::now();
                const long long cpu_held_from = cpu_ticks(board_->proc().pid());
                const auto held_until = std::max(armed_at + std::chrono::seconds(2),
                                                 held_from + std::chrono::seconds(1));
                wait_until([&] { return std::chrono::steady_clock::now() >= held_until; }, 10000);
                const auto held_to = std::chrono::steady_clock::now();
                const double wall_s = std::chrono::duration<double>(held_to - held_from).count();
                const double cpu_s = (double)(cpu_ticks(board_->proc().pid()) - cpu_held_from) /
                                     (double)sysconf(_SC_CLK_TCK);
                // Half a core, or half as much again as streaming costs where
                // that is more (sanitizers): a fault may leave streaming
                // running, never spin.
                const double allowed = std::max(0.5, 1.5 * streaming_cpu_) * wall_s;
                EXPECT_LT(cpu_s, allowed) << cpu_s << " s of CPU in " << wall_s
                                          << " s; streaming uses " << streaming_cpu_;
                expect_log_paced(runs, held_to, out_before, err_before);
            }
            clear(row);
            const long long at_clear = stat("failures");
            // Streaming resumes within one back-off step: at most the
            // attempt under way when the fault went fails after it (which
            // counts its failed call and its failed cycle).
            const uint64_t now = packets();
            ASSERT_TRUE(wait_packets(now + 10)) << "packets did not resume\n"
                                                << board_->proc().out();
            EXPECT_LE(stat("failures"), at_clear + 2);
            ASSERT_TRUE(board_->proc().running());
            if (row.trigger == Trigger::SourceChange) {
                // The receiver's events flow again: one taken ends the
                // detection's back-off before the next shape.
                const int taken = board_->proc().count_out("New event of type");
                ASSERT_EQ(board_->sim("event").status, 0);
                ASSERT_TRUE(wait_until(
                    [&] { return board_->proc().count_out("New event of type") > taken; }, 10000));
            }
        }
        if (row.trigger == Trigger::SourceChange) {
            // The input is still followed.
            ASSERT_EQ(board_->sim("signal", {"800x600p60"}).status, 0);
            ASSERT_TRUE(wait_until([&] { return stat("width") == 800; }, 20000))
                << board_->proc().out();
            ASSERT_TRUE(wait_packets(packets() + 10));
        }
        ASSERT_EQ(ask("stop_video"), "ok");
        const DecodeReport report = decode_report(recording_);
        EXPECT_EQ(report.reference_gaps, 0) << report.errors;
        const std::string size = row.trigger == Trigger::SourceChange ? "800x600" : "640x480";
        const std::vector<std::string> &sizes = report.sizes;
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.back(), size);
        for (const std::string &s : sizes) {
            EXPECT_TRUE(s == "640x480" || s == size) << s;
        }
        // SIGTERM stops it cleanly within 2 s.
        board_->proc().signal(SIGTERM);
        const auto status = board_->proc().wait(2000 * time_scale());
        ASSERT_TRUE(status.has_value()) << "still running 2 s after SIGTERM";
        EXPECT_EQ(*status, 0);
    }

    std::unique_ptr<Board> board_;
    std::string faults_file_;
    std::string recording_;
    double streaming_cpu_ = 0;  // cores
    long long failures_ = -1;
    std::chrono::steady_clock::time_point failures_at_;
    int seq_ = 0;
    std::vector<std::string> cycle_lines_;  // of a streaming cycle's start
};

class FaultSweepRow : public FaultSweep, public ::testing::WithParamInterface<Row> {};

TEST_P(FaultSweepRow, FailsOnceInABurstAndUntilCleared) {
    const Row &row = GetParam();
    start_board();
    const std::set<std::string> ops = trace();
    // A row the trace lacks is a trace read wrongly (its format or path
    // changed) or a call the product no longer makes: either way the row
    // would test nothing.
    ASSERT_EQ(ops.count(row.op), 1u) << row.op << " is not in the trace of a normal run";
    ASSERT_TRUE(wait_packets(packets() + 10));
    sweep(row);
}

std::string row_name(const ::testing::TestParamInfo<Row> &info) {
    std::string name;
    for (const char *p = info.param.op; *p != '\0'; ++p) {
        name += std::isalnum((unsigned char)*p) ? *p : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, FaultSweepRow, ::testing::ValuesIn(kTable), row_name);

// Calls of a normal run that the table does not name are swept with the
// default error, one after another on one board.
TEST_F(FaultSweep, OtherCalls) {
    start_board();
    const std::set<std::string> ops = trace();
    // The trace is read as it should be: it holds every row of the table
    // (else no call could be found missing from the table either).
    for (const Row &row : kTable) {
        EXPECT_EQ(ops.count(row.op), 1u) << row.op << " is not in the trace of a normal run";
    }
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> others;
    for (const std::string &op : ops) {
        bool tabled = not_swept(op);
        for (const Row &row : kTable) {
            tabled = tabled || op == row.op;
        }
        if (!tabled) {
            others.push_back(op);
        }
    }
    if (others.empty()) {
        return;
    }
    for (const std::string &op : others) {
        std::printf("swept with the default error: %s\n", op.c_str());
    }
    for (size_t i = 0; i < others.size(); ++i) {
        if (i > 0) {
            start_board();
        }
        ASSERT_TRUE(wait_packets(packets() + 10));
        sweep(default_row(others[i]));
    }
}

}  // namespace
