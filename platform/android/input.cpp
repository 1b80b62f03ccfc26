/*
 * Tests and reads standard input at descriptor level; whichever function runs first looks the
 * descriptor up and keeps it.
 */
#include <errno.h>
#include <stdio.h>
#include <sys/select.h>
#include <unistd.h>

#include "platform/raw_input.h"

namespace {

int stdin_descriptor = -1;

}  // namespace

// select on the one descriptor with a zero time-out.
int raw_input_ready() {
  if (stdin_descriptor < 0) stdin_descriptor = fileno(stdin);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(stdin_descriptor, &readable);
  timeval no_wait = {0, 0};
  return select(stdin_descriptor + 1, &readable, nullptr, nullptr, &no_wait) > 0 ? 1 : 0;
}

long raw_input_read(char* out, long size) {
  if (stdin_descriptor < 0) stdin_descriptor = fileno(stdin);
  ssize_t n;
  do n = read(stdin_descriptor, out, (size_t)size);
  while (n < 0 && errno == EINTR);
  // End of input and a failed read both give 0, which the line reader takes as the end.
  return n > 0 ? (long)n : 0;
}
