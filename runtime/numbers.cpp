/*
 * Parses decimal integers and clamps them to a range.
 */
#include "runtime/numbers.h"

int read_clamped_int(const char* text, int low, int high, int* out, const char** end) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  // Digits beyond what fits in 32 bits saturate instead of growing.
  long long v = 0;
  // The test precedes the multiplication, so v stays below 100,000,000,000; further digits are
  // skipped but still move p past them.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v < 10000000000LL) v = v * 10 + (*p - '0');
  if (negative) v = -v;
  *out = v < low ? low : v > high ? high : (int)v;
  if (end) *end = p;
  return 1;
}

int clamped_int_or_zero(const char* text, int low, int high) {
  // Zero clamped to 5..10 is 5, which stays when no digits are found.
  int v = 0 < low ? low : 0 > high ? high : 0;
  read_clamped_int(text, low, high, &v);
  return v;
}
