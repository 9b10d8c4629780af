/*
 * Helpers that read back a recorded H.264 stream. Most run ffprobe or ffmpeg through run_command
 * and parse its text: probe_value reads key=value lines, and the others scan csv rows or log lines
 * one at a time. recorded_packets, holds_idr, starts_with_sps and encoder_settings work on the
 * bytes directly instead. frame_sequences and last_picture_rgb have ffmpeg write raw pixels to a
 * file beside the recording, then read it whole and delete it. The functions share no state, so
 * they can be called in any order.
 */
#include "video_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "colour.h"
#include "process.h"
#include "stripe.h"

// The value of a key=value line of ffprobe's default output, or "".
static std::string probe_value(const std::string &out, const std::string &key) {
    // Prefixing "\n" lets the first line match like the rest, and the leading "\n" keeps "width"
    // from matching inside a longer key. The index found in the prefixed text is where the key
    // starts in out. For example, with "width=640\nheight=480" and key "height", at is 10, then 17
    // after the next step, and the value is "480".
    size_t at = ("\n" + out).find("\n" + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    at += key.size() + 1;
    // If the value is on the last line, find gives npos and substr takes everything to the end.
    return out.substr(at, out.find('\n', at) - at);
}

StreamInfo probe_stream(const std::string &path) {
    RunResult r =
        run_command({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                     "-show_entries", "stream=profile,width,height,nb_read_frames", "-of",
                     "default=noprint_wrappers=1", path});
    StreamInfo info;
    info.profile = probe_value(r.out, "profile");
    // Each key is paired with the field it fills, so a missing key leaves that field at 0. atoi
    // also gives 0 for text that is not a number.
    for (auto [key, value] : {std::pair{"width", &info.width}, std::pair{"height", &info.height},
                              std::pair{"nb_read_frames", &info.frames}}) {
        const std::string text = probe_value(r.out, key);
        if (!text.empty()) {
            *value = std::atoi(text.c_str());
        }
    }
    return info;
}

std::vector<std::string> recorded_packets(const std::string &path,
                                          const std::vector<uint32_t> &sizes) {
    std::string bytes = read_file(path);
    std::vector<std::string> packets;
    size_t at = 0;
    for (uint32_t len : sizes) {
        // The start is clamped to the file size so substr never throws. When the lengths add up to
        // more than the file, the packets past its end come out short or empty.
        packets.push_back(bytes.substr(std::min(at, bytes.size()), len));
        at += len;
    }
    return packets;
}

bool holds_idr(const char *data, size_t len) {
    // Looks for a 00 00 01 start code followed by a NAL header whose low five bits are 5, an IDR
    // slice. A four-byte start code matches too, through its last three bytes. The bound i + 3 <
    // len keeps data[i + 3] in range.
    for (size_t i = 0; i + 3 < len; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x1f) == 5) {
            return true;
        }
    }
    return false;
}

bool starts_with_sps(const std::string &packet) {
    static const std::string start = std::string("\0\0\0\1", 4);
    // Unlike holds_idr, this accepts only a four-byte start code at offset 0, followed by NAL type
    // 7 (SPS).
    return packet.size() > 4 && packet.compare(0, 4, start) == 0 && (packet[4] & 0x1f) == 7;
}

SequenceInfo probe_sequence(const std::string &path) {
    RunResult r =
        run_command({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                     "stream=r_frame_rate,level", "-of", "default=noprint_wrappers=1", path});
    SequenceInfo info;
    info.frame_rate = probe_value(r.out, "r_frame_rate");
    std::string level = probe_value(r.out, "level");
    info.level = level.empty() ? 0 : std::atoi(level.c_str());
    return info;
}

std::vector<std::string> frame_sizes(const std::string &path) {
    RunResult r = run_command({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0",
                               "-show_entries", "frame=width,height", "-of", "csv=p=0", path});
    std::vector<std::string> sizes;
    size_t start = 0;
    // Each line should read "W,H". A line that does not give two integers adds no entry.
    while (start < r.out.size()) {
        size_t end = r.out.find('\n', start);
        if (end == std::string::npos) {
            end = r.out.size();
        }
        int width = 0, height = 0;
        if (std::sscanf(r.out.c_str() + start, "%d,%d", &width, &height) == 2) {
            sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
        }
        start = end + 1;
    }
    return sizes;
}

std::vector<long long> frame_sequences(const std::string &path, int width, int height) {
    std::string raw = path + ".gray";
    // Every decoded frame once, whatever the timing in the stream says (it
    // follows the input's measured rate, which may change at a new SPS).
    // Only the rows the stripe covers are written out.
    const int stripe_rows = tavrin_sim::stripe_height(width);
    // A stripe height of zero or less falls back to the whole picture.
    const int rows = stripe_rows > 0 ? std::min(height, stripe_rows) : height;
    run_command({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", path, "-fps_mode", "passthrough",
                 "-vf", "crop=iw:" + std::to_string(rows) + ":0:0", "-f", "rawvideo", "-pix_fmt",
                 "gray", raw});
    std::string data = read_file(raw);
    std::remove(raw.c_str());
    std::vector<long long> seqs;
    // Each gray frame is width × rows bytes. A trailing partial frame is ignored.
    size_t frame_size = (size_t)width * rows;
    for (size_t off = 0; off + frame_size <= data.size(); off += frame_size) {
        auto stripe = tavrin_sim::stripe_decode_luma((const uint8_t *)data.data() + off, width,
                                                     rows, (size_t)width);
        // A frame whose stripe does not decode gets -1, so the vector still has one entry per
        // frame.
        seqs.push_back(stripe ? (long long)stripe->sequence : -1);
    }
    return seqs;
}

