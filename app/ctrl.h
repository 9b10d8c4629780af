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

// Longest request packet. The control thread reads one byte more, so that a
// longer packet shows as CTRL_REQUEST_MAX + 1 bytes and is refused rather
// than acted on cut.
enum { CTRL_REQUEST_MAX = 1023 };

// Handles one received packet: `len` bytes at `buf`, NUL after them. A
// packet of more than CTRL_REQUEST_MAX bytes is not acted on: it is answered
// "request too long" when its first CTRL_REQUEST_MAX bytes give a `seq` or an
// `action`. A request with a string holding a NUL character is not acted on
// either: it is answered "string with a NUL character".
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
// The error reply. `err` is the error number of the failure it reports (of a
// failed device call, say), 0 when the failure is not a system error (a
// malformed request): never whatever errno an earlier failure left behind.
int write_json_error(int fd, int seq, const char *msg, int err);
