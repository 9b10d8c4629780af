// The C library's own entry points behind the ones this library replaces,
// looked up once with dlsym(RTLD_NEXT).
#pragma once

#include <pthread.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace tavrin_sim::real {

// Each of these is defined in real_libc.cpp as a call into the next definition after this library,
// so calling one bypasses the wrappers. A symbol that is missing aborts the process on first use.
int open(const char *path, int flags, mode_t mode);
int openat(int dirfd, const char *path, int flags, mode_t mode);
FILE *fopen(const char *path, const char *mode);
int fclose(FILE *file);
int close(int fd);
int dup(int fd);
int dup2(int fd, int fd2);
int dup3(int fd, int fd2, int flags);
// fcntl and ioctl take their optional argument as a single pointer; the ioctl wrapper passes on
// whatever va_arg read.
int fcntl(int fd, int cmd, void *arg);
int ioctl(int fd, unsigned long request, void *arg);
ssize_t read(int fd, void *buf, size_t count);
ssize_t write(int fd, const void *buf, size_t count);
int rename(const char *from, const char *to);
int renameat(int from_dirfd, const char *from, int to_dirfd, const char *to);
int unlink(const char *path);
int unlinkat(int dirfd, const char *path, int flags);
// Only mmap is declared; the mmap64 wrapper also reaches the C library through this one.
void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset);
int klogctl(int type, char *buf, int len);
int connect(int fd, const struct sockaddr *addr, socklen_t len);
int setsockopt(int fd, int level, int name, const void *value, socklen_t len);
ssize_t send(int fd, const void *buf, size_t len, int flags);
ssize_t sendto(int fd, const void *buf, size_t len, int flags, const struct sockaddr *addr,
               socklen_t addr_len);
ssize_t sendmsg(int fd, const struct msghdr *msg, int flags);
int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*body)(void *), void *arg);
int stat(const char *path, struct stat *st);
int lstat(const char *path, struct stat *st);
int fstat(int fd, struct stat *st);
int fstatat(int dirfd, const char *path, struct stat *st, int flags);
int statx(int dirfd, const char *path, int flags, unsigned mask, struct statx *st);
int access(const char *path, int mode);
int faccessat(int dirfd, const char *path, int mode, int flags);
int euidaccess(const char *path, int mode);

}  // namespace tavrin_sim::real
