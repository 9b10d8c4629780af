// Still pictures on request: the next captured frame as a JPEG file beside
// an undisturbed H.264 stream; every request answered once, with the
// picture or an error, and never a half-written file at the path.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "stripe.h"
#include "video_support.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kTolerance = 3.0;

struct Jpeg {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    long long sequence = -1;  // from the stripe
};

// The picture as a JPEG reader shows it (JFIF: BT.601 at full range), and
// the frame number its stripe carries.
Jpeg read_jpeg(const std::string &path) {
    Jpeg jpeg;
    RunResult probe = run_command({"/usr/bin/ffprobe", "-v", "error", "-show_entries",
                                   "stream=width,height", "-of", "csv=p=0", path});
    if (std::sscanf(probe.out.c_str(), "%d,%d", &jpeg.width, &jpeg.height) != 2) {
        return jpeg;
    }
    const std::string raw = path + ".raw";
    for (const char *format : {"rgb24", "gray"}) {
        run_command({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", path, "-sws_flags",
                     "accurate_rnd+full_chroma_int", "-f", "rawvideo", "-pix_fmt", format, raw});
        const std::string data = read_file(raw);
        std::remove(raw.c_str());
        if (std::string(format) == "rgb24") {
            jpeg.rgb.assign(data.begin(), data.end());
        } else if (data.size() >= (size_t)jpeg.width * jpeg.height) {
            auto stripe = tavrin_sim::stripe_decode_luma((const uint8_t *)data.data(), jpeg.width,
                                                         jpeg.height, (size_t)jpeg.width);
            jpeg.sequence = stripe ? (long long)stripe->sequence : -1;
        }
    }
    return jpeg;
}

bool exists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class Snapshot : public ::testing::Test {
   protected:
    void SetUp() override {
        BoardOptions options;
        options.picture = "colours";
        board_ = std::make_unique<Board>(options);
        rules_ = board_->root() + "/rockit-faults";
        write_rules("");
        board_->add_env("ROCKIT_FAULTS_FILE=" + rules_);
        board_->peer().on_video_data([this](uint64_t n, const char *data, size_t len, bool) {
            if (holds_idr(data, len)) {
                std::lock_guard<std::mutex> lock(mutex_);
                idrs_.push_back(n);
            }
        });
        board_->start();
        jpeg_ = board_->root() + "/var/run/tavrin_snapshot.jpg";
        ASSERT_TRUE(board_->wait_packets(5));
    }
    std::string ask(const std::string &request, int seq) {
        auto reply = board_->request(request, seq);
        return reply ? *reply : "<no reply>";
    }
    std::string snapshot(int seq, const std::string &params = "") {
        return ask(R"({"action": "snapshot", "seq": )" + std::to_string(seq) +
                       (params.empty() ? "" : R"(, "params": )" + params) + "}",
                   seq);
    }
    std::string stats() { return ask(R"({"action": "get_video_stats", "seq": 900})", 900); }
    // The reply with this seq to a request sent earlier; replies to others
    // that come first are kept for their own call.
    std::optional<std::string> wait_reply(int seq) {
        while (true) {
            auto kept = inbox_.find(seq);
            if (kept != inbox_.end()) {
                std::string reply = kept->second;
                inbox_.erase(kept);
                return reply;
            }
            auto packet = board_->reply();
            if (!packet) {
                return std::nullopt;
            }
            inbox_[packet_seq(*packet).value_or(-1)] = *packet;
        }
    }
    uint64_t packets() { return board_->peer().video_stats().packets; }
    size_t idr_count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return idrs_.size();
    }
    // The media library's rules: their skips count from the next call.
    void write_rules(const std::string &rules) {
        const std::string tmp = rules_ + ".tmp";
        FILE *f = std::fopen(tmp.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(rules.c_str(), f);
        std::fclose(f);
        ASSERT_EQ(std::rename(tmp.c_str(), rules_.c_str()), 0);
    }
    // The stream goes on: more packets come.
    void expect_streaming() {
        const uint64_t now = packets();
        EXPECT_TRUE(board_->wait_packets(now + 10)) << "the stream stopped";
    }

    std::unique_ptr<Board> board_;
    std::string rules_, jpeg_;
    std::mutex mutex_;
    std::vector<uint64_t> idrs_;
    std::map<int, std::string> inbox_;
};

