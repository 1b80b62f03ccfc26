/*
 * Gives monotonic time as a full 64-bit millisecond count, and a short sleep.
 */
#include "platform/platform.h"

#include <time.h>
#include <unistd.h>

uint64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
}

void sleep_one_ms() { usleep(1000); }
