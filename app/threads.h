// Thread creation for the process's workers.
#pragma once

#include <pthread.h>

// Creates a thread with default attributes that never receives SIGINT or
// SIGTERM: those are handled by the main thread alone, whose sleep they cut
// short. Returns pthread_create's result.
int create_worker_thread(pthread_t *thread, void *(*body)(void *), void *arg);
