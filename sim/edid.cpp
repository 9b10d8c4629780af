#include "edid.h"

#include <cerrno>
#include <cstring>

#include "timings.h"

namespace tavrin_sim {
namespace {

// Image size the EDID announces, in millimetres.
constexpr unsigned kImageWidthMm = 600;
constexpr unsigned kImageHeightMm = 340;

const v4l2_bt_timings &mode_bt(const char *name) {
    return signal_mode(*parse_signal(name))->bt;
}

// 18-byte detailed timing descriptor.
void put_detailed_timing(std::uint8_t *d, const v4l2_bt_timings &bt) {
    const unsigned clock = static_cast<unsigned>(bt.pixelclock / 10000);
    const unsigned hblank = bt.hfrontporch + bt.hsync + bt.hbackporch;
    const unsigned vblank = bt.vfrontporch + bt.vsync + bt.vbackporch;
    d[0] = clock & 0xff;
    d[1] = clock >> 8;
    d[2] = bt.width & 0xff;
    d[3] = hblank & 0xff;
    d[4] = ((bt.width >> 8) << 4) | (hblank >> 8);
    d[5] = bt.height & 0xff;
    d[6] = vblank & 0xff;
    d[7] = ((bt.height >> 8) << 4) | (vblank >> 8);
    d[8] = bt.hfrontporch & 0xff;
    d[9] = bt.hsync & 0xff;
    d[10] = ((bt.vfrontporch & 0xf) << 4) | (bt.vsync & 0xf);
    d[11] = ((bt.hfrontporch >> 8) << 6) | ((bt.hsync >> 8) << 4) | ((bt.vfrontporch >> 4) << 2) |
            (bt.vsync >> 4);
    d[12] = kImageWidthMm & 0xff;
    d[13] = kImageHeightMm & 0xff;
    d[14] = ((kImageWidthMm >> 8) << 4) | (kImageHeightMm >> 8);
    d[15] = 0;
    d[16] = 0;
    // Digital separate sync with the mode's polarities.
    d[17] = 0x18 | ((bt.polarities & V4L2_DV_VSYNC_POS_POL) ? 0x04 : 0) |
            ((bt.polarities & V4L2_DV_HSYNC_POS_POL) ? 0x02 : 0);
}

void put_text_descriptor(std::uint8_t *d, std::uint8_t tag, const char *text) {
    d[3] = tag;
    size_t i = 0;
    for (; text[i] != '\0' && i < 13; ++i)
        d[5 + i] = static_cast<std::uint8_t>(text[i]);
    if (i < 13)
        d[5 + i++] = '\n';
    for (; i < 13; ++i)
        d[5 + i] = ' ';
}

void put_chromaticity(std::uint8_t *b) {
    // sRGB / BT.709 primaries and D65 white, as 10-bit fractions of 1024.
    const unsigned rx = 655, ry = 338, gx = 307, gy = 614, bx = 154, by = 61, wx = 320, wy = 337;
    b[25] = ((rx & 3) << 6) | ((ry & 3) << 4) | ((gx & 3) << 2) | (gy & 3);
    b[26] = ((bx & 3) << 6) | ((by & 3) << 4) | ((wx & 3) << 2) | (wy & 3);
    const unsigned hi[] = {rx, ry, gx, gy, bx, by, wx, wy};
    for (int i = 0; i < 8; ++i)
        b[27 + i] = static_cast<std::uint8_t>(hi[i] >> 2);
}

void build_base_block(std::uint8_t *b) {
    static const std::uint8_t header[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::memcpy(b, header, 8);
    const unsigned vendor = ((('T' - '@') << 10) | (('V' - '@') << 5) | ('R' - '@'));
    b[8] = vendor >> 8;
    b[9] = vendor & 0xff;
    b[10] = 0x24;  // product code 0x2024
    b[11] = 0x20;
    b[16] = 12;  // week 12 of 2023
    b[17] = 2023 - 1990;
    b[18] = 1;  // EDID 1.3
    b[19] = 3;
    b[20] = 0x80;  // digital input
    b[21] = kImageWidthMm / 10;
    b[22] = kImageHeightMm / 10;
    b[23] = 120;   // gamma 2.2
    b[24] = 0x0f;  // RGB colour, sRGB, preferred timing mode, continuous frequency (GTF)
    put_chromaticity(b);
    b[35] = 0x21;  // 640x480@60, 800x600@60
    b[36] = 0x08;  // 1024x768@60
    b[37] = 0x00;
    // Standard timings: 1280x720@60 and 1920x1080@60 (16:9); the rest unused.
    const std::uint8_t std_timings[16] = {0x81, 0xc0, 0xd1, 0xc0, 1, 1, 1, 1,
                                          1,    1,    1,    1,    1, 1, 1, 1};
    std::memcpy(b + 38, std_timings, sizeof std_timings);
    put_detailed_timing(b + 54, mode_bt("1920x1080p60"));
    // Display range limits: 24-75 Hz, 30-83 kHz, 300 MHz, default GTF.
    std::uint8_t *range = b + 72;
    range[3] = 0xfd;
    range[5] = 24;
    range[6] = 75;
    range[7] = 30;
    range[8] = 83;
    range[9] = 30;
    range[10] = 0x00;
    range[11] = 0x0a;
    for (int i = 12; i < 18; ++i)
        range[i] = ' ';
    put_text_descriptor(b + 90, 0xfc, "TAVRIN KVM");
    put_text_descriptor(b + 108, 0xff, "TVR000001");
    b[126] = 1;  // one extension block
    b[127] = edid_block_checksum(b);
}

void build_cta_block(std::uint8_t *b) {
    b[0] = 0x02;      // CTA-861 extension tag
    b[1] = 0x03;      // revision 3
    b[3] = 0xf0 | 1;  // underscan, basic audio, YCbCr 4:4:4 and 4:2:2, one native DTD
    std::uint8_t *p = b + 4;
    // Video data block: 1080p60, 720p60, 1080p30, 640x480p60, 2160p30 (the
    // native mode is the preferred DTD).
    const std::uint8_t video[] = {0x40 | 5, 16, 4, 34, 1, 95};
    // Audio data block: 2-channel LPCM, 32/44.1/48 kHz, 16/20/24 bit.
    const std::uint8_t audio[] = {0x20 | 3, 0x09, 0x07, 0x07};
    // Speaker allocation: front left and right.
    const std::uint8_t speakers[] = {0x80 | 3, 0x01, 0x00, 0x00};
    // HDMI vendor-specific block: physical address 1.0.0.0, max TMDS 300 MHz.
    const std::uint8_t hdmi[] = {0x60 | 7, 0x03, 0x0c, 0x00, 0x10, 0x00, 0x00, 300 / 5};
    // Video capability block: YCbCr and RGB quantization selectable, IT and CE
    // formats underscanned.
    const std::uint8_t vcdb[] = {0xe0 | 2, 0x00, 0xcf};
    for (auto [data, size] : {std::pair{video, sizeof video}, std::pair{audio, sizeof audio},
                              std::pair{speakers, sizeof speakers}, std::pair{hdmi, sizeof hdmi},
                              std::pair{vcdb, sizeof vcdb}}) {
        std::memcpy(p, data, size);
        p += size;
    }
    b[2] = static_cast<std::uint8_t>(p - b);
    put_detailed_timing(p, mode_bt("1280x720p60"));
    b[127] = edid_block_checksum(b);
}

EdidBytes build_builtin() {
    EdidBytes e{};
    build_base_block(e.data());
    build_cta_block(e.data() + kEdidBlockSize);
    return e;
}

}  // namespace

std::uint8_t edid_block_checksum(const std::uint8_t *block) {
    unsigned sum = 0;
    for (unsigned i = 0; i < kEdidBlockSize - 1; ++i)
        sum += block[i];
    return static_cast<std::uint8_t>((256 - sum % 256) % 256);
}

const EdidBytes &builtin_edid() {
    static const EdidBytes edid = build_builtin();
    return edid;
}

void edid_reset(EdidHeld &held, unsigned blocks) {
    if (blocks > kEdidMaxBlocks)
        blocks = kEdidMaxBlocks;
    std::memset(&held, 0, sizeof held);
    held.blocks = blocks;
    std::memcpy(held.data, builtin_edid().data(), blocks * kEdidBlockSize);
}

int edid_get(const EdidHeld &held, v4l2_edid &edid) {
    if (edid.blocks > kV4l2MaxEdidBlocks)
        return EINVAL;
    std::memset(edid.reserved, 0, sizeof edid.reserved);
    if (edid.pad != 0)
        return EINVAL;
    if (edid.start_block == 0 && edid.blocks == 0) {
        edid.blocks = held.blocks;
        return 0;
    }
    if (held.blocks == 0) {
        // Hot-plug low: nothing to read, and nothing is copied.
        edid.blocks = 0;
        return 0;
    }
    if (edid.start_block >= held.blocks)
        return EINVAL;
    if (edid.blocks > held.blocks - edid.start_block)
        edid.blocks = held.blocks - edid.start_block;
    if (edid.edid == nullptr)
        return EFAULT;
    std::memcpy(edid.edid, held.data + edid.start_block * kEdidBlockSize,
                edid.blocks * kEdidBlockSize);
    return 0;
}

int edid_set(EdidHeld &held, v4l2_edid &edid) {
    // The kernel's ioctl layer checks the count and copies the blocks in
    // before the driver sees the call.
    if (edid.blocks > kV4l2MaxEdidBlocks)
        return EINVAL;
    if (edid.blocks > 0 && edid.edid == nullptr)
        return EFAULT;
    std::memset(edid.reserved, 0, sizeof edid.reserved);
    if (edid.pad != 0 || edid.start_block != 0)
        return EINVAL;
    if (edid.blocks > kEdidMaxBlocks) {
        edid.blocks = kEdidMaxBlocks;
        return E2BIG;
    }
    std::memset(held.data, 0, sizeof held.data);
    std::memcpy(held.data, edid.edid, edid.blocks * kEdidBlockSize);
    held.blocks = edid.blocks;
    return 0;
}

}  // namespace tavrin_sim
