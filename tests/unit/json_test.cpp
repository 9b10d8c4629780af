// The JSON writer and scanner: exact wire texts, and how requests are read.
#include "json.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- writer

struct WriteCase {
    // Case name, also used as the test name.
    const char *name;
    // Produces the text to check; the result is heap memory freed with free.
    std::function<char *()> write;
    const char *expected;  // nullptr: the writer must refuse
};

void PrintTo(const WriteCase &c, std::ostream *os) {
    *os << c.name;
}

// Template keys written as bare words are quoted, quoted parts and blanks are copied as they are,
// %Q is a quoted and escaped string or null, %B is true or false, %f has six decimals with
// non-finite numbers written as zero, and an unknown conversion such as %x makes the writer return
// nullptr.
const WriteCase kWriteCases[] = {
    {"success_reply", [] { return json_asprintf("{seq: %d}", 12); }, R"({"seq": 12})"},
    {"success_reply_without_seq", [] { return json_asprintf("{seq: %d}", -1); }, R"({"seq": -1})"},
    {"error_reply",
     [] { return json_asprintf("{seq: %d, error: %Q, errno: %d}", 12, "invalid edid", 0); },
     R"({"seq": 12, "error": "invalid edid", "errno": 0})"},
    {"event_ready",
     [] {
         // "height:%u" has no blank after the colon and the expected text keeps it that way, so
         // the writer adds no spacing of its own.
         return json_asprintf(
             "{event: %Q, data: {ready: %B, error: %Q, width: %u, height:%u, frame_per_second: "
             "%f}}",
             "video_input_state", 1, static_cast<const char *>(nullptr), 1920u, 1080u, 60.0);
     },
     R"({"event": "video_input_state", "data": {"ready": true, "error": null, "width": 1920, )"
     R"("height":1080, "frame_per_second": 60.000000}})"},
    {"event_no_signal",
     [] {
         return json_asprintf(
             "{event: %Q, data: {ready: %B, error: %Q, width: %u, height:%u, frame_per_second: "
             "%f}}",
             "video_input_state", 0, "no_signal", 0u, 0u, 0.0);
     },
     R"({"event": "video_input_state", "data": {"ready": false, "error": "no_signal", )"
     R"("width": 0, "height":0, "frame_per_second": 0.000000}})"},
    {"edid_result", [] { return json_asprintf("{seq: %d, result: {edid: %Q}}", 4, "00ffffff"); },
     R"({"seq": 4, "result": {"edid": "00ffffff"}})"},
    {"quote_and_backslash_escaped", [] { return json_asprintf("{t: %Q}", "a\"b\\c"); },
     R"({"t": "a\"b\\c"})"},
    {"control_byte_escaped", [] { return json_asprintf("{t: %Q}", "a\nb"); },
     R"({"t": "a\u000ab"})"},
    {"empty_string", [] { return json_asprintf("{t: %Q}", ""); }, R"({"t": ""})"},
    {"null_string", [] { return json_asprintf("{t: %Q}", static_cast<const char *>(nullptr)); },
     R"({"t": null})"},
    {"int_limits", [] { return json_asprintf("[%d,%d]", INT_MIN, INT_MAX); },
     "[-2147483648,2147483647]"},
    {"unsigned_max", [] { return json_asprintf("{u: %u}", UINT_MAX); }, R"({"u": 4294967295})"},
    {"counter_max", [] { return json_asprintf("{n: %U}", ULLONG_MAX); },
     R"({"n": 18446744073709551615})"},
    {"fractions", [] { return json_asprintf("[%f, %f]", 0.5, -1.25); }, "[0.500000, -1.250000]"},
    {"not_finite_numbers_written_as_zero",
     [] { return json_asprintf("[%f, %f, %f]", NAN, INFINITY, -INFINITY); },
     "[0.000000, 0.000000, 0.000000]"},
    {"booleans", [] { return json_asprintf("[%B, %B, %B]", 0, 7, -1); }, "[false, true, true]"},
    {"words_with_digits_and_underscores", [] { return json_asprintf("{_a1: %d, b_2c: %d}", 1, 2); },
     R"({"_a1": 1, "b_2c": 2})"},
    {"blanks_copied", [] { return json_asprintf("{ a :\t%d ,\r\nb:%d }", 1, 2); },
     "{ \"a\" :\t1 ,\r\n\"b\":2 }"},
    {"quoted_part_kept", [] { return json_asprintf("{\"seq\": %d, \"two words\": 1}", 3); },
     R"({"seq": 3, "two words": 1})"},
    {"unknown_conversion_refused", [] { return json_asprintf("{x: %x}", 1); }, nullptr},
};

class JsonWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(JsonWrite, ExactText) {
    // Holds the written text with free as deleter, so it is released even when an assertion ends
    // the test early.
    std::unique_ptr<char, decltype(&free)> text(GetParam().write(), &free);
    if (GetParam().expected == nullptr) {
        EXPECT_EQ(text, nullptr);
    } else {
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text.get(), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonWrite, testing::ValuesIn(kWriteCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- scanner

// Each target is shown as text: "-" when the scan left it untouched.
struct ScanCase {
    // Case name, also used as the test name.
    const char *name;
    std::string input;
    const char *tpl;
    // Expected return value of json_scanf, the number of targets it filled.
    int filled;
    // One expected text per conversion in the template, in order, as produced by Targets::shown.
    std::vector<std::string> values;
};

void PrintTo(const ScanCase &c, std::ostream *os) {
    *os << c.name;
}

// Reads the top-level action string and seq number of a request.
const char kEnvelope[] = "{action: %Q, seq: %d}";
// The path form reads edid only when it sits in a params object at the top level.
const char kEdid[] = "{params: {edid: %Q} }";
const char kQuality[] = "{params: {quality_factor: %f}}";
const char kSeq[] = "{seq: %d}";

// Wraps inner in depth brackets on each side; nested(31, "1") as a member value, with the
// enclosing object, makes 32 levels.
std::string nested(int depth, const std::string &inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// A request of exactly `size` bytes: the envelope, then a filler member.
std::string request_of_size(size_t size, const std::string &tail) {
    std::string head = R"({"action": "stop_video", "pad": ")";
    std::string end = "\"" + tail + "}";
    return head + std::string(size - head.size() - end.size(), 'x') + end;
}

// Built in a function because several inputs are computed, such as nested texts, long fillers and
// strings holding NUL bytes.
std::vector<ScanCase> scan_cases() {
    // With the top-level object, 32 levels of nesting are read, 33 are not.
    const std::string deep_ok = nested(31, "1");
    const std::string deep_bad = nested(32, "1");
    // "0.5" plus 28 zeros is 31 characters, which is read; with 29 zeros it is 32 and is refused,
    // as with the 31 and 32 character integers below.
    const std::string float31 = "0.5" + std::string(28, '0');
    const std::string float32 = "0.5" + std::string(29, '0');
    // A 1023-byte request is read whole; the 1030-byte one cut to 1023 bytes loses the seq member
    // at its end.
    const std::string full = request_of_size(1023, R"(, "seq": 5)");
    const std::string longer = request_of_size(1030, R"(, "seq": 5)");
    return {
        // envelope
        {"envelope",
         R"({"action": "start_video", "seq": 12})",
         kEnvelope,
         2,
         {"start_video", "12"}},
        {"no_seq", R"({"action": "start_video"})", kEnvelope, 1, {"start_video", "-"}},
        {"any_order_extra_members",
         R"({"seq": 9, "params": {}, "action": "stop_video"})",
         kEnvelope,
         2,
         {"stop_video", "9"}},
        {"no_action", R"({"seq": 3})", kEnvelope, 1, {"-", "3"}},
        {"null_action", R"({"action": null, "seq": 3})", kEnvelope, 1, {"-", "3"}},
        {"no_blanks", R"({"action":"x","seq":1})", kEnvelope, 2, {"x", "1"}},
        {"blanks_everywhere",
         " \t\r\n{ \"action\" :\n\"x\" , \"seq\"\t: 1 } ",
         kEnvelope,
         2,
         {"x", "1"}},
        {"first_duplicate_wins",
         R"({"action": "a", "action": "b", "seq": 1, "seq": 2})",
         kEnvelope,
         2,
         {"a", "1"}},
        {"escaped_key", R"({"act\u0069on": "x", "se\u0071": 8})", kEnvelope, 2, {"x", "8"}},
        {"trailing_bytes_ignored", R"({"seq": 4} garbage)", kSeq, 1, {"4"}},
        // not an object
        {"empty", "", kEnvelope, 0, {"-", "-"}},
        {"plain_words", "start_video please", kEnvelope, 0, {"-", "-"}},
        {"array", R"(["action", "start_video"])", kEnvelope, 0, {"-", "-"}},
        {"top_string", R"("action")", kEnvelope, 0, {"-", "-"}},
        {"top_number", "42", kSeq, 0, {"-"}},
        {"top_null", "null", kSeq, 0, {"-"}},
        {"garbage_then_object", R"(x{"seq": 1})", kSeq, 0, {"-"}},
        {"deeply_nested_array", std::string(10000, '['), kEnvelope, 0, {"-", "-"}},
        {"deeply_nested_objects",
         [] {
             // 5000 object openings, none of them closed, each started as the value of member "a".
             std::string s;
             for (int i = 0; i < 5000; ++i) {
                 s += "{\"a\":";
             }
             return s;
         }(),
         kSeq,
         0,
         {"-"}},
        // paths
        {"edid", R"({"action": "set_edid", "params": {"edid": "00ff"}})", kEdid, 1, {"00ff"}},
        {"edid_at_top_level_only", R"({"edid": "00ff"})", kEdid, 0, {"-"}},
        {"edid_too_deep", R"({"params": {"x": {"edid": "00ff"}}})", kEdid, 0, {"-"}},
        {"edid_in_array", R"({"params": [{"edid": "00ff"}]})", kEdid, 0, {"-"}},
        {"params_not_object", R"({"params": "edid"})", kEdid, 0, {"-"}},
        {"edid_null", R"({"params": {"edid": null}})", kEdid, 0, {"-"}},
        {"name_and_text_under_params",
         R"({"params": {"name": "a", "text": "b"}})",
         "{name: %Q, text: %Q}",
         0,
         {"-", "-"}},
        {"whole_object",
         R"({"params": {"edid": "x", "n": [1, {}]}, "seq": 2})",
         "{params: %Q, seq: %d}",
         2,
         {R"({"edid": "x", "n": [1, {}]})", "2"}},
        // %Q of values that are not strings
        {"number_as_text", R"({"params": {"edid": 90}})", kEdid, 1, {"90"}},
        {"fraction_as_text", R"({"params": {"edid": -1.5e3}})", kEdid, 1, {"-1.5e3"}},
        {"true_as_text", R"({"params": {"edid": true}})", kEdid, 1, {"true"}},
        {"object_as_text",
         R"({"params": {"edid": {"a" : [1, 2]}}})",
         kEdid,
         1,
         {R"({"a" : [1, 2]})"}},
        {"array_as_text", R"({"params": {"edid": []}})", kEdid, 1, {"[]"}},
        // escapes
        {"escapes",
         R"({"action": "q\"b\\s\/n\nt\tr\rb\bf\f"})",
         kEnvelope,
         1,
         {"q\"b\\s/n\nt\tr\rb\bf\f", "-"}},
        {"unicode",
         R"({"action": "\u0041\u00e9\u20ac\ud83d\ude00"})",
         kEnvelope,
         1,
         {"A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "-"}},
        {"lone_surrogate", R"({"action": "\ud83dx"})", kEnvelope, 1, {"\xef\xbf\xbdx", "-"}},
        {"raw_utf8", "{\"action\": \"\xc3\xa9\"}", kEnvelope, 1, {"\xc3\xa9", "-"}},
        {"bad_escape_is_syntax_error", R"({"seq": 1, "action": "a\qb"})", kEnvelope, 1, {"-", "1"}},
        // A string holding a NUL is not handed over cut at it.
        {"nul_escape_in_string",
         R"({"action": "rolling\u0000junk", "seq": 2})",
         kEnvelope,
         1,
         {"-", "2"}},
        {"nul_escape_at_end", R"({"params": {"edid": "00ff\u0000"}})", kEdid, 0, {"-"}},
        {"escaped_backslash_before_u0000",
         R"({"action": "a\\u0000"})",
         kEnvelope,
         1,
         {"a\\u0000", "-"}},
        {"int_from_string_with_nul", R"({"seq": "12\u0000"})", kSeq, 0, {"-"}},
        // %d
        {"int_from_string", R"({"seq": "42"})", kSeq, 1, {"42"}},
        {"int_negative", R"({"seq": -2147483648})", kSeq, 1, {"-2147483648"}},
        {"int_overflow", R"({"seq": 2147483648})", kSeq, 0, {"-"}},
        {"int_fraction", R"({"seq": 1.5})", kSeq, 0, {"-"}},
        {"int_exponent", R"({"seq": 1e2})", kSeq, 0, {"-"}},
        {"int_true", R"({"seq": true})", kSeq, 0, {"-"}},
        {"int_word", R"({"seq": "twelve"})", kSeq, 0, {"-"}},
        {"int_empty_string", R"({"seq": ""})", kSeq, 0, {"-"}},
        {"int_object", R"({"seq": {}})", kSeq, 0, {"-"}},
        {"int_31_chars", R"({"seq": "0000000000000000000000000000042"})", kSeq, 1, {"42"}},
        {"int_32_chars", R"({"seq": "00000000000000000000000000000042"})", kSeq, 0, {"-"}},
        // %f
        {"float_half", R"({"params": {"quality_factor": 0.5}})", kQuality, 1, {"0.5"}},
        {"float_zero", R"({"params": {"quality_factor": 0}})", kQuality, 1, {"0"}},
        {"float_exponent", R"({"params": {"quality_factor": -1e-2}})", kQuality, 1, {"-0.01"}},
        {"float_underflow_46", R"({"params": {"quality_factor": 1e-46}})", kQuality, 1, {"0"}},
        {"float_underflow_50", R"({"params": {"quality_factor": 1e-50}})", kQuality, 1, {"0"}},
        {"float_underflow_999", R"({"params": {"quality_factor": 1e-999}})", kQuality, 1, {"0"}},
        {"float_overflow", R"({"params": {"quality_factor": 1e999}})", kQuality, 1, {"inf"}},
        {"float_string", R"({"params": {"quality_factor": "0.5"}})", kQuality, 0, {"-"}},
        {"float_true", R"({"params": {"quality_factor": true}})", kQuality, 0, {"-"}},
        {"float_null", R"({"params": {"quality_factor": null}})", kQuality, 0, {"-"}},
        {"float_31_chars",
         R"({"params": {"quality_factor": )" + float31 + "}}",
         kQuality,
         1,
         {"0.5"}},
        {"float_32_chars",
         R"({"params": {"quality_factor": )" + float32 + "}}",
         kQuality,
         0,
         {"-"}},
        {"no_params", R"({"action": "set_video_quality_factor"})", kQuality, 0, {"-"}},
        // syntax errors: what comes before is read, nothing after
        {"missing_comma", R"({"seq": 5 "action": "x"})", kEnvelope, 1, {"-", "5"}},
        {"bare_word_value", R"({"action": "x", "seq": twelve, "z": 1})", kEnvelope, 1, {"x", "-"}},
        {"bare_word_member", R"({"action": "x", oops, "seq": 3})", kEnvelope, 1, {"x", "-"}},
        {"unquoted_key", R"({seq: 3})", kSeq, 0, {"-"}},
        {"leading_zero", R"({"action": "x", "seq": 012})", kEnvelope, 1, {"x", "-"}},
        {"missing_colon", R"({"action" "x", "seq": 3})", kEnvelope, 0, {"-", "-"}},
        {"trailing_comma", R"({"action": "x", "seq": 3,})", kEnvelope, 2, {"x", "3"}},
        {"mismatched_bracket", R"({"action": "x", "p": [1}, "seq": 3})", kEnvelope, 1, {"x", "-"}},
        {"error_inside_object_value",
         R"({"seq": 1, "params": {"edid" 1}, "action": "x"})",
         "{seq: %d, params: %Q, action: %Q}",
         1,
         {"1", "-", "-"}},
        {"nul_byte", std::string("{\"seq\": 4,\0\"action\": \"x\"}", 25), kEnvelope, 1, {"-", "4"}},
        {"nul_after_object", std::string("{\"seq\": 4}\0x", 12), kSeq, 1, {"4"}},
        // cut texts
        {"cut_in_last_number",
         R"({"action": "start_video", "seq": 12)",
         kEnvelope,
         1,
         {"start_video", "-"}},
        {"cut_after_last_number",
         R"({"action": "start_video", "seq": 12 )",
         kEnvelope,
         2,
         {"start_video", "12"}},
        {"cut_in_string", R"({"seq": 5, "action": "sta)", kEnvelope, 1, {"-", "5"}},
        {"cut_in_first_string", R"({"action": "start_vi)", kEnvelope, 0, {"-", "-"}},
        {"cut_in_escape", R"({"seq": 5, "action": "a\)", kEnvelope, 1, {"-", "5"}},
        {"cut_in_unicode_escape", R"({"seq": 5, "action": "a\u00)", kEnvelope, 1, {"-", "5"}},
        {"cut_in_object_value",
         R"({"seq": 1, "params": {"edid": "00")",
         "{seq: %d, params: {edid: %Q}, action: %Q}",
         2,
         {"1", "00", "-"}},
        {"only_brace", "{", kSeq, 0, {"-"}},
        {"packet_of_1023_bytes", full, kEnvelope, 2, {"stop_video", "5"}},
        {"packet_cut_at_1023_bytes", longer.substr(0, 1023), kEnvelope, 1, {"stop_video", "-"}},
        // nesting
        {"deep_value_within_limit",
         R"({"action": "x", "deep": )" + deep_ok + R"(, "seq": 3})",
         kEnvelope,
         2,
         {"x", "3"}},
        {"deep_value_beyond_limit",
         R"({"action": "x", "deep": )" + deep_bad + R"(, "seq": 3})",
         kEnvelope,
         1,
         {"x", "-"}},
        {"many_members",
         [] {
             // 600 members, each with a two-element array, come before seq, and the case expects
             // seq not to be read.
             std::string s = "{";
             for (int i = 0; i < 600; ++i) {
                 s += "\"m" + std::to_string(i) + "\": [1, 2], ";
             }
             return s + "\"seq\": 6}";
         }(),
         kSeq,
         0,
         {"-"}},
    };
}

// Target storage for any mix of %Q, %d and %f (up to four).
struct Targets {
    // Conversion letters taken from the template in order; index i of this list selects slot i of
    // q, d or f.
    std::vector<char> convs;
    char *q[4] = {};
    int d[4] = {};
    float f[4] = {};

    // Collects every letter that follows a '%' and sets the number and float slots to marker
    // values that mean "untouched".
    explicit Targets(const char *tpl) {
        for (const char *p = tpl; *p != '\0'; ++p) {
            if (p[0] == '%' && p[1] != '\0') {
                convs.push_back(p[1]);
            }
        }
        for (int i = 0; i < 4; ++i) {
            // -12345 and -999.0 are the markers; a scan that wrote exactly these values would also
            // show as "-".
            d[i] = -12345;
            f[i] = -999.0f;
        }
    }
    // Frees every string the scan allocated; slots it did not fill are still nullptr, and
    // free(nullptr) does nothing.
    ~Targets() {
        for (char *s : q) {
            free(s);
        }
    }
    // json_scanf always gets four pointers; indexes past the template's conversions get nullptr.
    void *ptr(size_t i) {
        if (i >= convs.size()) {
            return nullptr;
        }
        switch (convs[i]) {
            case 'Q':
                return &q[i];
            case 'd':
                return &d[i];
            // Any letter other than Q and d is treated as a float conversion.
            default:
                return &f[i];
        }
    }
    // Shows a filled slot as text, or "-" when it still holds its marker.
    std::string shown(size_t i) const {
        switch (convs[i]) {
            case 'Q':
                return q[i] == nullptr ? "-" : q[i];
            case 'd':
                return d[i] == -12345 ? "-" : std::to_string(d[i]);
            default: {
                if (f[i] == -999.0f) {
                    return "-";
                }
                char buf[32];
                // "%g" gives the shortest form, e.g. -1e-2 shows as "-0.01" and an overflowed
                // value as "inf".
                snprintf(buf, sizeof buf, "%g", static_cast<double>(f[i]));
                return buf;
            }
        }
    }
};

class JsonScan : public testing::TestWithParam<ScanCase> {};

TEST_P(JsonScan, FillsTargets) {
    const ScanCase &c = GetParam();
    // An exact-size heap copy, so that any read past the end is caught by
    // the address sanitizer.
    std::unique_ptr<char[]> bytes(new char[c.input.size() + 1]);
    memcpy(bytes.get(), c.input.data(), c.input.size());
    Targets t(c.tpl);
    // Stops the case if the table lists a different number of values than the template has
    // conversions.
    ASSERT_EQ(t.convs.size(), c.values.size());
    // The length passed excludes the extra byte, so the scanner has to stop at the given length
    // rather than at a terminator.
    int n = json_scanf(bytes.get(), static_cast<int>(c.input.size()), c.tpl, t.ptr(0), t.ptr(1),
                       t.ptr(2), t.ptr(3));
    EXPECT_EQ(n, c.filled);
    for (size_t i = 0; i < c.values.size(); ++i) {
        EXPECT_EQ(t.shown(i), c.values[i]) << "target " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonScan, testing::ValuesIn(scan_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

// holds_nul is the expected result of json_has_nul_string for the input.
struct NulCase {
    const char *name;
    std::string input;
    bool holds_nul;
};

void PrintTo(const NulCase &c, std::ostream *os) {
    *os << c.name;
}

class JsonNulString : public testing::TestWithParam<NulCase> {};

TEST_P(JsonNulString, IsFoundInAnyStringAScanReads) {
    const NulCase &c = GetParam();
    std::unique_ptr<char[]> bytes(new char[c.input.size() + 1]);
    memcpy(bytes.get(), c.input.data(), c.input.size());
    // The text is given with its length and no terminator, as in the scan test.
    EXPECT_EQ(json_has_nul_string(bytes.get(), static_cast<int>(c.input.size())), c.holds_nul);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonNulString,
    testing::Values(NulCase{"none", R"({"action": "set_edid", "params": {"edid": "00ff"}})", false},
                    NulCase{"value", R"({"action": "x", "params": {"mode": "rolling\u0000junk"}})",
                            true},
                    NulCase{"value_in_array", R"({"action": "x", "list": [1, "\u0000"]})", true},
                    NulCase{"member_name", R"({"action": "x", "a\u0000b": 1})", true},
                    NulCase{"at_the_end", R"({"action": "x\u0000"})", true},
                    NulCase{"other_escapes", R"({"action": "\u0001\u0100\u1000\n"})", false},
                    NulCase{"escaped_backslash", R"({"action": "\\u0000"})", false},
                    NulCase{"after_a_syntax_error", R"({"action": "x" oops "\u0000"})", false},
                    NulCase{"cut_in_the_escape", R"({"action": "x", "t": "\u000)", false},
                    NulCase{"not_an_object", R"(["\u0000"])", false}),
    [](const auto &info) { return std::string(info.param.name); });

// The text is 11 bytes and only the first 10 are given, so the closing brace is missing and the
// number 12 is not read.
TEST(JsonScanBounds, NeverReadsPastLength) {
    // Only the first 10 bytes are given: the number may have been cut.
    const char text[] = R"({"seq": 12})";
    std::unique_ptr<char[]> bytes(new char[10]);
    memcpy(bytes.get(), text, 10);
    int seq = -1;
    EXPECT_EQ(json_scanf(bytes.get(), 10, kSeq, &seq), 0);
    EXPECT_EQ(seq, -1);
}

// A null pointer, a zero length and a negative length each fill nothing and return 0.
TEST(JsonScanBounds, NullOrEmptyInput) {
    int seq = -1;
    EXPECT_EQ(json_scanf(nullptr, 10, kSeq, &seq), 0);
    EXPECT_EQ(json_scanf("{\"seq\": 1}", 0, kSeq, &seq), 0);
    EXPECT_EQ(json_scanf("{\"seq\": 1}", -1, kSeq, &seq), 0);
    EXPECT_EQ(seq, -1);
}

// Bytes 0 to 255 written as 512 lower-case hex digits go through the writer and come back
// unchanged through the same nested template.
TEST(JsonRoundTrip, EdidReplyReadsBack) {
    std::string edid;
    for (int i = 0; i < 256; ++i) {
        char b[3];
        snprintf(b, sizeof b, "%02x", i);
        edid += b;
    }
    std::unique_ptr<char, decltype(&free)> text(
        json_asprintf("{seq: %d, result: {edid: %Q}}", 4, edid.c_str()), &free);
    ASSERT_NE(text, nullptr);
    int seq = -1;
    char *back = nullptr;
    EXPECT_EQ(json_scanf(text.get(), static_cast<int>(strlen(text.get())),
                         "{seq: %d, result: {edid: %Q}}", &seq, &back),
              2);
    EXPECT_EQ(seq, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, edid);
    free(back);
}

// Quotes and backslashes escaped by the writer are unescaped by the scanner to the original text.
TEST(JsonRoundTrip, EscapedTextReadsBack) {
    const char *original = "say \"hi\" \\ bye";
    std::unique_ptr<char, decltype(&free)> text(json_asprintf("{action: %Q}", original), &free);
    ASSERT_NE(text, nullptr);
    char *back = nullptr;
    EXPECT_EQ(json_scanf(text.get(), static_cast<int>(strlen(text.get())), "{action: %Q}", &back),
              1);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, original);
    free(back);
}

}  // namespace
