#include "lifecycle.h"

#include <poll.h>
#include <pthread.h>

#include <atomic>

// The only stop request of the process: cleared once, by the first stop
// signal.
static std::atomic<bool> running{true};
static_assert(std::atomic<bool>::is_always_lock_free);
static std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Only records the request: the stop sequence itself (printing, closing the
// control connection, joining the streaming thread) is not async-signal-safe
// and runs on the main thread once its wait is cut short.
static void handle_signal(int signum) {
    bool expected = true;
    if (!running.compare_exchange_strong(expected, false)) {
        return;
    }
    stop_signal = signum;
}

void add_stop_signals(sigset_t *set) {
    sigaddset(set, SIGINT);
    sigaddset(set, SIGTERM);
    sigaddset(set, SIGHUP);
}

void install_stop_handlers(void) {
    struct sigaction action = {};
    action.sa_handler = handle_signal;
    sigemptyset(&action.sa_mask);
    add_stop_signals(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the interrupted wait returns EINTR
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool stop_requested(void) {
    return !running;
}

int stop_signal_number(void) {
    return stop_signal;
}

// The stop signals are blocked between the look at the request and the
// wait, and unblocked only by the wait itself, so a signal that comes in
// between is not missed.
bool wait_for_stop_request_or(int fd, int timeout_ms) {
    sigset_t stop_signals, previous;
    sigemptyset(&stop_signals);
    add_stop_signals(&stop_signals);
    pthread_sigmask(SIG_BLOCK, &stop_signals, &previous);
    sigset_t waiting = previous;
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGTERM);
    sigdelset(&waiting, SIGHUP);
    if (running) {
        struct pollfd p = {fd, POLLIN, 0};
        struct timespec timeout = {timeout_ms / 1000, (long)(timeout_ms % 1000) * 1000000L};
        ppoll(&p, 1, timeout_ms < 0 ? nullptr : &timeout, &waiting);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return !running;
}
