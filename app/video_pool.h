// The media system and the frame-buffer pool: the capture buffers, lent to
// the capture device as DMA buffers and read by the encoder.
#pragma once

#include <cstdint>

#include <rk_mpi_mb.h>

// 1920 x 1080 x 3 bytes: a YUYV picture (two bytes a pixel) of up to
// 3,110,400 pixels fits, and no larger one can be captured.
#define VIDEO_POOL_BLOCK_SIZE 6220800u
#define VIDEO_POOL_BLOCK_COUNT 3
#define YUYV_BYTES_PER_PIXEL 2u
#define VIDEO_MAX_CAPTURE_PIXELS (VIDEO_POOL_BLOCK_SIZE / YUYV_BYTES_PER_PIXEL)

// The pool; -1 when there is none.
extern MB_POOL memPool;

// Whether a picture of this size fits a capture buffer at all.
inline bool picture_fits_block(int32_t width, int32_t height) {
    return (uint64_t)width * (uint64_t)height <= VIDEO_MAX_CAPTURE_PIXELS;
}

// Creates the pool; 0 or -1.
int buf_init(void);

// Tears the media system down and brings it up again as at start-up (the
// media library, then the pool); only when nothing holds a block of the
// pool. False when a step failed (logged): the next call goes on from
// there, so a media system that did come up is not torn down again for a
// pool that would not.
bool video_reinit_media(void);

// Destroys the pool, if there is one (shutdown).
void video_pool_destroy(void);
