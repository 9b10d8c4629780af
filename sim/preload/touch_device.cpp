/*
 * Emulates the touch controller's evdev node over a ring in the shared board state, which the tool
 * writes. touch_head counts every record ever written, and each open file keeps its own cursor_,
 * starting at the head as it was at open. read turns records from cursor_ up to the head into
 * input_event structs. It reports SYN_DROPPED when the ring has overwritten unread records, and
 * waits on the board generation when nothing is new. An eventfd readiness shows whether records
 * wait; read and on_board_change keep it current. ioctl answers the identity and capability
 * queries of a single-point absolute device and reads the live position and pressed state from the
 * board.
 */
#include "touch_device.h"

#include <fcntl.h>
#include <linux/input.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "board_state.h"
#include "real_libc.h"
#include "sim_process.h"

namespace tavrin_sim {
namespace {

void set_bit(unsigned char *bits, unsigned bit) {
    // Bits count from the low bit of byte 0, the evdev bitmap layout: bit 10 is bit 2 of byte 1.
    bits[bit / 8] |= 1u << (bit % 8);
}

// Copies a bitmap into the caller's buffer; returns the bytes copied, as the
// kernel does.
long copy_bits(void *arg, unsigned long request, const unsigned char *bits, size_t size) {
    if (arg == nullptr)
        return -EFAULT;
    // The buffer size is the size field of the request code. A shorter buffer gets a truncated
    // bitmap, and a longer one is zero past the bitmap.
    const size_t length = std::min<size_t>(_IOC_SIZE(request), size);
    std::memset(arg, 0, _IOC_SIZE(request));
    std::memcpy(arg, bits, length);
    return static_cast<long>(length);
}

long copy_string(void *arg, unsigned long request, const char *text) {
    if (arg == nullptr)
        return -EFAULT;
    const size_t size = _IOC_SIZE(request);
    if (size == 0)
        return 0;
    // Copies the NUL when it fits. With a buffer of 8 and a 12-character text, 8 bytes are copied
    // and the last is forced to NUL, leaving 7 characters.
    const size_t length = std::min(size, std::strlen(text) + 1);
    std::memcpy(arg, text, length);
    static_cast<char *>(arg)[length - 1] = '\0';
    return static_cast<long>(length);
}

}  // namespace

int TouchDevice::open(SimProcess &sim, const DeviceNode &node, int flags,
                      std::shared_ptr<Device> *device) {
    Backing backing;
    if (const int error = eventfd_backing(flags, &backing))
        return error;
    // Starting at the current head, the new file skips every event written before it opened.
    const std::uint64_t start =
        std::atomic_ref<std::uint64_t>(sim.board().state().touch_head).load();
    device->reset(
        new TouchDevice(sim, node, backing.status, Readiness::eventfd(backing.own), start));
    sim.ensure_watcher();
    return backing.fd;
}

std::uint64_t TouchDevice::head() {
    return std::atomic_ref<std::uint64_t>(board().state().touch_head)
        .load(std::memory_order_acquire);
}

void TouchDevice::update_readiness_locked() {
    readiness_.set(head() > cursor_);
}

void TouchDevice::on_board_change() {
    std::lock_guard lock(mutex_);
    update_readiness_locked();
}

ssize_t TouchDevice::read(int, void *buf, size_t count) {
    // At least one whole input_event must fit; bytes beyond the last whole event are left
    // untouched.
    if (count < sizeof(input_event))
        return -EINVAL;
    if (buf == nullptr)
        return -EFAULT;
    const size_t capacity = count / sizeof(input_event);
    // Counted once per call, not once per pass of the wait loop.
    board().count(board().state().counters.touch_reads);
    for (;;) {
        // The generation is taken before looking, so a record written after the check ends the
        // wait at once.
        const std::uint32_t generation = board().generation();
        std::vector<input_event> out;
        {
            std::lock_guard lock(mutex_);
            // mutex_ guards cursor_ and the board lock keeps the ring still while records are
            // copied, always taken in this order.
            Board::Lock board_lock(board());
            const SharedState &state = board().state();
            const std::uint64_t written = state.touch_head;
            // Head and cursor grow without wrapping. With a capacity of 4, head 10 and cursor 3, 7
            // records are unread; the cursor jumps to 6 and one SYN_DROPPED goes first.
            if (written - cursor_ > SharedState::kTouchCapacity) {
                // The reader fell behind the ring: tell it, as evdev does.
                cursor_ = written - SharedState::kTouchCapacity;
                input_event dropped{};
                dropped.type = EV_SYN;
                dropped.code = SYN_DROPPED;
                out.push_back(dropped);
            }
            // SYN_DROPPED takes one of the capacity slots. Records that do not fit stay for the
            // next read and keep readiness set.
            while (cursor_ < written && out.size() < capacity) {
                const TouchRecord &r = state.touch[cursor_ % SharedState::kTouchCapacity];
                input_event e{};
                e.time.tv_sec = static_cast<time_t>(r.sec);
                e.time.tv_usec = static_cast<suseconds_t>(r.usec);
                e.type = r.type;
                e.code = r.code;
                e.value = r.value;
                out.push_back(e);
                ++cursor_;
            }
            readiness_.set(cursor_ < written);
        }
        if (!out.empty()) {
            // Copied out after both locks are released; only whole events are returned.
            std::memcpy(buf, out.data(), out.size() * sizeof(input_event));
            board().count(board().state().counters.touch_events_read, out.size());
            // A gesture being played waits for its touch to be read.
            board().notify();
            return static_cast<ssize_t>(out.size() * sizeof(input_event));
        }
        // A non-blocking file with nothing new gets -EAGAIN, as an empty evdev gives.
        if (nonblocking())
            return -EAGAIN;
        board().wait_for_change(generation, 1000);
    }
}

long TouchDevice::ioctl(unsigned long request, void *arg) {
    const unsigned nr = _IOC_NR(request);
    // Any request that is not an evdev ('E') request is refused before the others are considered.
    if (_IOC_TYPE(request) != 'E')
        return -ENOTTY;
    switch (request) {
        case EVIOCGVERSION:
            if (arg == nullptr)
                return -EFAULT;
            *static_cast<int *>(arg) = EV_VERSION;
            return 0;
        case EVIOCGID: {
            if (arg == nullptr)
                return -EFAULT;
            auto *id = static_cast<input_id *>(arg);
            id->bustype = BUS_I2C;
            id->vendor = 0x0416;
            id->product = 0x038f;
            id->version = 0x0100;
            return 0;
        }
        // A grab is accepted and has no effect.
        case EVIOCGRAB:
            return 0;
        default:
            break;
    }
    // All remaining supported requests read from the device.
    if (_IOC_DIR(request) != _IOC_READ)
        return -ENOTTY;
    // Clearing the size field lets EVIOCGNAME(len) and the like match their zero-length codes for
    // any buffer length.
    const unsigned long sized =
        request & ~(static_cast<unsigned long>(_IOC_SIZEMASK) << _IOC_SIZESHIFT);
    if (sized == EVIOCGNAME(0))
        return copy_string(arg, request, kTouchName);
    if (sized == EVIOCGPHYS(0))
        return copy_string(arg, request, "ff510000.i2c/input0");
    if (sized == EVIOCGPROP(0)) {
        unsigned char props[(INPUT_PROP_MAX + 8) / 8] = {};
        set_bit(props, INPUT_PROP_DIRECT);
        return copy_bits(arg, request, props, sizeof props);
    }
    if (sized == EVIOCGKEY(0)) {
        unsigned char keys[(KEY_MAX + 8) / 8] = {};
        // BTN_TOUCH is reported as held while the board says the panel is pressed.
        if (std::atomic_ref<std::int32_t>(board().state().touch_pressed).load() != 0) {
            set_bit(keys, BTN_TOUCH);
        }
        return copy_bits(arg, request, keys, sizeof keys);
    }
    // EVIOCGBIT numbers run from 0x20, one per event type: 0x20 asks which types exist, and 0x23
    // (0x20 + EV_ABS) asks which axes.
    if (nr >= 0x20 && nr < 0x20 + EV_MAX + 1) {  // EVIOCGBIT(ev, len)
        // Sized for the largest bitmap, the key bitmap, since every case fills this one buffer.
        unsigned char bits[(KEY_MAX + 8) / 8] = {};
        size_t size = 0;
        switch (nr - 0x20) {
            case 0:  // the event types themselves
                set_bit(bits, EV_SYN);
                set_bit(bits, EV_KEY);
                set_bit(bits, EV_ABS);
                size = (EV_MAX + 8) / 8;
                break;
            case EV_KEY:
                set_bit(bits, BTN_TOUCH);
                size = (KEY_MAX + 8) / 8;
                break;
            case EV_ABS:
                set_bit(bits, ABS_X);
                set_bit(bits, ABS_Y);
                size = (ABS_MAX + 8) / 8;
                break;
            default:
                // Any other type gets one zero byte: no codes.
                size = 1;
                break;
        }
        return copy_bits(arg, request, bits, size);
    }
    // EVIOCGABS numbers run from 0x40 plus the axis; only X and Y exist, and other axes get
    // -EINVAL.
    if (nr >= 0x40 && nr < 0x40 + ABS_MAX + 1) {  // EVIOCGABS(abs)
        auto *info = static_cast<input_absinfo *>(arg);
        if (info == nullptr)
            return -EFAULT;
        const unsigned axis = nr - 0x40;
        if (axis != ABS_X && axis != ABS_Y)
            return -EINVAL;
        std::memset(info, 0, sizeof *info);
        SharedState &state = board().state();
        info->value =
            std::atomic_ref<std::int32_t>(axis == ABS_X ? state.touch_x : state.touch_y).load();
        info->minimum = 0;
        // The controller reports points on the panel as it is mounted.
        info->maximum = axis == ABS_X ? kPanelWidth - 1 : kPanelHeight - 1;
        return 0;
    }
    return -ENOTTY;
}

}  // namespace tavrin_sim