// The picture: the input's size, the frame the reply names (its stripe), the
// chart's colours; the stream meanwhile: no extra IDR picture, nothing
// dropped, no restart.
TEST_F(Snapshot, PictureOfTheNextFrameBesideAnUndisturbedStream) {
    ASSERT_EQ(
        ask(R"({"action": "set_video_refresh", "seq": 1, "params": {"mode": "on_request"}})", 1),
        R"({"seq": 1})");
    ASSERT_TRUE(board_->wait_for([&] { return idr_count() >= 2; }));
    ASSERT_TRUE(board_->wait_packets(packets() + 5));
    const std::string before = stats();
    const size_t idrs = idr_count();
    std::map<int, long long> bytes_at_quality;
    for (int quality : {95, 20}) {
        SCOPED_TRACE(quality);
        const std::string reply =
            snapshot(10 + quality, "{\"quality\": " + std::to_string(quality) + "}");
        ASSERT_EQ(json_member(reply, "path"), "\"/var/run/tavrin_snapshot.jpg\"") << reply;
        EXPECT_EQ(json_number(reply, "width"), kWidth);
        EXPECT_EQ(json_number(reply, "height"), kHeight);
        const Jpeg jpeg = read_jpeg(jpeg_);
        EXPECT_EQ(jpeg.width, kWidth);
        EXPECT_EQ(jpeg.height, kHeight);
        EXPECT_EQ(json_number(reply, "bytes"), (long long)read_file(jpeg_).size());
        EXPECT_EQ(jpeg.sequence, json_number(reply, "sequence"));
        EXPECT_FALSE(exists(jpeg_ + ".tmp"));
        bytes_at_quality[quality] = json_number(reply, "bytes");
        if (quality == 95) {
            const ChartError error = colour_chart_error(jpeg.rgb, jpeg.width, jpeg.height);
            std::printf("[ colour   ] JPEG bt601 limited: worst patch error %.2f (%s)\n",
                        error.worst, error.where.c_str());
            EXPECT_LE(error.worst, kTolerance) << error.where;
        }
    }
    EXPECT_GT(bytes_at_quality[95], bytes_at_quality[20]);
    // The default quality, and a picture of a later frame each time.
    const long long first = json_number(snapshot(30), "sequence");
    const long long second = json_number(snapshot(31, "{}"), "sequence");
    EXPECT_GT(second, first);
    expect_streaming();
    const std::string after = stats();
    EXPECT_EQ(idr_count(), idrs) << "an IDR picture came with a still picture";
    for (const char *counter : {"restarts", "packets_dropped", "packets_lost", "failures"}) {
        EXPECT_EQ(json_number(after, counter), json_number(before, counter)) << counter;
    }
    // The colours of the other limited-range colorimetry (a new input
    // coding restarts the stream).
    ASSERT_EQ(board_->sim("colorimetry", {"bt709"}).status, 0);
    ASSERT_TRUE(board_->wait_for([&] { return json_member(stats(), "matrix") == "\"bt709\""; }));
    ASSERT_EQ(json_number(snapshot(40, R"({"quality": 95})"), "width"), kWidth);
    const Jpeg jpeg = read_jpeg(jpeg_);
    const ChartError error = colour_chart_error(jpeg.rgb, jpeg.width, jpeg.height);
    std::printf("[ colour   ] JPEG bt709 limited: worst patch error %.2f (%s)\n", error.worst,
                error.where.c_str());
    EXPECT_LE(error.worst, kTolerance) << error.where;
}

