// JSON texts of the control channel: the template writer and the template
// scanner.
//
// How a scan works. The bytes are tokenized once by jsmn (non-strict, with
// parent links) into a bounded token array. jsmn keeps the tokens it made
// before it stopped, whatever stopped it (a syntax error, a cut text, the
// token limit), so the tokens always describe a prefix of the input. jsmn
// does not check the punctuation between tokens, nor what a bare word is,
// so a small recursive walk then reads the tokens in document order and checks
// the bytes between them (blanks, ':', ',', closing brackets) and the
// literals (true, false, null, numbers). The first thing that is not JSON
// ends the walk; every value completed before that point has already been
// handed to the template, which is how members before a syntax error or a
// cut are read and members after it are not. A number that runs into the end
// of the bytes may have been cut, so it counts as cut. Nesting deeper than
// MAX_DEPTH ends the walk too.
#define JSMN_STATIC
#define JSMN_PARENT_LINKS
#include <jsmn.h>

#include "json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace {

// ---------------------------------------------------------------- writer

bool is_word_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_word_char(char c) {
    return is_word_start(c) || (c >= '0' && c <= '9');
}

void append_quoted(std::string &out, const char *s) {
    if (s == nullptr) {
        out += "null";
        return;
    }
    out += '"';
    for (; *s != '\0'; ++s) {
        unsigned char c = static_cast<unsigned char>(*s);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            // Never sent by this program, but a raw control byte would make
            // the whole packet unreadable for the device manager.
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

template <typename T>
void append_printf(std::string &out, const char *conv, T value) {
    char buf[512];  // "%f" of the largest double is about 320 characters
    int n = std::snprintf(buf, sizeof buf, conv, value);
    if (n > 0) {
        out.append(buf, static_cast<size_t>(n) < sizeof buf ? n : sizeof buf - 1);
    }
}

// Returns false on a conversion the writer does not know.
bool format(std::string &out, const char *fmt, va_list ap) {
    const char *p = fmt;
    while (*p != '\0') {
        if (is_word_start(*p)) {
            const char *start = p;
            while (is_word_char(*p)) {
                ++p;
            }
            out += '"';
            out.append(start, p - start);
            out += '"';
        } else if (*p == '"') {
            // A quoted part of the template is taken as written, so that
            // words inside it are not quoted a second time.
            const char *start = p++;
            while (*p != '\0' && *p != '"') {
                p += (*p == '\\' && p[1] != '\0') ? 2 : 1;
            }
            if (*p == '"') {
                ++p;
            }
            out.append(start, p - start);
        } else if (*p == '%') {
            switch (p[1]) {
                case 'd':
                    append_printf(out, "%d", va_arg(ap, int));
                    break;
                case 'u':
                    append_printf(out, "%u", va_arg(ap, unsigned));
                    break;
                case 'U':
                    append_printf(out, "%llu", va_arg(ap, unsigned long long));
                    break;
                case 'f': {
                    // JSON has no NaN or infinity: what is not a finite
                    // number is written as 0.
                    double value = va_arg(ap, double);
                    append_printf(out, "%f", std::isfinite(value) ? value : 0.0);
                    break;
                }
                case 'B':
                    out += va_arg(ap, int) != 0 ? "true" : "false";
                    break;
                case 'Q':
                    append_quoted(out, va_arg(ap, const char *));
                    break;
                case '%':
                    out += '%';
                    break;
                default:
                    return false;
            }
            p += 2;
        } else {
            out += *p++;
        }
    }
    return true;
}

// ---------------------------------------------------------------- template

constexpr int MAX_DEPTH = 32;       // nesting of the scanned text
constexpr int MAX_TOKENS = 1024;    // more than a 1023-byte request can hold
constexpr int MAX_TARGETS = 16;     // conversions in one scan template
constexpr int MAX_NUMBER_LEN = 31;  // longer numbers count as absent

struct Target {
    std::string_view path[MAX_DEPTH];  // member names from the top level
    int depth = 0;
    char conv = 0;  // 'Q', 'd' or 'f'
    void *ptr = nullptr;
    bool filled = false;
};

struct Template {
    Target targets[MAX_TARGETS];
    int count = 0;
};

void skip_blanks(const char *&p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
        ++p;
    }
}

// Reads a template such as "{params: {edid: %Q}, seq: %d}" and takes one
// target pointer per conversion. Returns false on a template it cannot read.
bool parse_template(const char *fmt, va_list ap, Template &tpl) {
    std::string_view path[MAX_DEPTH];
    int depth = 0;
    const char *p = fmt;
    skip_blanks(p);
    if (*p++ != '{') {
        return false;
    }
    for (;;) {
        skip_blanks(p);
        if (*p == '}') {
            ++p;
            if (depth == 0) {
                return true;
            }
            --depth;
            skip_blanks(p);
            if (*p == ',') {
                ++p;
            }
            continue;
        }
        // Member name: a bare word or a quoted word.
        const char *start;
        if (*p == '"') {
            start = ++p;
            while (*p != '\0' && *p != '"') {
                ++p;
            }
            if (*p != '"') {
                return false;
            }
        } else {
            start = p;
            while (is_word_char(*p)) {
                ++p;
            }
        }
        std::string_view name(start, p - start);
        if (*p == '"') {
            ++p;
        }
        if (name.empty() || depth >= MAX_DEPTH) {
            return false;
        }
        path[depth] = name;
        skip_blanks(p);
        if (*p++ != ':') {
            return false;
        }
        skip_blanks(p);
        if (*p == '{') {
            ++p;
            ++depth;
            continue;
        }
        if (*p != '%' || (p[1] != 'Q' && p[1] != 'd' && p[1] != 'f') || tpl.count >= MAX_TARGETS) {
            return false;
        }
        Target &t = tpl.targets[tpl.count++];
        std::copy(path, path + depth + 1, t.path);
        t.depth = depth + 1;
        t.conv = p[1];
        t.ptr = va_arg(ap, void *);
        p += 2;
        skip_blanks(p);
        if (*p == ',') {
            ++p;
        }
    }
}

// ---------------------------------------------------------------- values

// Appends the UTF-8 form of a code point.
void append_utf8(std::string &out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

unsigned hex4(const char *p) {
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        char c = p[i];
        v = v * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
}

// Decodes the body of a string token. jsmn has already checked that every
// escape is one of JSON's and that \u has four hexadecimal digits.
std::string decode_string(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c != '\\' || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        c = raw[++i];
        switch (c) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                if (i + 4 >= raw.size()) {
                    return out;
                }
                unsigned cp = hex4(raw.data() + i + 1);
                i += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < raw.size() && raw[i + 1] == '\\' &&
                    raw[i + 2] == 'u') {
                    unsigned low = hex4(raw.data() + i + 3);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                }
                if (cp >= 0xD800 && cp <= 0xDFFF) {
                    cp = 0xFFFD;  // a surrogate without its other half
                }
                append_utf8(out, cp);
                break;
            }
            default:  // '"', '\\', '/'
                out += c;
                break;
        }
    }
    return out;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// jsmn in non-strict mode takes any run of bytes as a primitive; only these
