// The messages between tavrin-view and its page, on one WebSocket.
//
// To the page: JSON texts with a "type" ("hello", "product", "ctrl",
// "clock", "sim", "board", "note"), and binary messages whose first byte says what
// follows: a video packet (a 24-byte header: kind, 7 bytes of padding, the
// packet's number and the time it arrived, both little-endian doubles, the
// time in milliseconds of CLOCK_MONOTONIC; then the packet), the mirrored
// screen (kind, 7 bytes of padding, a PNG picture) or a still picture the
// product took (kind, 7 bytes of padding, the JPEG file, sent after the
// snapshot reply that names it).
//
// From the page: JSON texts with a "type": "request" (`text`, sent to the
// product as it is), "sim" (`command`, `args`), "clock" (`page`, echoed
// with the server's time) and "report" (printed as one line).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace view {

std::string video_header(std::uint64_t number, double arrived_ms);
std::string screen_header();
std::string snapshot_header();
// The still picture a control packet names: the path of a snapshot reply,
// when it is the product's picture file; else nothing.
std::optional<std::string> snapshot_path(const std::string &packet);
inline constexpr char kSnapshotPath[] = "/var/run/tavrin_snapshot.jpg";

// `realtime_minus_monotonic_ms`: see device_link.h.
std::string hello_message(bool simulator, double realtime_minus_monotonic_ms);
std::string product_state_message(bool connected);
std::string ctrl_message(const std::string &packet);
std::string note_message(const std::string &text);
std::string clock_message(double page_ms, double server_ms);
// The simulated board's input and picture now.
std::string board_message(const std::string &signal, const std::string &picture);
std::string sim_result_message(const std::string &command, int status, const std::string &error);

// `text` for one line of the log or a text message: control characters and
// bytes that are not UTF-8 as \xNN, at most `max` bytes of the text taken.
std::string escaped(const std::string &text, std::size_t max = std::string::npos);
// `text` with every byte that is not part of UTF-8 replaced by U+FFFD: what
// goes into a text message. Every message made here that carries text from
// outside (the product's packets, notes, the simulator's errors) is made so.
std::string utf8_text(const std::string &text);

struct PageMessage {
    std::string type;
    std::string text;               // request: the packet; report: the report as JSON
    std::string command;            // sim
    std::vector<std::string> args;  // sim: numbers and words, as text
    double page_ms = 0;             // clock
};
// Nothing when the text is not a JSON object with a known "type" and the
// members that type needs.
std::optional<PageMessage> parse_page_message(const char *data, std::size_t len);

}  // namespace view
