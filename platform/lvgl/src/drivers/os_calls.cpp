// The real system calls behind the drivers' call table.
#include "drivers/os_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int real_open(const char *path, int flags) {
    return ::open(path, flags);
}
int real_close(int fd) {
    return ::close(fd);
}
int real_ioctl(int fd, unsigned long request, void *arg) {
    return ::ioctl(fd, request, arg);
}
void *real_mmap(void *addr, size_t len, int prot, int flags, int fd, off_t offset) {
    return ::mmap(addr, len, prot, flags, fd, offset);
}
int real_munmap(void *addr, size_t len) {
    return ::munmap(addr, len);
}
ssize_t real_read(int fd, void *buf, size_t n) {
    return ::read(fd, buf, n);
}
int real_fcntl_setfl(int fd, int flags) {
    return ::fcntl(fd, F_SETFL, flags);
}

constexpr DriverOsCalls kReal = {real_open,   real_close, real_ioctl,      real_mmap,
                                 real_munmap, real_read,  real_fcntl_setfl};

}  // namespace

DriverOsCalls lv_drv_os = kReal;

void lv_drv_os_reset(void) {
    lv_drv_os = kReal;
}
