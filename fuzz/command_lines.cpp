#include "fuzz/command_lines.h"

#include <time.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "front/command_input.h"
#include "front/reader.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "runtime/settings.h"
#include "search/driver.h"

namespace {

// The interface's "stop" for a UCI search that waits for one.
void send_stop() { stop_request = 1; }

// A UCI ponder or infinite search reads no clock: it ends on "stop" alone,
// and in a position with many promotions its first iterations can take
// minutes. A thread plays the interface that has waited long enough (a
// tenth of a second of real time) and sends "stop", as the UCI reader
// thread would pass it on.
std::atomic<uint32_t> lines_started{0};

void stop_long_waits() {
  uint32_t seen = 0;
  int ticks = 0;
  for (;;) {
    const timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    const int mode = search_mode;
    const uint32_t line = lines_started;
    if (protocol_mode != protocol_uci || (mode != 2 && mode != 3) || line != seen) {
      seen = line;
      ticks = 0;
      continue;
    }
    if (++ticks >= 10) {
      stop_request = 1;
      ticks = 0;
    }
  }
}

}  // namespace

void fuzz_command_lines(const uint8_t* data, size_t size, int protocol, int line_size, void (*handle)(char* line)) {
  const std::string text = fuzz_text(data, size);
  if (fuzz_input_refused(text)) return;
  fuzz_reset(protocol);
  static bool watching = false;
  if (protocol == 2 && !watching) {
    watching = true;
    std::thread(stop_long_waits).detach();
  }
  fuzz_sleep_hook = send_stop;
  fuzz_set_input(text.data(), text.size());
  std::vector<char> line((size_t)line_size);
  for (;;) {
    if (protocol == 2) {
      // The UCI loop's reader cuts at the line end and hands over the text.
      const int n = read_input_line(line.data(), line_size);
      if (n <= 0) break;
      const bool cut = line[n - 1] != '\n' && n == line_size - 1;
      line[std::strcspn(line.data(), "\r\n")] = '\0';
      if (cut) {
        // The rest of an over-long line is dropped, as the reader does.
        char rest[256];
        int k;
        while ((k = read_input_line(rest, sizeof rest)) > 0 && rest[k - 1] != '\n') {
        }
      }
    } else if (!read_command_line(line.data())) {
      break;
    }
    lines_started.fetch_add(1);
    handle(line.data());
    search_mode = search_idle;
    stop_search = 0;
  }
  fuzz_sleep_hook = nullptr;
}
