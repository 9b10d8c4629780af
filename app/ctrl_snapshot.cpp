// The still-picture command.
#include <cmath>
#include <cstdlib>

#include "ctrl.h"
#include "ctrl_handlers.h"
#include "json.h"
#include "video_snapshot.h"

void handle_snapshot(int seq, const char *buf, int len) {
    int quality = SNAPSHOT_QUALITY_DEFAULT;
    // Present at all (any value but null), and a number: a quality given
    // as text or as anything else is refused, not taken for the default.
    char *given = nullptr;
    json_scanf(buf, len, "{params: {quality: %Q}}", &given);
    if (given != nullptr) {
        free(given);
        float value = 0;
        if (json_scanf(buf, len, "{params: {quality: %f}}", &value) != 1 ||
            value != std::floor(value) || value < SNAPSHOT_QUALITY_MIN ||
            value > SNAPSHOT_QUALITY_MAX) {
            write_json_error(ctrl_client_fd, seq, "invalid quality", 0);
            return;
        }
        quality = (int)value;
    }
    video_snapshot(seq, quality);
}
