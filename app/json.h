// JSON texts of the control channel.
//
// The writer and the scanner work from templates such as "{seq: %d}": bare
// words become quoted member names, punctuation and blanks are copied as
// they stand. The texts they produce and the way they read requests are part
// of the wire contract with the device manager.
#pragma once

#include <cstdarg>

// Formats one JSON text from a template. Conversions: %d (int), %u
// (unsigned), %U (unsigned long long, for 64-bit counters), %f (double,
// printf "%f"; NaN and infinities, which JSON cannot carry, as 0), %B (int,
// true/false), %Q (const char *, quoted with " and \ escaped, control bytes as \u00XX; a null
// pointer is written as null). A quoted part of the template is copied as
// written. An unknown conversion makes the call fail.
// Returns newly allocated text (release with free) or nullptr.
char *json_asprintf(const char *fmt, ...);
char *json_vasprintf(const char *fmt, va_list ap);

// Scans `len` bytes of `str` with a template such as
// "{params: {edid: %Q}}" and returns the number of targets filled.
// Targets: %Q char ** (newly allocated, release with free), %d int *,
// %f float *. Absent members (and null values) leave their target untouched.
// %Q takes a string decoded, any other value as its JSON text; %d takes an
// integer number or a string holding one; %f takes a number; longer than 31
// characters counts as absent. Members are read up to the first syntax
// error, cut, nesting deeper than 32 levels or the 1024th token; the first
// of two members at the same path wins, and a number that runs into the end
// of the bytes counts as cut. Bytes that are not an object fill nothing.
// A string holding a NUL character (\u0000) is not handed to %Q: cut at
// its NUL it would read as another value, so it counts as absent.
// Never reads past `len` bytes.
int json_scanf(const char *str, int len, const char *fmt, ...);

// True when a string that a scan of these bytes reads (a member name or a
// value) holds a NUL character, which no C text can carry whole.
bool json_has_nul_string(const char *str, int len);
