#include "front/reader.h"

#include <cstdio>
#include <cstring>

#include "runtime/output.h"
#include "runtime/settings.h"
#include "platform/build.h"
#include "platform/platform.h"
#include "platform/thread.h"
#include "search/driver.h"

char input_ring[input_ring_slots][input_line_size];
std::atomic<int> input_ring_write{0};
std::atomic<int> input_ring_read{0};
std::atomic<int> input_eof{0};

std::atomic<int> stop_request{0};
std::atomic<int> ponderhit_request{0};
std::atomic<uint32_t> go_lines_queued{0};
std::atomic<uint32_t> go_commands_done{0};
std::atomic<uint32_t> stop_request_serial{0};
std::atomic<uint32_t> ponderhit_request_serial{0};

namespace {

void cut_line_ends(char* line) {
  line[strcspn(line, "\n")] = '\0';
  line[strcspn(line, "\r")] = '\0';
}

// The first word of line into word (bounded); 0 when the line holds none.
int first_word(const char* line, char* word, size_t size) {
  while (*line == ' ' || *line == '\t' || *line == '\v' || *line == '\f') ++line;
  size_t n = 0;
  while (line[n] && line[n] != ' ' && line[n] != '\t' && line[n] != '\v' && line[n] != '\f') ++n;
  if (n == 0) return 0;
  const size_t k = n < size - 1 ? n : size - 1;
  memcpy(word, line, k);
  word[k] = '\0';
  return 1;
}

// "go" is counted by the rule the loop takes a command's first word with:
// after leading spaces only, up to the next space; so the two counters of
// "go" lines always pair up.
bool is_go_line(const char* line) {
  while (*line == ' ') ++line;
  return line[0] == 'g' && line[1] == 'o' && (line[2] == '\0' || line[2] == ' ');
}

// Without a reader thread the loop reads standard input itself, a line at
// a time in the loop's buffer (a longer line comes in pieces); the end of
// input ends the process.
// "quit" between searches is answered here, by the reader thread's rule for
// the first word, with "info Bye".
void read_line_without_reader(char* line) {
  if (read_input_line(line, input_line_size) <= 0) exit_after_output(0);
  cut_line_ends(line);
  if (is_go_line(line)) go_lines_queued.fetch_add(1);
  char word[16];
  if (first_word(line, word, sizeof word) && !strcmp(word, "quit")) {
    print_and_log(output_input_echo, "%s\n", line);
    print_and_log(output_protocol, "info Bye\n");
    exit_after_output(0);
  }
}

void reader_thread_body() {
  static char line[input_line_size];
  while (read_input_line(line, sizeof line) > 0) {
    if (!reader_take_line(line)) exit_after_output(0);
  }
  input_eof = 1;
  input_event_set();
}

}  // namespace

int reader_take_line(char* line) {
  cut_line_ends(line);
  char word[16];
  if (!first_word(line, word, sizeof word)) return 1;
  // Longer words than the buffer holds compare unequal to every command.
  const bool long_word = strlen(word) == sizeof word - 1;
  if (!long_word && !strcmp(word, "quit")) return 0;
  const bool is_stop = !long_word && !strcmp(word, "stop");
  const bool is_ponderhit = !long_word && !strcmp(word, "ponderhit");
  const bool is_go = is_go_line(line);
  const bool search_pending = search_mode != search_idle || go_lines_queued.load() != go_commands_done.load();
  if (!long_word && !strcmp(word, "isready") && search_pending) {
    print_direct("readyok\n");
    return 1;
  }
  const int write = input_ring_write.load(std::memory_order_relaxed);
  const int next = (write + 1) % input_ring_slots;
  if (next != input_ring_read.load(std::memory_order_acquire)) {
    snprintf(input_ring[write], input_line_size, "%s", line);
    if (is_go) go_lines_queued.fetch_add(1);
    input_ring_write.store(next, std::memory_order_release);
    input_event_set();
  }
  // A stop or ponderhit while nothing is searched or pending is stale: its
  // queued line still reaches the loop, but no request is left raised for
  // a later search.
  if (is_stop && search_pending) {
    stop_request_serial = go_lines_queued.load();
    stop_request = 1;
  }
  if (is_ponderhit && search_pending) {
    ponderhit_request_serial = go_lines_queued.load();
    ponderhit_request = 1;
  }
  return 1;
}

void start_input_reader() {
  if (build_has_reader_thread) start_reader_thread(reader_thread_body);
}

void next_input_line(char* line) {
  if (!build_has_reader_thread) {
    read_line_without_reader(line);
    return;
  }
  for (;;) {
    int read = input_ring_read.load(std::memory_order_relaxed);
    if (read == input_ring_write.load(std::memory_order_acquire)) {
      input_event_reset();
      if (read == input_ring_write.load(std::memory_order_acquire)) {
        if (input_eof) exit_after_output(0);
        input_event_wait();
        continue;
      }
    }
    memcpy(line, input_ring[read], input_line_size);
    input_ring_read.store((read + 1) % input_ring_slots, std::memory_order_release);
    cut_line_ends(line);
    return;
  }
}

void take_search_input() {
  if (build_has_reader_thread || !input_waiting()) return;
  static char line[input_line_size];
  if (read_input_line(line, sizeof line) <= 0) return;
  cut_line_ends(line);
  char word[16];
  if (!first_word(line, word, sizeof word) || strlen(word) == sizeof word - 1) return;
  if (!strcmp(word, "quit")) {
    exit_after_output(0);
  } else if (!strcmp(word, "stop")) {
    stop_request_serial = go_lines_queued.load();
    stop_request = 1;
  } else if (!strcmp(word, "ponderhit")) {
    ponderhit_request_serial = go_lines_queued.load();
    ponderhit_request = 1;
  } else if (!strcmp(word, "isready")) {
    print_direct("readyok\n");
  }
}
