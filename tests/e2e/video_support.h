// Reading back what the device manager received on the video channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StreamInfo {
    std::string profile;
    int width = 0;
    int height = 0;
    int frames = 0;
};

// ffprobe's view of a recorded H.264 elementary stream.
StreamInfo probe_stream(const std::string &path);
// Sizes of the decoded frames, in order ("WxH").
std::vector<std::string> frame_sizes(const std::string &path);
// Sequence numbers read from the capture stripe of every decoded frame
// (-1 where the stripe cannot be read). The stream must have one size.
std::vector<long long> frame_sequences(const std::string &path, int width, int height);
// The encoder settings x264 records in its SEI, one entry per encoder
// started (e.g. "bitrate=888 ... vbv_maxrate=1776").
std::vector<std::string> encoder_settings(const std::string &path);
// What ffmpeg's decoder finds wrong in a recorded H.264 stream: the number of
// gaps in frame_num (a picture whose reference never arrived) and its error
// lines, if any.
struct DecodeReport {
    int reference_gaps = 0;
    std::string errors;
};
DecodeReport decode_report(const std::string &path);
