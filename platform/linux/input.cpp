/*
 * Polls and reads standard input straight from its descriptor; end of input and read errors both
 * give 0.
 */
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/raw_input.h"

int raw_input_ready() {
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) > 0 ? 1 : 0;
}

long raw_input_read(char* out, long size) {
  ssize_t n;
  do n = read(STDIN_FILENO, out, (size_t)size);
  while (n < 0 && errno == EINTR);
  return n > 0 ? (long)n : 0;
}
