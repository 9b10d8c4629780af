// Client side of the device manager's Unix packet sockets.
#pragma once

// Connects an AF_UNIX SOCK_SEQPACKET socket to `path` (cut to the 107 bytes
// sun_path holds), waiting while the listener has no room for it until a
// stop is requested (lifecycle.h): then returns -1 with errno EINTR and
// writes nothing. On failure writes "can not create socket" or
// `connect_error` through perror and returns -1; else the descriptor.
int connect_seqpacket(const char *path, const char *connect_error);

// The process lives only as long as its device manager: a write or send
// that fails because the peer has gone (device_manager_gone) ends it as the broken-pipe signal's
// default action would. Sequenced-packet sockets report a vanished peer with EPIPE but raise no
// signal, so the signal is raised here, with its default action restored and unblocked in the
// calling thread.
[[noreturn]] void end_on_broken_pipe(void);

// True for the errors of a send on a sequenced-packet socket whose peer has
// closed: EPIPE, or ECONNRESET once when it left packets unread.
bool device_manager_gone(int err);
