// RK_LOG: one whole line per call, written with a single write() so that
// lines from concurrent threads never interleave.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "rk_debug.h"

namespace {

// Levels 1 to 6 index the letters after '?', so 1 gives 'F' and 6 gives 'V'; any other level gives
// '?'.
char level_letter(RK_S32 level) {
    static const char kLetters[] = "?FEWIDV";
    if (level < 1 || level > 6) {
        return '?';
    }
    return kLetters[level];
}

void write_all(const char *data, size_t size) {
    // A short write advances and sends the rest, an interrupted one retries, and any other failure
    // or zero-byte write drops the remainder.
    while (size > 0) {
        ssize_t n = write(STDERR_FILENO, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

extern "C" RK_VOID RK_LOG(RK_S32 level, RK_S32 /*modId*/, const char *fmt, const char *func,
                          const RK_U32 line, ...) {
    // Restored at the end so logging never changes the errno its caller may inspect.
    int saved_errno = errno;
    std::string text;
    text.reserve(256);
    text.push_back(level_letter(level));
    text.append(" RKMPI ");
    text.append(func != nullptr ? func : "?");
    text.append("(");
    text.append(std::to_string(line));
    text.append("): ");
    if (fmt != nullptr) {
        va_list args;
        va_start(args, line);
        va_list copy;
        // The first vsnprintf consumes args, so a copy serves a second pass for longer text: for n
        // = 700, a 701-byte string is filled and its 700 characters appended.
        va_copy(copy, args);
        char small[512];
        int n = vsnprintf(small, sizeof small, fmt, args);
        if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
            text.append(small, static_cast<size_t>(n));
        } else if (n >= 0) {
            std::string big(static_cast<size_t>(n) + 1, '\0');
            vsnprintf(big.data(), big.size(), fmt, copy);
            text.append(big.data(), static_cast<size_t>(n));
        }
        va_end(copy);
        va_end(args);
    }
    if (text.empty() || text.back() != '\n') {
        text.push_back('\n');
    }
    write_all(text.data(), text.size());
    errno = saved_errno;
}
