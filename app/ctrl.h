// Control channel: the one JSON connection to the device manager.
#pragma once

#include <atomic>

// Connected control socket; 0 means no connection. Read by every writer
// without the lock that orders its close; write_json checks it again under
// that lock before writing.
extern std::atomic<int> ctrl_client_fd;

int connect_ctrl_client(const char *path);
// Starts the control thread; 0, or the error of its creation.
int start_ctrl_loop(void);
// Shuts the connection down; requests read from then on are not acted on.
void stop_ctrl_loop(void);

// Handles one received request packet (`len` bytes at `buf`, NUL after them).
void handle_ctrl_packet(char *buf, int len);

// Formats one JSON text from a template and writes it as one packet with a
// single write. Returns what write returned (the text's length), or -1 when
// the text could not be built. Only the live control connection is written
// to: a descriptor that has been closed (or was never the connection) is
// skipped and 0 returned, and so is a packet the device manager left no room
// for within a bounded wait. A device manager that has gone (EPIPE) ends the
// process, and so does its end of the connection seen by the control thread
// (a hang-up or a reset; an empty packet only ends the control loop).
int write_json(int fd, const char *fmt, ...);
int write_json_error(int fd, int seq, const char *msg);
