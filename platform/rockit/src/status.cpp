/*
 * Keeps a JSON snapshot of the library's state in a file named by the environment, plus a second
 * JSON file of per-function call counts. status_configure_from_env sets the path, and
 * status_publish reads it. status_publish gathers readiness, memory-block counts and
 * encoder-channel counts, formats them with format_status and replaces both files through
 * write_file. Both functions hold g_mutex throughout, so a publish never overlaps another publish
 * or a change of path. Two publishers therefore never write the same ".tmp" file at once.
 */
#include "status.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "faults.h"
#include "mb_registry.h"
#include "sys_state.h"
#include "venc_registry.h"

namespace rockit {
namespace {

// Guards g_path and serialises whole publishes, not just the path.
std::mutex g_mutex;
std::string g_path;

// Writes to path + ".tmp" and renames it over path, so a reader opening path sees either the old
// contents or the whole new text, never a partial write. Returns false if open, a write or rename
// fails; a failed write also removes the temporary file.
bool write_file(const std::string &path, const std::string &text) {
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (n <= 0) {
            close(fd);
            unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    return rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

std::string format_status(const StatusSnapshot &s) {
    // The longest possible output is 196 characters (1 for sys, 10 digits for each of five 32-bit
    // counts, 20 for each 64-bit count, plus 105 fixed characters), so 320 bytes never truncates.
    char text[320];
    snprintf(text, sizeof text,
             "{\"sys\":%d,\"pools\":%u,\"blocks\":%u,\"blocks_free\":%u,\"channels\":%u,"
             "\"channels_receiving\":%u,\"frames_in\":%llu,\"packets_out\":%llu}\n",
             s.sys ? 1 : 0, s.pools, s.blocks, s.blocks_free, s.channels, s.channels_receiving,
             static_cast<unsigned long long>(s.frames_in),
             static_cast<unsigned long long>(s.packets_out));
    return text;
}

void status_configure_from_env() {
    std::lock_guard lock(g_mutex);
    const char *path = getenv("ROCKIT_STATUS_FILE");
    // An unset variable becomes an empty path, which status_publish treats as "no file".
    g_path = path != nullptr ? path : "";
}

void status_publish() {
    std::lock_guard lock(g_mutex);
    if (g_path.empty()) {
        return;
    }
    StatusSnapshot s;
    s.sys = sys_ready();
    MbCounts mb = MbRegistry::instance().counts();
    s.pools = mb.pools;
    s.blocks = mb.blocks;
    s.blocks_free = mb.blocks_free;
    VencCounts venc = venc_counts();
    s.channels = venc.channels;
    s.channels_receiving = venc.receiving;
    s.frames_in = venc.frames_in;
    s.packets_out = venc.packets_out;
    write_file(g_path, format_status(s));
    // The separator depends on whether anything follows the opening brace: the first entry gives
    // {"A":3, each later one appends ,"B":1.
    std::string calls = "{";
    for (const auto &[name, count] : fault_injector().calls()) {
        calls += (calls.size() > 1 ? ",\"" : "\"") + name + "\":" + std::to_string(count);
    }
    write_file(g_path + ".calls", calls + "}\n");
}

}  // namespace rockit
