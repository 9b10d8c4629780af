// The live view's per-session queues: a page that stops reading holds a
// bounded amount, costs the others no keyframes, and what pages send is
// logged and echoed as one line of valid UTF-8.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "hub.h"
#include "messages.h"
#include "test_names.h"

namespace {

using view::Hub;

constexpr std::size_t kPrefix = 16;

// A packet of `len` bytes; the hub only looks at its length and `key`.
void send_packet(Hub &hub, std::size_t len, bool key) {
    static const std::string bytes(64 * 1024, 'v');
    hub.broadcast_video(view::video_header(1, 0), bytes.data(), len, key);
}

// Takes everything queued for `id`.
std::size_t drain(Hub &hub, Hub::SessionId id) {
    std::size_t n = 0;
    while (hub.next(id)) {
        n++;
    }
    return n;
}

TEST(ViewHub, PageThatNeverReadsCostsTheOthersNoKeyframes) {
    Hub hub(kPrefix);
    int asked = 0;
    hub.on_keyframe_needed([&] { asked++; });
    Hub::SessionId stalled = hub.open_session(), reading = hub.open_session();
    // Ten seconds of 60 fps with a keyframe every second.
    for (int i = 0; i < 600; ++i) {
        send_packet(hub, 2000, i % 60 == 0);
        drain(hub, reading);
    }
    EXPECT_EQ(asked, 0);
    // The stalled one holds at most the pictures since its last keyframe.
    std::size_t held = drain(hub, stalled);
    EXPECT_LE(held, 30u);  // half a second
}

TEST(ViewHub, PageThatStopsReadingIsDroppedAtTheCapAndHoldsNothing) {
    Hub hub(kPrefix);
    Hub::SessionId stalled = hub.open_session(), reading = hub.open_session();
    const std::string text(1000, 't');
    const std::size_t cap = Hub::Limits{}.queued_bytes;
    std::size_t sent = 0;
    for (; sent < 2 * cap; sent += text.size()) {
        hub.broadcast_text(text);
        drain(hub, reading);
    }
    EXPECT_LE(hub.stats(stalled).queued_bytes, cap);
    auto dropped = hub.take_dropped();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].first, stalled);
    EXPECT_NE(dropped[0].second.find("stopped reading"), std::string::npos) << dropped[0].second;
    // Nothing is kept for it, nor queued later.
    hub.broadcast_text(text);
    EXPECT_FALSE(hub.next(stalled));
    hub.broadcast_text(text);
    EXPECT_TRUE(hub.next(reading));
}

TEST(ViewHub, OnlyTheLatestScreenWaits) {
    Hub hub(kPrefix);
    Hub::SessionId id = hub.open_session();
    for (int i = 0; i < 100; ++i) {
        hub.broadcast_screen(view::screen_header(), std::string(10000, static_cast<char>(i)));
    }
    EXPECT_EQ(hub.stats(id).queued_messages, 1u);
    auto m = hub.next(id);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bytes.back(), static_cast<char>(99));
}

// Pages that fall behind and catch up again, on a clock the test moves:
// their keyframes are asked for at most once a second, all together.
TEST(ViewHub, KeyframesForLaggingPagesAtMostOnceASecond) {
    double now_ms = 0;
    Hub hub(kPrefix, Hub::Limits{}, [&] { return now_ms; });
    std::vector<double> asked_at;
    hub.on_keyframe_needed([&] { asked_at.push_back(now_ms); });
    std::vector<Hub::SessionId> slow;
    for (int i = 0; i < 4; ++i) {
        slow.push_back(hub.open_session());
    }
    // Ten seconds at 60 fps, a keyframe every 5 s; each page reads in
    // bursts, every 40 frames, at its own phase.
    for (int i = 0; i < 600; ++i) {
        now_ms = i * 1000.0 / 60;
        send_packet(hub, 2000, i % 300 == 0);
        for (std::size_t s = 0; s < slow.size(); ++s) {
            if ((i + static_cast<int>(s) * 10) % 40 == 0) {
                drain(hub, slow[s]);
            }
        }
    }
    ASSERT_FALSE(asked_at.empty()) << "lagging pages never got a keyframe asked for";
    for (std::size_t i = 1; i < asked_at.size(); ++i) {
        EXPECT_GE(asked_at[i] - asked_at[i - 1], 1000.0) << "ask " << i;
    }
}

