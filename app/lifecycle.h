// The process's one stop request, made by the first SIGINT, SIGTERM or
// SIGHUP, and the waits of the main thread that it ends.
#pragma once

#include <signal.h>

// Adds the stop signals to `set`.
void add_stop_signals(sigset_t *set);

// Installs the stop handler for the stop signals. It only records the
// request; the stop sequence runs on the main thread. The handler does not
// restart the call it interrupts, so a stop signal ends any blocking wait of
// the main thread (worker threads block the stop signals).
void install_stop_handlers(void);

// True once a stop signal has arrived.
bool stop_requested(void);
// The signal that asked for the stop; 0 before.
int stop_signal_number(void);

// Waits for a stop request, for `fd` to become readable, or `timeout_ms`
// (negative: no limit), whichever comes first; true when a stop has been
// requested.
bool wait_for_stop_request_or(int fd, int timeout_ms);

// The longest a blocking wait of start-up that a signal cannot cut short
// (one that had not begun when the signal came) goes on before it looks at
// the stop request again.
enum { STOP_CHECK_MS = 200 };
