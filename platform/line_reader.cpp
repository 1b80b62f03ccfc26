// Line reader over standard input with a buffer of its own; the system's
// read and waiting-bytes test come from raw_input.h.
#include <string.h>

#include "platform/platform.h"
#include "platform/raw_input.h"

namespace {

char buffer[65536];
int start = 0, end = 0;
bool at_eof = false;

bool line_buffered() { return memchr(buffer + start, '\n', (size_t)(end - start)) != nullptr; }

// Reads what standard input has into the buffer; blocks when asked to.
void fill(bool block) {
  if (at_eof) return;
  if (start > 0 && (end == (int)sizeof buffer || !block)) {
    memmove(buffer, buffer + start, (size_t)(end - start));
    end -= start;
    start = 0;
  }
  if (end == (int)sizeof buffer) return;  // a full buffer is handed out in pieces
  if (!block && !raw_input_ready()) return;
  const long n = raw_input_read(buffer + end, (long)sizeof buffer - end);
  if (n <= 0) at_eof = true;
  else end += (int)n;
}

}  // namespace

int input_waiting() {
  if (line_buffered() || at_eof) return 1;
  fill(false);
  return line_buffered() || at_eof || end - start >= (int)sizeof buffer / 2 ? 1 : 0;
}

int read_input_line(char* out, int size) {
  if (size <= 1) return 0;
  while (!line_buffered() && !at_eof && end - start < size - 1) fill(true);
  if (start == end) return 0;  // end of input
  const char* nl = (const char*)memchr(buffer + start, '\n', (size_t)(end - start));
  int take = nl ? (int)(nl - (buffer + start)) + 1 : end - start;
  if (take > size - 1) take = size - 1;
  memcpy(out, buffer + start, (size_t)take);
  out[take] = '\0';
  start += take;
  if (start == end) start = end = 0;
  return take;
}
