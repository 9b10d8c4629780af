// Callers (C code among them) may store any integer in an enum field, so
// fields are checked as the integers they hold, never loaded as the enum.
#pragma once

#include <cstring>

namespace rockit {

template <typename Enum>
int raw_enum(const Enum &field) {
    static_assert(sizeof(Enum) == sizeof(int));
    int value;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

}  // namespace rockit
