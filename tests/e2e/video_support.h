// Reading back what the device manager received on the video channel.
#pragma once

#include <cstddef>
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
// The packets of a recording, cut by their lengths (as the peer received
// them: Peer::video_packet_sizes()).
std::vector<std::string> recorded_packets(const std::string &path,
                                          const std::vector<uint32_t> &sizes);
// A packet that begins a coded video sequence: its first unit is an SPS.
bool starts_with_sps(const std::string &packet);
// A packet holding an IDR picture: one of its units (after a start code) is
// an IDR slice.
bool holds_idr(const char *data, size_t len);
// What the SPS of a stream says: the frame rate ("60/1", "60000/1001"; ""
// without timing) and the level (40 for 4.0).
struct SequenceInfo {
    std::string frame_rate;
    int level = 0;
};
SequenceInfo probe_sequence(const std::string &path);
// Sizes of the decoded frames, in order ("WxH").
std::vector<std::string> frame_sizes(const std::string &path);
// Sequence numbers read from the capture stripe of every decoded frame
// (-1 where the stripe cannot be read). The stream must have one size.
std::vector<long long> frame_sequences(const std::string &path, int width, int height);
// The encoder settings x264 records in its SEI, one entry per encoder
// started (e.g. "bitrate=888 ... vbv_maxrate=1776").
std::vector<std::string> encoder_settings(const std::string &path);
// One decoding of a recorded H.264 stream by ffmpeg: what it finds wrong (the
// number of gaps in frame_num, i.e. pictures whose reference never arrived,
// and its error lines, if any) and the size of every decoded frame, in order
// ("WxH").
struct DecodeReport {
    int reference_gaps = 0;
    std::string errors;
    std::vector<std::string> sizes;
};
DecodeReport decode_report(const std::string &path);

// The last picture of a recorded H.264 stream as RGB (width x height x 3),
// as ffmpeg converts it honouring the stream's VUI (limited-range BT.601
// where it says nothing), rounded accurately; empty if none decodes.
std::vector<uint8_t> last_picture_rgb(const std::string &path, int width, int height);
// The largest difference, per channel, of a colour-chart patch's mean
// colour (its edges left out) from the RGB it was made of, and where.
struct ChartError {
    double worst = 0;
    std::string where;
};
ChartError colour_chart_error(const std::vector<uint8_t> &rgb, int width, int height);

// The attempts a run of failures makes within `seconds` when each waits the
// product's back-off: its first, then one at the end of each pause, the
// pauses doubling from 100 ms to 2 s (about log2 of the time over 100 ms up
// to 2 s, then one every 2 s). Attempts come no sooner, so this is as many
// as there may be. Lines told once per step of a log throttle (a failure
// frame after frame) follow the same schedule.
int attempts_within(double seconds);
