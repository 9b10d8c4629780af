#include "threads.h"

#include <csignal>

#include "lifecycle.h"

int create_worker_thread(pthread_t *thread, void *(*body)(void *), void *arg) {
    sigset_t stop_signals, previous;
    sigemptyset(&stop_signals);
    add_stop_signals(&stop_signals);
    // The new thread inherits the mask in force while it is created.
    pthread_sigmask(SIG_BLOCK, &stop_signals, &previous);
    int rc = pthread_create(thread, nullptr, body, arg);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return rc;
}
