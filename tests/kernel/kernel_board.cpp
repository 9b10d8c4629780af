/*
 * Test fixtures for running the product on a real kernel. Vivid finds the controls of /dev/video0
 * by name and sets them, sets and queries DV timings, and reads the EDID. Touch creates a uinput
 * touchscreen and exposes its event node as /dev/input/event1. set_panel_mode and panel_pixels set
 * up /dev/fb0 as a 240×300 RGB565 panel and read it back. KernelBoard runs tavrin-media in a
 * temporary directory, accepts its control and video connections through a Peer, and waits for
 * replies and events in 100 ms slices until progress stalls; start must come before stop, which
 * uses the process it creates.
 */
#include "kernel_board.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

// Retries calls interrupted by a signal. It returns the errno value, or 0 on success, so callers
// compare the result with 0 and can hand the code on as their own result.
static int xioctl(int fd, unsigned long request, void *arg) {
    int rc;
    do {
        rc = ioctl(fd, request, arg);
    } while (rc < 0 && errno == EINTR);
    return rc < 0 ? errno : 0;
}

// Throws if the node cannot be opened, so the test fails as it builds the fixture.
Vivid::Vivid() {
    fd_ = open("/dev/video0", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error(std::string("cannot open /dev/video0: ") + strerror(errno));
    }
}

Vivid::~Vivid() {
    close(fd_);
}

// A control's name as v4l2-ctl spells it: lower case, words joined by '_'.
static std::string slug(const std::string &name) {
    // Turns each run of non-alphanumeric characters into one '_', drops any at the start, and
    // trims any at the end below. For example, "DV Timings Signal Mode" becomes
    // "dv_timings_signal_mode".
    std::string s;
    for (char c : name) {
        if (std::isalnum((unsigned char)c)) {
            s += (char)std::tolower((unsigned char)c);
        } else if (!s.empty() && s.back() != '_') {
            s += '_';
        }
    }
    while (!s.empty() && s.back() == '_') {
        s.pop_back();
    }
    return s;
}

uint32_t Vivid::control(const std::string &name) const {
    v4l2_query_ext_ctrl q{};
    // Starting from id 0 with the NEXT flags asks for the first control. Each call then overwrites
    // q.id with the id of the control it found, so the flags must be added again to move on. The
    // loop ends when the ioctl fails because no control is left.
    q.id = V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
    while (xioctl(fd_, VIDIOC_QUERY_EXT_CTRL, &q) == 0) {
        // Both names are slugged, so callers may spell a control either way. A result of 0 means
        // no match.
        if (slug(name) == slug(q.name)) {
            return q.id;
        }
        q.id |= V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND;
    }
    return 0;
}

int Vivid::menu_index(uint32_t id, const std::string &item) const {
    v4l2_queryctrl q{};
    q.id = id;
    if (xioctl(fd_, VIDIOC_QUERYCTRL, &q) != 0) {
        return -1;
    }
    // Menu entries are queried by index from the control's minimum to its maximum, passing over
    // indices the driver rejects. Names are compared exactly, not slugged.
    for (int i = q.minimum; i <= q.maximum; i++) {
        v4l2_querymenu m{};
        m.id = id;
        m.index = (uint32_t)i;
        if (xioctl(fd_, VIDIOC_QUERYMENU, &m) == 0 && item == (const char *)m.name) {
            return i;
        }
    }
    return -1;
}

int Vivid::set(const std::string &name, int64_t value) {
    const uint32_t id = control(name);
    if (id == 0) {
        // Records a non-fatal failure and also returns EINVAL, so the caller's own check fails
        // too.
        ADD_FAILURE() << "the capture node has no control \"" << name << "\"";
        return EINVAL;
    }
    v4l2_ext_control c{};
    c.id = id;
    c.value64 = value;
    c.value = (int32_t)value;
    v4l2_ext_controls cs{};
    cs.which = V4L2_CTRL_WHICH_CUR_VAL;
    cs.count = 1;
    cs.controls = &c;
    return xioctl(fd_, VIDIOC_S_EXT_CTRLS, &cs);
}

int Vivid::signal_mode(const std::string &mode) {
    const uint32_t id = control("DV Timings Signal Mode");
    const int index = id != 0 ? menu_index(id, mode) : -1;
    if (index < 0) {
        std::string items;
        // On a miss, lists up to the first 16 menu entries that answer, so the failure message
        // shows what the node offers.
        for (int i = 0; id != 0 && i < 16; i++) {
            v4l2_querymenu m{};
            m.id = id;
            m.index = (uint32_t)i;
            if (xioctl(fd_, VIDIOC_QUERYMENU, &m) == 0) {
                items += std::string(" \"") + (const char *)m.name + "\"";
            }
        }
        ADD_FAILURE() << "no signal mode \"" << mode << "\"; the node has:" << items;
        return EINVAL;
    }
    return set("DV Timings Signal Mode", index);
}

