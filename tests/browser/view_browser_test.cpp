// The live view in a real browser: Debian's Chromium, headless, opens
// tavrin-view's page while the real tavrin-media streams on the simulated
// board, and the page reports back what it decoded and showed (tavrin-view
// prints each report as a line).
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <regex>
#include <set>

#include <rapidjson/document.h>

#include "board.h"

namespace {

struct Report {
    std::string kind;
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    double num(const std::string &name) const {
        auto it = numbers.find(name);
        return it == numbers.end() ? -1 : it->second;
    }
};

std::vector<Report> parse_reports(const std::string &out) {
    std::vector<Report> reports;
    size_t at = 0;
    while ((at = out.find("report {", at)) != std::string::npos) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) {
            break;  // still being written
        }
        rapidjson::Document doc;
        doc.Parse(out.data() + at + 7, end - at - 7);
        at = end;
        if (doc.HasParseError() || !doc.IsObject()) {
            continue;
        }
        Report r;
        // By index: comparing member iterators, as a range-for does, is
        // ambiguous to clang under C++20 (-Wambiguous-reversed-operator).
        for (rapidjson::SizeType i = 0; i < doc.MemberCount(); i++) {
            const auto &m = doc.MemberBegin()[i];
            std::string name = m.name.GetString();
            if (m.value.IsNumber()) {
                r.numbers[name] = m.value.GetDouble();
            } else if (m.value.IsBool()) {
                r.numbers[name] = m.value.GetBool() ? 1 : 0;
            } else if (m.value.IsString()) {
                r.texts[name] = m.value.GetString();
            }
        }
        r.kind = r.texts["kind"];
        reports.push_back(std::move(r));
    }
    return reports;
}

class LiveView : public ::testing::Test {
   protected:
    // The board with tavrin-view as its device manager, streaming `signal`.
    void start(const std::string &signal) {
        BoardOptions options;
        options.signal = signal;
        options.listen = false;
        board_ = std::make_unique<Board>(options);
        view_ = std::make_unique<Process>(
            std::vector<std::string>{bin_path("tavrin-view"), "--root", board_->root(), "--listen",
                                     "127.0.0.1:0"},
            board_->root());
        ASSERT_TRUE(view_->wait_out("/\n", 10000)) << view_->err();
        std::smatch m;
        std::string out = view_->out();
        ASSERT_TRUE(
            std::regex_search(out, m, std::regex("page: (http://127\\.0\\.0\\.1:[0-9]+/)")));
        url_ = m[1];
        board_->start(false);
        ASSERT_TRUE(view_->wait_out("product connected\n", 20000)) << view_->err();
    }
    void open_page(const std::string &query) {
        std::string profile = board_->root() + "/chromium";
        browser_ = std::make_unique<Process>(
            std::vector<std::string>{
                "/usr/bin/chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
                "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-extensions",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows", "--mute-audio",
                // Nothing but this machine's loopback is reachable.
                "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                "--user-data-dir=" + profile, url_ + query},
            board_->root());
    }
    void TearDown() override {
        if (browser_) {
            browser_->signal(SIGTERM);
            browser_->wait(10000);
        }
        if (board_ && board_->proc().running()) {
            EXPECT_EQ(board_->stop(SIGTERM), 0);
        }
        if (view_) {
            view_->signal(SIGTERM);
            EXPECT_EQ(view_->wait(10000), 0) << view_->err();
        }
    }
    std::vector<Report> reports(const std::string &kind) {
        std::vector<Report> all = parse_reports(view_->out()), some;
        for (Report &r : all) {
            if (r.kind == kind) {
                some.push_back(std::move(r));
            }
        }
        return some;
    }
    // Frame reports of pictures of this size.
    size_t frames_of(int w, int h) {
        size_t n = 0;
        for (const Report &r : reports("frame")) {
            n += r.num("w") == w && r.num("h") == h;
        }
        return n;
    }
    bool wait_frames(int w, int h, size_t n, int timeout_ms = 60000) {
        return wait_until([&] { return frames_of(w, h) >= n; }, timeout_ms);
    }
    std::string failure_context() {
        std::string lines, out = view_->out();
        for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
            if (out.compare(at, 7, "report ") != 0) {
                lines += out.substr(at, end + 1 - at);
            }
        }
        return "\n--- tavrin-view (without reports):\n" + tail(lines) + "--- stderr:\n" +
               view_->err() +
               (browser_ ? "\n--- chromium stderr (end):\n" + tail(browser_->err()) : "");
    }
    static std::string tail(const std::string &s) {
        return s.size() > 3000 ? s.substr(s.size() - 3000) : s;
    }