// Requests that cannot be served get their error and write nothing; a
// picture already at the path stays whole.
TEST_F(Snapshot, EveryErrorAnsweredAndNothingWritten) {
    const char *bad_qualities[] = {"0", "100", "-1", "50.5", "\"80\"", "true", "[80]", "{}", "1e3"};
    int seq = 100;
    for (const char *quality : bad_qualities) {
        ++seq;
        EXPECT_EQ(
            snapshot(seq, std::string("{\"quality\": ") + quality + "}"),
            "{\"seq\": " + std::to_string(seq) + ", \"error\": \"invalid quality\", \"errno\": 0}")
            << quality;
    }
    EXPECT_FALSE(exists(jpeg_));

    // A good picture first: the failures below must leave it as it is.
    ASSERT_EQ(json_number(snapshot(200), "width"), kWidth);
    const std::string good = read_file(jpeg_);
    long long failures = json_number(stats(), "failures");
    struct Failure {
        const char *what;
        std::vector<std::string> sim_fail;  // tavrin-sim fail arguments
        std::string rules;                  // media-library rules
        int err;                            // errno of the reply
    };
    const Failure cases[] = {
        {"channel not created", {}, "RK_MPI_VENC_CreateChn:1=0xA004800C", 0},
        {"frame refused", {}, "RK_MPI_VENC_SendFrame:1=0xA004800F", 0},
        {"no picture out", {}, "RK_MPI_VENC_GetStream:1=0xA0048012", 0},
        {"directory not writable", {"open:/var/run/tavrin_snapshot.jpg.tmp", "EACCES"}, "", 13},
        {"disk full", {"write:/var/run/tavrin_snapshot.jpg.tmp", "ENOSPC"}, "", 28},
        {"rename refused", {"rename:/var/run/tavrin_snapshot.jpg", "EROFS"}, "", 30},
    };
    for (const Failure &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.sim_fail.empty()) {
            ASSERT_EQ(board_->sim("fail", c.sim_fail).status, 0);
        }
        write_rules(c.rules);
        // The channel of the picture before may still be open: a stop and
        // start of streaming closes it, so that creation is tried again.
        if (std::string(c.what) == "channel not created") {
            ASSERT_EQ(ask(R"({"action": "stop_video", "seq": 300})", 300), R"({"seq": 300})");
            ASSERT_EQ(ask(R"({"action": "start_video", "seq": 301})", 301), R"({"seq": 301})");
        }
        ++seq;
        EXPECT_EQ(snapshot(seq), "{\"seq\": " + std::to_string(seq) +
                                     ", \"error\": \"snapshot failed\", \"errno\": " +
                                     std::to_string(c.err) + "}");
        write_rules("");
        EXPECT_EQ(read_file(jpeg_), good) << "the picture at the path changed";
        EXPECT_FALSE(exists(jpeg_ + ".tmp"));
        EXPECT_EQ(json_number(stats(), "failures"), ++failures);
        expect_streaming();
    }
    // And pictures come again.
    ASSERT_EQ(json_number(snapshot(400), "width"), kWidth);

    // One in hand: a slow input keeps the first request waiting for its
    // frame while the second comes.
    ASSERT_EQ(board_->sim("rate", {"2"}).status, 0);
    ASSERT_TRUE(board_->peer().send(R"({"action": "snapshot", "seq": 401})"));
    EXPECT_EQ(snapshot(402), R"({"seq": 402, "error": "snapshot busy", "errno": 0})");
    auto first = wait_reply(401);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(json_number(*first, "width"), kWidth) << *first;
    ASSERT_EQ(board_->sim("rate", {"input"}).status, 0);

    ASSERT_EQ(ask(R"({"action": "stop_video", "seq": 500})", 500), R"({"seq": 500})");
    EXPECT_EQ(snapshot(501), R"({"seq": 501, "error": "not streaming", "errno": 0})");
    ASSERT_EQ(ask(R"({"action": "start_video", "seq": 502})", 502), R"({"seq": 502})");
    ASSERT_EQ(board_->sim("signal", {"none"}).status, 0);
    ASSERT_TRUE(board_->wait_for(
        [&] { return snapshot(503) == R"({"seq": 503, "error": "no input", "errno": 0})"; }));
}