int Vivid::apply_timings(const v4l2_dv_timings &timings) {
    // A copy, because the ioctl takes a pointer it may write through.
    v4l2_dv_timings t = timings;
    return xioctl(fd_, VIDIOC_S_DV_TIMINGS, &t);
}

int Vivid::query(v4l2_dv_timings *timings) {
    // Zeroed first, so a failed query leaves no stale fields.
    std::memset(timings, 0, sizeof(*timings));
    return xioctl(fd_, VIDIOC_QUERY_DV_TIMINGS, timings);
}

std::vector<unsigned char> Vivid::edid() {
    // Asks for 256 blocks of 128 bytes. The driver sets e.blocks to the count it returned, and the
    // buffer is cut to that size. A failed ioctl gives an empty vector.
    std::vector<unsigned char> bytes(256 * 128);
    v4l2_edid e{};
    e.pad = 0;
    e.start_block = 0;
    e.blocks = 256;
    e.edid = bytes.data();
    if (xioctl(fd_, VIDIOC_G_EDID, &e) != 0) {
        return {};
    }
    bytes.resize((size_t)e.blocks * 128);
    return bytes;
}

Touch::Touch() {
    fd_ = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        throw std::runtime_error(std::string("cannot open /dev/uinput: ") + strerror(errno));
    }
    // The capabilities are declared before UI_DEV_SETUP and UI_DEV_CREATE. The axis ranges 0–239
    // and 0–299 match the 240×300 panel that set_panel_mode sets up.
    ioctl(fd_, UI_SET_EVBIT, EV_KEY);
    ioctl(fd_, UI_SET_KEYBIT, BTN_TOUCH);
    ioctl(fd_, UI_SET_EVBIT, EV_ABS);
    ioctl(fd_, UI_SET_PROPBIT, INPUT_PROP_DIRECT);
    for (int axis : {ABS_X, ABS_Y}) {
        uinput_abs_setup abs{};
        abs.code = (uint16_t)axis;
        abs.absinfo.minimum = 0;
        abs.absinfo.maximum = axis == ABS_X ? 239 : 299;
        if (ioctl(fd_, UI_ABS_SETUP, &abs) != 0) {
            throw std::runtime_error(std::string("UI_ABS_SETUP: ") + strerror(errno));
        }
    }
    uinput_setup setup{};
    setup.id.bustype = BUS_I2C;
    setup.id.vendor = 0x0416;
    setup.id.product = 0x1001;
    std::snprintf(setup.name, sizeof(setup.name), "tavrin-touch");
    if (ioctl(fd_, UI_DEV_SETUP, &setup) != 0 || ioctl(fd_, UI_DEV_CREATE) != 0) {
        throw std::runtime_error(std::string("cannot create the uinput device: ") +
                                 strerror(errno));
    }
    // Its event node, whatever number the kernel gave it, becomes the
    // board's /dev/input/event1.
    char sysname[64] = {};
    // The sysname names the device's directory under /sys/devices/virtual/input.
    if (ioctl(fd_, UI_GET_SYSNAME(sizeof(sysname)), sysname) < 0) {
        throw std::runtime_error(std::string("UI_GET_SYSNAME: ") + strerror(errno));
    }
    const std::string dir = std::string("/sys/devices/virtual/input/") + sysname;
    std::string dev;
    // The event handler's entry appears once evdev has bound to it.
    wait_until(
        [&] {
            // The "dev" file holds "major:minor". If it never appears within 5000 ms, dev stays
            // empty and the sscanf check below throws.
            DIR *d = opendir(dir.c_str());
            if (d == nullptr) {
                return false;
            }
            while (dirent *entry = readdir(d)) {
                if (std::strncmp(entry->d_name, "event", 5) == 0) {
                    dev = read_file(dir + "/" + entry->d_name + "/dev");
                }
            }
            closedir(d);
            return !dev.empty();
        },
        5000);
    unsigned major = 0, minor = 0;
    if (std::sscanf(dev.c_str(), "%u:%u", &major, &minor) != 2) {
        throw std::runtime_error("no event node under " + dir);
    }
    // Any earlier node is removed so mknod does not fail on an existing file. mkdir simply fails
    // if the directory already exists.
    unlink("/dev/input/event1");
    mkdir("/dev/input", 0755);
    if (mknod("/dev/input/event1", S_IFCHR | 0660, makedev(major, minor)) != 0) {
        throw std::runtime_error(std::string("mknod /dev/input/event1: ") + strerror(errno));
    }
}

