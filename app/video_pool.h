// The frame-buffer pool: the capture buffers, lent to the capture device as
// DMA buffers and read by the encoder.
#pragma once

#include <rk_mpi_mb.h>

// 1920 x 1080 x 3 bytes: a YUYV picture of up to 3,110,400 pixels fits.
#define VIDEO_POOL_BLOCK_SIZE 6220800u
#define VIDEO_POOL_BLOCK_COUNT 3

extern MB_POOL memPool;
