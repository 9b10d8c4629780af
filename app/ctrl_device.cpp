// Device commands: video control, quality factor, EDID and label texts.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ctrl.h"
#include "ctrl_handlers.h"
#include "edid.h"
#include "json.h"
#include "screen.h"
#include "video.h"

// Longest hexadecimal text looked at; anything longer cannot fit the buffer.
enum { HEX_TEXT_MAX = 4096 };

// Shared by get_edid and set_edid requests; only the control thread uses it.
static unsigned char edid_buf[EDID_MAX_SIZE];

// A nonzero result from video_start_streaming is sent as the reply's error number; zero gets the
// plain acknowledgement.
void handle_start_video(int seq) {
    int err = video_start_streaming();
    if (err != 0) {
        write_json_error(ctrl_client_fd, seq, "cannot start streaming", err);
        return;
    }
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

void handle_stop_video(int seq) {
    video_stop_streaming();
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

void handle_request_keyframe(int seq) {
    video_request_keyframe();
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

void handle_set_video_quality_factor(int seq, const char *buf, int len) {
    float factor = 0;
    // Exactly one number must be scanned; the negated test also refuses NaN, so only 0 to 1
    // inclusive passes.
    if (json_scanf(buf, len, "{params: {quality_factor: %f}}", &factor) != 1 || !(factor >= 0) ||
        factor > 1) {
        write_json_error(ctrl_client_fd, seq, "invalid quality factor", 0);
        return;
    }
    int err = video_set_quality_factor(factor);
    if (err != 0) {
        write_json_error(ctrl_client_fd, seq, "cannot start streaming", err);
        return;
    }
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

void handle_ui_set_text(int seq, const char *buf, int len) {
    char *name = nullptr;
    char *text = nullptr;
    json_scanf(buf, len, "{name: %Q, text: %Q}", &name, &text);
    if (name != nullptr && text != nullptr) {
        lvgl_lock();
        ui_set_text(name, text);
        lvgl_unlock();
    }
    free(name);
    free(text);
    // No reply unless seq is 1 or more, so a request without seq (left at -1 by
    // handle_ctrl_packet) is acted on silently; a missing name or text is ignored.
    if (seq >= 1) {
        write_json(ctrl_client_fd, "{seq: %d}", seq);
    }
}

void handle_set_edid(int seq, const char *buf, int len) {
    char *hex = nullptr;
    if (json_scanf(buf, len, "{params: {edid: %Q} }", &hex) != 1 || hex == nullptr) {
        write_json_error(ctrl_client_fd, seq, "invalid edid", 0);
        return;
    }
    // Decodes into the shared edid_buf; an empty text gives 0 bytes, which set_edid then refuses
    // with EINVAL since only one or two whole blocks are accepted.
    int count = hex_to_bytes(hex, edid_buf, sizeof(edid_buf));
    free(hex);
    if (count < 0) {
        write_json_error(ctrl_client_fd, seq, "invalid edid", 0);
        return;
    }
    // set_edid also rewrites each block's checksum byte in edid_buf before the ioctl, and keeps
    // errno from the failing call for this reply.
    if (set_edid(edid_buf, count) < 0) {
        write_json_error(ctrl_client_fd, seq, "failed to set EDID", errno);
        return;
    }
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

void handle_get_edid(int seq) {
    // Reads into the same buffer; the count is the driver's block count times the block size, so
    // it may be 0.
    int count = get_edid(edid_buf, sizeof(edid_buf));
    if (count < 0) {
        write_json_error(ctrl_client_fd, seq, "failed to get EDID", errno);
        return;
    }
    char *hex = bytes_to_hex(edid_buf, count);
    if (hex == nullptr) {
        // Nothing to convert is no system error; a text that could not be
        // allocated is.
        write_json_error(ctrl_client_fd, seq, "failed to convert EDID to hex",
                         count == 0 ? 0 : ENOMEM);
        return;
    }
    write_json(ctrl_client_fd, "{seq: %d, result: {edid: %Q}}", seq, hex);
    free(hex);
}

// Maps one hexadecimal digit of either case to 0-15, anything else to -1.
static int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

int hex_to_bytes(const char *hex, unsigned char *out, int capacity) {
    int len = (int)strnlen(hex, HEX_TEXT_MAX);
    // Odd lengths and texts holding more bytes than capacity are refused before anything is
    // written to out.
    if (len % 2 != 0 || len / 2 > capacity) {
        return -1;
    }
    // Only two hexadecimal digits make a byte: no blanks, signs or prefixes.
    for (int i = 0; i < len; i += 2) {
        int high = hex_digit_value(hex[i]);
        int low = hex_digit_value(hex[i + 1]);
        if (high < 0 || low < 0) {
            return -1;
        }
        // Example: "7F" gives 7 * 16 + 15 = 127.
        out[i / 2] = (unsigned char)(high * 16 + low);
    }
    return len / 2;
}

char *bytes_to_hex(const unsigned char *bytes, int len) {
    if (bytes == nullptr || len <= 0) {
        return nullptr;
    }
    static const char digits[] = "0123456789abcdef";
    // Two digits per byte and a NUL: 128 bytes need 257; the caller frees the text.
    char *hex = (char *)malloc(2 * (size_t)len + 1);
    if (hex == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < len; i++) {
        // High nibble first, lower-case digits: 0xA5 becomes "a5".
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
    hex[2 * len] = '\0';
    return hex;
}