std::vector<std::string> encoder_settings(const std::string &path) {
    std::string data = read_file(path);
    std::vector<std::string> settings;
    const std::string marker = "x264 - core";
    // The next search starts at at + 1, so each occurrence is taken once. An entry runs to the NUL
    // after the text, or to the end of the data if there is none.
    for (size_t at = data.find(marker); at != std::string::npos; at = data.find(marker, at + 1)) {
        size_t end = data.find('\0', at);
        settings.push_back(
            data.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return settings;
}

std::vector<uint8_t> last_picture_rgb(const std::string &path, int width, int height) {
    const std::string raw = path + ".rgb";
    // The scaler's default conversion is itself off by up to two codes;
    // accurately rounded it is off by less than one.
    run_command({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", path, "-fps_mode", "passthrough",
                 "-sws_flags", "accurate_rnd+full_chroma_int", "-f", "rawvideo", "-pix_fmt",
                 "rgb24", raw});
    const std::string data = read_file(raw);
    std::remove(raw.c_str());
    const size_t frame = (size_t)width * height * 3;
    // The frame == 0 check also guards the division below.
    if (frame == 0 || data.size() < frame) {
        return {};
    }
    // The offset of the last whole frame. For example, at 640×480 a frame is 921600 bytes; 2304000
    // bytes of data hold 2 whole frames, so last is 921600 and the half frame after it is ignored.
    const size_t last = (data.size() / frame - 1) * frame;
    return std::vector<uint8_t>(data.begin() + (long)last, data.begin() + (long)(last + frame));
}

ChartError colour_chart_error(const std::vector<uint8_t> &rgb, int width, int height) {
    // Chroma subsampling and the codec's blocks blur neighbouring patches
    // together at their edges.
    constexpr int inset = 6;
    ChartError error;
    // Too little data reports 255, larger than any channel difference, together with "no picture",
    // so no tolerance check can pass.
    if (rgb.size() < (size_t)width * height * 3) {
        error.worst = 255;
        error.where = "no picture";
        return error;
    }
    for (const tavrin_sim::ColourPatch &p : tavrin_sim::colour_chart(width, height)) {
        double sum[3] = {0, 0, 0};
        int n = 0;
        // The patch is shrunk by inset on every side. A patch 12 pixels or less across gives n = 0
        // and is skipped in the loop below.
        for (int y = p.y + inset; y < p.y + p.height - inset; ++y) {
            for (int x = p.x + inset; x < p.x + p.width - inset; ++x) {
                for (int k = 0; k < 3; ++k) {
                    sum[k] += rgb[((size_t)y * width + x) * 3 + k];
                }
                ++n;
            }
        }
        const uint8_t source[3] = {p.r, p.g, p.b};
        for (int k = 0; k < 3 && n > 0; ++k) {
            // The absolute difference between the patch's mean and its source value for channel k.
            const double d =
                sum[k] / n > source[k] ? sum[k] / n - source[k] : source[k] - sum[k] / n;
            if (d > error.worst) {
                error.worst = d;
                // "RGB"[k] is the channel's letter, so where reads as the patch name followed by
                // R, G or B.
                error.where = p.name + " " + "RGB"[k];
            }
        }
    }
    return error;
}

DecodeReport decode_report(const std::string &path) {
    DecodeReport report;
    // One decoding serves the whole report: every line carries its level
    // (the decoder notes a missing reference at its debug level only), and
    // showinfo, without its checksums, gives each frame's size.
    RunResult r = run_command({"/usr/bin/ffmpeg", "-hide_banner", "-nostdin", "-v", "level+debug",
                               "-i", path, "-vf", "showinfo=checksum=0", "-f", "null", "-"});
    size_t start = 0;
    while (start < r.err.size()) {
        size_t end = r.err.find('\n', start);
        if (end == std::string::npos) {
            end = r.err.size();
        }
        const std::string_view line(r.err.data() + start, end - start);
        start = end + 1;
        // Each line falls into at most one of three kinds, tried in order: a frame_num gap, an
        // error-level line, or a showinfo line.
        if (line.find("Frame num gap") != std::string_view::npos) {
            report.reference_gaps++;
        } else if (line.find("[error] ") != std::string_view::npos ||
                   line.find("[fatal] ") != std::string_view::npos ||
                   line.find("[panic] ") != std::string_view::npos) {
            report.errors.append(line).append("\n");
        } else if (line.find("Parsed_showinfo") != std::string_view::npos) {
            // At most 16 characters after " s:" are parsed as "WxH". A line that lacks " n:" or "
            // s:", or does not parse, adds no size.
            const size_t n = line.find(" n:");
            const size_t s = line.find(" s:");
            int width = 0, height = 0;
            if (n != std::string_view::npos && s != std::string_view::npos &&
                std::sscanf(std::string(line.substr(s + 3, 16)).c_str(), "%dx%d", &width,
                            &height) == 2) {
                report.sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
            }
        }
    }
    return report;
}

int attempts_within(double seconds) {
    int attempts = 1;
    double at = 0;
    // The pauses run 0.1, 0.2, 0.4, 0.8, 1.6, then 2.0 from there on. For 5 seconds, the attempts
    // fall at 0, 0.1, 0.3, 0.7, 1.5 and 3.1; the next one, at 5.1, is past the limit, so the
    // result is 6.
    for (double pause = 0.1; at + pause <= seconds; pause = std::min(2 * pause, 2.0)) {
        at += pause;
        attempts++;
    }
    return attempts;
}
