// The frame-buffer pool: the capture buffers, lent to the capture device as
// DMA buffers and read by the encoder.
#pragma once

#include <rk_mpi_mb.h>

// 1920 x 1080 x 3 bytes: a YUYV picture (two bytes a pixel) of up to
// 3,110,400 pixels fits, and no larger one can be captured.
#define VIDEO_POOL_BLOCK_SIZE 6220800u
#define VIDEO_POOL_BLOCK_COUNT 3
#define YUYV_BYTES_PER_PIXEL 2u
#define VIDEO_MAX_CAPTURE_PIXELS (VIDEO_POOL_BLOCK_SIZE / YUYV_BYTES_PER_PIXEL)

extern MB_POOL memPool;
