// The capture loop: the streaming thread's body and the pipeline it owns.
#pragma once

// The streaming thread. `arg` is the number of the streaming run it serves
// (stream_config_begin_run); it ends once the run asked for is another.
// Only one streaming thread at a time owns the pipeline: one started while
// an earlier one is still ending waits for it.
void *run_video_stream(void *arg);

// Returns once no streaming thread owns the pipeline (shutdown, after
// every start has been refused).
void capture_wait_idle(void);
