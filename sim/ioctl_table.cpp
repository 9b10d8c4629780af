/*
 * Maps ioctl request codes and names to indexes in kIoctls and parses errno names or numbers; the
 * table is searched in order and the first matching entry wins.
 */
#include "ioctl_table.h"

#include <cstring>
#include <string>

namespace tavrin_sim {
namespace {

struct Alias {
    const char *alias;
    const char *name;
};

// Other spellings the name lookup accepts, each mapped to the name kIoctls holds for the same
// code.
const Alias kAliases[] = {
    {"VIDIOC_SUBDEV_SUBSCRIBE_EVENT", "VIDIOC_SUBSCRIBE_EVENT"},
    {"VIDIOC_SUBDEV_UNSUBSCRIBE_EVENT", "VIDIOC_UNSUBSCRIBE_EVENT"},
    {"VIDIOC_SUBDEV_DQEVENT", "VIDIOC_DQEVENT"},
    {"VIDIOC_SUBDEV_QUERY_DV_TIMINGS", "VIDIOC_QUERY_DV_TIMINGS"},
    {"VIDIOC_SUBDEV_G_DV_TIMINGS", "VIDIOC_G_DV_TIMINGS"},
    {"VIDIOC_SUBDEV_S_DV_TIMINGS", "VIDIOC_S_DV_TIMINGS"},
    {"VIDIOC_SUBDEV_DV_TIMINGS_CAP", "VIDIOC_DV_TIMINGS_CAP"},
    {"VIDIOC_G_EDID", "VIDIOC_SUBDEV_G_EDID"},
    {"VIDIOC_S_EDID", "VIDIOC_SUBDEV_S_EDID"},
};

bool matches(const IoctlInfo &info, unsigned long request) {
    // Entries with a fixed size and one number must match exactly. Otherwise the size field is
    // ignored for any_size entries, every other bit except nr must match, and nr must fall in
    // [entry nr, entry nr + nr_span): EVIOCGNAME(256) matches the EVIOCGNAME(0) entry, and
    // EVIOCGABS(1) falls in the EVIOCGABS span.
    if (!info.any_size && info.nr_span == 1)
        return request == info.code;
    const unsigned long fixed_bits =
        info.any_size ? ~(static_cast<unsigned long>(_IOC_SIZEMASK) << _IOC_SIZESHIFT) : ~0ul;
    const unsigned long nr_bits = static_cast<unsigned long>(_IOC_NRMASK) << _IOC_NRSHIFT;
    if ((request & fixed_bits & ~nr_bits) != (info.code & fixed_bits & ~nr_bits))
        return false;
    const unsigned nr = _IOC_NR(request);
    return nr >= _IOC_NR(info.code) && nr < _IOC_NR(info.code) + info.nr_span;
}

}  // namespace

int ioctl_index(unsigned long request) {
    for (int i = 0; i < kIoctlCount; ++i) {
        if (matches(kIoctls[i], request))
            return i;
    }
    return -1;
}

int ioctl_index(std::string_view name) {
    for (const Alias &a : kAliases) {
        if (name == a.alias) {
            name = a.name;
            break;
        }
    }
    for (int i = 0; i < kIoctlCount; ++i) {
        if (name == kIoctls[i].name)
            return i;
    }
    return -1;
}

std::optional<int> parse_errno(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // Digits only: at most four of them and a value of 1..4095, so "0" and "00012" are rejected;
    // any other text is looked up among the errno names of 1..199.
    if (text.find_first_not_of("0123456789") == std::string_view::npos) {
        if (text.size() > 4)
            return std::nullopt;
        const int value = std::stoi(std::string(text));
        if (value <= 0 || value > 4095)
            return std::nullopt;
        return value;
    }
    for (int e = 1; e < 200; ++e) {
        const char *name = strerrorname_np(e);
        if (name != nullptr && text == name)
            return e;
    }
    return std::nullopt;
}

}  // namespace tavrin_sim
