// Client side of the device manager's Unix packet sockets.
#pragma once

// Connects an AF_UNIX SOCK_SEQPACKET socket to `path` (cut to the 107 bytes
// sun_path holds). On failure writes "can not create socket" or
// `connect_error` through perror and returns -1; else the descriptor.
int connect_seqpacket(const char *path, const char *connect_error);
