#include "platform/platform.h"

#include <sys/select.h>
#include <time.h>
#include <unistd.h>

uint64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

int input_waiting() {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  timeval no_wait = {0, 0};
  // Only the descriptor is asked: bytes already taken into the stdio buffer
  // are not seen. A failing call counts as no input.
  return select(STDIN_FILENO + 1, &readable, nullptr, nullptr, &no_wait) > 0 ? 1 : 0;
}

void sleep_one_ms() { usleep(1000); }
