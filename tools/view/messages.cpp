/*
 * Builds the messages this server sends to its page and reads the ones the page sends back. JSON
 * texts go through object(), which writes "type" first and lets each caller add its members with
 * the same writer. Binary messages get an 8-byte header whose first byte names the kind; a video
 * header adds two doubles. The ctrl packet, note text and sim error pass through utf8_text before
 * going into a JSON string, and escaped makes text fit for a log line; both rely on utf8_sequence
 * to tell well-formed multi-byte UTF-8 from stray bytes. parse_page_message keeps only the members
 * each known type needs.
 */
#include "messages.h"

#include <cstring>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "hub.h"

namespace view {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The result is taken by the buffer's size rather than up to a NUL, so every byte the writer
// produced is kept.
template <class Fill>
std::string object(const char *type, Fill fill) {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("type");
    w.String(type);
    fill(w);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

// Appends the double's 8 bytes in memory order after whatever `out` already holds.
void put_double(std::string &out, double value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);  // the machines we run on are little-endian
    out.append(bytes, sizeof bytes);
}

}  // namespace

std::string video_header(std::uint64_t number, double arrived_ms) {
    // The kind byte and 7 zero bytes come first; two doubles follow, making 8 + 8 + 8 = 24 bytes.
    // The number goes through double, which is exact up to 2^53.
    std::string h(8, '\0');
    h[0] = kVideoKind;
    put_double(h, static_cast<double>(number));
    put_double(h, arrived_ms);
    return h;
}

// Only the 8-byte header; the PNG is sent after it.
std::string screen_header() {
    std::string h(8, '\0');
    h[0] = kScreenKind;
    return h;
}

std::string snapshot_header() {
    std::string h(8, '\0');
    h[0] = kSnapshotKind;
    return h;
}

std::optional<std::string> snapshot_path(const std::string &packet) {
    // A substring test first, so packets that never mention the path skip the JSON parse.
    if (packet.find(kSnapshotPath) == std::string::npos) {
        return std::nullopt;
    }
    rapidjson::Document doc;
    doc.Parse(packet.data(), packet.size());
    // Accepted only for a JSON object whose "path" string equals kSnapshotPath, which has a "seq"
    // member of any type and has no "error" member. For example, {"seq":3,"path":kSnapshotPath}
    // gives the path, while the same object with an "error" member gives nothing.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("path") ||
        !doc["path"].IsString() || !doc.HasMember("seq") || doc.HasMember("error") ||
        std::string(doc["path"].GetString()) != kSnapshotPath) {
        return std::nullopt;
    }
    // This is the constant itself, which the check above has made equal to the parsed path.
    return std::string(kSnapshotPath);
}

std::string hello_message(bool simulator, double realtime_minus_monotonic_ms) {
    return object("hello", [&](Writer &w) {
        w.Key("simulator");
        w.Bool(simulator);
        w.Key("realtime_minus_monotonic");
        w.Double(realtime_minus_monotonic_ms);
    });
}

std::string product_state_message(bool connected) {
    return object("product", [&](Writer &w) {
        w.Key("connected");
        w.Bool(connected);
    });
}

std::string ctrl_message(const std::string &product_packet) {
    // The product's packet may hold any bytes, so it is made valid UTF-8 before going into a text
    // message.
    const std::string packet = utf8_text(product_packet);
    return object("ctrl", [&](Writer &w) {
        w.Key("packet");
        w.String(packet.data(), static_cast<rapidjson::SizeType>(packet.size()));
    });
}

std::string note_message(const std::string &any_text) {
    const std::string text = utf8_text(any_text);
    return object("note", [&](Writer &w) {
        w.Key("text");
        w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    });
}

std::string clock_message(double page_ms, double server_ms) {
    return object("clock", [&](Writer &w) {
        w.Key("page");
        w.Double(page_ms);
        w.Key("server");
        w.Double(server_ms);
    });
}

// Signal and picture names are written as given, without utf8_text.
std::string board_message(const std::string &signal, const std::string &picture) {
    return object("board", [&](Writer &w) {
        w.Key("signal");
        w.String(signal.data(), static_cast<rapidjson::SizeType>(signal.size()));
        w.Key("picture");
        w.String(picture.data(), static_cast<rapidjson::SizeType>(picture.size()));
    });
}

std::string sim_result_message(const std::string &command, int status,
                               const std::string &tool_error) {
    const std::string error = utf8_text(tool_error);
    return object("sim", [&](Writer &w) {
        w.Key("command");
        w.String(command.data(), static_cast<rapidjson::SizeType>(command.size()));
        w.Key("status");
        w.Int(status);
        w.Key("error");
        w.String(error.data(), static_cast<rapidjson::SizeType>(error.size()));
    });
}

