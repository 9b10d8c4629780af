// The board on a real kernel: the product (build/bin/tavrin-media, as it
// ships) started directly, without the simulator, in the machine that
// scripts/test-kernel.sh boots. Its devices are the kernel's own drivers:
// vivid answers for the HDMI receiver (/dev/v4l-subdev2 is a node of its
// capture device) and the capture node (/dev/video0), vfb is the panel
// (/dev/fb0), a uinput device the touch controller (/dev/input/event1).
// The device manager is the project's peer, on /var/run.
#pragma once

#include <linux/uinput.h>
#include <linux/videodev2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board.h"  // bin_path, json_member, json_number
#include "peer.h"
#include "process.h"
#include "wait.h"

// The capture device's controls and timings, as the HDMI source and the
// receiver's driver would change them.
class Vivid {
   public:
    Vivid();  // opens /dev/video0; throws when it cannot
    ~Vivid();
    Vivid(const Vivid &) = delete;
    Vivid &operator=(const Vivid &) = delete;

    // The id of the control named `name`, as VIDIOC_QUERY_EXT_CTRL names it
    // or as v4l2-ctl spells it ("inject_fatal_streaming_error"); 0 when
    // there is none.
    uint32_t control(const std::string &name) const;
    // The index of the menu item `item` of control `id`; -1 when none.
    int menu_index(uint32_t id, const std::string &item) const;
    // Sets control `name`; the errno of a failure, or 0.
    int set(const std::string &name, int64_t value);
    // "DV Timings Signal Mode": "Current DV Timings", "No Signal", "No
    // Lock", "Out of Range", ... ; the errno of a failure, or 0.
    int signal_mode(const std::string &mode);
    // VIDIOC_S_DV_TIMINGS: the timings the receiver applies; the errno.
    int apply_timings(const v4l2_dv_timings &timings);
    // VIDIOC_QUERY_DV_TIMINGS as the product asks it; the errno, or 0.
    int query(v4l2_dv_timings *timings);
    // The EDID the node holds (VIDIOC_G_EDID, pad 0); empty on failure.
    std::vector<unsigned char> edid();
    int fd() const { return fd_; }

   private:
    int fd_ = -1;
};

// A touch controller made with uinput: absolute X/Y and BTN_TOUCH, as the
// board's. /dev/input/event1 is made to be its event node.
class Touch {
   public:
    Touch();  // throws when it cannot
    ~Touch();
    Touch(const Touch &) = delete;
    Touch &operator=(const Touch &) = delete;
    // Raw coordinates, as the controller reports them.
    void down(int raw_x, int raw_y);
    void up();

   private:
    void emit(uint16_t type, uint16_t code, int32_t value);
    int fd_ = -1;
};

// The raw touch point that the product's screen (rotated by 270 degrees
// in software) reads as screen point (x, y) of the upright 300 x 240 view.
inline int touch_raw_x(int, int y) {
    return 239 - y;
}
inline int touch_raw_y(int x, int) {
    return x;
}

// The panel as the board's boot leaves it: 240 x 300, RGB565, the panel's
// physical size (the toolkit's density comes from it).
void set_panel_mode();
// The panel's visible pixels (240 x 300 x 2 bytes).
std::string panel_pixels();

class KernelBoard {
   public:
    explicit KernelBoard(std::vector<std::string> args = {});
    ~KernelBoard();

    void start(bool wait_connected = true);
    // Stops the product with `signum`; its exit status once the peer's
    // recording holds every packet.
    int stop(int signum = 15);

    // Waits that follow the product's work (see Board in tests/e2e).
    uint64_t progress() const;
    template <class Pred>
    bool wait_for(Pred pred, int stall_ms = kStallMs) {
        return wait_progress(
            pred, [this] { return progress(); }, stall_ms);
    }
    bool wait_packets(uint64_t n, int stall_ms = kStallMs);
    std::optional<std::string> reply(int stall_ms = kStallMs);
    std::optional<std::string> event(int stall_ms = kStallMs);
    std::optional<std::string> request(std::string_view request, int seq, int stall_ms = kStallMs);
    // The next video_input_state event whose text holds `text`.
    std::optional<std::string> event_with(const std::string &text, int stall_ms = kStallMs);
    static constexpr int kStallMs = 20000;

    // The product's blocks are memory the capture node can import only
    // when the media library hands out dma-bufs; with memfd blocks (the
    // stand-in before its dma-buf heap allocation) streaming cannot start.
    bool blocks_are_memfds() const;
    const std::string &dir() const { return dir_; }
    Peer &peer() { return *peer_; }
    Process &proc() { return *proc_; }

   private:
    std::vector<std::string> args_;
    std::string dir_;
    std::unique_ptr<Peer> peer_;
    std::unique_ptr<Process> proc_;
};