Touch::~Touch() {
    // Removes the device and the node made in the constructor.
    ioctl(fd_, UI_DEV_DESTROY);
    close(fd_);
    unlink("/dev/input/event1");
}

void Touch::emit(uint16_t type, uint16_t code, int32_t value) {
    input_event ev{};
    ev.type = type;
    ev.code = code;
    ev.value = value;
    // Each event is written as one whole input_event. A short or failed write is recorded but does
    // not stop the test.
    if (write(fd_, &ev, sizeof(ev)) != (ssize_t)sizeof(ev)) {
        ADD_FAILURE() << "uinput write: " << strerror(errno);
    }
}

// Sets the position, presses the touch key, then sends SYN_REPORT so the reader takes all three as
// one report. up releases only the key, leaving the position as it was.
void Touch::down(int raw_x, int raw_y) {
    emit(EV_ABS, ABS_X, raw_x);
    emit(EV_ABS, ABS_Y, raw_y);
    emit(EV_KEY, BTN_TOUCH, 1);
    emit(EV_SYN, SYN_REPORT, 0);
}

void Touch::up() {
    emit(EV_KEY, BTN_TOUCH, 0);
    emit(EV_SYN, SYN_REPORT, 0);
}

void set_panel_mode() {
    int fd = open("/dev/fb0", O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        return;  // a kernel without a panel driver: the screen's cases fail on their own
    }
    ASSERT_GE(fd, 0) << strerror(errno);
    fb_var_screeninfo var{};
    ASSERT_EQ(xioctl(fd, FBIOGET_VSCREENINFO, &var), 0);
    var.xres = var.xres_virtual = 240;
    var.yres = var.yres_virtual = 300;
    var.xoffset = var.yoffset = 0;
    var.bits_per_pixel = 16;
    // The RGB565 layout: red at bit offset 11 with 5 bits, green at 5 with 6 bits, blue at 0 with
    // 5 bits.
    var.red = {11, 5, 0};
    var.green = {5, 6, 0};
    var.blue = {0, 5, 0};
    var.transp = {0, 0, 0};
    var.height = 46;  // millimetres, as the board's panel reports
    var.width = 37;
    var.activate = FB_ACTIVATE_NOW;
    EXPECT_EQ(xioctl(fd, FBIOPUT_VSCREENINFO, &var), 0) << strerror(errno);
    close(fd);
}

std::string panel_pixels() {
    int fd = open("/dev/fb0", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "";
    }
    fb_fix_screeninfo fix{};
    std::string pixels;
    if (xioctl(fd, FBIOGET_FSCREENINFO, &fix) == 0) {
        // Reads 300 rows at line_length stride and keeps the first 480 bytes of each (240 pixels ×
        // 2 bytes), dropping any padding past the visible width. A short read stops early, so the
        // result may be shorter than 144000 bytes; an fb0 that cannot be opened gives "".
        std::string row(fix.line_length, '\0');
        for (int y = 0; y < 300; y++) {
            if (pread(fd, row.data(), row.size(), (off_t)y * fix.line_length) !=
                (ssize_t)row.size()) {
                break;
            }
            pixels.append(row, 0, 240 * 2);
        }
    }
    close(fd);
    return pixels;
}

KernelBoard::KernelBoard(std::vector<std::string> args) : args_(std::move(args)) {
    dir_ = make_temp_dir("tavrin-kernel-");
    peer_ = std::make_unique<Peer>("/");
}

KernelBoard::~KernelBoard() {
    // On a failed test, prints the last 6000 bytes of the product's output and the last 3000 of
    // its errors. Then the process object is released first, while the peer and the working
    // directory still exist.
    if (proc_ && ::testing::Test::HasFailure()) {
        const std::string out = proc_->out(), err = proc_->err();
        std::printf("--- product's standard output, last 6000 bytes:\n%s\n",
                    out.substr(out.size() > 6000 ? out.size() - 6000 : 0).c_str());
        std::printf("--- product's standard error, last 3000 bytes:\n%s\n",
                    err.substr(err.size() > 3000 ? err.size() - 3000 : 0).c_str());
    }
    proc_.reset();
    peer_.reset();
    remove_tree(dir_);
}

