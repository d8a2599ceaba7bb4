// parse_number.h - whole decimal numbers from the benchmark programs'
// command lines and result files, refused unless the whole text is a
// number within the given range.
#ifndef BENCH_PARSE_NUMBER_H
#define BENCH_PARSE_NUMBER_H

#include <cerrno>
#include <cstdlib>

// The whole decimal number s, in [lo, hi], into *out; false otherwise.
inline bool ParseLong(const char *s, long lo, long hi, long *out)
{
  char *end;
  errno = 0;
  long v = strtol(s, &end, 10);
  if( errno != 0 || end == s || *end != '\0' || v < lo || v > hi )
    return false;
  *out = v;
  return true;
}

inline bool ParseInt(const char *s, long lo, long hi, int *out)
{
  long v;
  if( !ParseLong(s, lo, hi, &v) )
    return false;
  *out = (int) v;
  return true;
}

// The whole number s (not negative) into *out; false otherwise.
inline bool ParseDouble(const char *s, double *out)
{
  char *end;
  errno = 0;
  double v = strtod(s, &end);
  if( errno != 0 || end == s || *end != '\0' || !(v >= 0.0) )
    return false;
  *out = v;
  return true;
}

#endif
