// The platform layer of the fuzz targets: standard input is the rest of the
// fuzz input, held in memory, and the clock runs on its own, a long step at
// every reading, so that every timed search ends after a few polls. A
// search that waits for the interface (a UCI ponder or infinite search
// that has finished its depth) calls the sleep hook, where the target plays
// the interface's "stop".
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/platform.h"

namespace {

const char* input_data = nullptr;
size_t input_left = 0;
uint64_t clock_ms = 1000;

}  // namespace

void (*fuzz_sleep_hook)() = nullptr;

void fuzz_set_input(const char* data, size_t size) {
  input_data = data;
  input_left = size;
}

uint64_t now_ms() {
  clock_ms += fuzz_clock_step_ms;
  return clock_ms;
}

void sleep_one_ms() {
  if (fuzz_sleep_hook) fuzz_sleep_hook();
}

// A line or the end of input is always there: nothing ever blocks.
int input_waiting() { return 1; }

int read_input_line(char* out, int size) {
  if (size <= 1 || input_left == 0) return 0;
  const void* nl = std::memchr(input_data, '\n', input_left);
  size_t take = nl ? (size_t)((const char*)nl - input_data) + 1 : input_left;
  if (take > (size_t)size - 1) take = (size_t)size - 1;
  std::memcpy(out, input_data, take);
  out[take] = '\0';
  input_data += take;
  input_left -= take;
  return (int)take;
}