void KernelBoard::start(bool wait_connected) {
    // The product's arguments follow its binary.
    std::vector<std::string> argv = {bin_path("tavrin-media")};
    argv.insert(argv.end(), args_.begin(), args_.end());
    proc_ = std::make_unique<Process>(argv, dir_);
    if (wait_connected) {
        // Waits for the control connection, then the video connection, each for up to 20 s scaled
        // by time_scale, and throws if either fails to arrive. With wait_connected false, nothing
        // is accepted here.
        const int timeout_ms = 20000 * time_scale();
        if (!peer_->accept_ctrl(timeout_ms)) {
            throw std::runtime_error("the product did not connect its control channel");
        }
        if (!peer_->accept_video(timeout_ms)) {
            throw std::runtime_error("the product did not connect its video channel");
        }
    }
}

int KernelBoard::stop(int signum) {
    proc_->signal(signum);
    auto status = proc_->wait(30000 * time_scale());
    // Returns the exit status, or -1 if the process has not exited within 30 s scaled. Once it has
    // exited, and unless the peer paused video, it waits up to 10 s scaled for the end of the
    // video channel.
    if (status && !peer_->video_paused()) {
        peer_->video_eof(10000 * time_scale());
    }
    return status ? *status : -1;
}

uint64_t KernelBoard::progress() const {
    // The sum rises when either the received packet count or the product's output grows.
    // ProgressWatch is given this sum in wait_in_slices.
    return peer_->video_stats().packets + (proc_ ? proc_->output_bytes() : 0);
}

bool KernelBoard::wait_packets(uint64_t n, int stall_ms) {
    return wait_for([&] { return peer_->video_stats().packets >= n; }, stall_ms);
}

template <class Wait>
static std::optional<std::string> wait_in_slices(KernelBoard &board, Wait wait, int stall_ms) {
    ProgressWatch watch([&] { return board.progress(); }, stall_ms);
    std::optional<std::string> packet;
    // Waits in 100 ms slices until a packet arrives, the control channel closes, or the watch
    // stops going. A closed control channel therefore ends the wait with nullopt.
    do {
        packet = wait(100);
    } while (!packet && !board.peer().ctrl_closed() && watch.going());
    return packet;
}

std::optional<std::string> KernelBoard::reply(int stall_ms) {
    return wait_in_slices(
        *this,
        [this](int slice_ms) -> std::optional<std::string> {
            // Event packets received while waiting for a reply are read and discarded, so event()
            // will not see them later.
            while (auto packet = peer_->recv(slice_ms)) {
                if (packet->rfind("{\"event\"", 0) != 0) {
                    return packet;
                }
            }
            return std::nullopt;
        },
        stall_ms);
}

std::optional<std::string> KernelBoard::event(int stall_ms) {
    return wait_in_slices(
        *this, [this](int slice_ms) { return peer_->wait_event(slice_ms); }, stall_ms);
}

std::optional<std::string> KernelBoard::event_with(const std::string &text, int stall_ms) {
    std::optional<std::string> e;
    // Every event that is not a video_input_state event containing text is discarded. Each event()
    // call gets its own stall_ms, and nullopt comes back as soon as one of them gives up.
    do {
        e = event(stall_ms);
    } while (e && (e->find("video_input_state") == std::string::npos ||
                   e->find(text) == std::string::npos));
    return e;
}

std::optional<std::string> KernelBoard::request(std::string_view request, int seq, int stall_ms) {
    // A failed send returns nullopt at once, without waiting for a reply.
    if (!peer_->send(request)) {
        return std::nullopt;
    }
    return wait_in_slices(
        *this, [&](int slice_ms) { return peer_->wait_reply(seq, slice_ms); }, stall_ms);
}

bool KernelBoard::blocks_are_memfds() const {
    const std::string dir = "/proc/" + std::to_string(proc_->pid()) + "/fd";
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) {
        return false;
    }
    bool memfd = false;
    while (dirent *entry = readdir(d)) {
        char target[256] = {};
        const std::string link = dir + "/" + entry->d_name;
        // target starts zeroed and readlink may write at most 255 bytes, so the string always ends
        // in a NUL. Entries that are not links, such as "." and "..", fail readlink and are
        // skipped. If the process's fd directory cannot be opened, the result is false.
        if (readlink(link.c_str(), target, sizeof(target) - 1) > 0 &&
            std::strstr(target, "memfd:rockit-mb") != nullptr) {
            memfd = true;
        }
    }
    closedir(d);
    return memfd;
}