// are JSON.
bool is_json_literal(std::string_view s) {
    if (s == "true" || s == "false" || s == "null") {
        return true;
    }
    size_t i = 0;
    auto digits = [&] {
        size_t from = i;
        while (i < s.size() && is_digit(s[i])) {
            ++i;
        }
        return i > from;
    };
    if (i < s.size() && s[i] == '-') {
        ++i;
    }
    if (i < s.size() && s[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    return i == s.size();
}

// Whether the body of a string token holds an escaped NUL (\u0000). jsmn
// stops at a raw NUL byte, so no token holds one.
bool holds_nul(std::string_view raw) {
    for (size_t i = 0; i + 1 < raw.size(); ++i) {
        if (raw[i] != '\\') {
            continue;
        }
        ++i;  // the escaped character: a backslash here escapes nothing more
        if (raw[i] == 'u' && i + 4 < raw.size() && hex4(raw.data() + i + 1) == 0) {
            return true;
        }
    }
    return false;
}

char *copy_text(std::string_view s) {
    char *copy = static_cast<char *>(std::malloc(s.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, s.data(), s.size());
        copy[s.size()] = '\0';
    }
    return copy;
}

// Fills one target from a complete value. `raw` is the value as written
// (for a string: its body between the quotes).
bool fill(Target &t, jsmntype_t type, std::string_view raw) {
    bool is_string = type == JSMN_STRING;
    if (!is_string && raw == "null") {
        return false;
    }
    switch (t.conv) {
        case 'Q': {
            // A string holding a NUL cannot be handed over as a C text: cut
            // at the NUL it would be another, shorter value.
            if (is_string && holds_nul(raw)) {
                return false;
            }
            char *text = is_string ? copy_text(decode_string(raw)) : copy_text(raw);
            if (text == nullptr) {
                return false;
            }
            *static_cast<char **>(t.ptr) = text;
            return true;
        }
        case 'd': {
            if (type != JSMN_STRING && type != JSMN_PRIMITIVE) {
                return false;
            }
            std::string text = is_string ? decode_string(raw) : std::string(raw);
            int value = 0;
            const char *end = text.data() + text.size();
            if (text.empty() || text.size() > MAX_NUMBER_LEN) {
                return false;
            }
            auto [ptr, ec] = std::from_chars(text.data(), end, value);
            if (ec != std::errc() || ptr != end) {
                return false;
            }
            *static_cast<int *>(t.ptr) = value;
            return true;
        }
        case 'f': {
            if (type != JSMN_PRIMITIVE || raw.size() > MAX_NUMBER_LEN) {
                return false;
            }
            float value = 0;
            auto [ptr, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
            if (ec == std::errc::result_out_of_range) {
                // A number too small or too large for a float reads as the C
                // library reads it: 0 (or a denormal) and infinity, not as
                // absent.
                std::string copy(raw.data(), ptr);
                value = std::strtof(copy.c_str(), nullptr);
            } else if (ec != std::errc()) {
                return false;
            }
            *static_cast<float *>(t.ptr) = value;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- walk

struct PathPart {
    std::string_view raw;  // key body as written; empty data() for array items
    bool escaped;          // the key holds escapes and must be decoded to compare
};

struct Walk {
    const char *text = nullptr;
    size_t len = 0;
    const jsmntok_t *toks = nullptr;
    int ntoks = 0;
    int next = 0;  // next token in document order
    size_t pos = 0;
    PathPart path[MAX_DEPTH] = {};
    Template *tpl = nullptr;
    int filled = 0;
    bool nul_string = false;  // a string read holds a NUL
};

void skip_blanks(Walk &w) {
    while (w.pos < w.len && (w.text[w.pos] == ' ' || w.text[w.pos] == '\t' ||
                             w.text[w.pos] == '\r' || w.text[w.pos] == '\n')) {
        ++w.pos;
    }
}

bool at(Walk &w, char c) {
    skip_blanks(w);
    return w.pos < w.len && w.text[w.pos] == c;
}

bool path_matches(const Walk &w, int depth, const Target &t) {
    if (t.depth != depth) {
        return false;
    }
    for (int i = 0; i < depth; ++i) {
        const PathPart &part = w.path[i];
        if (part.raw.data() == nullptr) {
            return false;
        }
        if (part.escaped ? decode_string(part.raw) != t.path[i] : part.raw != t.path[i]) {
            return false;
        }
    }
    return true;
}

// Hands a complete value at `depth` (members above it in w.path) to every
// target asking for that path. A target is filled once: the first member
// found at its path wins.
void deliver(Walk &w, int depth, jsmntype_t type, std::string_view raw) {
    for (int i = 0; i < w.tpl->count; ++i) {
        Target &t = w.tpl->targets[i];
        if (!t.filled && path_matches(w, depth, t) && fill(t, type, raw)) {
            t.filled = true;
            ++w.filled;
        }
    }
}

// The token that starts at the current position, if jsmn made one there.
const jsmntok_t *token_here(Walk &w) {
    skip_blanks(w);
    if (w.next >= w.ntoks || w.pos >= w.len) {
        return nullptr;
    }
    const jsmntok_t *t = &w.toks[w.next];
    size_t start = static_cast<size_t>(t->type == JSMN_STRING ? t->start - 1 : t->start);
    if (start != w.pos) {
        return nullptr;
    }
    ++w.next;
    return t;
}

// Walks the value starting at the current position, `depth` members deep.
// Returns false at the first thing that is not JSON or not complete.
bool walk_value(Walk &w, int depth) {
    const jsmntok_t *t = token_here(w);
    if (t == nullptr) {
        return false;
    }
    if (t->type == JSMN_STRING) {
        w.pos = static_cast<size_t>(t->end) + 1;
        std::string_view raw(w.text + t->start, t->end - t->start);
        w.nul_string = w.nul_string || holds_nul(raw);
        deliver(w, depth, t->type, raw);
        return true;
    }
    if (t->type == JSMN_PRIMITIVE) {
        std::string_view raw(w.text + t->start, t->end - t->start);
        if (static_cast<size_t>(t->end) >= w.len || !is_json_literal(raw)) {
            return false;
        }
        w.pos = static_cast<size_t>(t->end);
        deliver(w, depth, t->type, raw);
        return true;
    }
    if (depth >= MAX_DEPTH) {
        return false;
    }
    bool object = t->type == JSMN_OBJECT;
    char close = object ? '}' : ']';
    ++w.pos;
    if (at(w, close)) {
        ++w.pos;
    } else {
        for (;;) {
            if (object) {
                const jsmntok_t *key = token_here(w);
                if (key == nullptr || key->type != JSMN_STRING) {
                    return false;
                }
                std::string_view raw(w.text + key->start, key->end - key->start);
                w.nul_string = w.nul_string || holds_nul(raw);
                w.path[depth] = {raw, raw.find('\\') != std::string_view::npos};
                w.pos = static_cast<size_t>(key->end) + 1;
                if (!at(w, ':')) {
                    return false;
                }
                ++w.pos;
            } else {
                w.path[depth] = {std::string_view(), false};
            }
            if (!walk_value(w, depth + 1)) {
                return false;
            }
            if (at(w, ',')) {
                ++w.pos;
            } else if (at(w, close)) {
                ++w.pos;
                break;
            } else {
                return false;
            }
        }
    }
    if (t->end < 0 || static_cast<size_t>(t->end) != w.pos) {
        return false;  // jsmn and the walk disagree; trust neither
    }
    deliver(w, depth, t->type, std::string_view(w.text + t->start, t->end - t->start));
    return true;
}

}  // namespace

char *json_vasprintf(const char *fmt, va_list ap) {
    if (fmt == nullptr) {
        return nullptr;
    }
    try {
        std::string out;
        va_list args;
        va_copy(args, ap);
        bool ok = format(out, fmt, args);
        va_end(args);
        return ok ? copy_text(out) : nullptr;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

char *json_asprintf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char *text = json_vasprintf(fmt, ap);
    va_end(ap);
    return text;
}

namespace {

// Walks `len` bytes of `str` for the template; returns the targets filled
// and tells whether a string read holds a NUL.
int scan(const char *str, int len, Template &tpl, bool *nul_string) {
    *nul_string = false;
    if (str == nullptr || len <= 0) {
        return 0;
    }
    try {
        size_t n = static_cast<size_t>(len);
        int cap = n < MAX_TOKENS ? static_cast<int>(n) : MAX_TOKENS;
        std::unique_ptr<jsmntok_t[]> toks(new jsmntok_t[cap]);
        jsmn_parser parser;
        jsmn_init(&parser);
        // The result code is not needed: whatever stopped jsmn, the tokens
        // it made are sound, and the walk stops where they end.
        jsmn_parse(&parser, str, n, toks.get(), static_cast<unsigned>(cap));

        Walk w;
        w.text = str;
        w.len = n;
        w.toks = toks.get();
        w.ntoks = static_cast<int>(parser.toknext);
        w.tpl = &tpl;
        const jsmntok_t *top = w.ntoks > 0 ? &w.toks[0] : nullptr;
        if (top == nullptr || top->type != JSMN_OBJECT) {
            return 0;
        }
        walk_value(w, 0);
        *nul_string = w.nul_string;
        return w.filled;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

}  // namespace

int json_scanf(const char *str, int len, const char *fmt, ...) {
    if (str == nullptr || len <= 0 || fmt == nullptr) {
        return 0;
    }
    Template tpl;
    va_list ap;
    va_start(ap, fmt);
    bool ok = parse_template(fmt, ap, tpl);
    va_end(ap);
    if (!ok) {
        return 0;
    }
    bool nul_string;
    return scan(str, len, tpl, &nul_string);
}

bool json_has_nul_string(const char *str, int len) {
    Template none;
    bool nul_string;
    scan(str, len, none, &nul_string);
    return nul_string;
}
