// Thread creation for the process's workers.
#pragma once

#include <pthread.h>

// Creates a thread with default attributes that never receives a stop
// signal (lifecycle.h): those are handled by the main thread alone, whose
// waits they cut short. Returns pthread_create's result.
int create_worker_thread(pthread_t *thread, void *(*body)(void *), void *arg);
