#include <stdint.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"

// Seconds x 1,000 + nanoseconds / 1,000,000 in 32 bits: the callers keep
// times as 32-bit values and compare them with wrap-around.
uint64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint32_t)((uint32_t)ts.tv_sec * 1000u + (uint32_t)(ts.tv_nsec / 1000000));
}

void sleep_one_ms() { usleep(1000); }
