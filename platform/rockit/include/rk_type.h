// Basic scalar types of the media library's interface.
#ifndef RK_TYPE_H
#define RK_TYPE_H

#include <stdint.h>

typedef uint8_t RK_U8;
typedef uint16_t RK_U16;
typedef uint32_t RK_U32;
typedef uint64_t RK_U64;
typedef int8_t RK_S8;
typedef int16_t RK_S16;
typedef int32_t RK_S32;
typedef int64_t RK_S64;
typedef char RK_CHAR;
typedef float RK_FLOAT;
typedef double RK_DOUBLE;
typedef void RK_VOID;
// 32 bits wide on every host, 64-bit ones included, as the library declares them.
typedef uint32_t RK_UL;
typedef int32_t RK_SL;
typedef uint32_t RK_SIZE_T;
typedef uint32_t RK_LENGTH_T;
typedef unsigned int RK_HANDLE;

// An enum rather than an integer so that C++ callers must say RK_TRUE or
// RK_FALSE, as they would have to with a strict toolchain on the board.
typedef enum {
    RK_FALSE = 0,
    RK_TRUE = 1,
} RK_BOOL;

#ifndef NULL
#define NULL 0L
#endif
#define RK_NULL 0L

#define RK_SUCCESS 0
#define RK_FAILURE (-1)

#endif
