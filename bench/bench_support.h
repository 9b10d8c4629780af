// What the benches that run tavrin-media on the simulated board share: where
// the programs are, and how they read the stream and their figures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

inline std::string bin(const std::string &name) {
    return std::string(TAVRIN_BIN_DIR) + "/" + name;
}

// The product is this tree's unless TAVRIN_TEST_BIN_DIR names another's, as
// for the end-to-end tests: two builds measured on the same machine.
inline std::string product() {
    const char *dir = std::getenv("TAVRIN_TEST_BIN_DIR");
    return dir != nullptr && *dir != '\0' ? std::string(dir) + "/tavrin-media"
                                          : bin("tavrin-media");
}

// Whether the packet holds an IDR slice (NAL unit type 5).
inline bool has_idr(const char *data, size_t len) {
    for (size_t i = 0; i + 3 < len; i++) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            const int type = data[i + 3] & 0x1f;
            if (type == 5) {
                return true;
            }
            if (type == 1) {
                return false;
            }
            i += 2;
        }
    }
    return false;
}

// The nearest-rank percentile p (0..1) of the values; 0 without any.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, (size_t)std::ceil(p * (double)v.size()) - 1);
    return v[p <= 0 ? 0 : i];
}
