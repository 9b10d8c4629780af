#include "video_support.h"

#include <cstdio>
#include <regex>

#include "process.h"
#include "stripe.h"

StreamInfo probe_stream(const std::string &path) {
    RunResult r =
        run_command({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                     "-show_entries", "stream=profile,width,height,nb_read_frames", "-of",
                     "default=noprint_wrappers=1", path});
    StreamInfo info;
    std::smatch m;
    if (std::regex_search(r.out, m, std::regex("profile=(.*)"))) {
        info.profile = m[1];
    }
    if (std::regex_search(r.out, m, std::regex("width=([0-9]+)"))) {
        info.width = std::stoi(m[1]);
    }
    if (std::regex_search(r.out, m, std::regex("height=([0-9]+)"))) {
        info.height = std::stoi(m[1]);
    }
    if (std::regex_search(r.out, m, std::regex("nb_read_frames=([0-9]+)"))) {
        info.frames = std::stoi(m[1]);
    }
    return info;
}

std::vector<std::string> frame_sizes(const std::string &path) {
    RunResult r = run_command({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0",
                               "-show_entries", "frame=width,height", "-of", "csv=p=0", path});
    std::vector<std::string> sizes;
    std::regex line("([0-9]+),([0-9]+)");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it) {
        sizes.push_back((*it)[1].str() + "x" + (*it)[2].str());
    }
    return sizes;
}

std::vector<long long> frame_sequences(const std::string &path, int width, int height) {
    std::string raw = path + ".gray";
    // Every decoded frame once, whatever the timing in the stream says (it
    // follows the input's measured rate, which may change at a new SPS).
    run_command({"/usr/bin/ffmpeg", "-v", "error", "-y", "-i", path, "-fps_mode", "passthrough",
                 "-f", "rawvideo", "-pix_fmt", "gray", raw});
    std::string data = read_file(raw);
    std::remove(raw.c_str());
    std::vector<long long> seqs;
    size_t frame_size = (size_t)width * height;
    for (size_t off = 0; off + frame_size <= data.size(); off += frame_size) {
        auto stripe = tavrin_sim::stripe_decode_luma((const uint8_t *)data.data() + off, width,
                                                     height, (size_t)width);
        seqs.push_back(stripe ? (long long)stripe->sequence : -1);
    }
    return seqs;
}

std::vector<std::string> encoder_settings(const std::string &path) {
    std::string data = read_file(path);
    std::vector<std::string> settings;
    const std::string marker = "x264 - core";
    for (size_t at = data.find(marker); at != std::string::npos; at = data.find(marker, at + 1)) {
        size_t end = data.find('\0', at);
        settings.push_back(
            data.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return settings;
}

DecodeReport decode_report(const std::string &path) {
    DecodeReport report;
    // The decoder notes a missing reference at its debug level only.
    RunResult debug = run_command({"/usr/bin/ffmpeg", "-hide_banner", "-nostdin", "-v", "debug",
                                   "-i", path, "-f", "null", "-"});
    for (size_t at = debug.err.find("Frame num gap"); at != std::string::npos;
         at = debug.err.find("Frame num gap", at + 1)) {
        report.reference_gaps++;
    }
    RunResult errors = run_command({"/usr/bin/ffmpeg", "-hide_banner", "-nostdin", "-v", "error",
                                    "-i", path, "-f", "null", "-"});
    report.errors = errors.err;
    return report;
}