    std::unique_ptr<Board> board_;
    std::unique_ptr<Process> view_;
    std::unique_ptr<Process> browser_;
    std::string url_;
};

TEST_F(LiveView, EveryDecodedFrameInOrderOnceAndTheNewSizeAfterAnInputChange) {
    start("640x480p60");
    open_page("?report=1");
    ASSERT_TRUE(wait_frames(640, 480, 45)) << failure_context();
    ASSERT_EQ(board_->sim("signal", {"1280x720p60"}).status, 0);
    ASSERT_TRUE(wait_frames(1280, 720, 30)) << failure_context();

    // The capture numbers its frames from 0 again when it restarts at the
    // new size: each size is one run of numbers.
    std::vector<Report> frames = reports("frame");
    std::set<double> seen;
    bool larger = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Report &f = frames[i];
        ASSERT_GE(f.num("seq"), 0) << "frame " << i << " has no readable stripe";
        EXPECT_GT(f.num("n"), i > 0 ? frames[i - 1].num("n") : 0);
        if (f.num("w") == 1280 && !larger) {
            larger = true;  // the decoder followed the new sequence
            seen.clear();
        } else if (i > 0) {
            EXPECT_GT(f.num("seq"), frames[i - 1].num("seq")) << "frame " << i << " out of order";
        }
        EXPECT_TRUE(seen.insert(f.num("seq")).second) << "frame " << f.num("seq") << " repeated";
        if (larger) {
            EXPECT_EQ(f.num("w"), 1280);
            EXPECT_EQ(f.num("h"), 720);
        } else {
            EXPECT_EQ(f.num("w"), 640);
            EXPECT_EQ(f.num("h"), 480);
        }
    }
    ASSERT_TRUE(frames.front().num("key") == 1) << "the first frame shown is not a keyframe";
}

TEST_F(LiveView, PageJoiningMidGroupFirstShowsTheKeyframeItAskedFor) {
    start("640x480p60");
    // Well into the stream; the regular keyframes come every 60 frames.
    ASSERT_TRUE(wait_until([&] { return board_->sim_counter("frames_delivered") >= 90; }, 30000));
    open_page("?report=1");
    ASSERT_TRUE(wait_frames(640, 480, 10)) << failure_context();
    std::smatch m;
    std::string out = view_->out();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("page connected after packet ([0-9]+)")));
    const long joined = std::stol(m[1]);
    ASSERT_TRUE(std::regex_search(
        out, m, std::regex("sent after packet ([0-9]+): [^\n]*\"request_keyframe\"")));
    const long asked = std::stol(m[1]);
    // The first picture shown is a keyframe. A busy browser may send its
    // request late, so a regular keyframe can come first; the one asked for
    // must still follow within a few frames of the request (frames already
    // in the encoder and the socket come first), where a regular one would
    // take up to 60.
    long keyed = -1;
    auto keyframe_after_request = [&] {
        for (const Report &f : reports("frame")) {
            if (f.num("key") == 1 && f.num("n") >= asked) {
                keyed = static_cast<long>(f.num("n"));
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(wait_until(keyframe_after_request, 30000)) << failure_context();
    const Report first = reports("frame").front();
    EXPECT_EQ(first.num("key"), 1);
    EXPECT_GE(first.num("n"), joined);
    EXPECT_GE(asked, joined);
    EXPECT_LE(keyed, asked + 10) << "keyframe at packet " << keyed << ", asked after " << asked
                                 << failure_context();
}

TEST_F(LiveView, SwipeOnTheMirroredBootScreenBringsSettings) {
    start("none");
    open_page("?test=swipe");
    ASSERT_TRUE(wait_until([&] { return !reports("swipe").empty(); }, 90000)) << failure_context();
    Report r = reports("swipe").front();
    const std::string boot = r.texts["boot"], swiped = r.texts["swiped"];
    const std::string back = r.texts["back"], settings = r.texts["settings"];
    ASSERT_FALSE(boot.empty()) << "no mirrored screen";
    ASSERT_FALSE(swiped.empty()) << "the swipe changed nothing on the mirror";
    ASSERT_FALSE(settings.empty());
    EXPECT_NE(boot, settings);
    // What the swipe brought equals Settings loaded by name.
    EXPECT_EQ(swiped, settings);
    EXPECT_EQ(back, boot);
}

}  // namespace
