/*
 * Derives milliseconds from the performance counter, whose frequency is fetched on the first call
 * and kept.
 */
#include <windows.h>

#include "platform/platform.h"

namespace {

uint64_t perf_frequency = 1;
bool perf_frequency_known = false;

}  // namespace

// Counter x 1,000 / frequency, the product in 64 bits.
uint64_t now_ms() {
  if (!perf_frequency_known) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // A zero frequency becomes 1, since it is a divisor.
    perf_frequency = (uint64_t)f.QuadPart ? (uint64_t)f.QuadPart : 1;
    perf_frequency_known = true;
  }
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  // At 10,000,000 ticks a second, 25,000,000 ticks give 2,500 ms.
  return (uint64_t)c.QuadPart * 1000u / perf_frequency;
}

void sleep_one_ms() { Sleep(1); }