// A page that reads, but too slowly for the stream: three seconds of 60 fps
// with one keyframe, one message taken every 20 packets. Its video is
// dropped and a keyframe asked for on its behalf.
void lag_behind(Hub &hub, Hub::SessionId id, double &now_ms) {
    for (int i = 0; i < 180; ++i) {
        now_ms += 1000.0 / 60;
        send_packet(hub, 100, i == 0);
        if (i % 20 == 19) {
            hub.next(id);
        }
    }
}

TEST(ViewHub, HooksClearedAreNeverCalledAgain) {
    double now_ms = 0;
    Hub hub(kPrefix, Hub::Limits{}, [&] { return now_ms; });
    int woken = 0, asked = 0;
    hub.on_queued([&] { woken++; });
    hub.on_keyframe_needed([&] { asked++; });
    Hub::SessionId id = hub.open_session();
    // Both hooks are reached while they are set...
    lag_behind(hub, id, now_ms);
    ASSERT_GT(woken, 0);
    ASSERT_GT(asked, 0) << "the lagging page got no keyframe asked for";
    const int woken_before = woken, asked_before = asked;
    // ...and no more once cleared, by the same lagging page.
    hub.clear_hooks();
    lag_behind(hub, id, now_ms);
    hub.broadcast_text("a");
    EXPECT_EQ(woken, woken_before);
    EXPECT_EQ(asked, asked_before);
}

struct EscapeCase {
    const char *name;
    std::string in;
    std::string out;
};

void PrintTo(const EscapeCase &c, std::ostream *os) {
    *os << plain(c.name);
}

class ViewEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ViewEscape, OneLineOfValidUtf8) {
    EXPECT_EQ(view::escaped(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewEscape,
    ::testing::Values(EscapeCase{"plain", R"({"action": "get_edid"})", R"({"action": "get_edid"})"},
                      EscapeCase{"newline_cannot_start_a_line", "{}\nctrl {\"forged\":1}",
                                 "{}\\x0actrl {\"forged\":1}"},
                      EscapeCase{"carriage_return_and_tab", "a\rb\tc", "a\\x0db\\x09c"},
                      EscapeCase{"utf8_kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                                 "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
                      EscapeCase{"lone_continuation", "a\x80z", "a\\x80z"},
                      EscapeCase{"cut_sequence", "a\xe2\x82", "a\\xe2\\x82"},
                      EscapeCase{"overlong", "\xc0\xaf", "\\xc0\\xaf"},
                      EscapeCase{"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
                      EscapeCase{"past_u10ffff", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}),
    [](const auto &info) { return std::string(info.param.name); });

// What goes to a page in a text message is UTF-8, whatever came in.
TEST(ViewMessages, TextMessagesAreValidUtf8) {
    const std::string bad = "ok \xc3\xa9 \xff\xfe end\xe2\x82";
    EXPECT_EQ(view::utf8_text(bad),
              "ok \xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd end\xef\xbf\xbd\xef\xbf\xbd");
    for (const std::string &m : {view::ctrl_message(bad), view::note_message(bad),
                                 view::sim_result_message("tap", 1, bad)}) {
        EXPECT_EQ(view::utf8_text(m), m);
        EXPECT_EQ(m.find('\xff'), std::string::npos) << m;
    }
}

TEST(ViewEscape, CutAtTheLimitAndMarked) {
    EXPECT_EQ(view::escaped("abcdef", 3), "abc...");
}

}  // namespace

namespace {

// Only a snapshot reply naming the product's picture file sends a picture
// to the pages: not an error, not another path, not another packet.
TEST(ViewMessages, SnapshotRepliesNameThePictureToSend) {
    EXPECT_EQ(view::snapshot_path(R"({"seq": 3, "path": "/var/run/tavrin_snapshot.jpg", )"
                                  R"("width": 640, "height": 480, "bytes": 9000, "sequence": 7})"),
              std::optional<std::string>("/var/run/tavrin_snapshot.jpg"));
    for (
        const char *packet : {
            R"({"seq": 3, "error": "snapshot failed", "errno": 28, "path": "/var/run/tavrin_snapshot.jpg"})",
            R"({"seq": 3, "path": "/etc/shadow"})",
            R"({"seq": 3, "path": "/var/run/tavrin_snapshot.jpg/../../etc/shadow"})",
            R"({"event": "video_input_state", "path": "/var/run/tavrin_snapshot.jpg"})",
            R"({"seq": 3, "path": 5, "note": "/var/run/tavrin_snapshot.jpg"})",
            R"(not json /var/run/tavrin_snapshot.jpg)",
        }) {
        EXPECT_FALSE(view::snapshot_path(packet).has_value()) << packet;
    }
}

}  // namespace
