// Readable names for parameterised cases: ctest lists a case by what its
// parameter prints, so a table's rows print through plain().
#pragma once

#include <cctype>
#include <string>

// Test names stay plain text: only letters, digits and a few marks.
inline std::string plain(const char *text) {
    std::string out;
    for (char c : std::string(text != nullptr ? text : "").substr(0, 40)) {
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    }
    return out.empty() ? "empty" : out;
}