// Pictures asked for while the input changes its size, while the refresh
// mode changes, and a flood of a hundred: each request gets one answer,
// and the stream and the process go on.
TEST_F(Snapshot, SourceChangesRefreshChangesAndAFloodBreakNothing) {
    const std::set<std::string> allowed = {"\"snapshot busy\"", "\"no input\"",
                                           "\"snapshot failed\""};
    int seq = 1000;
    std::vector<int> asked;
    const char *signals[] = {"800x600p60", "640x480p60"};
    const char *modes[] = {"rolling", "periodic"};
    for (int i = 0; i < 4; ++i) {
        asked.push_back(++seq);
        ASSERT_TRUE(
            board_->peer().send(R"({"action": "snapshot", "seq": )" + std::to_string(seq) + "}"));
        if (i % 2 == 0) {
            ASSERT_EQ(board_->sim("signal", {signals[i / 2 % 2]}).status, 0);
        } else {
            ASSERT_TRUE(board_->peer().send(
                R"({"action": "set_video_refresh", "seq": 5, "params": {"mode": ")" +
                std::string(modes[i / 2 % 2]) + "\"}}"));
        }
    }
    for (int i = 0; i < 100; ++i) {
        asked.push_back(++seq);
        ASSERT_TRUE(
            board_->peer().send(R"({"action": "snapshot", "seq": )" + std::to_string(seq) + "}"));
    }
    int pictures = 0;
    for (int n : asked) {
        auto reply = wait_reply(n);
        ASSERT_TRUE(reply.has_value()) << "no answer to " << n;
        if (json_number(*reply, "width") > 0) {
            ++pictures;
        } else {
            EXPECT_TRUE(allowed.count(json_member(*reply, "error"))) << *reply;
        }
    }
    EXPECT_GE(pictures, 1);
    // No second answer to any of them: what else came answers the refresh
    // changes.
    while (auto more = board_->peer().recv(200)) {
        if (!is_event(*more)) {
            inbox_[packet_seq(*more).value_or(-1)] = *more;
        }
    }
    for (const auto &[n, reply] : inbox_) {
        EXPECT_EQ(reply, R"({"seq": 5})");
    }
    inbox_.clear();
    expect_streaming();
    const std::string reply = snapshot(2000);
    EXPECT_EQ(json_number(reply, "width"), kWidth) << reply;
    EXPECT_EQ(read_jpeg(jpeg_).width, kWidth);
    EXPECT_TRUE(board_->proc().running());
}

// tavrinctl's #snapshot: the request, its reply, the picture copied.
TEST(SnapshotTool, TavrinctlTakesAndCopiesThePicture) {
    BoardOptions options = still_picture();
    options.listen = false;
    Board board(options);
    // The script comes through a pipe, its line written once the product
    // streams: a request sent before would rightly be refused.
    const std::string script = board.root() + "/script";
    const std::string copy = board.root() + "/copy.jpg";
    ASSERT_EQ(::mkfifo(script.c_str(), 0600), 0);
    const int writer = ::open(script.c_str(), O_RDWR | O_CLOEXEC);  // never waits for a reader
    ASSERT_GE(writer, 0);
    Process ctl({"/bin/sh", "-c",
                 // A peer of the product: this tree's, whichever product runs.
                 "exec " + std::string(TAVRIN_BIN_DIR) + "/tavrinctl --root " + board.root() +
                     " --quiet-video < " + script},
                board.root());
    ASSERT_TRUE(wait_until([&] { return exists(board.root() + "/var/run/tavrin_ctrl.sock"); }));
    board.start(false);
    ASSERT_TRUE(board.proc().wait_out("capture colorimetry", Board::kStallMs));
    const std::string line = "#snapshot 60 " + copy + "\n";
    ASSERT_EQ(::write(writer, line.data(), line.size()), (ssize_t)line.size());
    EXPECT_TRUE(ctl.wait_out("# snapshot saved to " + copy, Board::kStallMs))
        << ctl.out() << ctl.err();
    ::close(writer);
    EXPECT_NE(ctl.out().find("\"path\": \"/var/run/tavrin_snapshot.jpg\""), std::string::npos);
    EXPECT_EQ(read_file(copy), read_file(board.root() + "/var/run/tavrin_snapshot.jpg"));
    EXPECT_EQ(read_jpeg(copy).width, kWidth);
    ctl.signal(SIGTERM);
}

}  // namespace
