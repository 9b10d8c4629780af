// Feeds arbitrary bytes to the JSON scanner with the templates the control
// channel uses, and writes back what it read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // An exact-size copy: a read past the end is caught by the address
    // sanitizer rather than landing in the fuzzer's own buffer slack.
    std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
    if (size > 0) {
        memcpy(bytes.get(), data, size);
    }
    const char *str = bytes.get();
    int len = static_cast<int>(size);

    char *action = nullptr;
    int seq = -1;
    int n = json_scanf(str, len, "{action: %Q, seq: %d}", &action, &seq);
    if (n < 0 || n > 2) {
        __builtin_trap();
    }
    char *edid = nullptr;
    if (json_scanf(str, len, "{params: {edid: %Q} }", &edid) != (edid != nullptr ? 1 : 0)) {
        __builtin_trap();
    }
    float quality = -1.0f;
    json_scanf(str, len, "{params: {quality_factor: %f}}", &quality);
    char *name = nullptr;
    char *text = nullptr;
    json_scanf(str, len, "{name: %Q, text: %Q}", &name, &text);
    char *params = nullptr;
    json_scanf(str, len, "{params: %Q, seq: %d}", &params, &seq);

    // Whatever was read can be written back.
    free(json_asprintf("{seq: %d, error: %Q, errno: %d}", seq, action, 0));
    free(json_asprintf("{seq: %d, result: {edid: %Q}}", seq, edid));
    free(json_asprintf("{q: %f, name: %Q, text: %Q, p: %Q}", static_cast<double>(quality), name,
                       text, params));

    free(action);
    free(edid);
    free(name);
    free(text);
    free(params);
    return 0;
}
