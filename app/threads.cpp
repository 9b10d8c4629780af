#include "threads.h"

#include <csignal>

int create_worker_thread(pthread_t *thread, void *(*body)(void *), void *arg) {
    sigset_t stop_signals, previous;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // The new thread inherits the mask in force while it is created.
    pthread_sigmask(SIG_BLOCK, &stop_signals, &previous);
    int rc = pthread_create(thread, nullptr, body, arg);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return rc;
}
