// Control channel: the one JSON connection to the device manager.
#pragma once

#include <pthread.h>

// Connected control socket; 0 means no connection.
extern int ctrl_client_fd;
extern pthread_t ctrl_thread;

int connect_ctrl_client(const char *path);
void start_ctrl_loop(void);
void stop_ctrl_loop(void);
void *handle_client(void *arg);

// Handles one received request packet (`len` bytes at `buf`, NUL after them).
void handle_ctrl_packet(char *buf, int len);

// Formats one JSON text from a template and writes it as one packet with a
// single write. Returns what write returned, or -1 when the text could not be
// built. Only the live control connection is written to: a descriptor that
// has been closed (or was never the connection) is skipped and 0 returned.
int write_json(int fd, const char *fmt, ...);
int write_json_error(int fd, int seq, const char *msg);
