// EDID access and the receiver's status log.
#include "edid.h"

#include <fcntl.h>
#include <linux/v4l2-subdev.h>
#include <sys/ioctl.h>
#include <sys/klog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char SUB_DEVICE_PATH[] = "/dev/v4l-subdev2";

// Kernel log read for the status report: the buffer holds this many bytes,
// the last of them a terminating zero.
enum { STATUS_BUF_SIZE = 40960, SYSLOG_ACTION_READ_ALL = 3 };

static bool valid_edid_size(const unsigned char *buf, int size) {
    return buf != nullptr && (size == EDID_BLOCK_SIZE || size == 2 * EDID_BLOCK_SIZE);
}

// The errno of a failed device call is what the control channel reports, so
// neither the message nor the close may change it (perror itself may).
static void perror_keep_errno(const char *message) {
    int saved = errno;
    perror(message);
    errno = saved;
}

static void close_keep_errno(int fd) {
    int saved = errno;
    close(fd);
    errno = saved;
}

static int open_sub_device(void) {
    int fd = open(SUB_DEVICE_PATH, O_RDWR);
    if (fd < 0) {
        perror_keep_errno("Failed to open device");
    }
    return fd;
}

// One EDID transfer with the receiver, pad 0 from block 0, on a descriptor
// of its own. A write has its checksums put right once the device is open.
// Returns the block count the driver gives back, or -1.
static int transfer_edid(unsigned long request, unsigned char *buf, int size,
                         const char *error_message) {
    int fd = open_sub_device();
    if (fd < 0) {
        return -1;
    }
    if (request == VIDIOC_SUBDEV_S_EDID) {
        fix_edid_checksum(buf, size);
    }
    struct v4l2_edid edid;
    memset(&edid, 0, sizeof(edid));
    edid.pad = 0;
    edid.start_block = 0;
    edid.blocks = size / EDID_BLOCK_SIZE;
    edid.edid = buf;
    if (ioctl(fd, request, &edid) < 0) {
        perror_keep_errno(error_message);
        close_keep_errno(fd);
        return -1;
    }
    close(fd);
    return (int)edid.blocks;
}

int get_edid(unsigned char *buf, int size) {
    if (!valid_edid_size(buf, size)) {
        errno = EINVAL;
        return -1;
    }
    int blocks = transfer_edid(VIDIOC_SUBDEV_G_EDID, buf, size, "Failed to get EDID");
    return blocks < 0 ? -1 : blocks * EDID_BLOCK_SIZE;
}

void fix_edid_checksum(unsigned char *buf, int size) {
    for (int block = 0; block < size / EDID_BLOCK_SIZE; block++) {
        unsigned char *b = buf + block * EDID_BLOCK_SIZE;
        unsigned sum = 0;
        for (int i = 0; i < EDID_BLOCK_SIZE - 1; i++) {
            sum += b[i];
        }
        b[EDID_BLOCK_SIZE - 1] = (unsigned char)((256 - sum % 256) % 256);
    }
}

int set_edid(unsigned char *buf, int size) {
    if (!valid_edid_size(buf, size)) {
        errno = EINVAL;
        return -1;
    }
    return transfer_edid(VIDIOC_SUBDEV_S_EDID, buf, size, "Failed to set EDID") < 0 ? -1 : 0;
}

char *extract_status_report(const char *log) {
    static const char marker[] = "START STATUS";
    const char *last = nullptr;
    for (const char *hit = strstr(log, marker); hit != nullptr; hit = strstr(hit + 1, marker)) {
        last = hit;
    }
    const char *start = log;
    if (last != nullptr) {
        // Back to the '<' of the line's level prefix.
        start = last;
        while (start > log && *start != '<') {
            start--;
        }
    }
    char *report = strdup(start);
    if (report == nullptr) {
        perror("Failed to allocate memory for status");
        return nullptr;
    }
    if (last != nullptr) {
        for (char *p = strstr(report, "<6>"); p != nullptr; p = strstr(p + 3, "<6>")) {
            memcpy(p, "   ", 3);
        }
    }
    return report;
}

char *videoc_log_status(void) {
    int fd = open_sub_device();
    if (fd < 0) {
        return nullptr;
    }
    if (ioctl(fd, VIDIOC_LOG_STATUS) < 0) {
        perror("VIDIOC_LOG_STATUS failed");
        close(fd);
        return nullptr;
    }
    close(fd);
    char *log = (char *)malloc(STATUS_BUF_SIZE);
    if (log == nullptr) {
        perror("Failed to allocate memory for status");
        return nullptr;
    }
    int n = klogctl(SYSLOG_ACTION_READ_ALL, log, STATUS_BUF_SIZE - 1);
    if (n < 0) {
        puts("Failed to read kernel log");
        free(log);
        return nullptr;
    }
    log[n] = '\0';
    char *report = extract_status_report(log);
    free(log);
    return report;
}
