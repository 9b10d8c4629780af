// The operating-system calls the drivers make, behind a table so that tests can stand in
// for devices that a test machine does not have.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct DriverOsCalls {
    int (*open)(const char *path, int flags);
    int (*close)(int fd);
    int (*ioctl)(int fd, unsigned long request, void *arg);
    void *(*mmap)(void *addr, size_t len, int prot, int flags, int fd, off_t offset);
    int (*munmap)(void *addr, size_t len);
    ssize_t (*read)(int fd, void *buf, size_t n);
    int (*fcntl_setfl)(int fd, int flags);
};

// Starts out as the real system calls.
extern DriverOsCalls lv_drv_os;
void lv_drv_os_reset(void);
