// JSON texts of the control channel.
//
// The writer and the scanner work from templates such as "{seq: %d}": bare
// words become quoted member names, punctuation and blanks are copied as
// they stand. The texts they produce and the way they read requests are part
// of the wire contract with the device manager.
#pragma once

#include <cstdarg>

// Formats one JSON text from a template. Conversions: %d (int), %u
// (unsigned), %f (double, printf "%f"), %B (int, true/false), %Q (const
// char *, quoted and escaped; a null pointer is written as null).
// Returns newly allocated text (release with free) or nullptr.
char *json_asprintf(const char *fmt, ...);
char *json_vasprintf(const char *fmt, va_list ap);

// Scans `len` bytes of `str` with a template such as
// "{params: {edid: %Q}}" and returns the number of targets filled.
// Targets: %Q char ** (newly allocated, release with free), %d int *,
// %f float *. Absent members (and null values) leave their target untouched.
// Never reads past `len` bytes.
int json_scanf(const char *str, int len, const char *fmt, ...);
