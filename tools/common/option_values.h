// The values of the tools' command-line options.
#pragma once
#include <cstdlib>

// 1 and the value when text is a whole number within lo..hi, else 0.
inline int parse_whole_number(const char* text, long long lo, long long hi, long long* out) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const long long n = std::strtoll(text, &end, 10);
  if (!end || *end || n < lo || n > hi) return 0;
  *out = n;
  return 1;
}

// 1 and the value when text is a number within lo..hi, else 0.
inline int parse_real_number(const char* text, double lo, double hi, double* out) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  const double n = std::strtod(text, &end);
  if (!end || *end || !(n >= lo && n <= hi)) return 0;
  *out = n;
  return 1;
}

// The walk over the words of a command line: word i is the option, word
// i + 1 its value; a take_ function that accepts the value moves past it.
struct argument_cursor {
  int argc;
  char** argv;
  int i;
};

inline const char* option_value(const argument_cursor* c) { return c->i + 1 < c->argc ? c->argv[c->i + 1] : nullptr; }

inline int take_text(argument_cursor* c, const char** out) {
  const char* v = option_value(c);
  if (!v) return 0;
  *out = v;
  ++c->i;
  return 1;
}

inline int take_whole_number(argument_cursor* c, long long lo, long long hi, long long* out) {
  if (!parse_whole_number(option_value(c), lo, hi, out)) return 0;
  ++c->i;
  return 1;
}

inline int take_real_number(argument_cursor* c, double lo, double hi, double* out) {
  if (!parse_real_number(option_value(c), lo, hi, out)) return 0;
  ++c->i;
  return 1;
}
