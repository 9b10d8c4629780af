// Integer maths helpers.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lvgl.h"

namespace {

// sin(0..90 degrees) scaled to LV_TRIGO_SIN_MAX.
struct SinTable {
    // A quarter wave covering 0..90 inclusive, which is 91 entries. lv_trigo_sin mirrors it to
    // cover the full circle.
    int16_t v[91];
    SinTable() {
        for (int i = 0; i <= 90; i++)
            v[i] = (int16_t)std::lround(std::sin(i * M_PI / 180.0) * LV_TRIGO_SIN_MAX);
    }
};
// Filled by the constructor during static initialisation, before any call to lv_trigo_sin.
const SinTable sin_table;

}  // namespace

extern "C" {

int16_t lv_trigo_sin(int16_t angle) {
    // Whole degrees, folded into 0..359. For example, 120 reads v[60], 200 gives -v[20], and -30
    // becomes 330, giving -v[30].
    int32_t a = angle % 360;
    if (a < 0)
        a += 360;
    if (a < 90)
        return sin_table.v[a];
    if (a < 180)
        return sin_table.v[180 - a];
    if (a < 270)
        return (int16_t)-sin_table.v[a - 180];
    return (int16_t)-sin_table.v[360 - a];
}

int32_t lv_map(int32_t x, int32_t min_in, int32_t max_in, int32_t min_out, int32_t max_out) {
    // Values at or beyond either end clamp to the matching output, whichever direction the input
    // range runs.
    if (max_in >= min_in && x >= max_in)
        return max_out;
    if (max_in >= min_in && x <= min_in)
        return min_out;
    if (max_in <= min_in && x <= max_in)
        return max_out;
    if (max_in <= min_in && x >= min_in)
        return min_out;
    int32_t delta_in = max_in - min_in;
    int32_t delta_out = max_out - min_out;
    // For example, lv_map(250, 0, 500, 0, 1024) gives 250 * 1024 / 500 = 512.
    return ((x - min_in) * delta_out) / delta_in + min_out;
}

uint32_t lv_rand(uint32_t min, uint32_t max) {
    // A xorshift state shared by all callers. It starts from the same seed in every process, so
    // the sequence repeats from run to run.
    static uint32_t a = 0x1234ABCD;
    uint32_t x = a;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    a = x;
    return (a % (max - min + 1)) + min;
}

void *lv_mem_alloc(size_t size) {
    // A zero size is raised to 1, so a successful call always yields a pointer rather than
    // depending on malloc(0).
    return std::malloc(size ? size : 1);
}
void lv_mem_free(void *data) {
    std::free(data);
}
void *lv_mem_realloc(void *data_p, size_t new_size) {
    return std::realloc(data_p, new_size ? new_size : 1);
}
void lv_memset_00(void *dst, size_t len) {
    std::memset(dst, 0, len);
}
void lv_memset_ff(void *dst, size_t len) {
    std::memset(dst, 0xFF, len);
}
void lv_memcpy(void *dst, const void *src, size_t len) {
    std::memcpy(dst, src, len);
}
void lv_memset(void *dst, uint8_t v, size_t len) {
    std::memset(dst, v, len);
}

}  // extern "C"