namespace {

// Bytes of the whole UTF-8 sequence of more than one byte at `i` (no
// overlong forms, surrogates or values past U+10FFFF) within `end`; 0 when
// there is none.
std::size_t utf8_sequence(const std::string &text, std::size_t i, std::size_t end) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte sets the length. C2–DF means 2, E0–EF means 3 and F0–F4 means 4. C0, C1, F5
    // and above, and continuation bytes give 0, which rules out overlong two-byte forms and leads
    // past U+10FFFF.
    std::size_t n = c >= 0xc2 && c <= 0xdf   ? 2
                    : c >= 0xe0 && c <= 0xef ? 3
                    : c >= 0xf0 && c <= 0xf4 ? 4
                                             : 0;
    // A sequence cut off by `end` gives 0.
    bool ok = n > 0 && i + n <= end;
    for (std::size_t k = 1; ok && k < n; ++k) {
        ok = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
    }
    if (ok && n >= 3) {
        auto c1 = static_cast<unsigned char>(text[i + 1]);
        // Second-byte limits: after E0 it must be A0 or above (no overlong), after ED below A0 (no
        // surrogates), after F0 90 or above, and after F4 below 90. For example, ED A0 80 would be
        // U+D800 and gives 0.
        ok = !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0) && !(c == 0xf0 && c1 < 0x90) &&
             !(c == 0xf4 && c1 >= 0x90);
    }
    return ok ? n : 0;
}

}  // namespace

std::string escaped(const std::string &text, std::size_t max) {
    std::string out;
    // This is min(size, max), so the default npos takes the whole text.
    size_t end = text.size() < max ? text.size() : max;
    auto hex = [&](unsigned char c) {
        static const char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    for (size_t i = 0; i < end;) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 0 : utf8_sequence(text, i, end);
        // Controls, DEL, and bytes that do not start a valid sequence are hexed one byte at a
        // time. "\n" becomes \x0a, and a lone 0xff becomes \xff. A sequence cut by `max` is hexed
        // byte by byte.
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && n == 0)) {
            hex(c);
            i++;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            i++;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    // "..." marks that the text was cut at `max`.
    if (end < text.size()) {
        out += "...";
    }
    return out;
}

std::string utf8_text(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : utf8_sequence(text, i, text.size());
        // Each bad byte gets its own replacement. A truncated E2 82 becomes two U+FFFD, since the
        // E2 fails on length and the 82 is a bare continuation byte.
        if (n == 0) {
            out += "\xef\xbf\xbd";  // U+FFFD, the replacement character
            i++;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

// The member `name` of `object`, or nullptr. HasMember, not a comparison of
// member iterators: under C++20 those are ambiguous to clang
// (-Wambiguous-reversed-operator).
static const rapidjson::Value *member(const rapidjson::Value &object, const char *name) {
    return object.HasMember(name) ? &object[name] : nullptr;
}

std::optional<PageMessage> parse_page_message(const char *data, std::size_t len) {
    rapidjson::Document doc;
    doc.Parse(data, len);
    if (doc.HasParseError() || !doc.IsObject()) {
        return std::nullopt;
    }
    const rapidjson::Value *type = member(doc, "type");
    if (type == nullptr || !type->IsString()) {
        return std::nullopt;
    }
    PageMessage m;
    m.type = type->GetString();
    // The text is taken by length, so NUL bytes inside it are kept.
    if (m.type == "request") {
        const rapidjson::Value *text = member(doc, "text");
        if (text == nullptr || !text->IsString()) {
            return std::nullopt;
        }
        m.text.assign(text->GetString(), text->GetStringLength());
    } else if (m.type == "sim") {
        const rapidjson::Value *command = member(doc, "command");
        const rapidjson::Value *args = member(doc, "args");
        // "args" is optional, but when present it must be an array.
        if (command == nullptr || !command->IsString() || (args != nullptr && !args->IsArray())) {
            return std::nullopt;
        }
        m.command = command->GetString();
        if (args != nullptr) {
            for (const auto &a : args->GetArray()) {
                if (a.IsString()) {
                    m.args.emplace_back(a.GetString(), a.GetStringLength());
                } else if (a.IsInt64()) {
                    m.args.push_back(std::to_string(a.GetInt64()));
                } else {
                    return std::nullopt;
                }
            }
        }
    } else if (m.type == "clock") {
        const rapidjson::Value *page = member(doc, "page");
        if (page == nullptr || !page->IsNumber()) {
            return std::nullopt;
        }
        // GetDouble also converts integer JSON numbers, so both 5 and 5.5 are taken.
        m.page_ms = page->GetDouble();
    } else if (m.type == "report") {
        // Printed as one line: compact, whatever the page sent.
        rapidjson::StringBuffer buf;
        Writer w(buf);
        // The whole parsed object, "type" included, is written back compactly.
        doc.Accept(w);
        m.text.assign(buf.GetString(), buf.GetSize());
    } else {
        // Every other type gives nothing.
        return std::nullopt;
    }
    return m;
}

}  // namespace view
