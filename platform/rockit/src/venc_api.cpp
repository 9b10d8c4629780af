// Encoder channels: not built yet.
#include "venc_registry.h"

namespace rockit {

VencCounts venc_counts() {
    return {};
}

void venc_destroy_all() {}

}  // namespace rockit
